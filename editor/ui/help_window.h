#pragma once

// The help window: the program's help pages (HTML, built into the program) shown in a
// browser, opened at a help context (a number that maps to a page and an anchor). The
// finder is the index page. Tips of the day are small pop-up windows.

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace editor::ui {

// The page (and anchor) of a help context: "main.html#file-new" ...; the index page
// for an unknown context.
QString helpPageFor(int context);
// The twelve tips of the day (contexts 21111 ... 21122), as HTML.
QString tipText(int context);
inline constexpr int kFirstTipContext = 21111;
inline constexpr int kTipCount = 12;

// The help context of a widget: its own "helpContext" property or its nearest
// parent's; `fallback` when none has one.
int helpContextOf(const QWidget* widget, int fallback);

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page of `context` and raises the window.
    void showContext(int context);
    // The help finder: the index of every page.
    void showFinder();
    QTextBrowser* browser() const { return m_browser; }
    // The page shown ("main.html" ...), without the anchor.
    QString currentPage() const;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTextBrowser* m_browser;
};

// A tip of the day: a small tool window with the tip and a close button.
class TipWindow : public QWidget {
    Q_OBJECT
public:
    TipWindow(int context, QWidget* parent);
    int context() const { return m_context; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int m_context;
};

} // namespace editor::ui
