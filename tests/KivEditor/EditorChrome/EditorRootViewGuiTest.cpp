// The chrome around one editor's canvas, offscreen: what each control writes through the window,
// what follows the model, and that a language change rebuilds everything but the canvas.
#include "KivEditor/EditorChrome/EditorRootView.h"

#include "KivEditor/EditorChrome/CanvasArea.h"
#include "KivEditor/EditorChrome/ChromeDim.h"
#include "KivEditor/EditorChrome/ChromePopover.h"
#include "KivEditor/EditorChrome/ChromeSquareButton.h"
#include "KivEditor/EditorChrome/ChromeTextButton.h"
#include "KivEditor/EditorChrome/CoordinateHUD.h"
#include "KivEditor/EditorChrome/DragTile.h"
#include "KivEditor/EditorChrome/EditorEscHintView.h"
#include "KivEditor/EditorChrome/EditorTitleBar.h"
#include "KivEditor/EditorChrome/EditorTitleName.h"
#include "KivEditor/EditorChrome/EditorToolRow.h"
#include "KivEditor/EditorChrome/KivMenu.h"
#include "KivEditor/EditorChrome/LangObserver.h"
#include "KivEditor/EditorChrome/MenuRow.h"
#include "KivEditor/EditorChrome/MoreMenu.h"
#include "KivEditor/EditorChrome/ReadoutButton.h"
#include "KivEditor/EditorChrome/TitleNameLabel.h"
#include "KivEditor/EditorChrome/ToolChip.h"
#include "KivEditor/EditorChrome/UnsavedBadge.h"
#include "KivEditor/EditorChrome/ZoomHUD.h"
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/IconToolButton.h"
#include "KivKit/UI/Theme.h"
#include "ManualClock.h"
#include "Platform/NotificationCenter.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace EditorRootViewGuiTestLocal {

