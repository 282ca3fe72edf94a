/*
 * The main editor window builds its actions, menus, speed bar, floating drawing-tool panel and
 * line-width popup, and then createForms makes the child forms and the one document form whose
 * EditorDocument every command works on. createForms has to run after construction, because its
 * FormCreate configures the controls the constructor built. Commands call the document or its
 * object container and then refreshFromDocument. That method compares the history revision with
 * m_seenHistory and refreshes the container view, the caption and every enabled state. On first
 * show, FormShow runs once and the tip of the day is queued. Printing goes through a replaceable
 * PrintService and draws the engine's palette bitmap of the stage.
 */
#include "main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <filesystem>
#include <vector>

#include "document_window.h"
#include "editor_document.h"
#include "float_panel.h"
#include "forms.h"
#include "gallery_drop.h"
#include "help_window.h"
#include "icons.h"
#include "mail.h"
#include "object_container_form.h"
#include "platform/dialogs.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "program_paths.h"
#include "ziedit32.h"
#include "zinga32.h"

namespace editor::shell {

namespace {

using platform::MessageType;
namespace buttons = platform::buttons;
namespace answer = platform::answer;

// Title of the main window and of every message box this window shows.
constexpr const char* kCaption = "Zinga";
// Dialog filters are description|pattern pairs joined by '|'.
constexpr const char* kAnimationFilter = "Zinga files (*.zga)|*.zga";
// Save As offers both kinds, but saveAs tells them apart by the chosen file name's extension, not
// by the filter picked.
constexpr const char* kSaveAsFilter =
    "Zinga files (*.zga)|*.zga|Self playing animation (*.EXE)|*.exe";

// The drawing tools: item texts of the panel and the tool each button sets.
struct ToolItem {
    const char* item;
    ToolKind tool;
};
// buildDrawToolbar hands these entries to the drawing-tool panel in this order.
// drawToolbarButtonClick finds the tool by the fourth ';'-separated field, so that field has to
// equal the clicked button's object name; entries with fewer than four fields never match.
const ToolItem kToolItems[] = {
    {"0;Selection;1;arrowButton01;;;1;1;0", ToolKind::Selection},
    {"", ToolKind::Selection},
    {"1;Text;1;textButton02;;;1;0;0", ToolKind::Text},
    {"", ToolKind::Selection},
    {"2;Paragraph;1;paraButton03;;;1;0;0", ToolKind::Paragraph},
    {"", ToolKind::Selection},
    {"3;Rectangle;1;rectButton06;;;1;0;0", ToolKind::Rectangle},
    {"4;Circle;1;circButton07;;;1;0;0", ToolKind::Circle},
    {"", ToolKind::Selection},
    {"5;Freehand;1;polyButton08;;;1;0;0", ToolKind::Freehand},
    {"6;Line;1;lineButton09;;;1;0;0", ToolKind::Line},
    {"", ToolKind::Selection},
    {"7;Fill;1;fillButton12;;;1;0;0", ToolKind::Fill},
    {"", ToolKind::Selection},
    {"8;Rotate;1;rotateButton13;;;1;0;0", ToolKind::Rotate},
};

// Unpacks a colour stored with red in the lowest byte, green in the next and blue in the third:
// 0x00FF0000 gives blue and 0x000000FF gives red. The top byte is ignored.
QColor rgbColour(std::uint32_t rgb) {
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// round(), halves to even.
int roundHalfEven(double value) {
    // nearbyint follows the current rounding mode. Under the default mode halves go to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4, unlike lround.
    return int(std::nearbyint(value));
}

// Answers saveProgramAs when a file it needs is missing or cannot be saved, by asking the user
// whether to retry or ignore.
class DialogProblems final : public model::BundleProblemHandler {
public:
    explicit DialogProblems(QWidget* parent) : m_parent(parent) {}
    bool retry(Problem problem, const std::string& fileName) override {
        // A missing file is named between the missing-file prefix and suffix; any other problem
        // gets the save-error text followed by the name.
        const std::string text =
            problem == Problem::Missing
                ? model::text::kFileMissingPrefix + fileName + model::text::kFileMissingSuffix
                : model::text::kFileSaveError + fileName;
        // True, meaning try again, only when Retry is pressed; Ignore or closing the box gives
        // false.
        return platform::MessageBox(MessageType::Error, text, kCaption,
                                    buttons::kRetry | buttons::kIgnore, m_parent) == answer::kRetry;
    }

private:
    QWidget* m_parent;
};

bool showTipsSetting() {
    platform::Registry registry;
    // An absent value counts as 1, so tips show until the user turns them off.
    return registry.readDword(platform::kZingaKey, "Show_Tips").value_or(1) != 0;
}

} // namespace

// ---- Printing services ------------------------------------------------------------------

bool PrintService::printDialog(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle("Print");
    // True only when the dialog is accepted; the chosen settings are then held in printer.
    return dialog.exec() == QDialog::Accepted;
}

void PrintService::setupDialog(QPrinter& printer, QWidget* parent) {
    QPageSetupDialog dialog(&printer, parent);
    // The result is not looked at; whatever the dialog applies stays in printer for later prints.
    dialog.exec();
}

// ---- Creation -----------------------------------------------------------------------------

TmainForm::TmainForm(QWidget* parent) : QMainWindow(parent) {
    // The helpContext property set here and on the actions below is what the help shortcut reads;
    // 1000 is also the context it starts from.
    setObjectName("mainForm");
    setWindowTitle(kCaption);
    setProperty("helpContext", 1000);
    QFont bold = font();
    bold.setBold(true);
    // The MDI area sits inside the dock host, which buildDrawToolbar also gives to the
    // drawing-tool panel.
    m_dockHost = new ui::FloatDockHost(this);
    m_mdi = new QMdiArea(m_dockHost);
    m_mdi->setObjectName("mdiArea");
    m_mdi->setBackground(QColor(128, 128, 128));
    m_mdi->viewport()->setMouseTracking(true);
    // Mouse tracking makes moves over the empty MDI background arrive without a button held, and
    // eventFilter clears the status text on each of them.
    m_mdi->viewport()->installEventFilter(this);
    m_dockHost->setCentre(m_mdi);
    setCentralWidget(m_dockHost);

    // buildActions has to come first, because buildMenus and buildSpeedBar fetch actions by name
    // through action(), which gives null for a name not yet created.
    buildActions();
    buildMenus();
    buildSpeedBar();
    m_statusText = new QLabel(this);
    m_statusText->setObjectName("StatusLineText");
    statusBar()->setObjectName("StatusLine");
    statusBar()->addWidget(m_statusText, 1);
    statusBar()->setSizeGripEnabled(false);
    buildDrawToolbar();
    // The line-width list is a separate popup that stays hidden until lineWidthButtonClick shows
    // it.
    buildLineWidthBox();

    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    // Application-wide, so the help key works while another window of the editor is active.
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, [this] {
        int context = 1000;
        QWidget* focus = QApplication::focusWidget();
        // An open menu's highlighted action wins when it carries a helpContext. Otherwise
        // helpContextOf decides from the focused widget, or from the active window when nothing
        // has focus.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            menu && menu->activeAction() &&
            menu->activeAction()->property("helpContext").isValid()) {
            context = menu->activeAction()->property("helpContext").toInt();
        } else {
            context = ui::helpContextOf(focus ? focus : QApplication::activeWindow(), 1000);
        }
        helpWindow()->showContext(context);
    });
    // m_creationOrder lists object names in the order the windows are made; createForms appends
    // each form's name after creating it.
    m_creationOrder << objectName();
}

TmainForm::~TmainForm() {
    // FormDestroy: log off and destroy the mail instance; the documents go with the
    // document window.
    if (m_mailCreated) {
        // FormCreate sets m_mailCreated just before calling Mail_Create, so logoff and destroy run
        // whenever FormCreate ran, whatever Mail_Create returned. The window pointer serves as the
        // mail handle.
        Mail_Logoff(reinterpret_cast<uintptr_t>(static_cast<QWidget*>(this)));
        Mail_Destroy();
    }
    delete m_newfileForm;
    // The pointer is cleared because other members test m_newfileForm before using it.
    m_newfileForm = nullptr;
}

QAction* TmainForm::action(const char* name) const {
    // Looks up the action by object name among this window's children. Names used elsewhere must
    // match the buildActions table exactly, or the result is null.
    return findChild<QAction*>(name);
}

