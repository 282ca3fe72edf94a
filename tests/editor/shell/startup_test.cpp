// Start-up: the windows in their order with their names, the messages start-up can
// show, the command table's states and shortcuts, the command line and the single
// running copy.

#include <QAction>
#include <QComboBox>
#include <QLockFile>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolButton>

#include "mail.h"
#include "platform/registry.h"
#include "shell_test_support.h"
#include "startup.h"

using namespace shell_test;

namespace {

TEST_F(EditorTest, WindowsAreCreatedOnceInTheStartUpOrder) {
    const QStringList expected = {
        "mainForm",        "previewWindow",      "galleryForm",          "stageForm",
        "objectContainer", "textPropertiesForm", "borderPropertiesForm", "newfileForm",
        "AboutBox",        "WarnLongFilename",   "IDD_SenderInfo"};
    EXPECT_EQ(main->creationOrder(), expected);
    EXPECT_EQ(main->windowTitle(), "Zinga");
    EXPECT_EQ(main->documentSubWindow()->windowTitle(), "Zinga01.zga");
    EXPECT_EQ(main->findChild<QDialog*>("stageForm")->windowTitle(), "Stage Properties");
    EXPECT_EQ(main->findChild<QDialog*>("WarnLongFilename")->windowTitle(), "Long Filename");
    // The streamed text is evaluated only when the check fails, so front() is reached only when
    // the list is non-empty, and the failure then shows the first unexpected start-up message.
    EXPECT_TRUE(messages.messages().empty()) << messages.messages().front().text;
    EXPECT_TRUE(main->mailReady());
    // With the default environment a CD-ROM is present, so start-up keeps its root; the missing
    // case is covered further down and leaves the root empty.
    EXPECT_EQ(main->cdromRoot(), environment.cdrom());
}

TEST_F(EditorTest, SubWindowsHaveNoMinimiseMaximiseOrCloseButtons) {
    // Only the document and gallery sub-windows are checked; each must carry none of the three
    // title-bar button hints.
    for (QMdiSubWindow* sub : {main->documentSubWindow(), main->gallerySubWindow()}) {
        const Qt::WindowFlags flags = sub->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    }
}

TEST_F(EditorTest, CommandTableCaptionsAndShortcuts) {
    // Each row ties an action's object name to its exact caption, including the ampersand that
    // marks the mnemonic, and to its shortcut text.
    struct Row {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    const Row rows[] = {
        {"FileNewItem", "&New", "Ctrl+N"},
        {"FileOpenItem", "&Open...", "Ctrl+O"},
        {"FileSaveItem", "&Save", "Ctrl+S"},
        {"FileSaveAsItem", "Save &As...", ""},
        {"sendMail", "Send...", ""},
        {"prnt", "Print", ""},
        {"prntSetup", "Printer Setup", ""},
        {"FileExitItem", "E&xit", ""},
        {"undoItem", "&Undo", "Ctrl+Z"},
        {"redoItem", "Redo", ""},
        {"EditCutItem", "Cu&t", "Ctrl+X"},
        {"EditCopyItem", "&Copy", "Ctrl+C"},
        {"EditPasteItem", "&Paste", "Ctrl+V"},
        {"WindowArrangeItem", "&Arrange All", ""},
        {"HelpContentsItem", "&Help Topics", ""},
        {"HelpAboutItem", "&About...", ""},
        {"TipOfDay", "Ti&p of the day", ""},
        {"editObject", "Edit", ""},
        {"deleteObjectProperty", "Delete", ""},
        {"BringToFront", "Bring To Front", ""},
        {"ForwardOneLayer", "Forward One Layer", ""},
        {"BackOneLayer", "Back One Layer", ""},
        {"SendToBack", "Send To Back", ""},
        {"Mirror", "Mirror Left To Right", ""},
        {"Flip", "Flip Top To Bottom", ""},
        {"RemoveSound", "Remove Sound", ""},
        {"RemoveMusic", "Remove Music", ""},
        {"RemoveEffect", "Remove Effect", ""},
        {"PictureImport", "Picture (*.bmp, *.tif, *.jpg, *.pcx)", ""},
        {"MusicImport", "Music (*.mid)", ""},
        {"SoundImport", "Sound (*.wav)", ""},
    };
    for (const Row& row : rows) {
        // SCOPED_TRACE puts the action name on any failure inside this iteration, so a wrong row
        // is easy to find among the thirty-one.
        SCOPED_TRACE(row.name);
        QAction* a = main->action(row.name);
        // ASSERT stops this iteration's checks before the null action would be dereferenced below.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), row.caption);
        // An empty shortcut string builds an empty QKeySequence, so rows with "" assert that the
        // action has no shortcut at all.
        EXPECT_EQ(a->shortcut(), QKeySequence(row.shortcut));
    }
    // Tool buttons are matched by object name and checked only for their tool-tip text; the undo
    // button shares one tip for both undo and redo.
    const char* hints[][2] = {{"newpageSpeedButton", "New"},
                              {"openSpeedButton", "Open"},
                              {"saveSpeedButton", "Save"},
                              {"sendmailButton", "Send Mail"},
                              {"printButton", "Print"},
                              {"undoButton", "Undo/Redo"},
                              {"boldButton", "Bold"},
                              {"italicsButton", "Italic"},
                              {"underlineButton", "Underline"},
                              {"leftAlignButton", "Align Left"},
                              {"centerAlignButton", "Center"},
                              {"rightAlignButton", "Align Right"},
                              {"fillColorButton", "Fill Color"},
                              {"penColorButton", "Line Color"},
                              {"lineWidthButton", "Line Width"}};
    for (const auto& hint : hints) {
        SCOPED_TRACE(hint[0]);
        auto* button = widget<QToolButton>(hint[0]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), hint[1]);
    }
    auto* sizes = widget<QComboBox>("sizeComboBox");
    QStringList sizeTexts;
    for (int i = 0; i < sizes->count(); ++i) {
        sizeTexts << sizes->itemText(i);
    }
    // Joining the items compares the full list and its order in one check, so a missing, extra or
    // reordered size fails here.
    EXPECT_EQ(sizeTexts.join(','), "8,9,10,11,12,14,16,18,20,22,24,26,28,36,48,72");
    // 22 is the size selected at start-up, not the first item in the list.
    EXPECT_EQ(sizes->currentText(), "22");
}

TEST_F(EditorTest, CommandStatesAtStartUp) {
    // Saving is off in both places, menu item and tool button, while Save As stays available for
    // the new untitled document.
    EXPECT_FALSE(main->action("FileSaveItem")->isEnabled());
    EXPECT_FALSE(widget<QToolButton>("saveSpeedButton")->isEnabled());
    EXPECT_TRUE(main->action("FileSaveAsItem")->isEnabled());
    // The three import commands and printing all begin disabled.
    for (const char* name : {"PictureImport", "MusicImport", "SoundImport", "prnt"}) {
        EXPECT_FALSE(main->action(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(widget<QToolButton>("undoButton")->isEnabled());
    EXPECT_TRUE(widget<QToolButton>("sendmailButton")->isEnabled());
    // Redo is in the Edit menu, disabled until something has been undone.
    EXPECT_TRUE(main->action("redoItem")->isVisible());
    // The redo item is visible but disabled, while the Tip of the day item is hidden altogether.
    EXPECT_FALSE(main->action("redoItem")->isEnabled());
    EXPECT_FALSE(main->action("undoItem")->isEnabled());
    EXPECT_FALSE(main->action("TipOfDay")->isVisible());
    // The font controls begin disabled, as does the bold button checked next.
    EXPECT_FALSE(widget<QComboBox>("fontComboBox")->isEnabled());
    EXPECT_FALSE(widget<QToolButton>("boldButton")->isEnabled());
    // Line width 1 and the selection tool are the start-up defaults that later tool changes start
    // from.
    EXPECT_EQ(main->lineWidth(), 1);
    EXPECT_EQ(main->tool(), editor::shell::ToolKind::Selection);
}

TEST_F(EditorTest, DrawingToolsOneDownAtATimeSetTheTool) {
    using editor::shell::ToolKind;
    // arrowButton01 comes last, so the loop ends by returning to Selection, the tool that start-up
    // set.
    const std::pair<const char*, ToolKind> table[] = {
        {"textButton02", ToolKind::Text},       {"paraButton03", ToolKind::Paragraph},
        {"rectButton06", ToolKind::Rectangle},  {"circButton07", ToolKind::Circle},
        {"polyButton08", ToolKind::Freehand},   {"lineButton09", ToolKind::Line},
        {"fillButton12", ToolKind::Fill},       {"rotateButton13", ToolKind::Rotate},
        {"arrowButton01", ToolKind::Selection},
    };
    for (const auto& [name, tool] : table) {
        SCOPED_TRACE(name);
        auto* button = widget<QToolButton>(name);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(main->tool(), tool);
        // Counting checked buttons across the whole table shows that clicking one tool releases
        // whichever was down before; exactly one may be checked after each click.
        int down = 0;
        for (const auto& other : table) {
            down += widget<QToolButton>(other.first)->isChecked() ? 1 : 0;
        }
        EXPECT_EQ(down, 1);
        EXPECT_TRUE(button->isChecked());
    }
}

TEST_F(EditorTest, PeriodButtonsStayWithinThePeriods) {
    auto& container = document().container();
    // Going back from the first period stays at period 0.
    main->prevPeriodButtonClick();
    EXPECT_EQ(container.currentPeriod(), 0);
    // Adding a period makes two and moves straight to the new one, index 1.
    main->objectContainer()->newPeriodImgClick();
    EXPECT_EQ(container.periodCount(), 2);
    EXPECT_EQ(container.currentPeriod(), 1);
    // Going forward from the last period stays at index 1.
    main->nextPeriodButtonClick();
    EXPECT_EQ(container.currentPeriod(), 1);
    main->prevPeriodButtonClick();
    EXPECT_EQ(container.currentPeriod(), 0);
    // The tree shows one top-level item per period; the second is named "Animation 2".
    EXPECT_EQ(tree()->topLevelItemCount(), 2);
    EXPECT_EQ(tree()->topLevelItem(1)->text(0), "Animation 2");
}

TEST(EditorStartUp, MissingCdromAsksUntilIgnoredThenRunsWithoutIt) {
    EditorEnvironment environment(/*withCdrom=*/false);
    platform::MessageRecorder messages;
    // The scripted answers are used in order: each Retry asks again and the Ignore ends the
    // asking, so exactly three prompts appear.
    messages.script(
        {platform::answer::kRetry, platform::answer::kRetry, platform::answer::kIgnore});
    editor::shell::TmainForm main;
    // Start-up still succeeds after Ignore; the only effect is an empty CD-ROM root.
    ASSERT_TRUE(main.createForms());
    int asked = 0;
    for (const auto& m : messages.messages()) {
        if (m.text == "Please insert the Zinga CDROM") {
            ++asked;
            EXPECT_EQ(m.buttons, platform::buttons::kRetry | platform::buttons::kIgnore);
        }
    }
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(main.cdromRoot(), "");
}

TEST(EditorStartUp, MailThatCannotStartIsReportedAndStartUpGoesOn) {
    EditorEnvironment environment;
    platform::MessageRecorder messages;
    platform::Registry registry;
    platform::writeInstallDefaults(registry);
    // Taking the one mail instance first makes the form's own attempt fail during createForms.
    ASSERT_EQ(Mail_Create(), 0); // the one instance is taken
    {
        editor::shell::TmainForm main;
        ASSERT_TRUE(main.createForms());
        ASSERT_FALSE(messages.messages().empty());
        // The failure is the first message shown, and start-up then goes on to build the remaining
        // forms, as the newfileForm check proves.
        EXPECT_EQ(messages.messages().front().text, "Unable to initialize mail");
        EXPECT_FALSE(main.mailReady());
        EXPECT_NE(main.newfileForm(), nullptr);
    }
    Mail_Destroy();
}

TEST(EditorStartUp, CommandLine) {
    using editor::shell::parseCommandLine;
    EXPECT_TRUE(parseCommandLine({"zinga", "--help"}).help);
    EXPECT_TRUE(parseCommandLine({"zinga", "--version"}).version);
    const auto withFile = parseCommandLine({"zinga", "card.zga"});
    EXPECT_EQ(withFile.files, QStringList{"card.zga"});
    EXPECT_TRUE(withFile.error.isEmpty());
    // An unknown option leaves a non-empty error text rather than being taken as a file name.
    EXPECT_FALSE(parseCommandLine({"zinga", "--bogus"}).error.isEmpty());
    // "--" ends option parsing, so the argument after it is a file even though it starts with
    // dashes.
    EXPECT_EQ(parseCommandLine({"zinga", "--", "--odd.zga"}).files, QStringList{"--odd.zga"});
}

TEST(EditorStartUp, ASecondCopyCannotTakeTheLock) {
    ScratchFolder runtime;
    // Pointing XDG_RUNTIME_DIR at a scratch folder keeps this test's lock away from any other copy
    // running on the machine.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    auto first = editor::shell::takeSingleCopyLock();
    ASSERT_NE(first, nullptr);
    // While the first lock is held, a second attempt gets null.
    EXPECT_EQ(editor::shell::takeSingleCopyLock(), nullptr);
    // Resetting the pointer releases the lock, so the attempt after it succeeds again.
    first.reset();
    EXPECT_NE(editor::shell::takeSingleCopyLock(), nullptr);
}

} // namespace

ZINGA_SHELL_TEST_MAIN