// Gives each box a fresh id, so a test can select the one it added.
Annotation chromeBox(QRectF rect)
{
    Annotation annotation(AnnotationKind::rect);
    annotation.id = QUuid::createUuid();
    annotation.rect = rect;
    annotation.color = RGBA(QColor(Qt::red));
    return annotation;
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    // Being a child of the widget, the counter can't outlive it. The tests keep it on the stack,
    // where it is destroyed first and takes itself off the parent and its filter list.
    explicit PaintCounter(QWidget* widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    // Returning false lets the paint go on to the widget. Paints of child widgets are delivered to
    // those children and aren't counted here.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// The window holds the root view once it is the central widget, so `editor` and `root` are plain
// pointers that stop being valid when the editor closes. The clock is a member and so lasts past
// TearDown, where the editors and their pending timers go.
class EditorRootViewTest : public ::testing::Test {
protected:
    ManualClock clock;
    QList<QString> toasts;
    EditorWindowController* editor = nullptr;
    EditorRootView* root = nullptr;

    void SetUp() override
    {
        // The shared handler captures this fixture, so TearDown has to take it out before the
        // fixture is destroyed.
        Kiv::shared().toast
            = [this](const QString& title, std::optional<QString>, KivMood) { toasts << title; };
        // Starts with no hooks, whatever an earlier test installed.
        EditorHooks::shared() = EditorHooks {};
        AppSettings::shared().setShowKeyHints(true);
        // A 1440 × 900 px image with two pixels per point, so sizes in points come out as 720 ×
        // 450.
        open(EditorFixtures::makeShot(1440, 900, 2));
    }

    void TearDown() override
    {
        // Editors close before the language goes back to English, so no open chrome has to rebuild
        // itself for that change.
        EditorWindowHarness::closeAllEditors();
        Kiv::shared().toast = {};
        Lang::shared().setCurrent(AppLanguage::en);
        AppSettings::shared().setShowKeyHints(true);
    }

    void open(const ShotPtr& shot)
    {
        editor = EditorWindowController::openShot(shot);
        // This leaves only open(), not its caller. When open() runs from SetUp, the fatal failure
        // keeps the test body from running.
        ASSERT_TRUE(editor);
        // The window's chrome, with a clock of the test's own for its banner.
        root = new EditorRootView(editor->model(), editor->canvas().widget(), LangObserver::shared(), clock);
        // The new root view takes over the editor's existing canvas widget and becomes the
        // window's content, so what the tests press is wired to the real controller.
        editor->window()->setCentralWidget(root);
        editor->window()->resize(1200, 800);
    }

    EditorModel& model() { return editor->model(); }
    // Asks the root view at each call, because a language change replaces the title bar and a kept
    // pointer would go stale.
    EditorTitleBar* title() { return root->titleBar(); }
    EditorToolRow* tools() { return root->toolRow(); }
};

} // namespace EditorRootViewGuiTestLocal

using EditorRootViewGuiTestLocal::chromeBox;
using EditorRootViewGuiTestLocal::EditorRootViewTest;
using EditorRootViewGuiTestLocal::PaintCounter;

TEST_F(EditorRootViewTest, LanguageChangeRebuildsTheChromeAroundTheSameCanvas)
{
    QWidget* canvas = root->canvas();
    model().document()->add(chromeBox({ 10, 10, 40, 40 }));
    const QUuid id = model().document()->annotations().first().id;
    model().setSelection({ id });
    editor->canvas().setZoom(2);
    // A QPointer becomes null when its object is destroyed, which is how the test sees that the
    // old bar is gone and not merely hidden.
    QPointer<EditorTitleBar> oldTitle = title();
    AppSettings::shared().setShowKeyHints(false);
    // Lets the chrome finish with the hints setting first, so that what follows comes from the
    // language change alone.
    TestSupport::drainMainQueue();

    Lang::shared().setCurrent(AppLanguage::vi);
    TestSupport::drainMainQueue();

    EXPECT_TRUE(oldTitle.isNull());
    EXPECT_EQ(root->canvas(), canvas);
    // The canvas has to be moved into the new canvas area before the old one is destroyed, or it
    // would go down with its parent.
    EXPECT_EQ(canvas->parentWidget(), root->canvasArea());
    // Zoom and selection are read from the model, which the rebuild leaves untouched.
    EXPECT_DOUBLE_EQ(model().zoom(), 2);
    EXPECT_EQ(model().selection(), QSet<QUuid>({ id }));
    EXPECT_EQ(title()->unsavedBadge()->text(), QStringLiteral("chưa lưu"));
    EXPECT_EQ(title()->sizeReadout()->caption(), QStringLiteral("Kích thước · @2x"));
    EXPECT_EQ(title()->sizeReadout()->toolTip(), QStringLiteral("Bấm để đổi pt ↔ px"));
    EXPECT_EQ(title()->actionButtons().first()->help(),
        QStringLiteral("Chép và đóng (Ctrl+C) · Ctrl+Shift+C chép, giữ cửa sổ"));
    EXPECT_EQ(tools()->undoButton()->help(), QStringLiteral("Hoàn tác (Ctrl+Z)"));
    // The new zoom strip must start from the current setting, which was switched off before it was
    // built.
    EXPECT_FALSE(root->canvasArea()->zoomHUD()->showsHints());
}

TEST_F(EditorRootViewTest, TitleBarReadoutsFollowTheModel)
{
    EXPECT_EQ(title()->sizeReadout()->value(), QStringLiteral("720 × 450 pt"));
    EXPECT_EQ(title()->sizeReadout()->caption(), QStringLiteral("Size · @2x"));
    // A click on the size switches the unit in the model, and the readout follows from there: 720
    // × 450 points are 1440 × 900 pixels.
    title()->sizeReadout()->click();
    EXPECT_TRUE(model().unitPx());
    EXPECT_EQ(title()->sizeReadout()->value(), QStringLiteral("1440 × 900 px"));

    // 12.5 % is shown as 13%, and the title bar and the zoom strip must round it alike.
    editor->canvas().setZoom(0.125);
    TestSupport::drainMainQueue();
    EXPECT_EQ(title()->zoomReadout()->value(), QStringLiteral("13%"));
    EXPECT_EQ(root->canvasArea()->zoomHUD()->zoomMenuButton()->text(), QStringLiteral("13%"));

    // The zoom readout fits the whole image at no more than 100 %, as a fit the user did not choose.
    editor->canvas().setUserZoomed(true);
    title()->zoomReadout()->click();
    EXPECT_FALSE(editor->canvas().userZoomed());
    EXPECT_LE(model().zoom(), 1.0);
}

TEST_F(EditorRootViewTest, UnsavedBadgeShowsForCapturesAndChangedPackages)
{
    EditorDocument& document = *model().document();
    EXPECT_TRUE(title()->unsavedBadge()->isVisibleTo(title())); // a capture, nothing drawn yet
    // A document with a URL counts as a saved package, so with nothing drawn since, the badge has
    // to go.
    document.setDocumentURL(QStringLiteral("/tmp/none.vantle"));
    // Brings the chrome up to date by hand after the URL is set. The add further down needs only
    // the drained queue.
    root->refresh();
    EXPECT_FALSE(title()->unsavedBadge()->isVisibleTo(title()));
    document.add(chromeBox({ 1, 1, 5, 5 }));
    TestSupport::drainMainQueue();
    EXPECT_TRUE(title()->unsavedBadge()->isVisibleTo(title()));
}

TEST_F(EditorRootViewTest, UndoRedoAndMergeDimUntilTheyCanAct)
{
    // Opacities in the order undo, redo, merge: 1.0 for a button that can act, 0.4 for one that
    // can't.
    const auto opacities = [this] {
        return std::vector<double> { ChromeDim::opacity(tools()->undoButton()),
            ChromeDim::opacity(tools()->redoButton()), ChromeDim::opacity(tools()->mergeButton()) };
    };
    EXPECT_EQ(opacities(), (std::vector<double> { 0.4, 0.4, 0.4 }));
    // The faint look has to go together with a button that is really disabled.
    EXPECT_FALSE(tools()->undoButton()->isEnabled());
    EXPECT_EQ(ChromeDim::opacity(tools()->beautifyButton()), 1.0);

    model().document()->add(chromeBox({ 10, 10, 20, 20 }));
    TestSupport::drainMainQueue();
    // One annotation makes undo and merge possible, while redo waits for something undone.
    EXPECT_EQ(opacities(), (std::vector<double> { 1.0, 0.4, 1.0 }));

    tools()->undoButton()->click();
    TestSupport::drainMainQueue();
    EXPECT_TRUE(model().document()->annotations().isEmpty());
    // After the undo the states are mirrored: only redo can act, and merge has no annotation left
    // to work on.
    EXPECT_EQ(opacities(), (std::vector<double> { 0.4, 1.0, 0.4 }));
    tools()->redoButton()->click();
    TestSupport::drainMainQueue();
    EXPECT_EQ(model().document()->annotations().size(), 1);
}

TEST_F(EditorRootViewTest, ToolButtonsSelectTheirToolAndTheChipFollows)
{
    tools()->toolButton(EditorTool::rect)->click();
    TestSupport::drainMainQueue();
    EXPECT_EQ(model().tool(), EditorTool::rect);
    EXPECT_TRUE(tools()->toolButton(EditorTool::rect)->isSelected());
    EXPECT_FALSE(tools()->toolButton(EditorTool::arrow)->isSelected());
    EXPECT_EQ(tools()->chip()->title(), EditorTools::title(EditorTool::rect));
    EXPECT_EQ(tools()->chip()->key(), QStringLiteral("R"));
    // The tick tells whether the model announced a change. Clicking the tool already in use must
    // neither announce one nor switch the button off.
    const int tick = model().tick();
    tools()->toolButton(EditorTool::rect)->click();
    EXPECT_EQ(model().tool(), EditorTool::rect);
    EXPECT_EQ(model().tick(), tick);
    EXPECT_TRUE(tools()->toolButton(EditorTool::rect)->isSelected());

    int separators = 0;
    // An empty slot in the tool list stands for a separator.
    for (const auto& slot : EditorToolRow::toolSlots())
        separators += slot ? 0 : 1;
    EXPECT_EQ(separators, 4);
    EXPECT_EQ(tools()->toolButton(EditorTool::color)->parentWidget(), tools()->moreButton()->parentWidget());
}

// A small shot opens a 900 × 600 editor: the strip must not be cut, every tool sits either inside
// the row or in the More popover, and the one in the popover selects its tool.
TEST_F(EditorRootViewTest, EveryToolStaysReachableInANarrowWindow)
{
    struct Row {
        const char* name;
        int width;
        bool overflows;
    };
    const Row rows[] = { { "default size for a small shot", 900, true }, { "wide window", 1400, false },
        { "narrowest window", 560, true } };
    // The window must be on screen for its layout to follow the widths tried below.
    editor->window()->show();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each width starts from the same tool, so a choice made in an earlier pass can't affect
        // the next.
        model().setTool(EditorTool::arrow);
        editor->window()->resize(row.width, 600);
        TestSupport::drainMainQueue();
        QApplication::processEvents();
        EditorToolRow* strip = tools();
        const QRect inside = strip->rect();
        EXPECT_EQ(!strip->overflowTools().isEmpty(), row.overflows);
        for (const auto& slot : EditorToolRow::toolSlots()) {
            if (!slot)
                continue;
            SCOPED_TRACE(EditorTools::title(*slot).toStdString());
            ChromeSquareButton* button = strip->toolButton(*slot);
            const bool shown = button->isVisibleTo(strip);
            // Being shown and being listed as overflow must differ for each tool: equal values
            // would mean a tool found in both places or in neither.
            EXPECT_NE(shown, strip->overflowTools().contains(*slot));
            if (shown) {
                // Whole, inside the row, and clear of the actions on its right.
                const QRect box(button->mapTo(strip, QPoint()), button->size());
                EXPECT_TRUE(inside.contains(box));
                EXPECT_LT(box.right(), strip->undoButton()->mapTo(strip, QPoint()).x());
            }
        }
        const QRect moreBox(strip->moreButton()->mapTo(strip, QPoint()), strip->moreButton()->size());
        // The More button stays in the row even at 1400 px, where no tool overflows, because its
        // menu holds other commands too.
        EXPECT_TRUE(strip->moreButton()->isVisibleTo(strip));
        EXPECT_LT(moreBox.right(), strip->undoButton()->mapTo(strip, QPoint()).x());
    }

    // At the default size the colour picker, the last tool, is one click away in More.
    editor->window()->resize(900, 600);
    QApplication::processEvents();
    ASSERT_TRUE(tools()->overflowTools().contains(EditorTool::color));
    tools()->toggleMore();
    ASSERT_TRUE(tools()->morePopover());
    auto* menu = qobject_cast<MoreMenu*>(tools()->morePopover()->content());
    ASSERT_TRUE(menu);
    // One button for each overflowing tool, so the last button is the colour picker checked above.
    ASSERT_EQ(menu->toolButtons().size(), tools()->overflowTools().size());
    menu->toolButtons().last()->click();
    TestSupport::drainMainQueue();
    EXPECT_EQ(model().tool(), EditorTool::color);
    // The tool in use has no visible button of its own here, so More carries the selected mark for
    // it.
    EXPECT_TRUE(tools()->moreButton()->isSelected());
}

