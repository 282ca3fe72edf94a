// The document through the windows: New, Open, Save and Save As round trips, the save
// prompt, failed and read-only opens, printing to PDF, playing, stopping and scanning,
// the object container's commands, and help.

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine_message_event.h"
#include "shell_test_support.h"
#include "ziedit32.h"
#include "zinga32.h"

using namespace shell_test;

namespace {

// The document's length worked out from its tables: the largest start + duration
// over its scripts, at least 1.
int endFrameByScan(EngineDocument* doc) {
    // end starts at 1, so a document with no scripts, or with only zero-length ones, still counts
    // one frame. For example, scripts timed (0, 10) and (5, 20) give max(1, 10, 25) = 25.
    int end = 1;
    for (int i = 0; i < EfxGetScriptCount(doc); ++i) {
        std::int32_t start = 0, duration = 0;
        EfxGetScriptTiming(doc, i, &start, &duration);
        end = std::max(end, start + duration);
    }
    return end;
}

// A copy of a demo whose stage record carries the read-only mark.
std::string readOnlyCopy(const ScratchFolder& folder) {
    // The helper returns a std::string, and gtest allows ASSERT_* only in functions returning
    // void, so failures here are recorded with EXPECT_* and the path is returned either way.
    EngineDocument* doc = EfxCreate();
    EXPECT_NE(EfxOpenFile(doc, example("thank-you.zga").c_str()), 0);
    std::int32_t w = 0, h = 0, delay = 0, fourth = 0;
    std::vector<char> title(EFX_STAGE_TEXT_SIZE), comment(EFX_STAGE_TEXT_SIZE);
    // EfxGetStage fills the size, the delay, the fourth field and both text buffers, each
    // EFX_STAGE_TEXT_SIZE long, so they can all be written back unchanged.
    EfxGetStage(doc, &w, &h, &delay, &fourth, title.data(), comment.data());
    // OR-ing 256 into the fourth field keeps its other bits. Only the mark changes; the size,
    // delay, title and comment go back exactly as read.
    EfxWriteStage(doc, w, h, delay, fourth | 256, title.data(), comment.data());
    const std::string path = folder.file("locked.zga");
    EXPECT_NE(EfxSaveFile(doc, path.c_str()), 0);
    // The helper's own document is destroyed before the test opens the saved copy through the
    // editor.
    EfxDestroy(doc);
    return path;
}

// A print service whose dialog never shows. It points the printer at a PDF file at m_path, reports
// acceptance and counts how often it was asked.
class PdfPrinting final : public editor::shell::PrintService {
public:
    explicit PdfPrinting(std::string path) : m_path(std::move(path)) {}
    // Returning true lets the caller go on and print, so the page lands in the PDF file set here.
    bool printDialog(QPrinter& printer, QWidget*) override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(m_path));
        // The test reads this count to check that one print click asked the dialog exactly once.
        ++dialogs;
        return true;
    }
    int dialogs = 0;

private:
    std::string m_path;
};

// All the tests below use EditorTest's main window, message recorder, scripted dialog answers and
// scratch folder.
class Document : public EditorTest {};