void TmainForm::buildActions() {
    // One row per command: object name, caption, optional shortcut, member handler and help
    // context.
    struct Command {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        void (TmainForm::*handler)();
        int helpContext;
    };
    // Some handlers serve several rows: ImportClick the three imports, copyObject Cut and Copy,
    // and MirrorClick Mirror and Flip. They tell the rows apart by the action's data or by
    // comparing sender() with action().
    const Command commands[] = {
        {"FileNewItem", "&New", QKeySequence("Ctrl+N"), &TmainForm::FileNew, 1011},
        {"FileOpenItem", "&Open...", QKeySequence("Ctrl+O"), &TmainForm::FileOpen, 1012},
        {"FileSaveItem", "&Save", QKeySequence("Ctrl+S"), &TmainForm::FileSave, 1013},
        {"FileSaveAsItem", "Save &As...", {}, &TmainForm::FileSaveAs, 1014},
        {"PictureImport",
         "Picture (*.bmp, *.tif, *.jpg, *.pcx)",
         {},
         &TmainForm::ImportClick,
         1021},
        {"MusicImport", "Music (*.mid)", {}, &TmainForm::ImportClick, 1022},
        {"SoundImport", "Sound (*.wav)", {}, &TmainForm::ImportClick, 1023},
        {"sendMail", "Send...", {}, &TmainForm::sendMailClick, 1030},
        {"prnt", "Print", {}, &TmainForm::prntClick, 1031},
        {"prntSetup", "Printer Setup", {}, &TmainForm::prntSetupClick, 1032},
        {"FileExitItem", "E&xit", {}, &TmainForm::FileExitItemClick, 1040},
        {"undoItem", "&Undo", QKeySequence("Ctrl+Z"), &TmainForm::EditUndo, 1050},
        {"redoItem", "Redo", {}, &TmainForm::redoItemClick, 1051},
        {"EditCutItem", "Cu&t", QKeySequence("Ctrl+X"), &TmainForm::copyObject, 1052},
        {"EditCopyItem", "&Copy", QKeySequence("Ctrl+C"), &TmainForm::copyObject, 1053},
        {"EditPasteItem", "&Paste", QKeySequence("Ctrl+V"), &TmainForm::pasteObject, 1054},
        {"WindowArrangeItem", "&Arrange All", {}, &TmainForm::WindowArrangeItemClick, 1060},
        {"HelpContentsItem", "&Help Topics", {}, &TmainForm::HelpContentsItemClick, 0},
        {"HelpAboutItem", "&About...", {}, &TmainForm::HelpAboutItemClick, 1071},
        {"TipOfDay", "Ti&p of the day", {}, &TmainForm::TipOfDayClick, 1070},
        {"editObject", "Edit", {}, &TmainForm::ObjectPropertiesClick, 1153},
        {"deleteObjectProperty", "Delete", {}, &TmainForm::DeleteObjectPropertyClick, 1154},
        {"BringToFront", "Bring To Front", {}, &TmainForm::BringToFrontClick, 1140},
        {"ForwardOneLayer", "Forward One Layer", {}, &TmainForm::ForwardOneLayerClick, 1141},
        {"BackOneLayer", "Back One Layer", {}, &TmainForm::BackOneLayerClick, 1142},
        {"SendToBack", "Send To Back", {}, &TmainForm::SendToBackClick, 1143},
        {"Mirror", "Mirror Left To Right", {}, &TmainForm::MirrorClick, 1131},
        {"Flip", "Flip Top To Bottom", {}, &TmainForm::MirrorClick, 1132},
        {"RemoveSound", "Remove Sound", {}, &TmainForm::RemoveSoundClick, 1150},
        {"RemoveMusic", "Remove Music", {}, &TmainForm::RemoveMusicClick, 1151},
        {"RemoveEffect", "Remove Effect", {}, &TmainForm::RemoveEffectClick, 1152},
    };
    for (const Command& c : commands) {
        auto* a = new QAction(c.caption, this);
        a->setObjectName(c.name);
        if (!c.shortcut.isEmpty()) {
            a->setShortcut(c.shortcut);
        }
        a->setProperty("helpContext", c.helpContext);
        // The handlers take no arguments, so the triggered(bool) flag is dropped; a handler can
        // still read sender().
        connect(a, &QAction::triggered, this, c.handler);
    }
    // Data 1, 2 and 3 tell the imports apart. Flip carries 1 for MirrorClick, while Mirror has no
    // data, which toInt reads as 0.
    action("PictureImport")->setData(1);
    action("MusicImport")->setData(2);
    action("SoundImport")->setData(3);
    action("Flip")->setData(1);
    action("FileNewItem")->setIcon(ui::commandIcon("document-new", "new"));
    action("FileOpenItem")->setIcon(ui::commandIcon("document-open", "open"));
    action("FileSaveItem")->setIcon(ui::commandIcon("document-save", "save"));
    action("sendMail")->setIcon(ui::commandIcon("mail-send", "send"));
    action("prnt")->setIcon(ui::commandIcon("document-print", "print"));
    action("undoItem")->setIcon(ui::commandIcon("edit-undo", "undo"));
    // Checkable, so its state can stand for the Show_Tips setting that FormCreate loads and
    // TipOfDayClick stores.
    action("TipOfDay")->setCheckable(true);
}

void TmainForm::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");
    QMenu* file = bar->addMenu("&File");
    file->setObjectName("FileMenu");
    file->addAction(action("FileNewItem"));
    file->addAction(action("FileOpenItem"));
    file->addAction(action("FileSaveItem"));
    file->addAction(action("FileSaveAsItem"));
    file->addSeparator();
    QMenu* import = file->addMenu("&Import");
    import->setObjectName("Import");
    import->menuAction()->setProperty("helpContext", 1020);
    import->addAction(action("PictureImport"));
    import->addAction(action("MusicImport"));
    import->addAction(action("SoundImport"));
    file->addAction(action("sendMail"));
    file->addSeparator();
    file->addAction(action("prnt"));
    file->addAction(action("prntSetup"));
    file->addSeparator();
    file->addAction(action("FileExitItem"));

    QMenu* edit = bar->addMenu("&Edit");
    edit->setObjectName("EditMenu");
    edit->menuAction()->setProperty("helpContext", 1049);
    edit->addAction(action("undoItem"));
    edit->addAction(action("redoItem"));
    edit->addSeparator();
    edit->addAction(action("EditCutItem"));
    edit->addAction(action("EditCopyItem"));
    edit->addAction(action("EditPasteItem"));
    // Enabled states are worked out again each time the Edit menu opens, so Cut, Copy, Paste, Undo
    // and Redo match the selection and history at that moment.
    connect(edit, &QMenu::aboutToShow, this, &TmainForm::updateCommandStates);

    QMenu* window = bar->addMenu("&Window");
    window->setObjectName("WindowMenu");
    window->menuAction()->setProperty("helpContext", 1059);
    window->addAction(action("WindowArrangeItem"));
    // This item is not in the action table, so it has no help context; it does nothing until
    // createForms has made the object container.
    auto* showContainer = window->addAction("&Object Container");
    showContainer->setObjectName("objectContainerItem");
    connect(showContainer, &QAction::triggered, this, [this] {
        if (m_objectContainer) {
            m_objectContainer->show();
            m_objectContainer->raise();
        }
    });

    QMenu* help = bar->addMenu("&Help");
    help->setObjectName("HelpMenu");
    help->menuAction()->setProperty("helpContext", 1070);
    help->addAction(action("HelpContentsItem"));
    help->addAction(action("TipOfDay"));
    help->addSeparator();
    help->addAction(action("HelpAboutItem"));

    // Context menu for object container nodes. createForms pops it up on nodeMenuRequested after
    // enabling or disabling Edit and Delete.
    m_tsPopup = new QMenu(this);
    m_tsPopup->setObjectName("tsPopup");
    m_tsPopup->addAction(action("editObject"));
    m_tsPopup->addAction(action("deleteObjectProperty"));
    m_tsPopup->addSeparator();
    QMenu* layer = m_tsPopup->addMenu("Layer");
    layer->setObjectName("Layer");
    layer->menuAction()->setProperty("helpContext", 1133);
    layer->addAction(action("BringToFront"));
    layer->addAction(action("ForwardOneLayer"));
    layer->addAction(action("BackOneLayer"));
    layer->addAction(action("SendToBack"));
    m_tsPopup->addAction(action("Mirror"));
    m_tsPopup->addAction(action("Flip"));
    m_tsPopup->addSeparator();
    m_tsPopup->addAction(action("RemoveSound"));
    m_tsPopup->addAction(action("RemoveMusic"));
    m_tsPopup->addAction(action("RemoveEffect"));
}

