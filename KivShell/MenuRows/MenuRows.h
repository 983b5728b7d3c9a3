#pragma once

#include "KivKit/Shot/CaptureEnums.h"
#include "KivKit/UI/SVGPiece.h"
#include "KivShell/History/HistoryEntry.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class KitClock;
class QAction;
class QMenu;
class QPainter;

// The pieces the status menu is built from: a deferred action target, the menu's surface and the
// custom-drawn rows hosted in QWidgetActions, and the strip of recent shots. Main thread only.

// The work of one menu item, run only once every menu window has gone (or after a time limit), so
// that a capture started from the menu never shows the menu. The waiting holds only the block,
// the deadline, the clock and the probe: deleting the action (a rebuilt menu) cancels nothing.
class MenuAction : public QObject {
    Q_OBJECT
public:
    using Block = std::function<void()>;
    // Whether a menu window is still on screen.
    using MenuProbe = std::function<bool()>;

    static constexpr double timeLimit = 0.6; // seconds after the click
    static constexpr double pollInterval = 0.03;
    static constexpr double settleDelay = 0.08; // from the last check to the block

    // The real clock and the visible menu windows of this application.
    explicit MenuAction(Block block, QObject* parent = nullptr);
    MenuAction(Block block, KitClock& clock, MenuProbe probe, QObject* parent = nullptr);

    // A new action owned by `item` (so it lives as long as the item), run when the item triggers.
    static MenuAction* attach(QAction* item, Block block);

    // Checks at once, then every pollInterval until no menu window is visible or the deadline is
    // reached, then runs the block once, settleDelay later.
    static void runWhenMenuClosed(Block block, double deadline, KitClock& clock, MenuProbe probe);

    // Whether any top-level widget of the application is a visible menu window: shown, opacity
    // above 0.01, and a QMenu or a class whose name contains "Menu".
    static bool menuWindowVisible();
    static bool countsAsMenuWindow(const QWidget* window);

public slots:
    void run();

private:
    Block block;
    KitClock* clock;
    MenuProbe probe;
};

// The menu's own surface: nearly opaque navy when dark, white when light. Installed on a menu
// window it paints that surface over the whole window in place of the style's menu panel.
namespace MenuBackdrop {

inline const QString identifier = QStringLiteral("kiv.menu.backdrop");

// Navy at alpha 0.97 when dark, else white at alpha 0.96.
QColor surfaceColor(bool dark);
// Fills `rect` with the surface colour (the painter's compositing mode).
void fillSurface(QPainter& painter, const QRectF& rect, bool dark);

// Gives a menu window (a QMenu) its backdrop, once per window; anything else is left alone. The
// backdrop takes over the menu's painting, so a menu with one shows only its widget rows: menus
// of plain items get none (no row installs it there).
void install(QWidget* window);
// Whether `window` carries a backdrop.
bool isInstalled(const QWidget* window);

} // namespace MenuBackdrop

// One clickable row: icon, title and a trailing mark, highlighted while its menu item is active.
class MenuRowView : public QWidget {
    Q_OBJECT
public:
    // The mark at the right edge.
    struct Trailing {
        enum class Kind { key, none, chevron, triangle, check };
        Kind kind = Kind::none;
        QString text; // for `key`

        static Trailing key(const QString& text) { return { Kind::key, text }; }
        static Trailing none() { return {}; }
        static Trailing chevron() { return { Kind::chevron, {} }; }
        static Trailing triangle() { return { Kind::triangle, {} }; }
        static Trailing check() { return { Kind::check, {} }; }
        bool operator==(const Trailing&) const = default;
    };

    // The colours of a row in one state.
    struct Colors {
        std::optional<QColor> highlight; // the rounded fill behind an active row
        QColor title;
        QColor trailing; // key texts
        QColor disclosure; // chevron and triangle
        QColor check;
    };

    // Where the parts of a row go, in the row's own coordinates.
    struct Geometry {
        QRectF highlight; // the row inset by 6 left and right
        std::optional<QRectF> icon; // 16 × 16
        std::optional<QRectF> trailing; // the key text, disclosure text or check box
        QRectF title; // one line, ending before the trailing mark
    };

    MenuRowView(const QString& title, const QSize& frame, std::optional<QList<SVGPiece>> icon = std::nullopt,
        Trailing trailing = Trailing::none(), bool muted = false, QList<SVGPiece> redPieces = {},
        double fontSize = 13, QWidget* parent = nullptr);

    const QString& title() const { return rowTitle; }
    const std::optional<QList<SVGPiece>>& icon() const { return rowIcon; }
    const QList<SVGPiece>& redPieces() const { return rowRedPieces; }
    const Trailing& trailing() const { return rowTrailing; }
    bool muted() const { return rowMuted; }
    double fontSize() const { return rowFontSize; }

    // The menu item that hosts this row: the one set here, else the QWidgetAction of the menu the
    // row sits in whose widget it is.
    void setMenuItem(QAction* item);
    QAction* menuItem() const;
    QMenu* enclosingMenu() const;

    // Enabled without an item or when the item is enabled.
    bool isRowEnabled() const;
    // The item exists, is enabled and is the active item of its menu.
    bool isHighlighted() const;
    // Highlighted and without a submenu: the solid orange fill.
    bool showsSolidHighlight() const;

    static Colors colorsFor(bool dark, bool enabled, bool highlighted, bool hasSubmenu, bool muted);
    Geometry geometry() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void followMenu();