TEST_F(EditorRootViewTest, FirstRunBannerGoesAfterFiveSecondsOnboardingStays)
{
    model().setEscHint(EditorEscHintKind::firstRun);
    TestSupport::drainMainQueue();
    EditorEscHintView* banner = root->canvasArea()->escHint();
    ASSERT_TRUE(banner);
    // The first-run banner lets mouse events through to the canvas and offers no close button; it
    // leaves by the clock alone.
    EXPECT_TRUE(banner->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(banner->closeButton());
    // 4.9 s falls just short of the five seconds, and another 0.2 s makes 5.1 s, just past them.
    clock.advance(4.9);
    EXPECT_TRUE(model().escHint().has_value());
    clock.advance(0.2);
    TestSupport::drainMainQueue();
    EXPECT_FALSE(model().escHint().has_value());
    EXPECT_FALSE(root->canvasArea()->escHint());

    model().setEscHint(EditorEscHintKind::onboarding);
    TestSupport::drainMainQueue();
    // Fetched again, because the first banner was removed when its hint ended.
    banner = root->canvasArea()->escHint();
    ASSERT_TRUE(banner && banner->closeButton());
    EXPECT_FALSE(banner->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A full minute changes nothing: the onboarding hint has no timed dismissal and ends only with
    // its close button.
    clock.advance(60);
    EXPECT_EQ(model().escHint(), EditorEscHintKind::onboarding);
    banner->closeButton()->click();
    TestSupport::drainMainQueue();
    EXPECT_FALSE(model().escHint().has_value());
}

// The banner's pending dismissal holds its window weakly: a window closed before it runs is gone at
// once, and the dismissal then does nothing.
TEST_F(EditorRootViewTest, PendingFirstRunDismissalOutlivesItsWindowHarmlessly)
{
    model().setEscHint(EditorEscHintKind::firstRun);
    TestSupport::drainMainQueue();
    // Weak pointers watch the model and the banner without keeping either alive.
    QPointer<EditorModel> weak(&model());
    QPointer<QWidget> banner(root->canvasArea()->escHint());
    ASSERT_TRUE(banner);
    EditorWindowHarness::closeAllEditors();
    // Both plain pointers now refer to a closed editor, so they are cleared. TearDown doesn't use
    // them.
    editor = nullptr;
    root = nullptr;
    // Destruction may finish in a later turn of the event loop, so the test waits for it instead
    // of checking at once.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return weak.isNull() && banner.isNull(); }));
    // Goes past the five seconds so that the dismissal comes due with its window already gone.
    // Nothing may be left waiting on the clock after it.
    clock.advance(6);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(EditorRootViewTest, ReadoutChangesRepaintOnlyTheCoordinateHUD)
{
    editor->window()->show();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return root->isVisible(); }));
    // Lets updates queued by opening the window run out, so that the counters installed next see
    // only paints caused by the cursor.
    for (int i = 0; i < 5; ++i)
        TestSupport::drainMainQueue();
    CoordinateHUD* hud = root->canvasArea()->coordinateHUD();
    PaintCounter hudPaints(hud);
    PaintCounter titlePaints(title());
    PaintCounter toolPaints(tools());
    PaintCounter zoomPaints(root->canvasArea()->zoomHUD());
    // The cursor is given in image pixels and shown in points: 13 / 2 = 6.5 becomes 7, and 7 / 2 =
    // 3.5 becomes 4.
    model().readouts().setCursor(QPointF(13, 7));
    QApplication::processEvents();
    EXPECT_EQ(hud->text(), QStringLiteral("x 7 · y 4"));
    EXPECT_GE(hudPaints.count, 1);
    EXPECT_EQ(titlePaints.count, 0);
    EXPECT_EQ(toolPaints.count, 0);
    EXPECT_EQ(zoomPaints.count, 0);
    // With the pointer off the image there is no position, and the readout falls back to a dash.
    model().readouts().setCursor(std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(hud->text(), QStringLiteral("—"));
}

TEST_F(EditorRootViewTest, MoreMenuRowsRunAfterTheirPopoverCloses)
{
    editor->window()->show();
    tools()->toggleMore();
    // Closing may destroy the popover or just hide it, so it is held weakly and the checks accept
    // either.
    QPointer<ChromePopover> popover = tools()->morePopover();
    ASSERT_TRUE(popover && popover->isVisible());
    auto* menu = popover->content();
    QList<MenuRow*> rows = menu->findChildren<MenuRow*>();
    ASSERT_EQ(rows.size(), 9);
    QStringList shortcuts;
    // A dash marks a row without a shortcut, which keeps the positions in the joined string equal
    // to the row indexes used below.
    for (MenuRow* row : rows)
        shortcuts << row->shortcut().value_or(QStringLiteral("-"));
    EXPECT_EQ(shortcuts.join(u' '),
        QStringLiteral("Ctrl+A Ctrl+V Ctrl+[ Ctrl+R Ctrl+Alt+I - - Ctrl+Shift+S Ctrl+P"));

    const QSizeF before = model().document()->pixelSize();
    rows[3]->click(); // Rotate 90°
    EXPECT_TRUE(popover.isNull() || !popover->isVisible());
    // The command waits in the queue until the popover has closed, so right after the click the
    // image is still unrotated. Draining the queue then turns 1440 × 900 into 900 × 1440.
    EXPECT_EQ(model().document()->pixelSize(), before);
    TestSupport::drainMainQueue();
    EXPECT_EQ(model().document()->pixelSize(), before.transposed());

    // GIF before / after without its hook says so.
    tools()->toggleMore();
    // The menu is opened anew, so its rows have to be looked up again; the earlier pointers belong
    // to the closed popover.
    tools()->morePopover()->content()->findChildren<MenuRow*>()[6]->click();
    TestSupport::drainMainQueue();
    // value(0) gives an empty string if no toast came, so a missing message fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(toasts.value(0), QStringLiteral("GIF before / after is not available"));

    // A row of a closing window only closes its popover.
    tools()->toggleMore();
    popover = tools()->morePopover();
    // A model without a controller is what a closing window leaves behind. The size must stay at
    // the one rotation made earlier.
    model().controller = nullptr;
    popover->content()->findChildren<MenuRow*>()[3]->click();
    TestSupport::drainMainQueue();
    EXPECT_TRUE(popover.isNull() || !popover->isVisible());
    EXPECT_EQ(model().document()->pixelSize(), before.transposed());
    // Put back so that TearDown closes an editor whose model is wired up again.
    model().controller = editor;
}

TEST_F(EditorRootViewTest, FamilyPopoverListsTheHookItems)
{
    editor->window()->show();
    tools()->toggleFamily();
    ASSERT_TRUE(tools()->familyPopover());
    auto* empty = qobject_cast<KivMenu*>(tools()->familyPopover()->content());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->emptyText(), QStringLiteral("No extra tools are installed."));
    EXPECT_TRUE(empty->rows().isEmpty());
    // A second toggle closes the popover, whether that leaves it hidden or gone.
    tools()->toggleFamily();
    EXPECT_FALSE(tools()->familyPopover() && tools()->familyPopover()->isVisible());

    QStringList ran;
    // Two items that differ in their subtitle: the first returns a text, the second an empty
    // string. Each action only notes its own letter, so the test can tell which one ran.
    EditorHooks::shared().kivMenu = {
        { QStringLiteral("a"), [] { return QStringLiteral("First"); },
            [] { return QStringLiteral("Does one"); }, {},
            [&ran](EditorWindowController&) { ran << QStringLiteral("a"); } },
        { QStringLiteral("b"), [] { return QStringLiteral("Second"); }, [] { return QString(); }, {},
            [&ran](EditorWindowController&) { ran << QStringLiteral("b"); } },
    };
    // Opening again must read the hooks afresh, since the items were installed after the first
    // popover was built.
    tools()->toggleFamily();
    auto* menu = qobject_cast<KivMenu*>(tools()->familyPopover()->content());
    ASSERT_TRUE(menu);
    const QList<MenuRow*> rows = menu->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(menu->emptyText().isEmpty());
    // An empty subtitle shows no line but keeps the taller padding of a row with a subtitle.
    MenuRow plain(SVGIcon(), QStringLiteral("Second"), std::nullopt, std::nullopt);
    EXPECT_EQ(rows[1]->heightForWidth(300), plain.heightForWidth(300) + 2);
    EXPECT_GT(rows[0]->heightForWidth(300), rows[1]->heightForWidth(300));
    rows[1]->click();
    // As in the More menu, the action runs from the queue and not inside the click.
    EXPECT_TRUE(ran.isEmpty());
    TestSupport::drainMainQueue();
    EXPECT_EQ(ran, QStringList { QStringLiteral("b") });
}

