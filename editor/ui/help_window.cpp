/*
 * Maps numeric help contexts to pages of the built-in help and shows them in a browser window, and
 * builds the tip-of-the-day pop-ups. helpPageFor checks the tip range first and then a fixed
 * context table, so tip contexts never reach the table. helpContextOf gives callers a context for
 * a widget, which they can pass to HelpWindow::showContext. Both window classes emit closed from
 * their close handler, so owners learn when a window has gone.
 */
#include "help_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <map>

// The pages are built into the editor's static library; the linker keeps them only
// when something refers to them.
static void initHelpResources() {
    // Registers the "help" resource bundle so that the ":/help" search path of the browser can
    // find the pages; it runs on every HelpWindow construction.
    Q_INIT_RESOURCE(help);
}

namespace editor::ui {

namespace {

// Built on first use and kept for the life of the process; several contexts may share one page or
// anchor, and contexts not listed fall through to the index in helpPageFor.
const std::map<int, const char*>& contextMap() {
    static const std::map<int, const char*> map = {
        {0, "index.html"},
        {100, "document.html"},
        {1000, "main.html"},
        {1011, "main.html#file-new"},
        {1012, "main.html#file-open"},
        {1013, "main.html#file-save"},
        {1014, "main.html#file-save-as"},
        {1020, "main.html#import"},
        {1021, "main.html#import"},
        {1022, "main.html#import"},
        {1023, "main.html#import"},
        {1030, "main.html#send"},
        {1031, "main.html#print"},
        {1032, "main.html#print"},
        {1040, "main.html#exit"},
        {1049, "main.html#edit"},
        {1050, "main.html#edit"},
        {1051, "main.html#edit"},
        {1052, "main.html#edit"},
        {1053, "main.html#edit"},
        {1054, "main.html#edit"},
        {1059, "main.html#window"},
        {1060, "main.html#window"},
        {1070, "main.html#help"},
        {1071, "main.html#help"},
        {1101, "main.html#tools"},
        {1102, "main.html#line-width"},
        {1131, "container.html#menu"},
        {1132, "container.html#menu"},
        {1133, "container.html#menu"},
        {1140, "container.html#menu"},
        {1141, "container.html#menu"},
        {1142, "container.html#menu"},
        {1143, "container.html#menu"},
        {1150, "container.html#menu"},
        {1151, "container.html#menu"},
        {1152, "container.html#menu"},
        {1153, "container.html#menu"},
        {1154, "container.html#menu"},
        {3000, "container.html"},
    };
    return map;
}

// Tip n (0-based) belongs to context kFirstTipContext + n; the texts are HTML fragments (one holds
// a character entity), so they are shown as rich text.
const char* const kTips[kTipCount] = {
    "Drag a character from the gallery onto the stage, then drag it where you want it to "
    "be: it stays wholly on the stage.",
    "Press the play half of the play button to preview your greeting; the stop half ends "
    "it and goes back to the first frame.",
    "Open the flip panel on the playback bar to see the frame counter and step through "
    "the animation frame by frame with the scan buttons.",
    "Every item of your greeting is listed in the Object Container, front-most first. "
    "Drag one onto the trash can to remove it.",
    "A greeting can have several periods. Click the new-period picture in the Object "
    "Container to add one after the current period.",
    "Click a period in the Object Container (\"Start\", \"Animation 2\" ...) to see it on "
    "the stage, or use the previous and next period buttons of the playback bar.",
    "Save As offers two kinds of file: a Zinga animation (.zga) for friends who have the "
    "player, and a self-playing animation that carries its own player.",
    "Right-click an object in the Object Container for its commands: edit, delete, "
    "layer order, mirror and flip.",
    "Window &#9656; Arrange All places the gallery and the stage side by side so that both "
    "fit in the window.",
    "The drawing-tools panel docks at any edge of the main window: drag it by its edge "
    "to the side you like, or away from the edges to let it float.",
    "Print puts the picture on the stage on one page, in its own proportions.",
    "Press F1 anywhere for help about the window or command you are using.",
};

} // namespace

QString helpPageFor(int context) {
    // Tip contexts are checked before the table, so an entry in the table inside this range would
    // never be used.
    if (context >= kFirstTipContext && context < kFirstTipContext + kTipCount) {
        // Anchors are numbered from 1: context 21111 gives "tips.html#tip1", and 21122 gives
        // "tips.html#tip12".
        return QString("tips.html#tip%1").arg(context - kFirstTipContext + 1);
    }
    const auto& map = contextMap();
    const auto it = map.find(context);
    return it == map.end() ? QStringLiteral("index.html") : QString(it->second);
}

QString tipText(int context) {
    // Example: context 21115 gives n = 4, the fifth tip; any context outside the twelve gives an
    // empty string.
    const int n = context - kFirstTipContext;
    if (n < 0 || n >= kTipCount) {
        return {};
    }
    return QString("<p><b>Did you know...</b></p><p>%1</p>").arg(kTips[n]);
}

int helpContextOf(const QWidget* widget, int fallback) {
    // Walks from the widget up through its parents; the nearest widget with the property set wins
    // over the fallback, and a null widget gives the fallback at once.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant context = w->property("helpContext");
        if (context.isValid()) {
            return context.toInt();
        }
    }
    return fallback;
}

// Qt::Window makes this a top-level window even when it has a parent.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    initHelpResources();
    setObjectName("helpWindow");
    setWindowTitle("Zinga Help");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 6, 6, 0);
    auto* contents = new QPushButton("Help Topics", this);
    contents->setObjectName("helpTopicsButton");
    auto* back = new QPushButton("Back", this);
    back->setObjectName("helpBackButton");
    bar->addWidget(contents);
    bar->addWidget(back);
    bar->addStretch(1);
    layout->addLayout(bar);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName("helpBrowser");
    // Relative page names such as "main.html" resolve inside the built-in resources through this
    // path.
    m_browser->setSearchPaths({":/help"});
    // Links to outside addresses open in the desktop's browser instead of replacing the help page.
    m_browser->setOpenExternalLinks(true);
    layout->addWidget(m_browser);
    connect(contents, &QPushButton::clicked, this, &HelpWindow::showFinder);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    resize(640, 560);
}

void HelpWindow::showContext(int context) {
    // A URL with a fragment scrolls the browser to that anchor after loading the page.
    m_browser->setSource(QUrl(helpPageFor(context)));
    show();
    // show alone does not bring back a window that is already open behind others, so it is also
    // raised and activated.
    raise();
    activateWindow();
}

void HelpWindow::showFinder() {
    showContext(0);
}

QString HelpWindow::currentPage() const {
    // Drops the "#anchor" part, so "main.html#file-new" reads as "main.html".
    return m_browser->source().toString(QUrl::RemoveFragment);
}

void HelpWindow::closeEvent(QCloseEvent* event) {
    // closed is emitted after the base handler, on every close of the window.
    QWidget::closeEvent(event);
    emit closed();
}

TipWindow::TipWindow(int context, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_context(context) {
    setObjectName("tipWindow");
    setWindowTitle("Tip of the Day");
    // Closing deletes the window; closed is emitted from closeEvent, before that deletion, so
    // receivers must drop their pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tipText(context), this);
    text->setObjectName("tipText");
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    layout->addWidget(text);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("tipCloseButton");
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A fixed width with word wrap makes long tips grow in height instead of width.
    setFixedWidth(320);
}

void TipWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace editor::ui