void TmainForm::buildSpeedBar() {
    m_speedBar = addToolBar("Speed Bar");
    m_speedBar->setObjectName("SpeedBar");
    m_speedBar->setMovable(false);
    m_speedBar->setIconSize(QSize(20, 20));
    // Each speed button calls its handler directly, not through an action, so an action's enabled
    // state does not reach its button; updateCommandStates sets both. The button is returned so
    // callers can make it checkable or give it a help context.
    const auto addButton = [this](const char* name, const char* hint, const QIcon& icon,
                                  void (TmainForm::*handler)()) {
        auto* button = new QToolButton(m_speedBar);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setIcon(icon);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, handler);
        m_speedBar->addWidget(button);
        return button;
    };
    // The icons are taken from the actions, which buildActions must already have made.
    addButton("newpageSpeedButton", "New", action("FileNewItem")->icon(), &TmainForm::FileNew);
    addButton("openSpeedButton", "Open", action("FileOpenItem")->icon(), &TmainForm::FileOpen);
    addButton("saveSpeedButton", "Save", action("FileSaveItem")->icon(), &TmainForm::FileSave);
    m_speedBar->addSeparator();
    addButton("sendmailButton", "Send Mail", action("sendMail")->icon(),
              &TmainForm::sendmailButtonClick);
    addButton("printButton", "Print", action("prnt")->icon(), &TmainForm::prntClick);
    addButton("undoButton", "Undo/Redo", action("undoItem")->icon(), &TmainForm::undoButtonClick);
    m_speedBar->addSeparator();

    auto* fonts = new QComboBox(m_speedBar);
    fonts->setObjectName("fontComboBox");
    fonts->setToolTip("Font");
    fonts->setMinimumWidth(150);
    // Both combo boxes report through textToolbarChange. activated fires only on a user choice,
    // not when FormShow calls setCurrentIndex.
    connect(fonts, &QComboBox::activated, this, &TmainForm::textToolbarChange);
    m_speedBar->addWidget(fonts);
    auto* sizes = new QComboBox(m_speedBar);
    sizes->setObjectName("sizeComboBox");
    sizes->setToolTip("Font Size");
    // Font sizes offered in points; FormShow selects 22.
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {
        sizes->addItem(QString::number(size));
    }
    connect(sizes, &QComboBox::activated, this, &TmainForm::textToolbarChange);
    m_speedBar->addWidget(sizes);
    struct Style {
        const char* name;
        const char* hint;
        const char* theme;
        const char* fallback;
    };
    const Style styles[] = {{"boldButton", "Bold", "format-text-bold", "bold"},
                            {"italicsButton", "Italic", "format-text-italic", "italic"},
                            {"underlineButton", "Underline", "format-text-underline", "underline"},
                            {"leftAlignButton", "Align Left", "format-justify-left", "left"},
                            {"centerAlignButton", "Center", "format-justify-center", "center"},
                            {"rightAlignButton", "Align Right", "format-justify-right", "right"}};
    // Bold, italic, underline and the three alignments are checkable and share
    // textToolbarButtonClick.
    for (const Style& s : styles) {
        addButton(s.name, s.hint, ui::commandIcon(s.theme, s.fallback),
                  &TmainForm::textToolbarButtonClick)
            ->setCheckable(true);
    }
    m_speedBar->addSeparator();
    // No icon yet: during FormCreate, drawColourButtons paints both colour buttons from
    // m_fillColour and m_lineColour.
    addButton("fillColorButton", "Fill Color", {}, &TmainForm::fColorClick);
    addButton("penColorButton", "Line Color", {}, &TmainForm::bColorClick);
    addButton("lineWidthButton", "Line Width", ui::commandIcon(nullptr, "linewidth"),
              &TmainForm::lineWidthButtonClick)
        ->setProperty("helpContext", 1102);
}

void TmainForm::buildDrawToolbar() {
    m_drawToolbar = new ui::TFloatPnl(this, m_dockHost);
    m_drawToolbar->setObjectName("drawToolbar");
    m_drawToolbar->setToolTip("Drawing Tools");
    m_drawToolbar->setProperty("helpContext", 1101);
    m_drawToolbar->Caption = "Drawing Tools";
    m_drawToolbar->SmallImageList = ui::drawingToolIcons();
    // Items and the right-hand drop position are filled in before build() and dock().
    // WindowArrangeItemClick later reads dropPos to decide which client dimension the panel takes
    // up.
    for (const ToolItem& t : kToolItems) {
        m_drawToolbar->Items << t.item;
    }
    m_drawToolbar->setDropPos(ui::DropPos::dpRight);
    m_drawToolbar->build();
    m_drawToolbar->dock();
    // The panel reports the clicked button widget, and drawToolbarButtonClick selects the tool by
    // its object name.
    connect(m_drawToolbar, &ui::TFloatPnl::OnButtonClick, this,
            [this](QWidget* sender, ui::TFloatPnl*) { drawToolbarButtonClick(sender); });
}

void TmainForm::buildLineWidthBox() {
    m_lineWidthBox = new QListWidget(this);
    m_lineWidthBox->setObjectName("lineWidthBox");
    // As a popup, the list closes by itself on a click outside it, leaving m_lineWidth unchanged.
    m_lineWidthBox->setWindowFlags(Qt::Popup);
    m_lineWidthBox->setProperty("helpContext", 1102);
    m_lineWidthBox->setIconSize(QSize(70, 16));
    m_lineWidthBox->setMouseTracking(true);
    // Row r shows width r + 1, so the pictures cover widths 1 to 8; lineWidthChosen maps rows back
    // the same way.
    for (int width = 1; width <= 8; ++width) {
        auto* item =
            new QListWidgetItem(QIcon(ui::lineWidthPicture(width)), QString(), m_lineWidthBox);
        item->setSizeHint(QSize(78, 20));
        item->setToolTip(QString::number(width));
    }
    // Eight rows of the 20-pixel item height plus 6 pixels; the width leaves 8 pixels beside the
    // 78-pixel items.
    m_lineWidthBox->setFixedSize(86, 8 * 20 + 6);
    m_lineWidthBox->setCurrentRow(0);
    // With mouse tracking on, the row under the pointer becomes current as it moves, before any
    // click.
    connect(m_lineWidthBox, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { m_lineWidthBox->setCurrentItem(item); });
    connect(m_lineWidthBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lineWidthChosen(m_lineWidthBox->row(item)); });
}