TEST_F(EditorRootViewTest, ZoomHUDActsOnTheCanvasAndFollowsTheHintsSetting)
{
    ZoomHUD* hud = root->canvasArea()->zoomHUD();
    EXPECT_TRUE(hud->showsHints());
    // Triggers the menu's action directly, so no popup has to open.
    hud->zoomMenu()->actions().at(3)->trigger(); // 200%
    TestSupport::drainMainQueue();
    EXPECT_DOUBLE_EQ(model().zoom(), 2);
    hud->actualSizeButton()->click();
    TestSupport::drainMainQueue();
    EXPECT_DOUBLE_EQ(model().zoom(), 1);
    EXPECT_EQ(hud->fitButton()->text(), QStringLiteral("Ctrl+1 Fit"));

    // A narrow strip shows the hints that fit, each whole; never a hint cut in its middle.
    const QStringList all = hud->hintLine()->toolTip().split(QStringLiteral(" · "));
    ASSERT_GE(all.size(), 3);
    // 40 px less than the strip asks for, so at least one hint has to drop out.
    hud->resize(hud->sizeHint().width() - 40, hud->height());
    QApplication::processEvents();
    const QStringList shown = hud->shownHints().split(QStringLiteral(" · "));
    EXPECT_LT(shown.size(), all.size());
    // What remains must be the beginning of the full list, so hints are dropped whole and from the
    // end.
    EXPECT_EQ(shown, all.mid(0, shown.size()));

    AppSettings::shared().setShowKeyHints(false);
    TestSupport::drainMainQueue();
    EXPECT_FALSE(hud->showsHints());
    // Any other setting leaves the switch as the setting says.
    AppSettings::shared().setCloseAfterExport(AppSettings::shared().closeAfterExport());
    NotificationCenter::defaultCenter().post(KivSettingsDidChange);
    EXPECT_FALSE(hud->showsHints());

    // Without a window controller the controls do nothing.
    model().controller = nullptr;
    hud->fitButton()->click();
    hud->zoomMenu()->actions().at(0)->trigger();
    // Still 100 % from the click on the actual-size button, so neither control reached the canvas.
    EXPECT_DOUBLE_EQ(model().zoom(), 1);
    model().controller = editor;
}

