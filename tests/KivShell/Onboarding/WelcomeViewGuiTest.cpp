// The onboarding view drawn from its model: which navigation buttons each step shows and what
// they do, the not-granted forms, the shortcut texts (and "—" without one), the language switch
// that rebuilds every text, and the copied banner cut after two lines.
#include "KivShell/Onboarding/WelcomeView.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EdKbd.h"
#include "KivKit/UI/EdSegmented.h"
#include "KivShell/Onboarding/PermissionStepRow.h"
#include "KivShell/Onboarding/WelcomeBanner.h"
#include "KivShell/Onboarding/WelcomeKeyCap.h"
#include "KivShell/Onboarding/WelcomeModel.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Views are driven by a real model whose sources read the members below, while the actions write
// down what was asked of them. A test therefore arranges the members and the model, clicks, and
// compares calls.
class WelcomeViewGuiTest : public ::testing::Test {
protected:
    // The language is shared by the process. Setting it on both sides of a test keeps the
    // Vietnamese ones from leaking out, even when an assertion ends them early.
    void SetUp() override { Lang::shared().setCurrent(AppLanguage::en); }
    void TearDown() override { Lang::shared().setCurrent(AppLanguage::en); }

    WelcomeModel::Sources sources()
    {
        WelcomeModel::Sources s;
        s.granted = [this] { return granted; };
        // Kept apart from granted, because a Wayland session can have an X server and still show
        // only part of the screen.
        s.waylandSession = [this] { return wayland; };
        s.shortcut = [this](HotkeyAction action) { return shortcuts.value(action); };
        return s;
    }

    WelcomeView::Actions actions()
    {
        WelcomeView::Actions a;
        // Records the step and leaves the model alone, so after a click the view stays where it
        // was until the test itself moves the model.
        a.onSelectStep = [this](int step) { calls << QStringLiteral("step %1").arg(step); };
        a.finish = [this] { calls << QStringLiteral("finish"); };
        a.relaunch = [this] { calls << QStringLiteral("relaunch"); };
        a.requestScreenCapture = [this] {
            calls << QStringLiteral("request");
            // The request is answered with a refusal, which leaves the view in its asked but not
            // granted form.
            return false;
        };
        // The bool is written as a number, so switching on is recorded as "login 1". Returning the
        // same value reports that the change took effect.
        a.setLaunchAtLogin = [this](bool on) {
            calls << QStringLiteral("login %1").arg(on);
            return on;
        };
        return a;
    }

    // The view at a step, rebuilt, laid out and shown off screen.
    std::unique_ptr<WelcomeView> viewAt(WelcomeModel& model, int step)
    {
        // The step is set before the view is built, so the first build already draws it and no
        // drain is needed. The view works on the model it is given, and the tests declare the
        // model first so that it outlives the view.
        model.setStep(step);
        auto view = std::make_unique<WelcomeView>(model, actions(), AppSettings::shared());
        view->show();
        return view;
    }

    // Gathers the texts of labels and buttons that would show with root, then those of banners and
    // permission rows, which are asked through their own text(). Tests search this list without
    // needing to know which widget carries a text.
    static QStringList texts(QWidget* root)
    {
        QStringList all;
        for (QLabel* label : root->findChildren<QLabel*>()) {
            if (label->isVisibleTo(root))
                all << label->text();
        }
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(root))
                all << button->text();
        }
        for (WelcomeBanner* banner : root->findChildren<WelcomeBanner*>())
            all << banner->text();
        for (PermissionStepRow* row : root->findChildren<PermissionStepRow*>())
            all << row->text();
        return all;
    }

    bool granted = true;
    bool wayland = false;
    QHash<HotkeyAction, QString> shortcuts { { HotkeyAction::captureArea, QStringLiteral("Meta+Shift+4") },
        { HotkeyAction::ocr, QStringLiteral("Meta+Shift+2") } };
    // In the order of the calls. Tests that loop over rows clear it at the start of each, because
    // the fixture is shared by the whole loop.
    QStringList calls;
};

