// The gallery window: pages read from an icon tree (the starter gallery and small
// scratch trees), name lists, progress in the status line, and the drag data.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>

#include "gallery_form.h"
#include "shell_test_support.h"

namespace {

using editor::ui::GalleryDrag;
using editor::ui::GalleryListView;
using editor::ui::TgalleryForm;
using shell_test::ScratchFolder;
namespace fs = std::filesystem;

// The values follow the tab order checked in the first test, from Character 0 to Sound 4.
enum Page { kCharacter, kBackground, kBorder, kEffect, kSound };

// The list's item texts, in row order.
QStringList captions(const GalleryListView* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row) {
        names << list->item(row)->text();
    }
    return names;
}

// The object names of the .bmp files in a folder, sorted, read independently of the
// window.
QStringList iconNames(const fs::path& folder) {
    QStringList names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Only names longer than four characters that end exactly in ".bmp" count, so ".bmp" alone
        // and "x.BMP" are left out. "Cat.bmp" gives "Cat".
        if (name.size() > 4 && name.substr(name.size() - 4) == ".bmp") {
            names << QString::fromStdString(name.substr(0, name.size() - 4));
        }
    }
    // Sorting makes the result independent of directory iteration order, so it can be compared
    // with the window's lists.
    names.sort();
    return names;
}

// Parent folders are created first. The picture is a solid 32 by 32 BMP. An ASSERT failure here
// only returns from this helper; the calling test carries on.
void writeIcon(const fs::path& file, QColor colour) {
    fs::create_directories(file.parent_path());
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
}

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // Binary mode writes "\r\n" and "\n" unchanged on every platform, so the parser sees exactly
    // the bytes given.
    std::ofstream(file, std::ios::binary) << text;
}

const fs::path kStarterIcons = fs::path(ZINGA_GALLERY_DIR) / "Icons";

TEST(Gallery, StarterGalleryPagesLoadWhenFirstShown) {
    // The window is built directly on the starter icon tree, outside the editor.
    TgalleryForm gallery(nullptr, kStarterIcons);
    EXPECT_EQ(gallery.windowTitle(), "Zinga Gallery");
    ASSERT_EQ(gallery.pageControl()->count(), 5);
    const QStringList pages{"Character", "Background", "Border", "Effect", "Sound"};
    const QStringList lists{"charListView", "backListView", "borderListView", "effectListView",
                            "soundListView"};
    // The kinds are compared as given for each page; they are not the page indexes.
    const int kinds[] = {0, 1, 4, 2, 9};
    for (int page = 0; page < 5; ++page) {
        EXPECT_EQ(gallery.pageControl()->tabText(page), pages[page]);
        EXPECT_EQ(gallery.listView(page)->objectName(), lists[page]);
        EXPECT_EQ(gallery.listView(page)->kind(), kinds[page]);
        // Only the Character page is read at construction; the others load when first shown.
        EXPECT_EQ(gallery.pageLoaded(page), page == kCharacter);
    }
    // The captions equal the independently read sorted names, so the list is in sorted order.
    EXPECT_EQ(captions(gallery.listView(kCharacter)), iconNames(kStarterIcons / "Local/char"));
    EXPECT_EQ(gallery.listView(kBackground)->count(), 0);

    // Switching tabs loads the page at once, since it is checked on the very next line.
    gallery.pageControl()->setCurrentIndex(kBackground);
    EXPECT_TRUE(gallery.pageLoaded(kBackground));
    EXPECT_EQ(captions(gallery.listView(kBackground)), iconNames(kStarterIcons / "Local/back"));

    // Sounds first, then music, in one list; each item knows its folder.
    gallery.pageControl()->setCurrentIndex(kSound);
    const QStringList sounds = iconNames(kStarterIcons / "Local/sound");
    const QStringList music = iconNames(kStarterIcons / "Local/music");
    ASSERT_FALSE(sounds.isEmpty());
    ASSERT_FALSE(music.isEmpty());
    // One list holds the sounds followed by the music.
    EXPECT_EQ(captions(gallery.listView(kSound)), sounds + music);
    // The last row is the last music name, so the drag data has to carry music as its category.
    const GalleryDrag last = gallery.listView(kSound)->dragOf(
        gallery.listView(kSound)->item(gallery.listView(kSound)->count() - 1));
    EXPECT_EQ(last.kind, 9);
    EXPECT_EQ(last.category, "music");
    EXPECT_EQ(last.location, "Local");
    EXPECT_EQ(last.caption, music.back());

    // Showing a page again does not read it twice.
    const int count = gallery.listView(kBackground)->count();
    gallery.pageControl()->setCurrentIndex(kBackground);
    EXPECT_EQ(gallery.listView(kBackground)->count(), count);
}

