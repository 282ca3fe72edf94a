#pragma once

// Replaceable dialog services: the common file dialogs, and the running of the
// modal dialogs of our own libraries. The standard service uses QFileDialog and
// QDialog::exec; tests install a service that answers from a script or drives a
// dialog through its child widgets (found by objectName).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace platform {

struct FileDialogRequest {
    std::string title;
    std::string initialFolder;
    std::string fileName;         // proposed file name (save) or initial selection
    std::string filter;           // "Text|*.a;*.b|All|*.*" form, as the callers give it
    std::string defaultExtension; // without or with the dot; added when the user types none
    bool promptOverwrite = false; // save: ask before replacing a file
    bool pathMustExist = false;
    bool fileMustExist = false; // open
    QWidget* parent = nullptr;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // The chosen file's full path, or nullopt when the user cancelled.
    virtual std::optional<std::string> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> saveFile(const FileDialogRequest& request) = 0;
    // Runs one of our own dialogs modally and returns its result code
    // (QDialog::Accepted or Rejected).
    virtual int runModal(QDialog& dialog) = 0;
    // The colour dialog: the chosen colour as 0x00BBGGRR (red in the low byte), or
    // nullopt on cancel. The standard service uses QColorDialog.
    virtual std::optional<std::uint32_t> chooseColor(std::uint32_t initial, QWidget* parent);
};

DialogService& dialogService();
// Installs `service` (null restores the standard one); returns the one replaced.
DialogService* setDialogService(DialogService* service);
DialogService& standardDialogService();

// "Text|*.a;*.b|All|*.*" -> "Text (*.a *.b);;All (*.*)". A description that
// already holds its patterns in parentheses keeps them once.
std::string qtFileFilter(const std::string& filter);

// Runs a dialog through the installed service.
int runModal(QDialog& dialog);

// A DialogService for tests. File dialogs answer from queues (an empty optional
// is a cancel; an empty queue cancels); runModal shows the dialog, hands it to the
// driver, which clicks or edits by objectName, and then returns its result (a
// dialog still open when the driver returns is rejected). Records the requests.
class ScriptedDialogs final : public DialogService {
public:
    using Driver = std::function<void(QDialog&)>;

    ScriptedDialogs() { m_previous = setDialogService(this); }
    ~ScriptedDialogs() override { setDialogService(m_previous); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    int runModal(QDialog& dialog) override;
    std::optional<std::uint32_t> chooseColor(std::uint32_t initial, QWidget* parent) override;

    void answerColor(std::optional<std::uint32_t> color) { m_colors.push_back(color); }
    void answerOpen(std::optional<std::string> path) { m_open.push_back(std::move(path)); }
    void answerSave(std::optional<std::string> path) { m_save.push_back(std::move(path)); }
    // Drivers for the coming runModal calls, in order; without one the dialog is
    // rejected at once.
    void drive(Driver driver) { m_drivers.push_back(std::move(driver)); }

    const std::vector<FileDialogRequest>& openRequests() const { return m_openRequests; }
    const std::vector<FileDialogRequest>& saveRequests() const { return m_saveRequests; }
    int modalCount() const { return m_modalCount; }

private:
    DialogService* m_previous = nullptr;
    std::vector<std::optional<std::string>> m_open, m_save;
    std::vector<std::optional<std::uint32_t>> m_colors;
    std::vector<Driver> m_drivers;
    std::vector<FileDialogRequest> m_openRequests, m_saveRequests;
    int m_modalCount = 0;
};

} // namespace platform
