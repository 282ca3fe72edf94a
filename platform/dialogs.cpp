#include "dialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QStringList>

#include <atomic>

namespace platform {

namespace {

QString fromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text.c_str());
}

class StandardDialogService final : public DialogService {
public:
    std::optional<std::string> openFile(const FileDialogRequest& request) override {
        return run(request, QFileDialog::AcceptOpen);
    }
    std::optional<std::string> saveFile(const FileDialogRequest& request) override {
        return run(request, QFileDialog::AcceptSave);
    }
    int runModal(QDialog& dialog) override { return dialog.exec(); }

private:
    static std::optional<std::string> run(const FileDialogRequest& request,
                                          QFileDialog::AcceptMode mode) {
        QFileDialog dialog(request.parent, fromLocal(request.title),
                           fromLocal(request.initialFolder),
                           QString::fromStdString(qtFileFilter(request.filter)));
        dialog.setAcceptMode(mode);
        dialog.setFileMode(mode == QFileDialog::AcceptOpen && request.fileMustExist
                               ? QFileDialog::ExistingFile
                               : QFileDialog::AnyFile);
        if (!request.promptOverwrite)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        std::string suffix = request.defaultExtension;
        if (!suffix.empty() && suffix.front() == '.')
            suffix.erase(0, 1);
        if (!suffix.empty())
            dialog.setDefaultSuffix(fromLocal(suffix));
        if (!request.fileName.empty())
            dialog.selectFile(fromLocal(request.fileName));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty())
            return std::nullopt;
        return files.front().toLocal8Bit().toStdString();
    }
};

StandardDialogService g_standard;
std::atomic<DialogService*> g_service{nullptr};

} // namespace

std::optional<std::uint32_t> DialogService::chooseColor(std::uint32_t initial, QWidget* parent) {
    const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                       static_cast<int>((initial >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, parent);
    if (!chosen.isValid())
        return std::nullopt;
    return static_cast<std::uint32_t>(chosen.red()) |
           (static_cast<std::uint32_t>(chosen.green()) << 8) |
           (static_cast<std::uint32_t>(chosen.blue()) << 16);
}

DialogService& standardDialogService() {
    return g_standard;
}

DialogService& dialogService() {
    DialogService* service = g_service.load();
    return service ? *service : g_standard;
}

DialogService* setDialogService(DialogService* service) {
    return g_service.exchange(service);
}

int runModal(QDialog& dialog) {
    return dialogService().runModal(dialog);
}

std::string qtFileFilter(const std::string& filter) {
    // Pairs of description and patterns separated by "|".
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t bar = filter.find('|', start);
        parts.push_back(
            filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::string out;
    for (std::size_t i = 0; i + 1 < parts.size() + 1 && i < parts.size(); i += 2) {
        std::string description = parts[i];
        std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string();
        for (char& c : patterns) {
            if (c == ';')
                c = ' ';
        }
        // "Eudora Exe (*.EXE)" already names its patterns; drop them so Qt sees one list.
        std::size_t open = description.rfind(" (");
        if (open != std::string::npos && !description.empty() && description.back() == ')') {
            description.erase(open);
        }
        if (!out.empty())
            out += ";;";
        out += patterns.empty() ? description : description + " (" + patterns + ")";
    }
    return out;
}

std::optional<std::string> ScriptedDialogs::openFile(const FileDialogRequest& request) {
    m_openRequests.push_back(request);
    if (m_open.empty())
        return std::nullopt;
    auto answer = m_open.front();
    m_open.erase(m_open.begin());
    return answer;
}

std::optional<std::string> ScriptedDialogs::saveFile(const FileDialogRequest& request) {
    m_saveRequests.push_back(request);
    if (m_save.empty())
        return std::nullopt;
    auto answer = m_save.front();
    m_save.erase(m_save.begin());
    return answer;
}

std::optional<std::uint32_t> ScriptedDialogs::chooseColor(std::uint32_t, QWidget*) {
    if (m_colors.empty())
        return std::nullopt;
    auto answer = m_colors.front();
    m_colors.erase(m_colors.begin());
    return answer;
}

int ScriptedDialogs::runModal(QDialog& dialog) {
    ++m_modalCount;
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    if (!m_drivers.empty()) {
        Driver driver = std::move(m_drivers.front());
        m_drivers.erase(m_drivers.begin());
        driver(dialog);
    }
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}

} // namespace platform
