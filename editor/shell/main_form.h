#pragma once

// The main window (TmainForm): a multiple-document frame with the menus, the speed
// bar, the drawing-tools panel, the status line, and the application-wide editing
// state. Every command lands in a named slot here (the handler names of the command
// table), which calls into the document, the object container or the windows.

#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "forms.h"
#include "help_window.h"
#include "object_container_form.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;

namespace editor::stage {
class TnewfileForm;
}

namespace editor::ui {
class FloatDockHost;
class HelpWindow;
class TFloatPnl;
class TobjectContainer;
class TpreviewWindow;
class TgalleryForm;
class TstageForm;
class TtextPropertiesForm;
class TborderPropertiesForm;
class TAboutBox;
class TWarnLongFilename;
class TIDD_SenderInfo;
} // namespace editor::ui

namespace editor::shell {

// The drawing tool (ToolKind).
enum class ToolKind : int {
    Selection = 0,
    Text = 1,
    Paragraph = 2,
    Rectangle = 4,
    Circle = 6,
    Freehand = 8,
    Line = 9,
    Rotate = 10,
    Fill = 11,
};

// Printing goes through this so that tests print to a PDF without a dialog.
class PrintService {
public:
    virtual ~PrintService() = default;
    // The print dialog on `printer`; true when accepted.
    virtual bool printDialog(QPrinter& printer, QWidget* parent);
    // The printer set-up dialog.
    virtual void setupDialog(QPrinter& printer, QWidget* parent);
};

class TmainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TmainForm(QWidget* parent = nullptr);
    ~TmainForm() override;

    // Start-up steps 4 to 7 after the main window exists: the other windows in order,
    // then FormCreate. False (after "Zinga program initialization error!") when a
    // window cannot be made.
    bool createForms();

    // The windows, once created.
    stage::TnewfileForm* newfileForm() const { return m_newfileForm; }
    ui::TobjectContainer* objectContainer() const { return m_objectContainer; }
    ui::TFloatPnl* drawToolbar() const { return m_drawToolbar; }
    ui::TgalleryForm* galleryForm() const { return m_galleryForm; }
    QMdiSubWindow* gallerySubWindow() const { return m_gallerySub; }
    QMdiSubWindow* documentSubWindow() const { return m_documentSub; }
    QMdiArea* mdiArea() const { return m_mdi; }
    QToolBar* speedBar() const { return m_speedBar; }
    ui::HelpWindow* helpWindow();
    QAction* action(const char* name) const;
    // The order the windows were created in (their objectNames).
    const QStringList& creationOrder() const { return m_creationOrder; }

    // Application-wide editing state.
    ToolKind tool() const { return m_tool; }
    std::int32_t lineWidth() const { return m_lineWidth; }
    std::uint32_t fillColour() const { return m_fillColour; }
    std::uint32_t lineColour() const { return m_lineColour; }
    const QFont& textFont() const { return m_textFont; }
    int textAlignment() const { return m_textAlignment; }
    const std::string& cdromRoot() const { return m_cdromRoot; }
    bool mailReady() const { return m_mailReady; }

    // Replaces the print dialogs (null restores the standard ones); not owned.
    void setPrintService(PrintService* service);
    // Prints the stage picture on `printer` (no dialog): one page titled "Zinga
    // Animation". False when there is no picture to print.
    bool printStage(QPrinter& printer);
    // The stage picture as the engine gives it, in its own size.
    QImage stagePicture();