// The practice steps 2 and 3 offer the primary button only after their goal is met, but can be
// skipped before that. The first step has no Back and the last has no Skip.
TEST_F(WelcomeViewGuiTest, EachStepShowsItsNavigation)
{
    struct Row {
        int step;
        bool goal; // the step's goal met (captureDone, ocrDone)
        bool back;
        bool skip;
        QString primary; // empty: no primary button
    };
    const Row rows[] = {
        { 0, false, false, true, QStringLiteral("Continue") },
        { 1, false, true, true, QStringLiteral("Continue") }, // granted
        { 2, false, true, true, QString() },
        { 2, true, true, true, QStringLiteral("Continue") },
        { 3, false, true, true, QString() },
        { 3, true, true, true, QStringLiteral("Continue") },
        { 4, false, true, false, QStringLiteral("Get started") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("step %1 goal %2").arg(row.step).arg(row.goal).toStdString());
        WelcomeModel model(sources());
        // Both goals take the row's flag, which is harmless because step 2 looks at captureDone
        // and step 3 at ocrDone.
        model.setCaptureDone(row.goal);
        model.setOCRDone(row.goal);
        auto view = viewAt(model, row.step);
        EXPECT_EQ(view->backButton() != nullptr, row.back);
        EXPECT_EQ(view->skipButton() != nullptr, row.skip);
        // A missing button reads as an empty string, so one comparison covers both its presence
        // and its label.
        EXPECT_EQ(view->primaryButton() ? view->primaryButton()->text() : QString(), row.primary);
        // clickPrimary tells whether there was a button to click, so on an unmet practice step it
        // must return false.
        EXPECT_EQ(view->clickPrimary(), !row.primary.isEmpty());
    }
}

TEST_F(WelcomeViewGuiTest, ButtonsCallTheirActions)
{
    struct Row {
        int step;
        // The object name under which the view registers the button. Renaming it in the view
        // breaks the lookup below.
        const char* button;
        QString call;
    };
    // Skip on a practice step goes one step ahead without its goal: from step 2 it asks for step
    // 3.
    const Row rows[] = {
        { 0, "skip", QStringLiteral("finish") }, // Skip on the first step finishes
        { 0, "primary", QStringLiteral("step 1") },
        { 2, "skip", QStringLiteral("step 3") },
        { 2, "back", QStringLiteral("step 1") },
        { 4, "primary", QStringLiteral("finish") },
        { 4, "back", QStringLiteral("step 3") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.step) + " " + row.button);
        calls.clear();
        WelcomeModel model(sources());
        auto view = viewAt(model, row.step);
        QAbstractButton* button = view->findChild<QAbstractButton*>(QString::fromLatin1(row.button));
        ASSERT_TRUE(button);
        button->click();
        // Compares the whole list, so a second call caused by the same click would fail as well.
        EXPECT_EQ(calls, QStringList { row.call });
    }
}

TEST_F(WelcomeViewGuiTest, TheModelsChangesRedrawOnTheNextTurn)
{
    WelcomeModel model(sources());
    auto view = viewAt(model, 2);
    EXPECT_FALSE(view->primaryButton());
    model.setCaptureDone(true);
    // The step is 2 already. Setting it again must not disturb the rebuild that the goal has just
    // scheduled.
    model.setStep(2);
    // The change only schedules the redraw, so several changes in one turn can share a single
    // rebuild.
    EXPECT_TRUE(view->isRebuildPending());
    TestSupport::drainMainQueue();
    ASSERT_TRUE(view->primaryButton());
    EXPECT_TRUE(texts(view.get()).contains(QStringLiteral("Captured! Opening editor…")));
    // Looked up after the drain, when the rebuilt step is in place. The one key cap now shows its
    // shortcut as done.
    const auto caps = view->findChildren<WelcomeKeyCap*>();
    ASSERT_EQ(caps.size(), 1);
    EXPECT_TRUE(caps.first()->isDone());
}

// Without the permission the notice takes the place of the practice: there is no sample card and
// there are no key caps to try.
TEST_F(WelcomeViewGuiTest, WithoutPermissionThePracticeStepsShowTheNotice)
{
    granted = false;
    for (const int step : { 2, 3 }) {
        SCOPED_TRACE(step);
        calls.clear();
        WelcomeModel model(sources());
        auto view = viewAt(model, step);
        EXPECT_TRUE(view->findChild<WelcomeBanner*>(QStringLiteral("permissionNotice")));
        EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("sampleCard")));
        EXPECT_TRUE(view->findChildren<WelcomeKeyCap*>().isEmpty());
        // The notice's button leads back to the permission step and does not send the request
        // itself, so "step 1" is expected and not "request".
        view->findChild<QAbstractButton*>(QStringLiteral("allowScreenCapture"))->click();
        EXPECT_EQ(calls, QStringList { QStringLiteral("step 1") });
    }
}