TEST(Gallery, NameListsAndSources) {
    ScratchFolder root;
    const fs::path icons = root.path() / "Icons";
    // Icons win over lists in the same folder.
    writeIcon(icons / "Local/char/Cat.bmp", Qt::red);
    writeText(icons / "Local/char/more.lst", "Dog\n");
    // A second source with lists: carriage returns, empty lines and unsafe names.
    writeText(icons / "Disk 2/char/names.lst", "Cat\r\n\r\n../Escape\nsub/dir\nOwl\r\n\n");
    writeText(icons / "Disk 2/music/tunes.lst", "Waltz\r\nMarch");
    writeText(icons / "Disk 2/sound/a.lst", "Bang\n");
    // A plain file directly under Icons is not taken as a source.
    writeText(icons / "NotAFolder", "x");
    // A source without the category folder is skipped.
    fs::create_directories(icons / "Empty");

    TgalleryForm gallery(nullptr, icons);
    GalleryListView* chars = gallery.listView(kCharacter);
    // Disk 2's rows come before Local's here. The duplicate Cat is kept, because it comes from a
    // different source.
    EXPECT_EQ(captions(chars), (QStringList{"Cat", "Owl", "Cat"}));
    // The category count includes the duplicate.
    EXPECT_EQ(gallery.countCategory("char"), 3);
    ASSERT_EQ(chars->count(), 3);
    EXPECT_EQ(chars->dragOf(chars->item(0)).location, "Disk 2");
    // The expected image indexes: 0 for Disk 2's listed Cat, 1 for Local's bitmap Cat.
    EXPECT_EQ(chars->dragOf(chars->item(0)).imageIndex, 0);
    EXPECT_EQ(chars->dragOf(chars->item(2)).location, "Local");
    EXPECT_EQ(chars->dragOf(chars->item(2)).imageIndex, 1);

    gallery.pageControl()->setCurrentIndex(kSound);
    GalleryListView* sounds = gallery.listView(kSound);
    // The sounds come before the music. March is read although tunes.lst has no final newline.
    EXPECT_EQ(captions(sounds), (QStringList{"Bang", "Waltz", "March"}));
    // Here the listed sound gets index 0 and both listed music entries get 1.
    const int expectedIndex[] = {0, 1, 1};
    const char* expectedCategory[] = {"sound", "music", "music"};
    for (int row = 0; row < 3; ++row) {
        const GalleryDrag drag = sounds->dragOf(sounds->item(row));
        EXPECT_EQ(drag.imageIndex, expectedIndex[row]) << row;
        EXPECT_EQ(drag.category, expectedCategory[row]) << row;
        EXPECT_EQ(drag.kind, 9);
    }

    gallery.pageControl()->setCurrentIndex(kBorder);
    // No source has a border folder, so the Border page stays empty.
    EXPECT_EQ(gallery.listView(kBorder)->count(), 0);
}

TEST(Gallery, NoIconTreeGivesEmptyPages) {
    ScratchFolder root;
    // A root that does not exist: each page is shown in turn and must stay empty.
    TgalleryForm gallery(nullptr, root.path() / "missing");
    for (int page = 0; page < 5; ++page) {
        gallery.pageControl()->setCurrentIndex(page);
        EXPECT_EQ(gallery.listView(page)->count(), 0);
    }
}

