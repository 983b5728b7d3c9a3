// The status menu's rows and backdrop in real QMenus on the offscreen platform: colours per state,
// where each part goes, highlight and click handling through the hosting menu item, the backdrop
// of the menu window, captions and the header, and a rendered look of a whole menu.
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/MenuRows/MenuRows.h"
#include "KivShell/Support/ShellIcons.h"
#include "TestSupport.h"
#include "tests/KivShell/support/MenuLookSupport.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include <cmath>
#include <memory>

// A window whose class name says it is a menu, as a fading menu panel of another toolkit would.
class FadingMenuPanel : public QWidget {
    Q_OBJECT
};

namespace {

using Trailing = MenuRowView::Trailing;
using Scheme = Appearance::Scheme;

using MenuLook::near;
using MenuLook::render;

// Coordinates are cut towards zero, not rounded, so 24.9 reads column 24. The point has to lie
// inside the image, because pixelColor gives an invalid colour outside it.
QColor pixel(const QImage& image, double x, double y)
{
    return image.pixelColor(static_cast<int>(x), static_cast<int>(y));
}

// Whether any pixel in the rectangle is close to `color`.
bool anyPixel(const QImage& image, const QRectF& area, const QColor& color, int tolerance = 40)
{
    // The area grows outwards to whole pixels and is then clipped to the image. QRect's right()
    // and bottom() are the last pixels inside, hence the <= in both loops: QRectF(16, 6, 40, 14)
    // scans columns 16 to 55 and rows 6 to 19. An area wholly outside the image gives an empty box
    // and so false.
    const QRect box = area.toAlignedRect().intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (near(image.pixelColor(x, y), color, tolerance))
                return true;
        }
    }
    return false;
}

// A popup menu holding rows as widget actions, as the status menu builds it.
struct HostMenu {
    // Owns the whole tree: the actions are children of the menu and each action owns its view, so
    // rows handed to add() live as long as this object and must not be deleted by the test.
    std::unique_ptr<QMenu> menu = std::make_unique<QMenu>();

    explicit HostMenu(std::optional<Scheme> scheme = Scheme::light)
    {
        // The scheme is set on the menu and not on the rows. Tests that host a row rely on the row
        // taking its colours from the menu around it.
        Appearance::setScheme(menu.get(), scheme);
    }

    // Takes ownership of the view through the action. The default widget is set before addAction
    // because QMenu asks the action for its widget when the action is added; set afterwards, the
    // item would be an ordinary text item.
    QWidgetAction* add(QWidget* view)
    {
        auto* item = new QWidgetAction(menu.get());
        item->setDefaultWidget(view);
        menu->addAction(item);
        return item;
    }

    // popup() returns at once, unlike exec(), so the test keeps control while the menu is open and
    // has to wait for it to appear. A failed ASSERT here leaves this helper only; the calling test
    // goes on.
    void show()
    {
        menu->popup(QPoint(200, 200));
        ASSERT_TRUE(TestSupport::waitUntil([this] { return menu->isVisible(); }));
    }
};

class MenuRowsGuiTest : public ::testing::Test {
protected:
    // Runs after the locals of the test body are gone, so a HostMenu has already taken its menu
    // with it. What remains is state shared by the whole process: the language, popups still open,
    // and queued work.
    void TearDown() override
    {
        Lang::shared().setCurrent(AppLanguage::en);
        // Popups can be stacked, so the active one is asked for again after each close until none
        // is left.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Comes last, so that work queued while the popups closed is dealt with before the next
        // test starts.
        TestSupport::drainMainQueue();
    }
};