TEST_F(EditorRootViewTest, RulesAndThePanelSitWhereTheLayoutPutsThem)
{
    editor->window()->show();
    QApplication::processEvents();
    const QColor line = Ed::line().resolve(root);
    // Takes a new picture of the whole root view at each call, so a probe after a layout change
    // sees the current state. Positions are in the root view's coordinates.
    const auto probe = [this](QPoint at) { return root->grab().toImage().pixelColor(at); };
    // The rule under the tool row, and the one left of the 240-px panel.
    EXPECT_EQ(probe(QPoint(600, 48 + 56)), line);
    // In a root view 1200 px wide the panel covers x = 960 to 1199, which puts the rule at 1200 -
    // 241 = 959. With the 300-px panel below it moves to 899.
    EXPECT_EQ(probe(QPoint(root->width() - 241, 400)), line);
    EXPECT_EQ(root->panelSlot()->width(), 240);
    model().setBeautifyOpen(true);
    TestSupport::drainMainQueue();
    QApplication::processEvents();
    EXPECT_EQ(root->panelSlot()->width(), 300);
    EXPECT_EQ(probe(QPoint(root->width() - 301, 400)), line);
    // The title bar's own rule over its bottom edge.
    EXPECT_EQ(probe(QPoint(600, 47)), line);
}