// Each demo is opened, checked, saved under a new name, cleared with New and reopened from the
// copy; the reopened tree dump must equal the first one.
TEST_F(Document, EachDemoOpensSavesAsAndReopensIntoTheSameTree) {
    for (const char* name : {"birthday.zga", "seasons-greetings.zga", "thank-you.zga"}) {
        SCOPED_TRACE(name);
        openThroughDialog(example(name));
        // gtest evaluates the streamed message only when the assertion fails, so front() is
        // reached only when the list is not empty.
        ASSERT_TRUE(messages.messages().empty()) << messages.messages().front().text;
        EXPECT_EQ(main->documentSubWindow()->windowTitle(), name);
        const std::string tree1 = treeDump(tree());
        // rfind with position 0 is a starts-with test: the dump's first line must be the Start
        // period node.
        EXPECT_EQ(tree1.rfind("Start\n", 0), 0u);
        // The two-space indent marks a child of Start.
        EXPECT_NE(tree1.find("  Background Color\n"), std::string::npos);
        // More than one child means the demo has at least one item besides the background node.
        EXPECT_GT(tree()->topLevelItem(0)->childCount(), 1);
        EXPECT_TRUE(widget<QToolButton>("sendmailButton")->isEnabled()) << "Send after Open";
        EXPECT_TRUE(main->action("sendMail")->isEnabled());
        // A freshly opened document is unmodified, so Save stays disabled.
        EXPECT_FALSE(main->action("FileSaveItem")->isEnabled());

        const std::string copy = environment.folder().file(std::string("copy-") + name);
        // answerSave sets the name the next save dialog returns, so FileSaveAs runs without a real
        // dialog.
        dialogs.answerSave(copy);
        main->FileSaveAs();
        ASSERT_TRUE(std::filesystem::exists(copy));
        EXPECT_EQ(main->documentSubWindow()->windowTitle().toStdString(),
                  "copy-" + std::string(name));

        // New clears the document before the copy is reopened, so the comparison below cannot pass
        // on the old tree.
        main->FileNew();
        EXPECT_EQ(treeDump(tree()), "Start\n  Background Color\n");
        openThroughDialog(copy);
        // Equal dumps show that Save As followed by Open loses nothing visible in the tree.
        EXPECT_EQ(treeDump(tree()), tree1);
        EXPECT_TRUE(messages.messages().empty());
    }
}

TEST_F(Document, SaveOnAnUntitledDocumentAsksForANameProposingZinga01) {
    // An untitled document has no path, so Save has to go through the save dialog.
    main->FileSave();
    ASSERT_EQ(dialogs.saveRequests().size(), 1u);
    const auto& request = dialogs.saveRequests().front();
    // Only the file name is compared, because the proposed folder depends on the environment.
    EXPECT_EQ(std::filesystem::path(request.fileName).filename(), "Zinga01");
    // The filter is a list of description|pattern pairs, two pairs here.
    EXPECT_EQ(request.filter, "Zinga files (*.zga)|*.zga|Self playing animation (*.EXE)|*.exe");
    EXPECT_TRUE(request.promptOverwrite);
}

TEST_F(Document, AFailedOpenLeavesTheDocumentAsItWas) {
    openThroughDialog(example("birthday.zga"));
    const std::string before = treeDump(tree());
    const std::string bad = environment.folder().file("broken.zga");
    // A text file with a .zga name whose content is not an animation.
    std::ofstream(bad) << "not an animation at all";
    openThroughDialog(bad);
    EXPECT_TRUE(sawMessage("Error loading EFX file."));
    // Tree, title and playback window all survive the failed open.
    EXPECT_EQ(treeDump(tree()), before);
    EXPECT_EQ(main->documentSubWindow()->windowTitle(), "birthday.zga");
    ASSERT_NE(form()->playbackWindow(), nullptr);

    // Clearing the recorder makes the count below see only the second open's messages.
    messages.clear();
    const std::string upper = environment.folder().file("CARD.ZGA");
    // The content is the same demo that opened fine above, so the refusal that follows comes from
    // the upper-case name alone.
    std::filesystem::copy_file(example("birthday.zga"), upper);
    openThroughDialog(upper);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages().front().text, "Invalid File Type");
    EXPECT_EQ(treeDump(tree()), before);
}