TEST(Gallery, ProgressInTheStatusLine) {
    ScratchFolder root;
    const fs::path icons = root.path() / "Icons";
    std::string names;
    // Twelve lines, "Item 0" to "Item 11".
    for (int i = 0; i < 12; ++i) {
        names += "Item " + std::to_string(i) + "\n";
    }
    writeText(icons / "Local/back/all.lst", names);
    TgalleryForm gallery(nullptr, icons);
    QStringList texts;
    // Every status text is recorded in order from the moment the connection is made.
    QObject::connect(&gallery, &TgalleryForm::statusText,
                     [&](const QString& text) { texts << text; });
    gallery.pageControl()->setCurrentIndex(kBackground);
    // 12 items: a message after the 5th (5 x 100 / 12) and the 10th (10 x 100 / 12).
    EXPECT_EQ(texts, (QStringList{"Loading Icons", "Load icons: 41%  ", "Load icons: 83%  ", ""}));
}

TEST(Gallery, AnUnreadableIconEndsThePage) {
    ScratchFolder root;
    const fs::path icons = root.path() / "Icons";
    writeIcon(icons / "Local/effect/A Good.bmp", Qt::blue);
    // A file with a .bmp name whose bytes are not a picture.
    writeText(icons / "Local/effect/B Broken.bmp", "not a bitmap");
    writeIcon(icons / "Local/effect/C Later.bmp", Qt::green);
    platform::MessageRecorder messages;
    TgalleryForm gallery(nullptr, icons);
    gallery.pageControl()->setCurrentIndex(kEffect);
    // In sorted order B comes before C, so loading stops at B and the valid C Later never appears.
    EXPECT_EQ(captions(gallery.listView(kEffect)), QStringList{"A Good"});
    // Exactly one message, and it names the broken file.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].text.find("B Broken.bmp"), std::string::npos);
    // No override cursor is left in place after the failure.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Gallery, ParseNameList) {
    struct Case {
        const char* text;
        QStringList names;
    };
    // Empty input gives an empty list. Carriage returns and blank lines go. Any name containing
    // "..", "/" or "\\" is dropped, "Ok.." included. UTF-8 bytes are decoded.
    const Case cases[] = {
        {"", {}},
        {"One", {"One"}},
        {"One\r\nTwo\r\n", {"One", "Two"}},
        {"\n\r\n\nA\n", {"A"}},
        {"..\nup/../x\na\\b\nOk..\nGood Name", {"Good Name"}},
        {"Caf\xc3\xa9\n", {QString::fromUtf8("Caf\xc3\xa9")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor::ui::parseNameList(QByteArray(c.text)), c.names) << c.text;
    }
}

TEST(Gallery, DragDataRoundTripAndRefusals) {
    // The fields in order: kind, caption, location, category, image index, as the checks below
    // read them back.
    const GalleryDrag item{2, "Sparkles", "Local", "effect", 3};
    // unique_ptr owns the QMimeData returned by galleryMimeData.
    std::unique_ptr<QMimeData> data(editor::ui::galleryMimeData(item));
    ASSERT_TRUE(data->hasFormat(editor::ui::kGalleryMimeType));
    const auto back = editor::ui::galleryDragFrom(data.get());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->kind, 2);
    EXPECT_EQ(back->caption, "Sparkles");
    EXPECT_EQ(back->location, "Local");
    EXPECT_EQ(back->category, "effect");
    EXPECT_EQ(back->imageIndex, 3);

    // Another process's drag, a cut-off payload, trailing bytes, plain text.
    QByteArray bytes = data->data(editor::ui::kGalleryMimeType);
    QByteArray foreign = bytes;
    // XOR with 0x55 changes byte 4 but keeps the length, so this refusal rests on the content, not
    // the size.
    foreign[4] = static_cast<char>(foreign[4] ^ 0x55);
    // Also a payload cut short by one byte, one with an extra byte, and one that is not gallery
    // data at all.
    const QByteArray broken[] = {foreign, bytes.left(bytes.size() - 1), bytes + "x", "garbage"};
    for (const QByteArray& payload : broken) {
        QMimeData other;
        other.setData(editor::ui::kGalleryMimeType, payload);
        EXPECT_FALSE(editor::ui::galleryDragFrom(&other).has_value());
    }
    QMimeData text;
    text.setText("Sparkles");
    // Data without the gallery format is refused, and so is a null pointer.
    EXPECT_FALSE(editor::ui::galleryDragFrom(&text).has_value());
    EXPECT_FALSE(editor::ui::galleryDragFrom(nullptr).has_value());

    // Names that would leave the gallery's folders and unknown kinds are refused.
    const GalleryDrag unsafe[] = {{2, "../x", "Local", "effect", 0},
                                  {2, "a/b", "Local", "effect", 0},
                                  {2, "ok", "../up", "effect", 0},
                                  {2, "ok", "", "effect", 0},
                                  {7, "ok", "Local", "effect", 0}};
    for (const GalleryDrag& drag : unsafe) {
        std::unique_ptr<QMimeData> made(editor::ui::galleryMimeData(drag));
        EXPECT_FALSE(editor::ui::galleryDragFrom(made.get()).has_value())
            << drag.caption.toStdString();
    }
}