bool TmainForm::createForms() {
    // FormCreate runs first. It configures controls built in the constructor, and its message
    // boxes and CDROM prompt come before any form is made.
    FormCreate();
    // A std::exception from any form below, including the one thrown for an invalid document, ends
    // creation with the error box and a false result.
    try {
        m_previewWindow = new ui::TpreviewWindow(this);
        m_creationOrder << m_previewWindow->objectName();

        m_galleryForm = new ui::TgalleryForm;
        // With CustomizeWindowHint only the listed hints are kept, so the gallery's sub-window has
        // a title bar but no minimise, maximise or close buttons.
        m_gallerySub = m_mdi->addSubWindow(m_galleryForm, Qt::SubWindow | Qt::CustomizeWindowHint |
                                                              Qt::WindowTitleHint);
        m_gallerySub->setObjectName("gallerySubWindow");
        m_gallerySub->setWindowTitle(m_galleryForm->windowTitle());
        connect(m_galleryForm, &ui::TgalleryForm::statusText, this, [this](const QString& text) {
            m_statusText->setText(text);
            // repaint() draws the status text at once instead of waiting for the next paint event.
            m_statusText->repaint();
        });
        m_gallerySub->setGeometry(0, 0, 270, 520);
        m_creationOrder << m_galleryForm->objectName();

        m_stageForm = new ui::TstageForm(this);
        m_creationOrder << m_stageForm->objectName();

        m_objectContainer = new ui::TobjectContainer(this);
        m_objectContainer->setProperty("helpContext", 3000);
        connect(m_objectContainer, &ui::TobjectContainer::hint, this,
                [this](const QString& text) { m_statusText->setText(text); });
        // Edits made in the object container refresh the whole window state.
        connect(m_objectContainer, &ui::TobjectContainer::documentChanged, this,
                &TmainForm::refreshFromDocument);
        connect(m_objectContainer->tree(), &QTreeWidget::itemSelectionChanged, this,
                &TmainForm::updateCommandStates);
        // An effect dropped on a tree node goes through galleryDrop with no point or size. The
        // node's position becomes the target, which dropEffect uses.
        connect(m_objectContainer->treeView(), &ui::ObjectTreeView::effectDropped, this,
                [this](const ui::GalleryDrag& effect, const ui::TreePlace& place) {
                    galleryDrop(effect, QPoint(), QSize(), place.position);
                });
        connect(m_objectContainer, &ui::TobjectContainer::nodeMenuRequested, this,
                [this](bool firstPeriod, QPoint global) {
                    // Nodes of the first period cannot be edited or deleted from this menu.
                    action("editObject")->setEnabled(!firstPeriod);
                    action("deleteObjectProperty")->setEnabled(!firstPeriod);
                    m_tsPopup->popup(global);
                });
        m_creationOrder << m_objectContainer->objectName();

        m_textPropertiesForm = new ui::TtextPropertiesForm(this);
        m_creationOrder << m_textPropertiesForm->objectName();
        m_borderPropertiesForm = new ui::TborderPropertiesForm(this);
        m_creationOrder << m_borderPropertiesForm->objectName();

        // A form left from an earlier call is kept: only a warning is shown and no second document
        // is made.
        if (m_newfileForm) {
            platform::MessageBox(MessageType::Warning, "Error: OAC", kCaption, buttons::kOK, this);
        } else {
            // An empty programFolder() falls back to the platform's program directory.
            std::string program = programFolder();
            if (program.empty()) {
                program = platform::programDir().string();
            }
            const model::Folders folders{program, platform::userDataDir().string()};
            m_newfileForm = new stage::TnewfileForm(folders);
            // A document that fails to set up throws into the catch below, so createForms reports
            // failure.
            if (!m_newfileForm->valid()) {
                throw std::runtime_error("no document");
            }
            m_newfileForm->setProperty("helpContext", 100);
            m_documentSub = m_mdi->addSubWindow(
                m_newfileForm, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            m_documentSub->setObjectName("documentSubWindow");
            m_newfileForm->setSubWindow(m_documentSub);
            m_documentSub->move(280, 10);
            m_newfileForm->resetSize();
            m_documentSub->setWindowTitle(model::text::kDefaultFileName);
            connect(m_newfileForm, &stage::TnewfileForm::playCommand, this,
                    &TmainForm::playButtonClick);
            connect(m_newfileForm, &stage::TnewfileForm::galleryDropped, this,
                    &TmainForm::galleryDrop);
            connect(m_newfileForm, &stage::TnewfileForm::pauseCommand, this,
                    &TmainForm::pauseButtonClick);
            connect(m_newfileForm, &stage::TnewfileForm::prevPeriodButtonClicked, this,
                    &TmainForm::prevPeriodButtonClick);
            connect(m_newfileForm, &stage::TnewfileForm::nextPeriodButtonClicked, this,
                    &TmainForm::nextPeriodButtonClick);
            connect(m_newfileForm, &stage::TnewfileForm::removeSoundCommand, this,
                    &TmainForm::RemoveSoundClick);
            connect(m_newfileForm, &stage::TnewfileForm::removeMusicCommand, this,
                    &TmainForm::RemoveMusicClick);
            connect(m_newfileForm, &stage::TnewfileForm::removeEffectCommand, this,
                    &TmainForm::RemoveEffectClick);
            // From here on, the object container shows and edits this form's document.
            m_objectContainer->setDocument(&m_newfileForm->document());
        }
        // Reached on both branches, so the name is recorded even when the form already existed.
        m_creationOrder << m_newfileForm->objectName();

        m_aboutBox = new ui::TAboutBox(this);
        m_creationOrder << m_aboutBox->objectName();
        m_warnLongFilename = new ui::TWarnLongFilename(this);
        m_creationOrder << m_warnLongFilename->objectName();
        m_senderInfo = new ui::TIDD_SenderInfo(this);
        m_creationOrder << m_senderInfo->objectName();
    } catch (const std::exception&) {
        platform::MessageBox(MessageType::Error, "Zinga program initialization error!", kCaption,
                             buttons::kOK, this);
        return false;
    }
    // Starting from the current revision keeps the first refresh from treating the document's
    // initial history as a new step.
    m_seenHistory = m_newfileForm->document().history().revision();
    refreshFromDocument();
    return true;
}

void TmainForm::FormCreate() {
    // Hidden from the menu, yet its check still mirrors the Show_Tips setting.
    QAction* tips = action("TipOfDay");
    tips->setChecked(showTipsSetting());
    tips->setVisible(false);
    // Enabled here, but updateCommandStates sets it from m_sendEnabled on every refresh.
    findChild<QToolButton*>("sendmailButton")->setEnabled(true);
    // Starting text font; FormShow then picks the family from the font list and sets the size to
    // 22.
    m_textFont = QFont("Arial", 20);
    m_textAlignment = 9;
    // What an installation would have written, on first run (the mail system among it).
    platform::Registry registry;
    // The defaults go in before Mail_Create and findCdromRoot run.
    platform::writeInstallDefaults(registry);
    m_mailCreated = true;
    // A nonzero result is a failure: the warning is shown and m_mailReady stays false, but the
    // rest of creation carries on.
    if (Mail_Create() != 0) {
        platform::MessageBox(MessageType::Warning, "Unable to initialize mail", kCaption,
                             buttons::kOK, this);
    } else {
        m_mailReady = true;
    }
    // The text formatting controls start disabled.
    for (const char* name : {"boldButton", "italicsButton", "underlineButton", "leftAlignButton",
                             "centerAlignButton", "rightAlignButton"}) {
        findChild<QToolButton*>(name)->setEnabled(false);
    }
    findChild<QComboBox*>("fontComboBox")->setEnabled(false);
    findChild<QComboBox*>("sizeComboBox")->setEnabled(false);
    drawColourButtons();
    m_lineWidthBox->setCurrentRow(0);
    m_lineWidth = 1;
    // Import and Print start disabled, and updateCommandStates keeps Print disabled on every
    // refresh.
    for (const char* name : {"PictureImport", "MusicImport", "SoundImport", "prnt"}) {
        action(name)->setEnabled(false);
    }
    findChild<QToolButton*>("undoButton")->setEnabled(false);
    // This may block in the insert-CDROM retry loop before any form exists.
    findCdromRoot();
    setHelpContexts();
}

void TmainForm::findCdromRoot() {
    platform::Registry registry;
    // D: is used when the registry has no CDROM value.
    m_cdromRoot = registry.readString(platform::kZingaKey, "CDROM").value_or("D:");
    std::error_code error;
    // Asks again after each Retry until the marker file exists; any other answer clears the root,
    // so galleryObjectFile gets an empty root. Passing error_code makes a failing check count as
    // not found instead of throwing.
    while (!std::filesystem::exists(std::filesystem::path(m_cdromRoot) / kCdromMarker, error)) {
        if (platform::MessageBox(MessageType::Warning, "Please insert the Zinga CDROM", kCaption,
                                 buttons::kRetry | buttons::kIgnore, this) != answer::kRetry) {
            m_cdromRoot.clear();
            break;
        }
    }
}

void TmainForm::setHelpContexts() {
    // Sets the help contexts of the panel and the MDI area again.
    m_drawToolbar->setProperty("helpContext", 1101);
    m_mdi->setProperty("helpContext", 1000);
}

void TmainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window can be shown many times, but FormShow and the tip run only on the first show.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
        // Message 1124: the tip of the day, once the window is up.
        QMetaObject::invokeMethod(this, &TmainForm::showTipOfDay, Qt::QueuedConnection);
    }
}

void TmainForm::FormShow() {
    auto* fonts = findChild<QComboBox*>("fontComboBox");
    QStringList families = QFontDatabase::families();
    // Duplicates are removed and the list is sorted case-insensitively before filling the box.
    families.removeDuplicates();
    families.sort(Qt::CaseInsensitive);
    fonts->clear();
    fonts->addItems(families);
    int index = fonts->findText("Arial");
    // Without an Arial entry, the family Qt uses for Arial is tried; if that is missing too, max
    // picks the first entry.
    if (index < 0) {
        index = fonts->findText(QFont("Arial").defaultFamily());
    }
    fonts->setCurrentIndex(std::max(0, index));
    m_textFont.setFamily(fonts->currentText());
    auto* sizes = findChild<QComboBox*>("sizeComboBox");
    // Size 22 replaces the 20 set in FormCreate, and both controls are then disabled again.
    sizes->setCurrentIndex(sizes->findText("22"));
    m_textFont.setPointSize(22);
    fonts->setEnabled(false);
    sizes->setEnabled(false);
    if (m_newfileForm) {
        // The document form gets its own first-show work.
        m_newfileForm->FormShow();
    }
    if (m_objectContainer && !m_objectContainer->isVisible()) {
        // At the right of the main window, beside the document window.
        const QRect frame = geometry();
        // Placed 48 pixels in from the main window's right edge, and 24 pixels below the menu and
        // speed bars.
        m_objectContainer->move(frame.right() - m_objectContainer->width() - 48,
                                frame.top() + menuBar()->height() + m_speedBar->height() + 24);
        m_objectContainer->show();
    }
}