TEST_F(Document, RemovingAnItemMarksTheDocumentAndTheSavePromptGuardsNew) {
    openThroughDialog(example("birthday.zga"));
    const std::string before = treeDump(tree());
    const int items = tree()->topLevelItem(0)->childCount();
    // A TreePlace of kind Item with all indexes zero. The child count below shows that one child
    // of Start goes away.
    main->objectContainer()->removePlace({editor::ui::TreePlace::Kind::Item, 0, 0, 0});
    EXPECT_EQ(tree()->topLevelItem(0)->childCount(), items - 1);
    EXPECT_TRUE(main->action("FileSaveItem")->isEnabled());
    EXPECT_TRUE(main->action("undoItem")->isEnabled());
    // Only the prefix is checked, because the removed item's name follows it.
    EXPECT_TRUE(main->action("undoItem")->text().startsWith("&Undo Remove "));
    const std::string changed = treeDump(tree());

    // script sets the answers the next message boxes return. Cancel here must abort New.
    messages.script({platform::answer::kCancel});
    main->FileNew();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "Save animation before clearing?");
    EXPECT_EQ(messages.messages()[0].buttons,
              platform::buttons::kYes | platform::buttons::kNo | platform::buttons::kCancel);
    // Cancel keeps the changed tree as it was.
    EXPECT_EQ(treeDump(tree()), changed);

    // No discards the change without saving and lets New go ahead.
    messages.script({platform::answer::kNo});
    main->FileNew();
    EXPECT_EQ(treeDump(tree()), "Start\n  Background Color\n");
    EXPECT_EQ(main->documentSubWindow()->windowTitle(), "Zinga01.zga");
    EXPECT_FALSE(main->action("FileSaveItem")->isEnabled());
    EXPECT_FALSE(widget<QToolButton>("sendmailButton")->isEnabled());
    EXPECT_FALSE(widget<QToolButton>("printButton")->isEnabled());
    // This shows the removal really changed the dump, so the equal dumps above are not trivially
    // equal.
    EXPECT_NE(before, changed);
}

TEST_F(Document, YesInThePromptSavesFirst) {
    const std::string copy = environment.folder().file("card.zga");
    // The demo is copied first, so saving in the prompt writes to the scratch copy and not to the
    // demo.
    std::filesystem::copy_file(example("birthday.zga"), copy);
    openThroughDialog(copy);
    main->objectContainer()->removePlace({editor::ui::TreePlace::Kind::Item, 0, 0, 0});
    const std::string changed = treeDump(tree());
    // Yes saves to the document's own path, card.zga, before thank-you.zga is opened.
    messages.script({platform::answer::kYes});
    openThroughDialog(example("thank-you.zga"));
    EXPECT_EQ(messages.messages().at(0).text, "Save current work before opening file?");
    // Reopening the copy shows the change that was saved from the prompt.
    openThroughDialog(copy);
    EXPECT_EQ(treeDump(tree()), changed) << "the change was saved";
}

TEST_F(Document, ClosingAModifiedDocumentAsks) {
    openThroughDialog(example("birthday.zga"));
    main->objectContainer()->removePlace({editor::ui::TreePlace::Kind::Item, 0, 0, 0});
    messages.script({platform::answer::kCancel});
    // With Cancel scripted, close() returns false and the window stays up.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(messages.messages().back().text, "Save before exiting?");
    messages.script({platform::answer::kNo});
    // No lets the close go ahead without saving.
    EXPECT_TRUE(main->close());
}

TEST_F(Document, ReadOnlyDocumentRefusesChangesAndKeepsItsWindowSize) {
    const std::string locked = readOnlyCopy(environment.folder());
    openThroughDialog(locked);
    EXPECT_TRUE(sawMessage("Please note that this is a READ ONLY animation."));
    // A read-only animation puts the form in fixed-size mode.
    EXPECT_TRUE(form()->fixedSizeMode());
    const std::string before = treeDump(tree());
    main->objectContainer()->removePlace({editor::ui::TreePlace::Kind::Item, 0, 0, 0});
    // Both the removal and the clear must be ignored.
    main->objectContainer()->clearButtonClick();
    EXPECT_EQ(treeDump(tree()), before);
    // The modified flag stays false, so no save prompt follows.
    EXPECT_FALSE(document().modified());
    // Saving keeps the mark: the copy opens read-only again.
    const std::string again = environment.folder().file("again.zga");
    dialogs.answerSave(again);
    // Save As on the read-only document; the reopen below shows that the mark was written into the
    // copy.
    main->FileSaveAs();
    messages.clear();
    openThroughDialog(again);
    EXPECT_TRUE(sawMessage("Please note that this is a READ ONLY animation."));
}