class GalleryInEditor : public shell_test::EditorTest {};

TEST_F(GalleryInEditor, PointerOverAListShowsTheHint) {
    auto* gallery = main->galleryForm();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(main->gallerySubWindow()->windowTitle(), "Zinga Gallery");
    // The gallery carries its help context as a property, compared as given.
    EXPECT_EQ(gallery->property("helpContext").toInt(), 14000);
    // The hover signal is emitted directly instead of moving the mouse.
    emit gallery->listView(0)->hovered();
    bool found = false;
    // The hint may be in any QLabel below main; the test passes if any one of them shows it.
    for (auto* label : main->findChildren<QLabel*>()) {
        found = found || label->text() == "Drag and drop objects to the working window.";
    }
    EXPECT_TRUE(found);
}

TEST(Gallery, ObjectFileOfADroppedItem) {
    struct Case {
        GalleryDrag item;
        const char* cdrom;
        const char* expected;
    };
    // Local, matched here also as "LOCAL", maps under the data folder. Any other location maps
    // under the cdrom root. An empty cdrom root gives an empty path. The image index plays no part
    // in the path.
    const Case cases[] = {
        {{0, "Balloon", "Local", "char", 0}, "/cd", "/data/char/Balloon.zob"},
        {{9, "Waltz", "LOCAL", "music", 1}, "/cd", "/data/music/Waltz.zob"},
        {{1, "Beach", "Disk 2", "back", 0}, "/cd", "/cd/back/Beach.zob"},
        {{1, "Beach", "Disk 2", "back", 0}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor::ui::galleryObjectFile(c.item, "/data", c.cdrom).string(), c.expected)
            << c.item.caption.toStdString();
    }
}

// Sends a drag of `data` over the document window at `at` (window pixels) and drops it.
bool dropOn(QWidget* target, const QMimeData* data, QPoint at) {
    // The three events are sent in order, as a real drag would, and stop at the first one that is
    // not accepted.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused enter means the target never sees the move or the drop.
    if (!enter.isAccepted()) {
        return false;
    }
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The result is whether the drop itself was accepted.
    return drop.isAccepted();
}

TEST_F(GalleryInEditor, TheDocumentWindowTakesOnlyGalleryDrags) {
    // The spy records the arguments of each galleryDropped emission.
    QSignalSpy dropped(form(), &editor::stage::TnewfileForm::galleryDropped);
    QMimeData text;
    text.setText("Balloon");
    // Plain text is refused at the enter stage, and nothing is emitted.
    EXPECT_FALSE(dropOn(form(), &text, QPoint(100, 100)));
    EXPECT_EQ(dropped.count(), 0);

    const GalleryDrag balloon{0, "Balloon", "Local", "char", 0};
    std::unique_ptr<QMimeData> data(editor::ui::galleryMimeData(balloon));
    const QPoint at(120, 90);
    EXPECT_TRUE(dropOn(form(), data.get(), at));
    ASSERT_EQ(dropped.count(), 1);
    // Argument 0 is the dropped GalleryDrag; the caption and category must come through unchanged.
    const auto item = dropped[0][0].value<GalleryDrag>();
    EXPECT_EQ(item.caption, "Balloon");
    EXPECT_EQ(item.category, "char");
    QWidget* stage = form()->playbackWindow();
    ASSERT_NE(stage, nullptr);
    // Argument 1 is the drop point mapped from form coordinates into the playback window's
    // coordinates.
    EXPECT_EQ(dropped[0][1].toPoint(), stage->mapFrom(form(), at));
    EXPECT_EQ(dropped[0][2].toSize(), stage->size());
    // Argument 2 is the stage size; argument 3 is compared as given.
    EXPECT_EQ(dropped[0][3].toInt(), -1);
    // After a drop no effect frame is left on the form.
    EXPECT_EQ(form()->effectFrame(), nullptr);
}