// ---- State shown in the window ----------------------------------------------------------

void TmainForm::drawColourButtons() {
    // Both colour buttons get icons drawn from the stored colours; the first argument tells the
    // fill button from the line button.
    findChild<QToolButton*>("fillColorButton")
        ->setIcon(ui::colourButtonIcon(true, rgbColour(m_fillColour)));
    findChild<QToolButton*>("penColorButton")
        ->setIcon(ui::colourButtonIcon(false, rgbColour(m_lineColour)));
}

void TmainForm::setSendAndPrint(bool enabled) {
    // Only the flags change here; updateCommandStates applies them to Send and to the print
    // button.
    m_sendEnabled = enabled;
    m_printEnabled = enabled;
}

void TmainForm::galleryDrop(const ui::GalleryDrag& item, QPoint at, QSize client, int target) {
    if (!m_newfileForm) {
        return;
    }
    model::EditorDocument& doc = m_newfileForm->document();
    // Anything from the music category is placed as Music, whatever kind the drag carries.
    const bool music = item.category == QLatin1String("music");
    const auto kind = music ? model::ObjectKind::Music : static_cast<model::ObjectKind>(item.kind);
    std::filesystem::path dataFolder;
    // Object files are looked up next to the gallery icon folder; with no icon root the folder
    // stays empty.
    if (m_galleryForm && !m_galleryForm->iconRoot().empty()) {
        dataFolder = m_galleryForm->iconRoot().parent_path();
    }
    const model::GalleryItem galleryItem{
        kind, item.caption.toStdString(),
        ui::galleryObjectFile(item, dataFolder, m_cdromRoot).string()};

    // The wait cursor stays up while the document is changed and files are loaded.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    model::DropResult result;
    // Effects go onto a tree node and need a target of 0 or more; a negative target gives NoTarget
    // without touching the document. Other kinds are placed at the window point, with the client
    // size used to reach stage units.
    if (kind == model::ObjectKind::Effect) {
        result = target >= 0 ? model::dropEffect(doc, galleryItem, target)
                             : model::DropResult{model::DropStatus::NoTarget, std::nullopt};
    } else {
        result = model::dropGalleryItem(doc, galleryItem, model::WindowPoint{at.x(), at.y()},
                                        client.width(), client.height());
    }
    QApplication::restoreOverrideCursor();

    // Only too many objects and a failed load are reported; every other status passes silently.
    switch (result.status) {
    case model::DropStatus::TooManyObjects:
        platform::MessageBox(MessageType::Warning, model::text::kTooManyObjects, kCaption,
                             buttons::kOK, this);
        break;
    case model::DropStatus::LoadFailed:
        // A Local gallery item gets the plain error text; otherwise the item's location names the
        // disk to insert.
        if (item.location.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0) {
            platform::MessageBox(MessageType::Error, model::text::kErrorLoadingFile, kCaption,
                                 buttons::kOK, this);
        } else {
            platform::MessageBox(MessageType::Error,
                                 "Error loading file.\nCheck if disk \"" +
                                     item.location.toStdString() + "\" is in CD-ROM drive",
                                 kCaption, buttons::kOK, this);
        }
        break;
    default: break;
    }
    // Refreshes after any outcome, since a drop may have recorded a step.
    refreshFromDocument();
}

void TmainForm::refreshFromDocument() {
    if (!m_newfileForm) {
        return;
    }
    model::EditorDocument& doc = m_newfileForm->document();
    // A revision different from the last one seen means the history has moved since the last
    // refresh.
    const auto revision = doc.history().revision();
    if (revision != m_seenHistory) {
        m_seenHistory = revision;
        // Send and Print are only switched on here, never off, so undoing back to an unmodified
        // document leaves them enabled; FileNew is what turns them off.
        if (doc.modified()) {
            // Recording a step enables Save, Save As, Send and Undo.
            setSendAndPrint(true);
        }
    }
    if (m_objectContainer) {
        m_objectContainer->refresh();
    }
    // The document form learns whether the container now holds sound and music.
    m_newfileForm->soundMusicChanged(doc.container().hasSound(), doc.container().hasMusic());
    updateCaption();
    updateCommandStates();
}

void TmainForm::updateCaption() {
    if (m_documentSub) {
        m_documentSub->setWindowTitle(QString::fromStdString(m_newfileForm->document().caption()));
    }
}

void TmainForm::updateCommandStates() {
    if (!m_newfileForm) {
        return;
    }
    const model::EditorDocument& doc = m_newfileForm->document();
    const bool modified = doc.modified();
    // Save follows the modified flag, while Save As is always available.
    action("FileSaveItem")->setEnabled(modified);
    findChild<QToolButton*>("saveSpeedButton")->setEnabled(modified);
    action("FileSaveAsItem")->setEnabled(true);
    const model::History& history = doc.history();
    action("undoItem")->setEnabled(history.undoEnabled());
    // The Undo and Redo texts come from the history's captions.
    action("undoItem")->setText(QString::fromStdString(history.undoCaption()));
    findChild<QToolButton*>("undoButton")
        ->setEnabled(history.undoEnabled() || history.redoEnabled());
    action("redoItem")->setEnabled(history.redoEnabled());
    action("redoItem")->setText(QString::fromStdString(history.redoCaption()));
    action("sendMail")->setEnabled(m_sendEnabled);
    findChild<QToolButton*>("sendmailButton")->setEnabled(m_sendEnabled);
    findChild<QToolButton*>("printButton")->setEnabled(m_printEnabled);
    // The Print menu item stays disabled; printing is reached through the print button, which
    // follows m_printEnabled.
    action("prnt")->setEnabled(false);
    // Cut and Copy need an item selected, Paste a copied item.
    const bool itemSelected = selectedItemPlace().has_value();
    // Cut changes the document and is refused on read-only documents; Copy only reads, so it stays
    // allowed.
    action("EditCutItem")->setEnabled(itemSelected && !doc.isReadOnly());
    action("EditCopyItem")->setEnabled(itemSelected);
    action("EditPasteItem")->setEnabled(doc.canPaste() && !doc.isReadOnly());
    const bool hasSound = doc.container().hasSound();
    const bool hasMusic = doc.container().hasMusic();
    // Remove Sound and Remove Music need something to remove and a writable document; Remove
    // Effect is not touched here.
    action("RemoveSound")->setEnabled(hasSound && !doc.isReadOnly());
    action("RemoveMusic")->setEnabled(hasMusic && !doc.isReadOnly());
}

// ---- File commands ------------------------------------------------------------------------

bool TmainForm::savePrompt(const char* question) {
    // Callers go on only when this returns true: nothing needed saving, the save succeeded, or the
    // user chose No, which discards the changes. Cancel or closing the box gives false.
    model::EditorDocument& doc = m_newfileForm->document();
    if (!doc.modified()) {
        return true;
    }
    const int choice = platform::MessageBox(MessageType::Confirmation, question, kCaption,
                                            buttons::kYes | buttons::kNo | buttons::kCancel, this);
    if (choice == answer::kYes) {
        // The result of the save decides, so a failed or cancelled save also stops the caller.
        return saveDocument();
    }
    if (choice == answer::kNo) {
        doc.discardChanges();
        // Discarding clears the modified state, so Save is disabled at once.
        updateCommandStates();
        return true;
    }
    return false;
}

bool TmainForm::saveDocument() {
    model::EditorDocument& doc = m_newfileForm->document();
    // A document without a path comes back as NeedsName and goes to Save As instead.
    const model::SaveStatus status = doc.save();
    if (status == model::SaveStatus::NeedsName) {
        return saveAs();
    }
    if (status != model::SaveStatus::Saved) {
        platform::MessageBox(MessageType::Warning,
                             std::string(model::text::kErrorSavingTo) + doc.path(), kCaption,
                             buttons::kOK, this);
    }
    // Refreshes even after a failure, so the caption and Save state follow the document.
    refreshFromDocument();
    return status == model::SaveStatus::Saved;
}