// X11 lets every client read the screen: the step says so instead of sending anyone to a settings
// switch; a Wayland session is told what its X server cannot show, and without an X server the
// step says how to get one.
TEST_F(WelcomeViewGuiTest, ThePermissionStepTellsWhatTheSessionGives)
{
    // What the session gives (granted, wayland, asked), then what the step must show for it.
    struct Row {
        const char* name;
        bool granted;
        bool wayland;
        bool asked;
        QString status;
        const char* button; // none: no button
        // Counted from 0, while the widgets' names count from 1: rowDone[1] belongs to
        // permissionRow2.
        bool rowDone[3];
        bool rowCurrent[3];
    };
    // The Wayland session counts as granted, yet its second and third rows stay current and not
    // done, because it shows X11 windows alone. After asking without success, the first row is
    // done and the button changes from "allow" to "relaunch".
    const Row rows[] = {
        { "X11", true, false, false, QStringLiteral("Capture is available"), nullptr, { true, true, false },
            { false, false, false } },
        { "Wayland", true, true, false, QStringLiteral("Only X11 windows"), nullptr, { true, false, false },
            { false, true, true } },
        { "no X server", false, false, false, QStringLiteral("No X server"), "allow", { false, false, false },
            { true, false, false } },
        { "no X server, looked again", false, false, true,
            QStringLiteral("Still none? Reopen in an X11 session"), "relaunch", { true, false, false },
            { false, true, true } },
    };
    // Wordings of another system's permission step. They are searched inside each text shown, so
    // they may not turn up as part of a longer sentence either.
    const QStringList otherSystem { QStringLiteral("Click Allow below"),
        QStringLiteral("Switch Vantle on in system settings"), QStringLiteral("On — you're all set") };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        calls.clear();
        granted = row.granted;
        wayland = row.wayland;
        WelcomeModel model(sources());
        model.setAsked(row.asked);
        auto view = viewAt(model, 1);
        EXPECT_EQ(view->findChild<WelcomeBanner*>(QStringLiteral("permissionStatus"))->text(), row.status);
        for (const QString& text : texts(view.get()))
            for (const QString& foreign : otherSystem)
                EXPECT_FALSE(text.contains(foreign)) << text.toStdString();
        for (int n = 1; n <= 3; ++n) {
            auto* stepRow = view->findChild<PermissionStepRow*>(QStringLiteral("permissionRow%1").arg(n));
            ASSERT_TRUE(stepRow);
            EXPECT_EQ(stepRow->isDone(), row.rowDone[n - 1]) << n;
            EXPECT_EQ(stepRow->isCurrent(), row.rowCurrent[n - 1]) << n;
        }
        // Continue depends on the permission alone, so the Wayland session can go on despite its
        // limits.
        EXPECT_EQ(view->primaryButton() != nullptr, row.granted);
        // With nothing to ask for, neither button may exist, and the row ends here because there
        // is nothing to click.
        if (!row.button) {
            EXPECT_FALSE(view->findChild<QAbstractButton*>(QStringLiteral("allow")));
            EXPECT_FALSE(view->findChild<QAbstractButton*>(QStringLiteral("relaunch")));
            continue;
        }
        auto* button = view->findChild<QAbstractButton*>(QString::fromLatin1(row.button));
        ASSERT_TRUE(button);
        button->click();
        // The row with "allow" starts with asked unset, so there the click itself has to set the
        // flag, although the request was refused.
        EXPECT_EQ(calls, QStringList { row.asked ? QStringLiteral("relaunch") : QStringLiteral("request") });
        EXPECT_TRUE(model.asked());
    }
    wayland = false;

    // The same in Vietnamese.
    Lang::shared().setCurrent(AppLanguage::vi);
    // The last row left the permission missing, and the X11 texts expected below need it granted.
    granted = true;
    WelcomeModel model(sources());
    auto view = viewAt(model, 1);
    EXPECT_EQ(view->findChild<WelcomeBanner*>(QStringLiteral("permissionStatus"))->text(),
        QStringLiteral("Chụp được ngay"));
    EXPECT_EQ(view->findChild<PermissionStepRow*>(QStringLiteral("permissionRow1"))->text(),
        QStringLiteral("Phiên này chạy X11: chụp được mọi cửa sổ"));
}