TEST_F(GalleryInEditor, EditMenuCopyPasteUndoRedo) {
    openThroughDialog(shell_test::example("thank-you.zga"));
    ASSERT_TRUE(messages.messages().empty());
    const std::string before = shell_test::treeDump(tree());
    QTreeWidgetItem* start = tree()->topLevelItem(0);
    const int items = start->childCount();
    ASSERT_GT(items, 1);
    // With nothing selected, Copy and Paste are both disabled.
    EXPECT_FALSE(main->action("EditCopyItem")->isEnabled());
    EXPECT_FALSE(main->action("EditPasteItem")->isEnabled());

    // The background node (last) cannot be copied; an item can.
    tree()->setCurrentItem(start->child(items - 1));
    EXPECT_FALSE(main->action("EditCopyItem")->isEnabled());
    const QString copied = start->child(0)->text(0);
    tree()->setCurrentItem(start->child(0));
    ASSERT_TRUE(main->action("EditCopyItem")->isEnabled());
    main->action("EditCopyItem")->trigger();
    ASSERT_TRUE(main->action("EditPasteItem")->isEnabled());

    // Each paste adds one child. After three pastes the copied name appears four times, the
    // original included.
    for (int paste = 1; paste <= 3; ++paste) {
        main->action("EditPasteItem")->trigger();
        EXPECT_EQ(tree()->topLevelItem(0)->childCount(), items + paste);
    }
    int copies = 0;
    for (int i = 0; i < tree()->topLevelItem(0)->childCount(); ++i) {
        copies += tree()->topLevelItem(0)->child(i)->text(0) == copied ? 1 : 0;
    }
    EXPECT_EQ(copies, 4);
    const std::string pasted = shell_test::treeDump(tree());
    EXPECT_EQ(main->action("undoItem")->text(), "&Undo Paste");
    EXPECT_TRUE(main->action("FileSaveItem")->isEnabled());

    // Each undo removes one paste, leaving items + 2, + 1 and then + 0 children.
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(main->action("undoItem")->isEnabled()) << step;
        main->action("undoItem")->trigger();
        EXPECT_TRUE(main->action("redoItem")->isEnabled()) << step;
        EXPECT_EQ(tree()->topLevelItem(0)->childCount(), items + 2 - step);
    }
    EXPECT_EQ(shell_test::treeDump(tree()), before);
    EXPECT_EQ(main->action("redoItem")->text(), "&Redo Paste");
    // Three redos give the pasted tree back, and then Redo has nothing left.
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(main->action("redoItem")->isEnabled()) << step;
        main->action("redoItem")->trigger();
    }
    EXPECT_EQ(shell_test::treeDump(tree()), pasted);
    EXPECT_FALSE(main->action("redoItem")->isEnabled());
}

TEST_F(GalleryInEditor, MirrorAndFlipAreStepsOfTheSelectedItem) {
    openThroughDialog(shell_test::example("thank-you.zga"));
    tree()->setCurrentItem(tree()->topLevelItem(0)->child(0));
    // Mirror and Flip each push an undo step named after them.
    main->action("Mirror")->trigger();
    EXPECT_EQ(main->action("undoItem")->text(), "&Undo Mirror");
    main->action("Flip")->trigger();
    EXPECT_EQ(main->action("undoItem")->text(), "&Undo Flip");
    // Undoing Flip leaves Mirror on top of the undo list and puts Flip up for redo.
    main->action("undoItem")->trigger();
    EXPECT_EQ(main->action("undoItem")->text(), "&Undo Mirror");
    EXPECT_EQ(main->action("redoItem")->text(), "&Redo Flip");
}