bool TmainForm::saveAs() {
    model::EditorDocument& doc = m_newfileForm->document();
    platform::FileDialogRequest request;
    request.title = "Save As";
    request.filter = kSaveAsFilter;
    request.initialFolder = doc.dialogFolder();
    request.defaultExtension = ".zga";
    // The folder must exist, and overwriting an existing file needs the user's confirmation.
    request.pathMustExist = true;
    request.promptOverwrite = true;
    // The name is offered without an extension; the dialog adds .zga when the user types none.
    request.fileName = doc.pathWithoutExtension();
    request.parent = this;
    const std::optional<std::string> chosen = platform::dialogService().saveFile(request);
    // Cancelling, an empty answer or a path with no file name part ends here with false.
    if (!chosen || chosen->empty() || platform::fileNamePart(*chosen).empty()) {
        return false;
    }
    const QString name = QString::fromStdString(platform::fileNamePart(*chosen));
    bool saved = false;
    // The extension alone, in any letter case, chooses the self-playing program over an animation.
    if (name.endsWith(".exe", Qt::CaseInsensitive)) {
        // Overwriting the editor's own program file is refused before anything is written. This
        // comparison is case-sensitive and looks only at the file name part.
        if (name == model::text::kProgramFileName) {
            platform::MessageBox(MessageType::Warning, model::text::kCannotOverwriteProgram,
                                 kCaption, buttons::kOK, this);
            return false;
        }
        DialogProblems problems(this);
        std::string programPath;
        // saveProgramAs may report the path it wrote to; the error text names that path, or else
        // the chosen one.
        const model::SaveStatus status = doc.saveProgramAs(*chosen, problems, &programPath);
        if (status == model::SaveStatus::ProgramFileName) {
            platform::MessageBox(MessageType::Warning, model::text::kCannotOverwriteProgram,
                                 kCaption, buttons::kOK, this);
        } else if (status != model::SaveStatus::Saved) {
            platform::MessageBox(MessageType::Warning,
                                 model::text::kErrorSavingProgram +
                                     (programPath.empty() ? *chosen : programPath),
                                 kCaption, buttons::kOK, this);
        }
        saved = status == model::SaveStatus::Saved;
    } else {
        // Any other name is saved as an animation, which can also refuse a name with
        // ProgramFileName.
        const model::SaveStatus status = doc.saveAnimationAs(*chosen);
        if (status == model::SaveStatus::ProgramFileName) {
            platform::MessageBox(MessageType::Warning, model::text::kCannotOverwriteProgram,
                                 kCaption, buttons::kOK, this);
        } else if (status != model::SaveStatus::Saved) {
            platform::MessageBox(MessageType::Warning, model::text::kCannotSaveTo + *chosen,
                                 kCaption, buttons::kOK, this);
        }
        saved = status == model::SaveStatus::Saved;
    }
    refreshFromDocument();
    return saved;
}

void TmainForm::FileNew() {
    // The document is cleared only after the save prompt lets the command through.
    if (!m_newfileForm || !savePrompt(model::text::kSaveBeforeClearing)) {
        return;
    }
    m_newfileForm->document().newDocument();
    // A new document is never in fixed-size mode.
    m_newfileForm->setFixedSizeMode(false);
    // Send and Print go off, and m_seenHistory takes the new revision so the refresh does not
    // treat the clearing as a step.
    setSendAndPrint(false);
    m_seenHistory = m_newfileForm->document().history().revision();
    refreshFromDocument();
}

void TmainForm::FileOpen() {
    // The save prompt comes before the file dialog, so cancelling it leaves the current document
    // as it was.
    if (!m_newfileForm || !savePrompt(model::text::kSaveBeforeOpening)) {
        return;
    }
    platform::FileDialogRequest request;
    request.title = "Open";
    request.filter = kAnimationFilter;
    request.initialFolder = m_newfileForm->document().dialogFolder();
    request.fileMustExist = true;
    request.pathMustExist = true;
    request.parent = this;
    const std::optional<std::string> chosen = platform::dialogService().openFile(request);
    if (!chosen || chosen->empty()) {
        return;
    }
    openFile(*chosen);
}

bool TmainForm::openFile(const std::string& path) {
    // Names without the animation extension are turned away before the document is touched;
    // command-line paths from main also come through here.
    if (!model::EditorDocument::hasAnimationExtension(path)) {
        platform::MessageBox(MessageType::Warning, model::text::kInvalidFileType, kCaption,
                             buttons::kOK, this);
        return false;
    }
    model::EditorDocument& doc = m_newfileForm->document();
    const model::LoadResult result = doc.load(path);
    switch (result.status) {
    case model::LoadStatus::Loaded: break;
    // An invalid file type returns without a refresh. Read failures and corruption do refresh, so
    // the window shows the document as the failed load left it.
    case model::LoadStatus::InvalidFileType:
        platform::MessageBox(MessageType::Warning, model::text::kInvalidFileType, kCaption,
                             buttons::kOK, this);
        return false;
    case model::LoadStatus::ReadFailed:
        platform::MessageBox(MessageType::Warning, model::text::kErrorLoading, kCaption,
                             buttons::kOK, this);
        refreshFromDocument();
        return false;
    case model::LoadStatus::Corrupted:
        platform::MessageBox(MessageType::Warning, model::text::kCorrupted, kCaption, buttons::kOK,
                             this);
        refreshFromDocument();
        return false;
    }
    // Only a loaded document reaches documentOpened, which is told whether it opened read-only.
    documentOpened(result.readOnly);
    return true;
}

void TmainForm::documentOpened(bool readOnly) {
    // A freshly opened greeting can be sent and printed.
    setSendAndPrint(true);
    // The opened document's revision counts as already seen, so refreshFromDocument does not treat
    // it as a new step.
    m_seenHistory = m_newfileForm->document().history().revision();
    m_newfileForm->flushReopen();
    m_newfileForm->setFixedSizeMode(readOnly);
    refreshFromDocument();
    // The read-only notice comes after the refresh, so the window already shows the opened
    // document behind the box.
    if (readOnly) {
        platform::MessageBox(MessageType::Warning, model::text::kReadOnlyNotice, kCaption,
                             buttons::kOK, this);
    }
}

void TmainForm::FileSave() {
    if (m_newfileForm) {
        saveDocument();
    }
}

void TmainForm::FileSaveAs() {
    if (m_newfileForm) {
        saveAs();
    }
}

void TmainForm::FileExitItemClick() {
    close();
}

void TmainForm::closeEvent(QCloseEvent* event) {
    // Cancelling the save prompt ignores the event, and the window stays open.
    if (m_newfileForm && !savePrompt(model::text::kSaveBeforeExiting)) {
        event->ignore();
        return;
    }
    // m_closing stops a queued tip of the day from appearing while the window closes.
    m_closing = true;
    if (m_objectContainer) {
        m_objectContainer->hide();
    }
    if (m_helpWindow) {
        m_helpWindow->close();
    }
    event->accept();
}

// ---- Commands of later parts --------------------------------------------------------------

void TmainForm::ImportClick() {}
void TmainForm::sendMailClick() {}
void TmainForm::sendmailButtonClick() {
    sendMailClick();
}
void TmainForm::ObjectPropertiesClick() {}
// "Mirror Left To Right" and "Flip Top To Bottom" (the Flip command carries data 1).
void TmainForm::MirrorClick() {
    // Only an item node other than the background can be mirrored.
    const auto place = selectedItemPlace();
    if (!place) {
        return;
    }
    // sender() is the triggering action: Flip's data is 1, while Mirror's reads as 0.
    auto* command = qobject_cast<QAction*>(sender());
    const bool flip = command && command->data().toInt() == 1;
    // The window is refreshed only when the document reports Done.
    if (m_newfileForm->document().mirrorItem(place->position, place->period, flip) ==
        model::Status::Done) {
        refreshFromDocument();
    }
}

// ---- Edit commands ------------------------------------------------------------------------

void TmainForm::EditUndo() {
    // undo() reports whether a step was taken back, and nothing is refreshed when it was not.
    if (m_newfileForm && m_newfileForm->document().undo()) {
        refreshFromDocument();
    }
}

void TmainForm::redoItemClick() {
    if (m_newfileForm && m_newfileForm->document().redo()) {
        refreshFromDocument();
    }
}

// The toolbar's one button: Undo while there is a step to undo, else Redo.
void TmainForm::undoButtonClick() {
    if (!m_newfileForm) {
        return;
    }
    // Redo through this button happens only when nothing is left to undo.
    if (m_newfileForm->document().history().undoEnabled()) {
        EditUndo();
    } else {
        redoItemClick();
    }
}