TEST_F(Document, SaveAsSelfPlayingProgramKeepsTheAnimationPath) {
    openThroughDialog(example("birthday.zga"));
    const std::string program = environment.folder().file("card.exe");
    dialogs.answerSave(program);
    main->FileSaveAs();
    ASSERT_TRUE(messages.messages().empty()) << messages.messages().front().text;
    ASSERT_TRUE(std::filesystem::exists(program));
    // The program file must be larger than the demo it was saved from.
    EXPECT_GT(std::filesystem::file_size(program),
              std::filesystem::file_size(example("birthday.zga")));
    // The title stays on the .zga name, so the document's path does not switch to the program.
    EXPECT_EQ(main->documentSubWindow()->windowTitle(), "birthday.zga");

    // A program named Zinga.exe is refused with a message, and no file is written.
    dialogs.answerSave(environment.folder().file("Zinga.exe"));
    main->FileSaveAs();
    EXPECT_TRUE(sawMessage("Cannot overwrite Zinga program file!"));
    EXPECT_FALSE(std::filesystem::exists(environment.folder().file("Zinga.exe")));
}

TEST_F(Document, PrintsOnePageWithTheStagePictureInItsOwnColours) {
    openThroughDialog(example("birthday.zga"));
    // The picture the printer gets against what the playback window itself shows.
    const QImage picture = main->stagePicture();
    ASSERT_FALSE(picture.isNull());
    // grab renders what the playback window shows, so the printed picture can be compared pixel by
    // pixel with the screen.
    const QImage shown = form()->playbackWindow()->grab().toImage();
    ASSERT_EQ(picture.size(), shown.size());
    EXPECT_EQ(picture.width() * 3, picture.height() * 4) << "a 4 : 3 picture";
    // Sampling every 37th row and 41st column covers the whole picture with few checks. For
    // example, 640 by 480 gives 13 rows by 16 columns, 208 samples.
    for (int y = 0; y < picture.height(); y += 37) {
        for (int x = 0; x < picture.width(); x += 41) {
            ASSERT_EQ(picture.pixel(x, y), shown.pixel(x, y)) << x << "," << y;
        }
    }
    const std::string pdf = environment.folder().file("print.pdf");
    PdfPrinting printing(pdf);
    // The service is reset right after the click, so main keeps no pointer to this local object
    // once the test ends.
    main->setPrintService(&printing);
    main->prntClick();
    main->setPrintService(nullptr);
    EXPECT_EQ(printing.dialogs, 1);
    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string bytes = file.readAll().toStdString();
    // /Page followed by any character other than s matches page objects but not the /Pages tree
    // node, so the count is the number of pages.
    const std::regex page("/Type\\s*/Page[^s]");
    EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                            std::sregex_iterator()),
              1);
    // The image's /Width and /Height equal the picture's, so the picture is embedded at its own
    // pixel size.
    EXPECT_NE(bytes.find("/Width " + std::to_string(picture.width())), std::string::npos);
    EXPECT_NE(bytes.find("/Height " + std::to_string(picture.height())), std::string::npos);
    // The title, as UTF-16 (big-endian) text.
    std::string title;
    // A zero byte goes before each ASCII character, so "Z" becomes 00 5A, which is what the title
    // looks like as big-endian UTF-16 text.
    for (char c : std::string("Zinga Animation")) {
        title += '\0';
        title += c;
    }
    EXPECT_NE(bytes.find(title), std::string::npos) << "the document's title";
}