// The editor with the starter gallery as its data folder.
class GalleryDrops : public shell_test::EditorTest {
protected:
    // gtest runs the fixture's constructor before SetUp, so the variable is already set when the
    // editor fixture sets itself up. The 1 overwrites any existing value.
    GalleryDrops() { setenv("ZINGA_DATA_DIR", ZINGA_GALLERY_DIR, 1); }
    // The variable is removed again, so later tests do not see it.
    ~GalleryDrops() override { unsetenv("ZINGA_DATA_DIR"); }

    // Drops the first item of `page` (of `category` on the sound page) at `at`
    // (document window pixels) through the window's own drop handler.
    QString dropFirst(int page, const QString& category, QPoint at) {
        // Showing the page loads it. The first row whose category matches is dropped, which
        // matters on the sound page, where sounds and music share one list.
        TgalleryForm* gallery = main->galleryForm();
        gallery->pageControl()->setCurrentIndex(page);
        GalleryListView* list = gallery->listView(page);
        for (int row = 0; row < list->count(); ++row) {
            const GalleryDrag drag = list->dragOf(list->item(row));
            if (drag.category == category) {
                std::unique_ptr<QMimeData> data(editor::ui::galleryMimeData(drag));
                EXPECT_TRUE(dropOn(form(), data.get(), at));
                return drag.caption;
            }
        }
        // If no row matches, the test is marked failed and an empty caption is returned.
        ADD_FAILURE() << "no item of " << category.toStdString();
        return {};
    }
    // The texts of the Start period's children, in order.
    QStringList periodNodes() const {
        QStringList texts;
        const QTreeWidgetItem* start = tree()->topLevelItem(0);
        for (int i = 0; i < start->childCount(); ++i) {
            texts << start->child(i)->text(0);
        }
        return texts;
    }
};

TEST_F(GalleryDrops, EveryKindThroughTheDropHandler) {
    // A loaded Character page shows that the data folder led the gallery to the starter icons.
    ASSERT_TRUE(main->galleryForm()->listView(kCharacter)->count() > 0);
    const QPoint middle(form()->width() / 2, (form()->height() - 45) / 2);

    // Each drop's undo label names what was added.
    dropFirst(kBackground, "back", middle);
    EXPECT_EQ(main->action("undoItem")->text(), "&Undo Add Background");
    const QString character = dropFirst(kCharacter, "char", middle);
    EXPECT_EQ(main->action("undoItem")->text(), "&Undo Add Character");
    EXPECT_TRUE(periodNodes().contains(character));
    dropFirst(kBorder, "border", middle);
    EXPECT_EQ(main->action("undoItem")->text(), "&Undo Add Border");
    dropFirst(kSound, "sound", middle);
    EXPECT_EQ(main->action("undoItem")->text(), "&Undo Add Sound");
    EXPECT_TRUE(document().container().hasSound());
    dropFirst(kSound, "music", middle);
    EXPECT_EQ(main->action("undoItem")->text(), "&Undo Add Music");
    EXPECT_TRUE(document().container().hasMusic());
    // A second music drop replaces the first, so there is never more than one music.
    dropFirst(kSound, "music", middle);
    EXPECT_EQ(main->action("undoItem")->text(), "&Undo Replace Music");
    EXPECT_TRUE(messages.messages().empty());

    // Undo walks back over the drops, Redo forward again.
    const std::string all = shell_test::treeDump(tree());
    // The three undos take back Replace Music, Add Music and Add Sound, so no sound is left.
    for (int step = 0; step < 3; ++step) {
        main->action("undoItem")->trigger();
    }
    EXPECT_FALSE(document().container().hasSound());
    // Three redos bring back the tree with all drops and the music.
    for (int step = 0; step < 3; ++step) {
        main->action("redoItem")->trigger();
    }
    EXPECT_EQ(shell_test::treeDump(tree()), all);
    EXPECT_TRUE(document().container().hasMusic());
}