TEST_F(EditorRootViewTest, NameRenamesInPlace)
{
    editor->window()->show();
    EditorTitleName* name = title()->titleName();
    QWidget* label = name->label();
    const QString original = model().suggestedName();
    // A single click on the middle of the name does nothing; one on the pencil (last 24 px) opens
    // the field, as does a double click anywhere.
    name->handlePress(QPoint(label->width() / 2, 10), 1);
    EXPECT_FALSE(model().renaming());
    name->handlePress(QPoint(label->width() - 10, 10), 1);
    ASSERT_TRUE(model().renaming());
    EXPECT_EQ(name->field()->text(), original);
    EXPECT_TRUE(name->field()->isVisibleTo(name));

    // Esc keeps the old name even after typing.
    name->field()->setText(QStringLiteral("Other"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(name->field(), &escape);
    EXPECT_FALSE(model().renaming());
    EXPECT_EQ(model().suggestedName(), original);

    // Return keeps the typed name, cleaned by the window; a second finish is harmless.
    name->handlePress(QPoint(0, 0), 2);
    ASSERT_TRUE(model().renaming());
    // The outer spaces are dropped and the colon becomes a hyphen, which gives "Report-1".
    name->field()->setText(QStringLiteral(" Report:1 "));
    emit name->field()->returnPressed();
    // The rename has already ended with Return, so this cancelling call must not bring the old
    // name back.
    name->finishRename(false);
    EXPECT_FALSE(model().renaming());
    EXPECT_EQ(model().suggestedName(), QStringLiteral("Report-1"));
    TestSupport::drainMainQueue();
    EXPECT_EQ(static_cast<TitleNameLabel*>(label)->name(), QStringLiteral("Report-1"));

    // Only spaces leave the name as it was.
    name->handlePress(QPoint(0, 0), 2);
    name->field()->setText(QStringLiteral("   "));
    // Passing true asks to keep the typed text, so here it is the blank text itself that has to be
    // turned down.
    name->finishRename(true);
    EXPECT_EQ(model().suggestedName(), QStringLiteral("Report-1"));
}

// A short name leaves no blank room after its pencil: a press on the pencil, where it is drawn,
// opens the rename field, and the unsaved badge follows 8 px after the name.
TEST_F(EditorRootViewTest, AShortNameOpensRenameFromItsPencil)
{
    editor->window()->show();
    // Renames through the controller instead of the field, so the rename field is still closed
    // when the pencil is pressed.
    editor->rename(QStringLiteral("vi"));
    TestSupport::drainMainQueue();
    root->refresh();
    QApplication::processEvents();
    EditorTitleName* name = title()->titleName();
    QWidget* label = name->label();
    ASSERT_EQ(static_cast<TitleNameLabel*>(label)->name(), QStringLiteral("vi"));
    // Both layouts are activated by hand, the inner one first, so that the positions read below
    // already account for the short name.
    name->layout()->activate();
    title()->layout()->activate();
    // Measured in the font of the title, because the pencil is drawn right after the text and its
    // position depends on this width.
    const double text
        = QFontMetricsF(Theme::ui(14, Theme::Weight::semibold)).horizontalAdvance(QStringLiteral("vi"));
    // The label's right edge is summed up through its parents into title bar coordinates, the same
    // ones the badge's x is in.
    EXPECT_LE(title()->unsavedBadge()->x() - (name->x() + label->x() + label->width()), 8);
    // The press lands 20 px plus the text width from the label's left edge: a text 12 px wide
    // would put it at x = 32.
    const QPoint pencil(int(7 + text + 6 + 7), label->height() / 2);
    name->handlePress(pencil, 1);
    EXPECT_TRUE(model().renaming()) << "label " << label->width() << " px, pencil at " << pencil.x();
    name->finishRename(false);
}

TEST_F(EditorRootViewTest, PressOnTheDragTileWithoutMovingExportsNothing)
{
    QList<ShotPtr> recorded;
    // An export through the tile would show up in the history, so an empty list at the end means
    // that none took place.
    Kiv::shared().recordHistory = [&recorded](const ShotPtr& shot) { recorded << shot; };
    DragTile* tile = title()->dragTile();
    const QPointF start(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, start, tile->mapToGlobal(start), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &press);
    const QPointF near(12, 12); // 2.8 px away
    // In a move event the button that caused it is none, while the held left button is reported in
    // the button state. Qt expects the two kept apart this way.
    QMouseEvent move(
        QEvent::MouseMove, near, tile->mapToGlobal(near), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, near, tile->mapToGlobal(near), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &release);
    // The pointer moved 2 px each way and stayed under the distance that starts a drag, so press
    // and release count as neither a drag nor a delivery.
    EXPECT_FALSE(tile->isDragging());
    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_FALSE(editor->deliveredTick().has_value());
    // The handler refers to a list local to this test, so it is taken off the shared object before
    // that list goes.
    Kiv::shared().recordHistory = {};
}