TEST_F(Document, PlayStopAndTheEndOfPlayback) {
    openThroughDialog(example("birthday.zga"));
    EngineDocument* doc = form()->engineDocument();
    main->playButtonClick();
    EXPECT_TRUE(form()->playing());
    // Only the low 16 bits of the time are compared. waitFor polls until they pass 2 without being
    // all ones, which shows that playback moved.
    ASSERT_TRUE(waitFor([&] {
        return (EfxGetCurTime(doc) & 0xFFFF) > 2 && (EfxGetCurTime(doc) & 0xFFFF) != 0xFFFF;
    }));
    // Pausing here also rewinds: the time's low bits and the current period both go back to 0.
    main->pauseButtonClick();
    EXPECT_FALSE(form()->playing());
    EXPECT_EQ(EfxGetCurTime(doc) & 0xFFFF, 0u);
    EXPECT_EQ(document().container().currentPeriod(), 0);

    main->playButtonClick();
    ASSERT_TRUE(form()->playing());
    // postEvent queues the engine message with the document pointer as its last argument. The form
    // handles it later, so waitFor keeps pumping events until playing turns false.
    QCoreApplication::postEvent(
        form(), new engine::qt::EngineMessageEvent(0x400, 0, reinterpret_cast<std::intptr_t>(doc)));
    ASSERT_TRUE(waitFor([&] { return !form()->playing(); }));
    // Stopped for real: the time no longer moves.
    const auto stoppedAt = EfxGetCurTime(doc);
    // Events are pumped for a while after the stop; an unchanged time shows that no timer still
    // advances it.
    pump(200);
    EXPECT_EQ(EfxGetCurTime(doc), stoppedAt);
}

TEST_F(Document, ScanningBackFromFrameZeroWrapsToTheLastFrame) {
    openThroughDialog(example("birthday.zga"));
    EngineDocument* doc = form()->engineDocument();
    // The end frame is worked out from the scripts, independently of the form.
    const int end = endFrameByScan(doc);
    auto* panel = form()->findChild<QWidget*>("panelImg");
    auto* scan = form()->findChild<QWidget*>("scanImg");
    // A click on panelImg opens the panel. The scan control only becomes visible once it is open,
    // hence the wait.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(20, 15));
    ASSERT_TRUE(waitFor([&] { return form()->PanelOpen() && scan->isVisible(); }));
    // Press and release at x 10 on the scan control. From frame 0 this wraps to end - 1 in both
    // the engine and the form.
    QTest::mousePress(scan, Qt::LeftButton, {}, QPoint(10, 6));
    QTest::mouseRelease(scan, Qt::LeftButton, {}, QPoint(10, 6));
    EXPECT_EQ(int(EfxGetCurTime(doc) & 0xFFFF), end - 1);
    EXPECT_EQ(form()->currentFrame(), end - 1);
    // Press and release at x 60 moves one frame the other way, from end - 1 to end.
    QTest::mousePress(scan, Qt::LeftButton, {}, QPoint(60, 6));
    QTest::mouseRelease(scan, Qt::LeftButton, {}, QPoint(60, 6));
    EXPECT_EQ(int(EfxGetCurTime(doc) & 0xFFFF), end);
}

TEST_F(Document, OneStageWindowShowsTheFrameAskedForAfterEveryReopen) {
    for (const char* name : {"birthday.zga", "thank-you.zga"}) {
        openThroughDialog(example(name));
        // A clear leaves a reopen pending. The wait lets it finish before the next open; waitFor's
        // result is not checked here.
        main->objectContainer()->clearButtonClick();
        waitFor([&] { return !form()->reopenPending(); });
        openThroughDialog(example(name));
    }
    int windows = 0;
    // Only direct children named EfxPlaybackWindow are counted. Four opens and two clears must
    // leave exactly one.
    for (QObject* child : form()->children()) {
        windows += child->objectName() == "EfxPlaybackWindow" ? 1 : 0;
    }
    EXPECT_EQ(windows, 1) << "every earlier playback window is gone";
    // The one window shows the frames it is asked for.
    form()->showFrame(0);
    const QImage first = form()->playbackWindow()->grab().toImage();
    form()->showFrame(30);
    const QImage later = form()->playbackWindow()->grab().toImage();
    ASSERT_EQ(first.size(), later.size());
    EXPECT_NE(first, later);
}