TEST_F(GalleryDrops, AMissingObjectFileLeavesTheDocumentAsItWas) {
    const std::string before = shell_test::treeDump(tree());
    // No object file with this name exists under the data folder.
    const GalleryDrag missing{1, "No Such Background", "Local", "back", 0};
    std::unique_ptr<QMimeData> data(editor::ui::galleryMimeData(missing));
    // The window accepts the drop. The failure shows only as a message, with the tree unchanged
    // and nothing to undo.
    EXPECT_TRUE(dropOn(form(), data.get(), QPoint(50, 50)));
    EXPECT_TRUE(sawMessage("Error loading file!"));
    EXPECT_EQ(shell_test::treeDump(tree()), before);
    EXPECT_FALSE(main->action("undoItem")->isEnabled());
}

TEST_F(GalleryDrops, AnEffectLandsOnTheItemUnderThePointer) {
    const QPoint middle(form()->width() / 2, (form()->height() - 45) / 2);
    const QString character = dropFirst(kCharacter, "char", middle);
    // The character drop leaves a reopen pending; hit testing waits until it is done.
    ASSERT_TRUE(shell_test::waitFor([&] { return !form()->reopenPending(); }));
    QWidget* stage = form()->playbackWindow();
    ASSERT_NE(stage, nullptr);
    QRect frame;
    // The hit test returns 0 for the character just dropped and fills in a frame that contains the
    // point.
    ASSERT_EQ(form()->effectTargetAt(stage->mapFrom(form(), middle), &frame), 0);
    EXPECT_TRUE(frame.contains(stage->mapFrom(form(), middle)));

    // Away from every item an effect finds nothing and changes nothing.
    const std::string before = shell_test::treeDump(tree());
    // At (3, 3) no item is hit, so the tree stays as it was. The caption is kept for the check
    // below.
    const QString effect = dropFirst(kEffect, "effect", QPoint(3, 3));
    EXPECT_EQ(shell_test::treeDump(tree()), before);

    // Dropped in the middle, the effect becomes a child of the character node.
    dropFirst(kEffect, "effect", middle);
    EXPECT_EQ(main->action("undoItem")->text(), "&Undo Add Effect");
    const QTreeWidgetItem* item = tree()->topLevelItem(0)->child(0);
    EXPECT_EQ(item->text(0), character);
    ASSERT_EQ(item->childCount(), 1);
    EXPECT_EQ(item->child(0)->text(0), effect);
    // No effect frame remains after the drop.
    EXPECT_EQ(form()->effectFrame(), nullptr);
}

TEST_F(GalleryDrops, AnEffectDroppedOnATreeNode) {
    const QPoint middle(form()->width() / 2, (form()->height() - 45) / 2);
    const QString character = dropFirst(kCharacter, "char", middle);
    main->galleryForm()->pageControl()->setCurrentIndex(kEffect);
    GalleryListView* effects = main->galleryForm()->listView(kEffect);
    ASSERT_GT(effects->count(), 0);
    const GalleryDrag effect = effects->dragOf(effects->item(0));
    std::unique_ptr<QMimeData> data(editor::ui::galleryMimeData(effect));

    // Not on the period node.
    const std::string before = shell_test::treeDump(tree());
    QTreeWidgetItem* start = tree()->topLevelItem(0);
    // A drop on the period node itself is refused, and the tree stays unchanged.
    EXPECT_FALSE(dropOn(tree()->viewport(), data.get(), tree()->visualItemRect(start).center()));
    EXPECT_EQ(shell_test::treeDump(tree()), before);

    QTreeWidgetItem* item = start->child(0);
    ASSERT_EQ(item->text(0), character);
    // A drop on the character's row is accepted and adds the effect beneath it.
    EXPECT_TRUE(dropOn(tree()->viewport(), data.get(), tree()->visualItemRect(item).center()));
    EXPECT_EQ(main->action("undoItem")->text(), "&Undo Add Effect");
    item = tree()->topLevelItem(0)->child(0);
    ASSERT_EQ(item->childCount(), 1);
    EXPECT_EQ(item->child(0)->text(0), effect.caption);
}

} // namespace

ZINGA_SHELL_TEST_MAIN