std::optional<ui::TreePlace> TmainForm::selectedItemPlace() const {
    if (!m_objectContainer || !m_newfileForm) {
        return std::nullopt;
    }
    // Period and effect nodes give no place; only item nodes qualify.
    const auto place = m_objectContainer->selectedPlace();
    if (!place || place->kind != ui::TreePlace::Kind::Item) {
        return std::nullopt;
    }
    // The background node is the period's last and cannot be copied.
    const auto items = m_newfileForm->document().container().getNodeCount(place->period) - 1;
    // For a period with 4 nodes, items is 3: positions 0 to 2 are items, and position 3, the
    // background, gives nullopt.
    if (place->position >= items) {
        return std::nullopt;
    }
    return place;
}

// Edit > Cut and Edit > Copy (one handler, told apart by the command).
void TmainForm::copyObject() {
    const auto place = selectedItemPlace();
    if (!place) {
        return;
    }
    model::EditorDocument& doc = m_newfileForm->document();
    // Cut and Copy share this handler, and comparing sender() with the Cut action tells them
    // apart.
    if (sender() == action("EditCutItem")) {
        doc.cutItem(place->position, place->period);
    } else {
        doc.copyItem(place->position, place->period);
    }
    // Refreshes after both, since Cut changes the document and Copy makes Paste available.
    refreshFromDocument();
}

void TmainForm::pasteObject() {
    // Paste is refused early when nothing has been copied.
    if (!m_newfileForm || !m_newfileForm->document().canPaste()) {
        return;
    }
    model::Status status = model::Status::Done;
    m_newfileForm->document().paste(&status);
    // status starts as Done and paste fills it in; only NoFreeLayer is reported, as too many
    // objects.
    if (status == model::Status::NoFreeLayer) {
        platform::MessageBox(MessageType::Warning, model::text::kTooManyObjects, kCaption,
                             buttons::kOK, this);
    }
    refreshFromDocument();
}

void TmainForm::RemoveSoundClick() {
    // Refreshes only when the document reports Done.
    if (m_newfileForm && m_newfileForm->document().removeSound() == model::Status::Done) {
        refreshFromDocument();
    }
}

void TmainForm::RemoveMusicClick() {
    if (m_newfileForm && m_newfileForm->document().removeMusic() == model::Status::Done) {
        refreshFromDocument();
    }
}

void TmainForm::RemoveEffectClick() {
    if (!m_objectContainer || !m_newfileForm) {
        return;
    }
    const auto place = m_objectContainer->selectedPlace();
    // Nothing is removed for period nodes. An item node passes effect 0, and an effect node passes
    // its own effect number.
    if (!place || place->kind == ui::TreePlace::Kind::Period) {
        return;
    }
    const std::int32_t effect = place->kind == ui::TreePlace::Kind::Effect ? place->effect : 0;
    // This goes straight to the container, not through the document.
    if (m_newfileForm->document().container().removeEffect(place->position, effect,
                                                           place->period) == model::Status::Done) {
        refreshFromDocument();
    }
}
void TmainForm::textToolbarButtonClick() {}
void TmainForm::textToolbarChange() {}

void TmainForm::DeleteObjectPropertyClick() {
    if (!m_objectContainer) {
        return;
    }
    // Whatever node is selected goes to removePlace, with no check of its kind here.
    if (const auto place = m_objectContainer->selectedPlace()) {
        m_objectContainer->removePlace(*place);
    }
}

namespace {

// The selected item node of the tree and its period's item count (background excluded).
struct LayerTarget {
    std::int32_t period = 0;
    std::int32_t position = 0;
    std::int32_t items = 0;
};

std::optional<LayerTarget> layerTarget(ui::TobjectContainer* container,
                                       const model::EditorDocument& doc) {
    // Works like selectedItemPlace, but also keeps the period's item count for the layer commands.
    if (!container) {
        return std::nullopt;
    }
    const auto place = container->selectedPlace();
    if (!place || place->kind != ui::TreePlace::Kind::Item) {
        return std::nullopt;
    }
    // The node count less one for the background, which is the period's last node.
    const std::int32_t items = doc.container().getNodeCount(place->period) - 1;
    if (place->position >= items) {
        return std::nullopt; // the background keeps its place
    }
    return LayerTarget{place->period, place->position, items};
}

} // namespace

void TmainForm::BringToFrontClick() {
    // Position 0 is the frontmost layer. Bring To Front pairs the item with position 0 and does
    // nothing for the item already there.
    if (const auto t = layerTarget(m_objectContainer, m_newfileForm->document());
        t && t->position > 0) {
        m_newfileForm->document().container().swapLayer(t->position, 0, t->period);
        refreshFromDocument();
    }
}

void TmainForm::ForwardOneLayerClick() {
    if (const auto t = layerTarget(m_objectContainer, m_newfileForm->document());
        t && t->position > 0) {
        // Forward One Layer pairs the item with the one before it, so position 2 passes positions
        // 2 and 1.
        m_newfileForm->document().container().swapLayer(t->position, t->position - 1, t->period);
        refreshFromDocument();
    }
}

void TmainForm::BackOneLayerClick() {
    if (const auto t = layerTarget(m_objectContainer, m_newfileForm->document());
        t && t->position + 1 < t->items) {
        m_newfileForm->document().container().swapLayer(t->position, t->position + 1, t->period);
        refreshFromDocument();
    }
}

void TmainForm::SendToBackClick() {
    if (const auto t = layerTarget(m_objectContainer, m_newfileForm->document());
        t && t->position + 1 < t->items) {
        // Send To Back pairs the item with the last item, items - 1, never with the background.
        m_newfileForm->document().container().swapLayer(t->position, t->items - 1, t->period);
        refreshFromDocument();
    }
}

// ---- Printing -----------------------------------------------------------------------------

void TmainForm::setPrintService(PrintService* service) {
    // A null service brings back the built-in dialogs.
    m_print = service ? service : &m_standardPrint;
}

QImage TmainForm::stagePicture() {
    if (!m_newfileForm) {
        return {};
    }
    m_newfileForm->flushReopen();
    EngineDocument* doc = m_newfileForm->engineDocument();
    // A playing animation is stopped on the frame at the engine's current time, taking the low 16
    // bits of that time.
    if (m_newfileForm->playing()) {
        // Pauses and keeps the engine's current time.
        m_newfileForm->showFrame(std::int32_t(EfxGetCurTime(doc) & 0xFFFF));
    }
    std::int32_t width = 0, height = 0;
    // No picture is returned when the engine reports no bitmap size, or a zero or negative one.
    if (!EfxGetBitmapSize(doc, &width, &height) || width <= 0 || height <= 0) {
        return {};
    }
    // Each row of one-byte pixels is padded to a multiple of 4 bytes: a width of 641 gives a
    // stride of 644.
    const std::size_t stride = (std::size_t(width) + 3) / 4 * 4;
    std::vector<std::uint8_t> pixels(stride * std::size_t(height));
    // 256 palette entries of 4 bytes each.
    std::vector<std::uint8_t> palette(1024, 0);
    EfxGetBitmap(doc, pixels.data(), palette.data());
    // Only the picture's own pixels: the row padding is not part of it. The engine's
    // palette entries are red, green, blue, flags; the last row comes first.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Picture row y comes from buffer row height - 1 - y, so buffer row 0 ends up at the
        // bottom.
        const std::uint8_t* row = pixels.data() + std::size_t(height - 1 - y) * stride;
        auto* target = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Each pixel byte indexes the palette, and the flags byte is skipped.
            const std::uint8_t* entry = palette.data() + std::size_t(row[x]) * 4;
            target[x] = qRgb(entry[0], entry[1], entry[2]);
        }
    }
    return picture;
}

bool TmainForm::printStage(QPrinter& printer) {
    const QImage picture = stagePicture();
    // Nothing is printed when the stage has no picture.
    if (picture.isNull()) {
        return false;
    }
    printer.setDocName("Zinga Animation");
    QPainter painter;
    // begin returns false when painting on the printer cannot start, and so does this method.
    if (!painter.begin(&printer)) {
        return false;
    }
    // The picture across the page's width below a small top margin, at its own aspect
    // ratio; a page too short for that gets it as high as fits instead.
    const QRect page = painter.viewport();
    // The top margin is a quarter inch, or a quarter of the page height when that is smaller: at
    // 600 dpi on a 3000-pixel-high page, 150.
    const int top = std::min(page.height() / 4, printer.resolution() / 4);
    QSize target(page.width(),
                 int(std::lround(double(page.width()) * picture.height() / picture.width())));
    // Example: a 6000 x 3000 page with a 150 margin and a 640 x 480 picture would need 4500 rows.
    // Only 2850 fit, so the picture becomes 3800 x 2850 and starts at x = 1100.
    if (target.height() > page.height() - top) {
        target = QSize(
            int(std::lround(double(page.height() - top) * picture.width() / picture.height())),
            page.height() - top);
    }
    const QRect area(QPoint((page.width() - target.width()) / 2, top), target);
    painter.drawImage(area, picture);
    painter.end();
    return true;
}