TEST_F(MenuRowsGuiTest, RowColoursFollowSchemeStateAndSubmenu)
{
    // A row with a submenu gets a translucent blue instead of the solid accent: alpha 0.28 in
    // dark, 0.1 in light. The comparison below uses rgba(), which includes alpha, so 0.28 has to
    // arrive as 71 of 255.
    const QColor blue28 = [] {
        QColor c = Theme::nsBlue();
        c.setAlphaF(0.28f);
        return c;
    }();
    const QColor blue10 = [] {
        QColor c = Theme::nsBlue();
        c.setAlphaF(0.1f);
        return c;
    }();
    struct Case {
        const char* name;
        // The flags are positional in the table: dark, enabled, highlighted, submenu, muted.
        bool dark, enabled, highlighted, submenu, muted;
        // Empty means that no highlight is painted at all, which is not the same as a transparent
        // colour.
        std::optional<QColor> highlight;
        QColor title, trailing, check;
    };
    // The table also fixes which flag wins. A disabled row gets no highlight even with highlighted
    // set, and a solid highlight overrides muted. Disabled titles use the other scheme's secondary
    // colour: nsFog in light, nsSlate in dark. The check mark keeps the accent even when disabled
    // and turns to ink just on the solid highlight.
    const Case cases[] = {
        { "light idle", false, true, false, false, false, {}, Theme::nsInk(), Theme::nsSlate(),
            Theme::nsAccent() },
        { "dark idle", true, true, false, false, false, {}, Theme::nsSnow(), Theme::nsFog(),
            Theme::nsAccent() },
        { "light muted", false, true, false, false, true, {}, Theme::nsSlate(), Theme::nsSlate(),
            Theme::nsAccent() },
        { "dark muted", true, true, false, false, true, {}, Theme::nsFog(), Theme::nsFog(),
            Theme::nsAccent() },
        { "solid highlight inks everything", true, true, true, false, true, Theme::nsAccent(), Theme::nsInk(),
            Theme::nsInk(), Theme::nsInk() },
        { "submenu dark: blue, normal title", true, true, true, true, false, blue28, Theme::nsSnow(),
            Theme::nsFog(), Theme::nsAccent() },
        { "submenu light: fainter blue", false, true, true, true, false, blue10, Theme::nsInk(),
            Theme::nsSlate(), Theme::nsAccent() },
        { "disabled light never highlights", false, false, true, false, false, {}, Theme::nsFog(),
            Theme::nsFog(), Theme::nsAccent() },
        { "disabled dark", true, false, true, false, false, {}, Theme::nsSlate(), Theme::nsSlate(),
            Theme::nsAccent() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // colorsFor needs no row, menu or window, so flag combinations that are hard to reach by
        // hand can be asked for directly.
        const MenuRowView::Colors colors
            = MenuRowView::colorsFor(c.dark, c.enabled, c.highlighted, c.submenu, c.muted);
        // Presence is asserted first because the next step dereferences both optionals.
        ASSERT_EQ(colors.highlight.has_value(), c.highlight.has_value());
        if (c.highlight) {
            EXPECT_EQ(colors.highlight->rgba(), c.highlight->rgba());
        }
        EXPECT_EQ(colors.title.rgba(), c.title.rgba());
        EXPECT_EQ(colors.trailing.rgba(), c.trailing.rgba());
        EXPECT_EQ(colors.check.rgba(), c.check.rgba());
        // Disclosure marks keep the secondary colour in every state.
        EXPECT_EQ(colors.disclosure.rgba(), (c.dark ? Theme::nsFog() : Theme::nsSlate()).rgba());
    }
}

TEST_F(MenuRowsGuiTest, RowPartsAreLaidOutFromBothEdges)
{
    struct Case {
        const char* name;
        std::optional<QList<SVGPiece>> icon;
        Trailing trailing;
        double titleRightGap; // from the trailing mark's left edge, or from the right inset
    };
    // The title's room is worked out from both sides. It starts at 16 + 16 + 10 = 42, past the
    // icon column, and ends at the right inset 300 - 16 = 284, or 10 before the trailing mark if
    // there is one.
    const Case cases[] = {
        { "icon and key", ShellIcons::display(), Trailing::key(QStringLiteral("Ctrl+Shift+3")), 10 },
        { "no icon, nothing trailing", std::nullopt, Trailing::none(), 0 },
        { "chevron", ShellIcons::ellipsis(), Trailing::chevron(), 10 },
        { "triangle", std::nullopt, Trailing::triangle(), 10 },
        { "check", std::nullopt, Trailing::check(), 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row has no parent and is not shown; its geometry has to follow from the size passed
        // in.
        MenuRowView row(QStringLiteral("Capture Area"), QSize(300, 30), c.icon, c.trailing);
        const MenuRowView::Geometry g = row.geometry();
        // The highlight is inset by 6 on the left and right but takes the full height: 300 - 2 * 6
        // = 288.
        EXPECT_EQ(g.highlight, QRectF(6, 0, 288, 30));
        EXPECT_DOUBLE_EQ(g.title.left(), 42); // with or without an icon
        EXPECT_NEAR(g.title.center().y(), 15, 0.01);
        ASSERT_EQ(g.icon.has_value(), c.icon.has_value());
        if (c.icon) {
            // A 16-point icon centred in a 30-point row starts at (30 - 16) / 2 = 7.
            EXPECT_EQ(*g.icon, QRectF(16, 7, 16, 16));
        }
        // Without a trailing mark the title runs up to the inset, and the loop moves on because
        // there is no trailing rectangle to dereference.
        if (c.trailing.kind == Trailing::Kind::none) {
            EXPECT_FALSE(g.trailing);
            EXPECT_DOUBLE_EQ(g.title.right(), 284);
            continue;
        }
        ASSERT_TRUE(g.trailing);
        EXPECT_DOUBLE_EQ(g.trailing->right(), 284);
        EXPECT_NEAR(g.trailing->center().y(), 15, 0.01);
        if (c.trailing.kind == Trailing::Kind::check) {
            // The check has a fixed size of 14, so its place is exact: 284 - 14 = 270 across and
            // (30 - 14) / 2 = 8 down. The title then ends at 260, which is 14 plus the gap of 10
            // before the inset.
            EXPECT_EQ(*g.trailing, QRectF(270, 8, 14, 14));
            EXPECT_DOUBLE_EQ(g.title.right(), 284 - 24);
        } else {
            // The width of a key text depends on the font, so the gap is measured from wherever
            // the mark begins instead of from a fixed number.
            EXPECT_NEAR(g.title.right(), g.trailing->left() - c.titleRightGap, 1e-9);
        }
    }
    // A narrow row leaves the title no room rather than a negative width.
    MenuRowView narrow(QStringLiteral("Capture Area"), QSize(60, 30), std::nullopt,
        Trailing::key(QStringLiteral("Ctrl+Alt+F12")));
    // The title would start at 42 while the right inset lies at 60 - 16 = 44. The key and its gap
    // need far more than those 2 points, so the unclamped width would be negative.
    EXPECT_EQ(narrow.geometry().title.width(), 0);
}

TEST_F(MenuRowsGuiTest, LongTitleEndsBeforeTheTrailingKey)
{
    // Sixty wide letters overflow the title's room in a 300-point row, so the text has to be
    // shortened before it is drawn.
    MenuRowView row(QString(60, QLatin1Char('W')), QSize(300, 30), ShellIcons::display(),
        Trailing::key(QStringLiteral("Ctrl+Shift+4")));
    // There is no host menu to take a scheme from, so it is set on the row itself before
    // rendering.
    Appearance::setScheme(&row, Scheme::light);
    const QImage image = render(&row);
    const MenuRowView::Geometry g = row.geometry();
    // Ink reaches close to the end of the title's room, and never into the gap before the key.
    EXPECT_TRUE(anyPixel(image, QRectF(g.title.right() - 14, 8, 12, 14), Theme::nsInk(), 60));
    // One pixel is left out at each end of the gap, where the smoothed edges of the title or the
    // key may bleed in. Of the 10-point gap, 8 are checked.
    EXPECT_FALSE(anyPixel(image, QRectF(g.title.right() + 1, 0, g.trailing->left() - g.title.right() - 2, 30),
        Theme::nsInk(), 60));
    // Shows that the key was really drawn in its secondary colour; without this the empty gap
    // could also come from a key that is missing.
    EXPECT_TRUE(anyPixel(image, *g.trailing, Theme::nsSlate(), 40));
}

TEST_F(MenuRowsGuiTest, IconRedPiecesAndCheckMarkDraw)
{
    struct Case {
        const char* name;
        std::optional<QList<SVGPiece>> icon;
        bool expectRedDot;
    };
    const Case cases[] = {
        { "red dot over the ring", ShellIcons::stepsRing(), true },
        { "no icon: no red pieces either", std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The red dot is passed in both cases, so the presence of the icon alone decides whether
        // it is drawn.
        MenuRowView row(QStringLiteral("Record steps"), QSize(300, 30), c.icon, Trailing::check(), false,
            ShellIcons::stepsDot());
        Appearance::setScheme(&row, Scheme::light);
        const QImage image = render(&row);
        // (24, 15) is the centre of the icon's rectangle, which starts at (16, 7) and is 16 wide
        // and high.
        EXPECT_EQ(near(pixel(image, 24, 15), Theme::nsRed(), 20), c.expectRedDot)
            << qPrintable(pixel(image, 24, 15).name());
        // The check mark is orange on an idle row.
        EXPECT_TRUE(anyPixel(image, *row.geometry().trailing, Theme::nsAccent(), 30));
    }
}

TEST_F(MenuRowsGuiTest, ActiveItemHighlightsItsRowByKind)
{
    struct Case {
        const char* name;
        bool enabled;
        bool submenu;
        bool highlighted;
        bool solid;
    };
    // Solid implies highlighted. A row with a submenu is highlighted but not solid, and a disabled
    // row is neither, even when the menu makes it the active item.
    const Case cases[] = {
        { "command row", true, false, true, true },
        { "row with a submenu", true, true, true, false },
        { "disabled row", false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostMenu host(Scheme::dark);
        // Goes in first so that the menu has another item to move to at the end of the pass.
        auto* other = new MenuRowView(QStringLiteral("Other"), QSize(300, 30));
        auto* row = new MenuRowView(
            QStringLiteral("Row"), QSize(300, 30), ShellIcons::display(), Trailing::check());
        host.add(other);
        QWidgetAction* item = host.add(row);
        // Lives on the stack and is not owned by the action. It is destroyed before the host,
        // which is why the action lets go of it at the end of the pass.
        QMenu submenu;
        if (c.submenu)
            item->setMenu(&submenu);
        item->setEnabled(c.enabled);
        host.show();
        // The row finds the action that hosts it by itself; nothing in this test passes the action
        // to the row.
        EXPECT_EQ(row->menuItem(), item);
        EXPECT_FALSE(row->isHighlighted());

        // The active item is set on the menu, not on the row, so the highlight has to come from
        // the row following its menu item.
        host.menu->setActiveAction(item);
        EXPECT_EQ(row->isHighlighted(), c.highlighted);
        EXPECT_EQ(row->showsSolidHighlight(), c.solid);
        const QImage image = render(row);
        // Column 12 lies inside the highlight, which begins at 6, and left of the icon, which
        // begins at 16. The pixel therefore shows pure background with no drawing on top.
        const QColor middle = pixel(image, 12, 15);
        if (c.solid) {
            EXPECT_TRUE(near(middle, Theme::nsAccent(), 4)) << qPrintable(middle.name());
            // On the solid accent the check mark turns to ink, since an accent mark would vanish
            // against it.
            EXPECT_TRUE(anyPixel(image, *row->geometry().trailing, Theme::nsInk(), 30));
        } else if (c.highlighted) {
            // The submenu highlight lets the surface show through, so no exact colour is expected:
            // the pixel has to be clearly bluer than the bare surface, and the next check keeps it
            // away from the accent.
            EXPECT_GT(middle.blue(), MenuBackdrop::surfaceColor(true).blue() + 10)
                << qPrintable(middle.name());
            EXPECT_FALSE(near(middle, Theme::nsAccent(), 40));
        } else {
            EXPECT_TRUE(near(middle, Theme::nsNavy(), 8)) << qPrintable(middle.name());
        }

        // Moving the active item elsewhere takes the highlight away.
        host.menu->setActiveAction(host.menu->actions().first());
        EXPECT_FALSE(row->isHighlighted());
        // Detached while the submenu still exists, so the action is not left pointing at a
        // destroyed menu.
        if (c.submenu)
            item->setMenu(nullptr);
    }
}

TEST_F(MenuRowsGuiTest, PointerOverARowMakesItsItemActive)
{
    HostMenu host;
    auto* first = new MenuRowView(QStringLiteral("First"), QSize(300, 30));
    auto* second = new MenuRowView(QStringLiteral("Second"), QSize(300, 30));
    host.add(first);
    QWidgetAction* secondItem = host.add(second);
    auto* caption = new MenuCaptionView(QStringLiteral("Recent"), QSize(300, 23));
    host.add(caption)->setEnabled(false);
    // With no entries the strip still has its last tile, which serves below as a place to move the
    // pointer to.
    auto* strip = new RecentStripView({}, {}, {}, 3);
    host.add(strip);
    host.show();
    // The event is sent straight to the view. Qt hands a mouse event that a widget does not accept
    // on to its parent, and that is how it reaches the menu. mapToGlobal needs the menu to be on
    // screen, so show() comes first.
    const auto moveOver = [](QWidget* view) {
        // Views leave pointer moves to the menu, which keeps the active item.
        for (const QPointF at : { QPointF(20, 10), QPointF(40, 12) }) {
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
            QCoreApplication::sendEvent(view, &move);
        }
    };
    moveOver(second);
    EXPECT_EQ(host.menu->activeAction(), secondItem);
    EXPECT_TRUE(second->isHighlighted());
    EXPECT_FALSE(first->isHighlighted());

    // The casts give the list one element type. Both targets differ from a command row: the
    // caption belongs to a disabled item, and the tile sits deeper, inside the strip.
    for (QWidget* elsewhere : { static_cast<QWidget*>(caption), static_cast<QWidget*>(strip->moreTile()) }) {
        moveOver(second);
        // Checked each time round, because a row that was not highlighted to begin with would pass
        // the next expectation without proving anything.
        ASSERT_TRUE(second->isHighlighted());
        moveOver(elsewhere);
        EXPECT_FALSE(second->isHighlighted()) << elsewhere->metaObject()->className();
    }
}

// The click goes to the row and not to the menu, so the row itself has to tell the three kinds of
// item apart, trigger the action and close the menu.
TEST_F(MenuRowsGuiTest, ClickClosesTheMenuAndTriggersOnlyEnabledCommandRows)
{
    struct Case {
        const char* name;
        bool enabled;
        bool submenu;
        bool triggers;
    };
    const Case cases[] = {
        { "enabled command row", true, false, true },
        { "disabled row", false, false, false },
        { "row with a submenu", true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostMenu host;
        auto* row = new MenuRowView(QStringLiteral("Capture Area"), QSize(300, 30));
        QWidgetAction* item = host.add(row);
        QMenu submenu;
        if (c.submenu)
            item->setMenu(&submenu);
        item->setEnabled(c.enabled);
        int triggered = 0;
        // Counts instead of setting a flag, so that a click which triggers twice fails as well.
        QObject::connect(item, &QAction::triggered, [&triggered] { ++triggered; });
        host.show();

        const QPointF at(100, 15);
        QMouseEvent press(
            QEvent::MouseButtonPress, at, row->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        // The last button argument is the state after the event: nothing is held any more once the
        // left button is released.
        QMouseEvent release(
            QEvent::MouseButtonRelease, at, row->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(row, &press);
        QCoreApplication::sendEvent(row, &release);
        EXPECT_EQ(triggered, c.triggers ? 1 : 0);
        // Closing and triggering go together: a click that does not trigger leaves the menu open.
        EXPECT_EQ(host.menu->isVisible(), !c.triggers);
        if (c.submenu)
            item->setMenu(nullptr);
    }
}

TEST_F(MenuRowsGuiTest, ClickBetweenTheStripTilesLeavesTheMenuOpen)
{
    HostMenu host;
    auto* strip = new RecentStripView({}, {}, {}, 3);
    // This item stays enabled, so a click that got through to the menu would trigger it and close
    // the menu. The strip has to keep such clicks to itself.
    QWidgetAction* item = host.add(strip);
    int triggered = 0;
    QObject::connect(item, &QAction::triggered, [&triggered] { ++triggered; });
    host.show();
    const QPointF at(2, 40); // the strip's side padding
    // Makes sure the point hits the strip itself; on a tile or pager button the test would
    // exercise a different path.
    ASSERT_EQ(strip->childAt(at.toPoint()), nullptr);
    QMouseEvent press(
        QEvent::MouseButtonPress, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(strip, &press);
    QCoreApplication::sendEvent(strip, &release);
    EXPECT_EQ(triggered, 0);
    EXPECT_TRUE(host.menu->isVisible());
}

TEST_F(MenuRowsGuiTest, MenuActionWaitsForTheRealMenuWindowToClose)
{
    // Declared before the host and the action because the action uses it by reference and must not
    // outlive it.
    ManualClock clock(0.0);

    HostMenu host;
    host.add(new MenuRowView(QStringLiteral("Capture Area"), QSize(300, 30)));
    host.show();
    bool ran = false;
    // The probe is the real window check and not a scripted one, so a QMenu on screen is what
    // holds the block back.
    MenuAction action([&ran] { ran = true; }, clock, &MenuAction::menuWindowVisible);
    action.run();
    // Must stay below the action's 0.6 s time limit, after which the block runs even with the menu
    // still open.
    clock.advance(0.3);
    EXPECT_FALSE(ran) << "ran while the menu was on screen";
    host.menu->hide();
    clock.advance(0.03); // the next check finds no menu
    // The clock now stands at 0.40, which is 0.07 after the check at 0.33 that found no menu and
    // so short of the 0.08 settle delay.
    clock.advance(0.07);
    EXPECT_FALSE(ran);
    // At 0.411 the settle delay, due at 0.33 + 0.08 = 0.41, has passed.
    clock.advance(0.011);
    EXPECT_TRUE(ran);
}

TEST_F(MenuRowsGuiTest, OnlyVisibleOpaqueMenuWindowsCountAsMenus)
{
    struct Case {
        const char* name;
        // A factory and not a ready window, so that each window is built inside its own pass and
        // is the one on screen there.
        std::function<std::unique_ptr<QWidget>()> make;
        bool show;
        double opacity;
        bool counts;
    };
    const auto menu = [] { return std::make_unique<QMenu>(); };
    const auto plain = [] { return std::make_unique<QWidget>(); };
    // The opacity limit lies between 0.01 and 0.02. FadingMenuPanel is an ordinary QWidget apart
    // from its class name, so its case differs from the plain window by name alone.
    const Case cases[] = {
        { "shown menu", menu, true, 1.0, true },
        { "menu faded to 0.02", menu, true, 0.02, true },
        { "menu faded to 0.01", menu, true, 0.01, false },
        { "hidden menu", menu, false, 1.0, false },
        { "plain window", plain, true, 1.0, false },
        { "window class named like a menu", [] { return std::make_unique<FadingMenuPanel>(); }, true, 1.0,
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroyed at the end of the pass; a window left over would make menuWindowVisible() true
        // in the next one.
        std::unique_ptr<QWidget> window = c.make();
        window->setWindowOpacity(c.opacity);
        if (c.show) {
            window->show();
            ASSERT_TRUE(TestSupport::waitUntil([&] { return window->isVisible(); }));
        }
        EXPECT_EQ(MenuAction::countsAsMenuWindow(window.get()), c.counts);
        // This asks about the whole application, not one window, and gives the same answer because
        // no other menu is open.
        EXPECT_EQ(MenuAction::menuWindowVisible(), c.counts);
    }
    EXPECT_FALSE(MenuAction::countsAsMenuWindow(nullptr));
}

TEST_F(MenuRowsGuiTest, BackdropGoesOnceIntoEachMenuWindowAndOnlyMenus)
{
    HostMenu host(Scheme::dark);
    host.add(new MenuHeaderRowView(QStringLiteral("Ready"), KivMood::ready, QSize(300, 42)));
    host.add(new MenuRowView(QStringLiteral("Capture Area"), QSize(300, 30)));
    host.show();
    EXPECT_TRUE(MenuBackdrop::isInstalled(host.menu.get()));

    // A rebuilt menu: rows removed and added, shown again.
    host.menu->hide();
    // clear() deletes the actions the menu owns, and their views go with them. The menu object and
    // its window stay the same, so the second show meets a backdrop that is already there.
    host.menu->clear();
    host.add(new MenuRowView(QStringLiteral("Capture Window"), QSize(300, 30)));
    host.show();
    // The backdrop is looked up by object name among the menu's direct children, so a second
    // installation would show up as a second match.
    const auto backdrops
        = host.menu->findChildren<QObject*>(MenuBackdrop::identifier, Qt::FindDirectChildrenOnly);
    EXPECT_EQ(backdrops.size(), 1);

    // The margins of the menu window show the navy surface, not the style's panel.
    const QImage image = host.menu->grab().toImage();
    // The corner pixels lie outside the rows, so what they show is painted by the menu window
    // itself.
    EXPECT_TRUE(near(pixel(image, 0, 0), Theme::nsNavy(), 8)) << qPrintable(pixel(image, 0, 0).name());
    EXPECT_TRUE(near(pixel(image, image.width() - 1, image.height() - 1), Theme::nsNavy(), 8));

    // The same kind of row in a window that is no menu: being shown there must not install a
    // backdrop.
    QWidget plainWindow;
    auto* row = new MenuRowView(QStringLiteral("Capture Area"), QSize(300, 30), std::nullopt,
        Trailing::none(), false, {}, 13, &plainWindow);
    plainWindow.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return row->isVisible(); }));
    EXPECT_FALSE(MenuBackdrop::isInstalled(&plainWindow));
    MenuBackdrop::install(nullptr); // nothing to do, nothing to crash
}

TEST_F(MenuRowsGuiTest, SurfaceIsNearlyOpaqueNavyOrWhite)
{
    const QColor dark = MenuBackdrop::surfaceColor(true);
    const QColor light = MenuBackdrop::surfaceColor(false);
    // rgb() leaves alpha out, so colour and opacity are checked apart.
    EXPECT_EQ(dark.rgb(), Theme::nsNavy().rgb());
    // Alpha may be rounded to 8 bits: 0.97 becomes 247 of 255, or 0.9686, which is within the
    // tolerance.
    EXPECT_NEAR(dark.alphaF(), 0.97, 0.003);
    EXPECT_EQ(light.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(light.alphaF(), 0.96, 0.003);
}

TEST_F(MenuRowsGuiTest, CaptionUpperCasesInTheInterfaceLanguage)
{
    struct Case {
        AppLanguage language;
        QString text;
        QString shown;
    };
    // The Vietnamese text has letters beyond ASCII, such as ả, ầ and đ, which have to change case
    // too.
    const Case cases[] = {
        { AppLanguage::en, QStringLiteral("Recent shots"), QStringLiteral("RECENT SHOTS") },
        { AppLanguage::vi, QStringLiteral("Ảnh gần đây"), QStringLiteral("ẢNH GẦN ĐÂY") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Set before the caption is built, so the text is upper-cased under this language.
        // TearDown puts English back.
        Lang::shared().setCurrent(c.language);
        MenuCaptionView caption(c.text, QSize(300, 23));
        EXPECT_EQ(caption.displayText(), c.shown);
        Appearance::setScheme(&caption, Scheme::light);
        const QImage image = render(&caption);
        // The caption starts 16 in, in the secondary colour.
        EXPECT_FALSE(anyPixel(image, QRectF(0, 0, 15, 23), Theme::nsSlate(), 60));
        // Proves that the text was drawn at all, since an empty image would also pass the check of
        // the left margin.
        EXPECT_TRUE(anyPixel(image, QRectF(16, 6, 40, 14), Theme::nsSlate(), 40));
    }
}

TEST_F(MenuRowsGuiTest, RuleIsOneLineTenInFromEachSide)
{
    for (const Scheme scheme : { Scheme::light, Scheme::dark }) {
        MenuRuleView rule(QSize(300, 9));
        Appearance::setScheme(&rule, scheme);
        const QImage image = render(&rule);
        // The line has its own colour in each scheme, and the surface around it is the menu's navy
        // or white.
        const QColor line = scheme == Scheme::dark ? Theme::nsSteel() : Theme::nsCloud();
        const QColor surface = scheme == Scheme::dark ? Theme::nsNavy() : QColor(Qt::white);
        EXPECT_TRUE(near(pixel(image, 150, 4), line, 3)) << qPrintable(pixel(image, 150, 4).name());
        EXPECT_TRUE(near(pixel(image, 10, 4), line, 3));
        EXPECT_TRUE(near(pixel(image, 289, 4), line, 3));
        // The neighbours of the line on all four sides. In a height of 9 the middle row is 4, and
        // the line covers columns 10 to 289, so 9, 290, row 3 and row 5 must show the surface.
        for (const QPoint p : { QPoint(9, 4), QPoint(290, 4), QPoint(150, 3), QPoint(150, 5) })
            EXPECT_TRUE(near(pixel(image, p.x(), p.y()), surface, 8)) << p.x() << "," << p.y();
    }
}

TEST_F(MenuRowsGuiTest, HeaderCentresNameAndStatusBesideTheMascot)
{
    // Eighty wide letters cannot fit in the status line, which forces it to be shortened.
    MenuHeaderRowView header(QString(80, QLatin1Char('M')), KivMood::ready, QSize(300, 42));
    Appearance::setScheme(&header, Scheme::light);
    const MenuHeaderRowView::Geometry g = header.geometry();
    EXPECT_EQ(g.mascot, QRectF(16, 6, 26, 26));
    // Both texts start past the mascot: 16 + 26 + 10 = 52. With 16 kept free on the right, 300 -
    // 52 - 16 = 232 is left for the status.
    EXPECT_DOUBLE_EQ(g.name.x(), 52);
    EXPECT_DOUBLE_EQ(g.status.left(), 52);
    EXPECT_DOUBLE_EQ(g.status.width(), 300 - 68);
    // The two lines together are centred on the mascot.
    EXPECT_NEAR((g.name.y() + g.status.bottom()) / 2, 6 + 13, 0.01);
    EXPECT_GT(g.status.top(), g.name.y());

    const QImage image = render(&header);
    EXPECT_TRUE(anyPixel(image, g.mascot, Theme::nsAccent(), 6));
    EXPECT_FALSE(anyPixel(image, QRectF(0, 0, 15, 42), Theme::nsAccent(), 60));
    // The name is given as a position without a height, so the band searched for its ink ends
    // where the status begins.
    EXPECT_TRUE(anyPixel(image, QRectF(52, g.name.y(), 40, g.status.top() - g.name.y()), Theme::nsInk(), 40));
    EXPECT_TRUE(anyPixel(image, g.status, Theme::nsSlate(), 40));
    // A long status line ends in an ellipsis inside its width.
    EXPECT_FALSE(anyPixel(image,
        QRectF(g.status.right() + 1, g.status.top(), 300 - g.status.right() - 1, g.status.height()),
        Theme::nsSlate(), 60));
}

// Renders a composed menu in both schemes into the build folder (menu-look/) for a look by eye.
TEST_F(MenuRowsGuiTest, ComposedMenuRenders)
{
    // A folder next to the one that holds the test program. Files from an earlier run are
    // overwritten.
    const QString folder
        = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../menu-look")).absolutePath();
    QDir().mkpath(folder);
    for (const Scheme scheme : { Scheme::light, Scheme::dark }) {
        HostMenu host(scheme);
        host.add(
            new MenuHeaderRowView(QStringLiteral("Ready · 12 shots today"), KivMood::ready, QSize(300, 42)));
        QList<HistoryEntry> shots;
        for (int i = 0; i < 5; ++i) {
            HistoryEntry shot;
            shot.id = QStringLiteral("SHOT-%1").arg(i);
            shot.date = QDateTime::currentDateTime();
            // The path is stored in the entry first and then used for saving, so the strip finds
            // the file when it loads the thumbnail.
            shot.thumbnailURL = folder + QStringLiteral("/thumb-%1.png").arg(i);
            QImage thumb(160, 100, QImage::Format_RGB32);
            // Hues run from 40 to 280 in steps of 60, which keeps the five thumbnails apart and
            // below the limit of 359.
            thumb.fill(QColor::fromHsv(40 + 60 * i, 90, 230));
            QPainter painter(&thumb);
            painter.fillRect(QRect(12, 14, 90, 10), QColor(0x33, 0x33, 0x44));
            painter.fillRect(QRect(12, 34, 130, 6), QColor(0x77, 0x77, 0x88));
            // Painting has to end before the image is saved; the painter's own destructor would
            // run too late, at the end of the pass.
            painter.end();
            thumb.save(*shot.thumbnailURL);
            shots.append(shot);
        }
        // Five shots at three per page leave two for the count on the last tile.
        auto* strip = new RecentStripView(shots, {}, {}, 3);
        host.add(strip);
        host.add(new MenuRuleView(QSize(300, 9)));
        host.add(new MenuCaptionView(QStringLiteral("Capture"), QSize(300, 23)));
        host.add(new MenuRowView(QStringLiteral("Capture Area"), QSize(300, 30),
            ShellIcons::rectangleDashed(), Trailing::key(QStringLiteral("Meta+Shift+4"))));
        QWidgetAction* active = host.add(new MenuRowView(QStringLiteral("Capture Full Screen"),
            QSize(300, 30), ShellIcons::display(), Trailing::key(QStringLiteral("Meta+Shift+3"))));
        host.add(new MenuRowView(QStringLiteral("Capture Window"), QSize(300, 30), ShellIcons::macwindow(),
            Trailing::key(QStringLiteral("Meta+Shift+5"))));
        QWidgetAction* more = host.add(new MenuRowView(
            QStringLiteral("More"), QSize(300, 30), ShellIcons::ellipsis(), Trailing::chevron()));
        QMenu submenu;
        // Gives the item a real submenu; the chevron passed to the row is just its trailing mark.
        more->setMenu(&submenu);
        host.add(new MenuRowView(QStringLiteral("Open at Login"), QSize(300, 28),
            ShellIcons::laptopcomputer(), Trailing::check()));
        QWidgetAction* disabled = host.add(new MenuRowView(
            QStringLiteral("Download Update"), QSize(300, 28), ShellIcons::arrowDownCircle()));
        disabled->setEnabled(false);
        host.add(new MenuRuleView(QSize(300, 9)));
        host.add(new MenuRowView(QStringLiteral("Quit Vantle"), QSize(300, 28), ShellIcons::power(),
            Trailing::key(QStringLiteral("Ctrl+Q")), true));
        host.show();
        // Set once the menu is open, so that the picture shows a row with the solid highlight.
        host.menu->setActiveAction(active);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        // The enter event is sent by hand, which gives the second tile its hover look without a
        // real pointer.
        QCoreApplication::sendEvent(strip->tiles().at(1), &enter);
        const QImage image = host.menu->grab().toImage();
        const QString name = scheme == Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        EXPECT_TRUE(image.save(folder + QStringLiteral("/menu-") + name + QStringLiteral(".png")));
        EXPECT_GE(image.width(), 300);
        // The submenu is destroyed at the end of the pass, before the host, so the action drops it
        // first.
        more->setMenu(nullptr);
    }
}

} // namespace

#include "MenuRowsGuiTest.moc"