TEST_F(Document, ClearAllAndNewPeriodsInTheTree) {
    openThroughDialog(example("birthday.zga"));
    // The clear button is clicked as a widget, and the tree drops back to Start and its
    // background.
    main->objectContainer()->findChild<QPushButton*>("clearButton")->click();
    waitFor([&] { return !form()->reopenPending(); });
    EXPECT_EQ(treeDump(tree()), "Start\n  Background Color\n");
    // newPeriodImg appends a period with its own background node and makes it current, index 1.
    main->objectContainer()->findChild<QToolButton*>("newPeriodImg")->click();
    EXPECT_EQ(treeDump(tree()), "Start\n  Background Color\nAnimation 2\n  Background Color\n");
    EXPECT_EQ(document().container().currentPeriod(), 1);
    // A click on the first period node makes it current.
    const QRect start = tree()->visualItemRect(tree()->topLevelItem(0));
    // A click at the centre of the Start row's rectangle in the viewport.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, start.center());
    EXPECT_EQ(document().container().currentPeriod(), 0);
    // The Start period cannot go to the trash; an empty later one can.
    main->objectContainer()->removePlace({editor::ui::TreePlace::Kind::Period, 0, 0, 0});
    main->objectContainer()->removePlace({editor::ui::TreePlace::Kind::Period, 1, 0, 0});
    EXPECT_EQ(treeDump(tree()), "Start\n  Background Color\n");
}

TEST_F(Document, F1OpensTheFocusedWindowsHelpPage) {
    // The container is shown, the tree focused and the container made active, so F1 reaches the
    // tree's window.
    main->objectContainer()->show();
    tree()->setFocus();
    QApplication::setActiveWindow(main->objectContainer());
    QTest::keyClick(tree(), Qt::Key_F1);
    auto* help = main->helpWindow();
    ASSERT_TRUE(waitFor([&] { return help->isVisible(); }));
    // The help page follows the focused window.
    EXPECT_EQ(help->currentPage(), "container.html");
    EXPECT_FALSE(help->browser()->toPlainText().isEmpty());
    // Help Contents goes to index.html.
    main->HelpContentsItemClick();
    EXPECT_EQ(help->currentPage(), "index.html");
    // Each listed context must show some text in the browser.
    for (int context : {100, 1000, 1012, 3000, 21111, 21122}) {
        help->showContext(context);
        EXPECT_FALSE(help->browser()->toPlainText().isEmpty()) << context;
    }
}

// A plain TEST with its own environment, because tips must be on when the main window first shows.
TEST(EditorTips, TheTipOfTheDayShowsOneOfTwelveWhereThePartPlacesIt) {
    EditorEnvironment environment(true, /*showTips=*/true);
    platform::MessageRecorder messages;
    editor::shell::TmainForm main;
    ASSERT_TRUE(main.createForms());
    int shown = 0;
    // The connection is made before show(), so a tip shown during show() is caught.
    QObject::connect(&main, &editor::shell::TmainForm::tipShown,
                     [&](int context) { shown = context; });
    main.resize(900, 700);
    main.show();
    // shown stays 0 until tipShown arrives.
    ASSERT_TRUE(waitFor([&] { return shown != 0; }));
    // 21111 to 21122 inclusive gives twelve contexts.
    EXPECT_GE(shown, 21111);
    EXPECT_LE(shown, 21122);
    auto* tip = main.findChild<QWidget*>("tipWindow");
    ASSERT_NE(tip, nullptr);
    const int screenWidth = main.screen()->geometry().width();
    // The tip sits at a quarter of the screen width minus 8, at y 144. For example, a 1920 pixel
    // wide screen gives (472, 144).
    EXPECT_EQ(tip->pos(), QPoint(screenWidth / 4 - 8, 144));
    EXPECT_FALSE(editor::ui::tipText(shown).isEmpty());
}

} // namespace

ZINGA_SHELL_TEST_MAIN