TEST_F(WelcomeViewGuiTest, TurnedOffShortcutsChangeTitlesAndShowADash)
{
    // An empty table makes every lookup return an empty string, as if both shortcuts were turned
    // off. It is cleared before the model reads it.
    shortcuts.clear();
    WelcomeModel model(sources());
    auto view = viewAt(model, 2);
    EXPECT_TRUE(texts(view.get()).contains(QStringLiteral("Try capturing an area")));
    EXPECT_TRUE(view->findChildren<WelcomeKeyCap*>().isEmpty());
    model.setStep(3);
    // Rebuilds at once instead of waiting for the turn on which the model's change would be drawn.
    view->rebuild();
    EXPECT_TRUE(texts(view.get()).contains(QStringLiteral("Try grabbing text")));
    EXPECT_TRUE(view->findChildren<WelcomeKeyCap*>().isEmpty());
    model.setStep(4);
    view->rebuild();
    // The practice steps drop their key caps without a shortcut, but the finish step keeps both
    // chips and fills them with a dash.
    const auto chips = view->findChildren<EdKbd*>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->text(), QStringLiteral("—"));
    EXPECT_EQ(chips[1]->text(), QStringLiteral("—"));

    shortcuts[HotkeyAction::captureArea] = QStringLiteral("Meta+Shift+4");
    // The model holds the shortcuts it last read, so the new one has to be fetched before the
    // rebuild can put it into the title.
    model.refreshShortcuts();
    model.setStep(2);
    view->rebuild();
    EXPECT_TRUE(texts(view.get()).contains(QStringLiteral("Try capturing Meta+Shift+4")));
}

TEST_F(WelcomeViewGuiTest, ChoosingVietnameseRebuildsEveryText)
{
    WelcomeModel model(sources());
    auto view = viewAt(model, 0);
    // Taken before the switch, as the list of texts that must be gone afterwards.
    const QStringList english = texts(view.get());
    EXPECT_TRUE(english.contains(QStringLiteral("Welcome to Vantle")));
    auto* languages = view->findChild<EdSegmented*>(QStringLiteral("language"));
    ASSERT_TRUE(languages);
    // A click on the second segment.
    const QPoint at = languages->segmentRect(1).center().toPoint();
    // A click needs both events. The press carries the left button as held down, and the release
    // carries no button any more.
    QMouseEvent press(
        QEvent::MouseButtonPress, at, languages->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, languages->mapToGlobal(at), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(languages, &press);
    QCoreApplication::sendEvent(languages, &release);
    EXPECT_EQ(Lang::shared().current(), AppLanguage::vi);
    // sendEvent delivers at once, so the language has already changed, but the view's texts follow
    // on the next turn.
    TestSupport::drainMainQueue();
    const QStringList vietnamese = texts(view.get());
    EXPECT_TRUE(vietnamese.contains(QStringLiteral("Chào mừng đến với Vantle")));
    EXPECT_TRUE(vietnamese.contains(QStringLiteral("Tiếp tục")));
    EXPECT_TRUE(vietnamese.contains(QStringLiteral("Bỏ qua")));
    // Each English text is compared as a whole with the Vietnamese ones, so a label that missed
    // the rebuild is reported by its text. The two language names are left out because they read
    // the same in both.
    for (const QString& text : english) {
        if (text != QStringLiteral("English") && text != QStringLiteral("Tiếng Việt")) {
            EXPECT_FALSE(vietnamese.contains(text)) << text.toStdString();
        }
    }
}

TEST_F(WelcomeViewGuiTest, ALongGrabIsCutAfterTwoLinesInTheBanner)
{
    WelcomeModel model(sources());
    model.setOCRDone(true);
    // 71 letters and an ellipsis make 72 characters, the longest text the shortening lets through,
    // and W is among the widest letters. This is close to the widest text the banner has to take.
    model.setOCRResultText(QString(71, u'W') + QChar(0x2026));
    auto view = viewAt(model, 3);
    auto* banner = view->findChild<WelcomeBanner*>(QStringLiteral("copiedBanner"));
    ASSERT_TRUE(banner);
    // Even a shortened grab can need more than two lines, so the banner has to cut once more by
    // itself and stay within 440 pixels.
    EXPECT_EQ(banner->shownLines().size(), 2);
    EXPECT_TRUE(banner->isCut());
    EXPECT_LE(banner->sizeHint().width(), 440);
}

TEST_F(WelcomeViewGuiTest, TheFinishSwitchesWriteTheirSettings)
{
    AppSettings& settings = AppSettings::shared();
    // The settings are shared by the process, so the switch gets a known start before the view
    // reads it.
    settings.setShowHome(true);
    WelcomeModel model(sources());
    auto view = viewAt(model, 4);
    auto* home = view->findChild<QAbstractButton*>(QStringLiteral("showHome"));
    auto* login = view->findChild<QAbstractButton*>(QStringLiteral("openAtLogin"));
    ASSERT_TRUE(home && login);
    EXPECT_TRUE(home->isChecked());
    home->click();
    // This switch writes to the settings directly, while the login switch goes through its action.
    // That is why calls below holds the login entry alone.
    EXPECT_FALSE(settings.showHome());
    login->click();
    EXPECT_EQ(calls, QStringList { QStringLiteral("login 1") });
}

} // namespace