    QString rowTitle;
    std::optional<QList<SVGPiece>> rowIcon;
    QList<SVGPiece> rowRedPieces;
    Trailing rowTrailing;
    bool rowMuted;
    double rowFontSize;
    QSize frameSize;
    QPointer<QAction> explicitItem;
    QPointer<QMenu> followedMenu;
};

// A small upper-case section caption.
class MenuCaptionView : public QWidget {
    Q_OBJECT
public:
    MenuCaptionView(const QString& text, const QSize& frame, QWidget* parent = nullptr);

    const QString& text() const { return captionText; }
    // The text upper-cased in the interface language's locale.
    QString displayText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString captionText;
    QSize frameSize;
};

// A separator line.
class MenuRuleView : public QWidget {
    Q_OBJECT
public:
    explicit MenuRuleView(const QSize& frame, QWidget* parent = nullptr);

    // The line: 10 in from each side, 4 down, 1 high.
    QRectF lineRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize frameSize;
};

// The menu's header: the mascot in its mood, the product name and the status line.
class MenuHeaderRowView : public QWidget {
    Q_OBJECT
public:
    struct Geometry {
        QRectF mascot; // (16, 6, 26, 26)
        QPointF name; // top-left of the name line
        QRectF status; // one line under the name
    };

    MenuHeaderRowView(const QString& status, KivMood mood, const QSize& frame, QWidget* parent = nullptr);

    const QString& status() const { return statusText; }
    KivMood mood() const { return headerMood; }
    // A header on screen follows the capture state (a countdown ticks in it).
    void setStatus(const QString& status, KivMood mood);
    Geometry geometry() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString statusText;
    KivMood headerMood;
    QSize frameSize;
};

// One thumbnail of the strip: a rounded tile with the shot's thumbnail, outlined in orange while
// the pointer is over it.
class ThumbTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int tileHeight = 44;

    ThumbTile(HistoryEntry entry, std::function<void()> action, QWidget* parent = nullptr);

    const HistoryEntry& entry() const { return tileEntry; }
    bool isHovered() const { return hover; }
    // The thumbnail through the shared cache; null without a thumbnail or when it cannot load.
    QImage thumbnail() const;
    // The application, the window title and the date text, those present, joined by " · ".
    static QString helpText(const HistoryEntry& entry);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    HistoryEntry tileEntry;
    bool hover = false;
};

// One of the strip's two pager buttons: icon, title and a key label on a rounded ground.
class PagerButton : public QAbstractButton {
    Q_OBJECT
public:
    PagerButton(const QString& title, const QString& key, QList<SVGPiece> icon, bool leading, bool enabled,
        std::function<void()> action, QWidget* parent = nullptr);

    const QString& title() const { return buttonTitle; }
    const QString& key() const { return keyText; }
    bool leading() const { return iconLeading; }
    bool isHovered() const { return hover; }
    // The text colour and the key's colour for the button's state.
    QColor primaryColor() const;
    QColor secondaryColor() const;

    QSize sizeHint() const override;

    // Where the parts go at the button's width: the key label is left out before the title is
    // cut.
    struct Layout {
        double icon = 0;
        double title = 0;
        double titleWidth = 0;
        double key = 0;
        bool showKey = true;
        bool titleFits = true;
    };
    Layout layout() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr double iconSide = 14;
    static constexpr double spacing = 8;
    QString buttonTitle;
    QString keyText;
    QList<SVGPiece> iconPieces;
    bool iconLeading;
    bool hover = false;
};

// The strip of recent shots: a pager over a row of `perPage` thumbnails, placeholder slots and a
// last tile that leads to every shot. "Previous" goes to older shots (the next page).
class RecentStripView : public QWidget {
    Q_OBJECT
public:
    using OpenHandler = std::function<void(const HistoryEntry&)>;

    static constexpr int stripWidth = 300;
    static constexpr int stripHeight = 88;

    // What one page shows.
    struct Page {
        int pages = 1;
        int page = 0; // the stored page brought into range
        qsizetype begin = 0; // entries [begin, end)
        qsizetype end = 0;
        qsizetype rest = 0; // entries after the page
        int placeholders = 0;
        bool previousEnabled = false; // older shots exist
        bool nextEnabled = false; // newer shots exist
        bool operator==(const Page&) const = default;
    };
    static Page pageFor(qsizetype count, int perPage, int page);
    // "+rest", or "All" when nothing follows.
    static QString moreLabelText(qsizetype rest);

    RecentStripView(QList<HistoryEntry> entries, OpenHandler open, std::function<void()> showAll,
        int perPage = 3, QWidget* parent = nullptr);

    const QList<HistoryEntry>& entries() const { return stripEntries; }
    // Replaces the entries; the stored page stays and is brought into range when shown.
    void setEntries(QList<HistoryEntry> entries);
    int perPage() const { return entriesPerPage; }
    // The stored page (0 at creation; changed only by the pager).
    int page() const { return storedPage; }
    Page currentPage() const;

    PagerButton* previousButton() const { return previous; }
    PagerButton* nextButton() const { return next; }
    QList<ThumbTile*> tiles() const;
    QAbstractButton* moreTile() const { return more; }
    QString moreLabel() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Clicks between the tiles stay in the strip: the menu item hosting it must not fire.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void goTo(int page);

    QList<HistoryEntry> stripEntries;
    OpenHandler open;
    std::function<void()> showAll;
    int entriesPerPage;
    int storedPage = 0;
    PagerButton* previous = nullptr;
    PagerButton* next = nullptr;
    QWidget* tileRow = nullptr;
    QAbstractButton* more = nullptr;
};