    // Opens `path` as File ▸ Open does after its dialog (no save prompt).
    bool openFile(const std::string& path);
    // Refreshes the command states, the captions and the tree from the document.
    void refreshFromDocument();
    // The item node selected in the tree (not a period, effect or background node).
    std::optional<ui::TreePlace> selectedItemPlace() const;
    // A gallery item dropped on the stage at `at` (playback window pixels, client size
    // `client`); an effect lands on the item at `target` of the current period.
    void galleryDrop(const editor::ui::GalleryDrag& item, QPoint at, QSize client, int target);

public slots:
    void FormCreate();
    void FormShow();
    void FileNew();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    void ImportClick();
    void sendMailClick();
    void sendmailButtonClick();
    void prntClick();
    void prntSetupClick();
    void FileExitItemClick();
    void EditUndo();
    void undoButtonClick();
    void redoItemClick();
    void copyObject();
    void pasteObject();
    void WindowArrangeItemClick();
    void HelpContentsItemClick();
    void HelpAboutItemClick();
    void TipOfDayClick();
    void ObjectPropertiesClick();
    void DeleteObjectPropertyClick();
    void BringToFrontClick();
    void ForwardOneLayerClick();
    void BackOneLayerClick();
    void SendToBackClick();
    void MirrorClick();
    void RemoveSoundClick();
    void RemoveMusicClick();
    void RemoveEffectClick();
    void textToolbarButtonClick();
    void textToolbarChange();
    void fColorClick();
    void bColorClick();
    void lineWidthButtonClick();
    void drawToolbarButtonClick(QWidget* sender);
    void prevPeriodButtonClick();
    void nextPeriodButtonClick();
    void playButtonClick();
    void pauseButtonClick();
    // Message 1124 after start-up: the tip of the day.
    void showTipOfDay();

signals:
    // Emitted when a tip of the day was shown (tests wait on it).
    void tipShown(int context);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildSpeedBar();
    void buildDrawToolbar();
    void buildLineWidthBox();
    void drawColourButtons();
    void findCdromRoot();
    void setHelpContexts();
    void updateCommandStates();
    void updateCaption();
    // The save prompt: true when the caller may go on.
    bool savePrompt(const char* question);
    // Save (Save As when untitled); true when written.
    bool saveDocument();
    bool saveAs();
    void documentOpened(bool readOnly);
    void setSendAndPrint(bool enabled);
    void lineWidthChosen(int row);

    QMdiArea* m_mdi = nullptr;
    ui::FloatDockHost* m_dockHost = nullptr;
    ui::TFloatPnl* m_drawToolbar = nullptr;
    QToolBar* m_speedBar = nullptr;
    QLabel* m_statusText = nullptr;
    QListWidget* m_lineWidthBox = nullptr;
    QMenu* m_tsPopup = nullptr;
    QStringList m_creationOrder;

    QPointer<ui::TpreviewWindow> m_previewWindow;
    QPointer<ui::TgalleryForm> m_galleryForm;
    QPointer<ui::TstageForm> m_stageForm;
    QPointer<ui::TobjectContainer> m_objectContainer;
    QPointer<ui::TtextPropertiesForm> m_textPropertiesForm;
    QPointer<ui::TborderPropertiesForm> m_borderPropertiesForm;
    stage::TnewfileForm* m_newfileForm = nullptr;
    QPointer<ui::TAboutBox> m_aboutBox;
    QPointer<ui::TWarnLongFilename> m_warnLongFilename;
    QPointer<ui::TIDD_SenderInfo> m_senderInfo;
    QPointer<ui::HelpWindow> m_helpWindow;
    QMdiSubWindow* m_gallerySub = nullptr;
    QMdiSubWindow* m_documentSub = nullptr;

    std::unique_ptr<QPrinter> m_printer;
    PrintService m_standardPrint;
    PrintService* m_print = &m_standardPrint;

    ToolKind m_tool = ToolKind::Selection;
    std::int32_t m_lineWidth = 1;
    std::uint32_t m_fillColour = 8454143;
    std::uint32_t m_lineColour = 8421440;
    QFont m_textFont;
    int m_textAlignment = 9;
    std::string m_cdromRoot;
    bool m_mailReady = false;
    bool m_mailCreated = false;
    bool m_sendEnabled = true;
    bool m_printEnabled = true;
    bool m_shownOnce = false;
    bool m_closing = false;
    std::uint64_t m_seenHistory = 0;
};

} // namespace editor::shell