void TmainForm::prntClick() {
    // The printer is made once and kept, so settings chosen in either dialog carry over to later
    // prints.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // With no printer installed, output goes to a PDF file in the documents folder.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            // No printer here: print to a PDF file in the user's documents.
            const QString folder =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(QDir(folder).filePath("Zinga Animation.pdf"));
        }
    }
    if (!m_print->printDialog(*m_printer, this)) {
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    printStage(*m_printer);
    QGuiApplication::restoreOverrideCursor();
}

void TmainForm::prntSetupClick() {
    // Printer Setup uses the same printer object; when made here on first use, it gets no PDF
    // fallback.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    m_print->setupDialog(*m_printer, this);
}

// ---- Window, help -------------------------------------------------------------------------

void TmainForm::WindowArrangeItemClick() {
    // Both sub-windows must exist, so nothing happens before createForms.
    if (!m_gallerySub || !m_documentSub) {
        return;
    }
    const ui::DropPos dock = m_drawToolbar->dropPos();
    const bool side = dock == ui::DropPos::dpLeft || dock == ui::DropPos::dpRight;
    const bool topOrBottom = dock == ui::DropPos::dpTop || dock == ui::DropPos::dpBottom;
    // The client area below the menu bar; the panel's real thickness (32) is taken
    // off where it is docked.
    int w = width();
    int h = height() - menuBar()->height();
    // Only a panel at its docked thickness of 32 takes space: a left or right dock narrows the
    // area, and a top or bottom one lowers it.
    if (side && m_drawToolbar->isVisible() && m_drawToolbar->width() == 32) {
        w -= 32;
    }
    if (topOrBottom && m_drawToolbar->isVisible() && m_drawToolbar->height() == 32) {
        h -= 32;
    }
    // The width is at least 410; after the bars and 5 more pixels are taken off, the height is at
    // least 312.
    w = std::max(w, 410);
    h -= m_speedBar->height() + statusBar()->height() + 5;
    h = std::max(h, 312);
    // a is the stage height: 480 when the height above the 45-pixel bar is more than that, else
    // that height rounded down to a multiple of 3, so h = 312 gives 267.
    const int a = h - 45 > 480 ? 480 : (h - 45) / 3 * 3;
    // g is the gallery width left beside a 4:3 stage of height a. Below 270, it is raised to 90,
    // 180 or 270.
    int g = w - 4 * roundHalfEven(a / 3.0);
    if (g < 90) {
        g = 90;
    } else if (g < 180) {
        g = 180;
    } else if (g < 270) {
        g = 270;
    }
    // Example: w = 1248 and h = 939 give a = 480, g = 1248 - 640 = 608 and d = 640. The gallery is
    // then 608 wide and the document window 640 x 525, a 640 x 480 stage over the 45-pixel bar.
    const int d = (w - g) / 4 * 4;
    m_gallerySub->setGeometry(0, 0, w - d, h);
    m_documentSub->setGeometry(w - d, 0, d, 3 * roundHalfEven(d / 4.0) + 45);
}

ui::HelpWindow* TmainForm::helpWindow() {
    // The help window is made on first use and reused after that.
    if (!m_helpWindow) {
        m_helpWindow = new ui::HelpWindow(this);
    }
    return m_helpWindow;
}

void TmainForm::HelpContentsItemClick() {
    helpWindow()->showFinder();
}

void TmainForm::HelpAboutItemClick() {
    if (m_aboutBox) {
        m_aboutBox->adjustSize();
        // Centred on the main window, then shown modally.
        m_aboutBox->move(geometry().center() - m_aboutBox->rect().center());
        platform::runModal(*m_aboutBox);
    }
}

void TmainForm::TipOfDayClick() {
    QAction* tips = action("TipOfDay");
    platform::Registry registry;
    // Stores 1 or 0 for the checked state, which showTipsSetting reads back.
    registry.writeDword(platform::kZingaKey, "Show_Tips", tips->isChecked() ? 1 : 0);
}

void TmainForm::showTipOfDay() {
    // The tip is not shown if a close has started in the meantime or tips are switched off.
    if (m_closing || !showTipsSetting()) {
        return;
    }
    // A random tip: bounded gives 0 to kTipCount - 1, which is added to the first tip context.
    const int context =
        ui::kFirstTipContext + int(QRandomGenerator::global()->bounded(ui::kTipCount));
    auto* tip = new ui::TipWindow(context, this);
    const QScreen* screen = this->screen();
    // With no screen, a width of 1024 is assumed.
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    tip->adjustSize();
    tip->move(screenWidth / 4 - 8, 144);
    // Closing the tip makes the document window the active sub-window.
    connect(tip, &ui::TipWindow::closed, this, [this] {
        if (m_documentSub) {
            m_mdi->setActiveSubWindow(m_documentSub);
        }
    });
    tip->show();
    // tipShown reports which context was shown.
    emit tipShown(context);
}

// ---- Tools, colours, line width -----------------------------------------------------------

void TmainForm::drawToolbarButtonClick(QWidget* sender) {
    // The tool comes from the clicked button's object name; a button matching no entry changes
    // nothing.
    if (!sender) {
        return;
    }
    const QString name = sender->objectName();
    for (const ToolItem& t : kToolItems) {
        const QStringList fields = QString(t.item).split(';');
        if (fields.size() > 3 && fields[3] == name) {
            m_tool = t.tool;
            if (auto* button = qobject_cast<QToolButton*>(sender)) {
                button->setChecked(true);
            }
            // Every tool but Rotate clears the document form's selection.
            if (m_tool != ToolKind::Rotate && m_newfileForm) {
                m_newfileForm->clearSelection();
            }
            return;
        }
    }
}

void TmainForm::fColorClick() {
    // A cancelled dialog gives no value, and the colour stays as it was.
    if (const auto colour = platform::dialogService().chooseColor(m_fillColour, this)) {
        m_fillColour = *colour;
        drawColourButtons();
    }
}

void TmainForm::bColorClick() {
    if (const auto colour = platform::dialogService().chooseColor(m_lineColour, this)) {
        m_lineColour = *colour;
        drawColourButtons();
    }
}

void TmainForm::lineWidthButtonClick() {
    auto* button = findChild<QToolButton*>("lineWidthButton");
    // The popup opens just below the button, with the current width's row selected.
    m_lineWidthBox->move(button->mapToGlobal(QPoint(0, button->height())));
    m_lineWidthBox->setCurrentRow(m_lineWidth - 1);
    m_lineWidthBox->show();
    m_lineWidthBox->setFocus();
}

void TmainForm::lineWidthChosen(int row) {
    // Rows outside 0 to 7 keep the width, but the popup still closes.
    if (row >= 0 && row < 8) {
        m_lineWidth = row + 1;
    }
    m_lineWidthBox->hide();
}

// ---- Periods, play and stop ---------------------------------------------------------------

void TmainForm::prevPeriodButtonClick() {
    if (!m_newfileForm) {
        return;
    }
    model::ObjectContainer& container = m_newfileForm->document().container();
    // The period index stops at 0 instead of going below it.
    container.showPeriod(std::max(0, container.currentPeriod() - 1));
    refreshFromDocument();
}

void TmainForm::nextPeriodButtonClick() {
    if (!m_newfileForm) {
        return;
    }
    model::ObjectContainer& container = m_newfileForm->document().container();
    // The period index stops at the last period.
    container.showPeriod(std::min(container.periodCount() - 1, container.currentPeriod() + 1));
    refreshFromDocument();
}

void TmainForm::playButtonClick() {
    if (m_newfileForm) {
        m_newfileForm->startPlaying();
    }
}

void TmainForm::pauseButtonClick() {
    if (m_newfileForm) {
        m_newfileForm->stopPlaying();
        // Stopping refreshes the window, while starting does not.
        refreshFromDocument();
    }
}

bool TmainForm::eventFilter(QObject* watched, QEvent* event) {
    // Every mouse move over the empty MDI background clears the status text; the event still
    // passes on.
    if (watched == m_mdi->viewport() && event->type() == QEvent::MouseMove) {
        m_statusText->clear();
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace editor::shell
