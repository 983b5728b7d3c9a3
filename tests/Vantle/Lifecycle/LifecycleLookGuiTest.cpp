// The lifecycle's prompts as a person meets them, in both languages: the usage-count question, the
// review question, the move offer and its failure, and the update toast. Each shows its own texts
// and buttons; with VANTLE_LOOK_DIR set, each is also written there as a PNG to be looked at.
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/ToastCenter.h"
#include "KivShell/Updates/UpdateChecker.h"
#include "ManualClock.h"
#include "Platform/UserDefaults.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "Vantle/Lifecycle/Growth.h"
#include "Vantle/Lifecycle/MoveToApplications.h"
#include "Vantle/Lifecycle/ReviewPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// An unset variable reads as an empty string, so an ordinary run returns here and writes no
// picture. grab() renders the widget itself rather than copying the screen, so windows lying over
// it do not show.
void keep(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("VANTLE_LOOK_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Runs a prompt that blocks until answered: once it is up, its texts and buttons are read, it is
// kept as a picture, and the button named `answer` is pressed (the first button when empty).
struct Seen {
    QString text;
    QString informative;
    QStringList buttons;
    // Stays empty when the box has no check box.
    QString checkBox;
};

// Reads the box and takes its picture before pressing anything, because the click can close the
// box and let its owner delete it.
void readAndAnswer(QMessageBox* box, const QString& name, const QString& answer, Seen& seen)
{
    seen.text = box->text();
    seen.informative = box->informativeText();
    for (QAbstractButton* button : box->buttons())
        seen.buttons << button->text();
    if (box->checkBox())
        seen.checkBox = box->checkBox()->text();
    keep(box, name);
    // value(0) gives null instead of failing when the box has no buttons, which is why the click
    // below is guarded. A name that matches no button leaves this first one chosen.
    QAbstractButton* press = box->buttons().value(0);
    for (QAbstractButton* button : box->buttons()) {
        if (button->objectName() == answer)
            press = button;
        }
        if (press)
            press->click();
}

// prompt() returns only after the box was answered, so the answer has to come from inside the
// event loop the box runs. A timer started beforehand does that: it ticks every 20 ms until the
// box is up, then reads and answers it. If the prompt shows no box and simply returns, the texts
// stay empty and the caller's comparisons fail.
Seen runPrompt(const std::function<void()>& prompt, const QString& name, const QString& answer = {})
{
    Seen seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null both when nothing modal is open and when the modal widget is not a
        // message box; the next tick then looks again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the answer, so that no further tick can handle the same box while the
        // picture and the click are under way.
        poll.stop();
        readAndAnswer(box, name, answer, seen);
    });
    poll.start();
    prompt();
    return seen;
}

// The same for a prompt that blocks nothing: found by its name once it is on the screen.
Seen answerOpenPrompt(const QString& objectName, const QString& name, const QString& answer)
{
    Seen seen;
    QMessageBox* box = nullptr;
    // A box that does not block is not the active modal widget, so the top-level windows are
    // searched by object name. Asking for visibility as well passes over a hidden box of the same
    // name, such as one from the previous language.
    TestSupport::waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == objectName && widget->isVisible())
                box = qobject_cast<QMessageBox*>(widget);
        }
        return box != nullptr;
    });
    // An ASSERT cannot be used in a function that returns a value, so a missing box is recorded
    // here and the guard below keeps the null pointer from being used.
    EXPECT_TRUE(box) << objectName.toStdString();
    if (box)
        readAndAnswer(box, name, answer, seen);
    return seen;
}

} // namespace

TEST(LifecycleLookGuiTest, PromptsSpeakTheInterfaceLanguage)
{
    struct Row {
        AppLanguage language;
        const char* name;
        QString consent;
        QString review;
        QString move;
        QString failed;
    };
    const Row rows[] = {
        { AppLanguage::en, "en", QStringLiteral("Help improve Vantle?"), QStringLiteral("Enjoying Vantle?"),
            QStringLiteral("Move Vantle to your Applications folder?"),
            QStringLiteral("Couldn't move Vantle") },
        { AppLanguage::vi, "vi", QStringLiteral("Giúp Vantle tốt hơn?"),
            QStringLiteral("Bạn thấy Vantle thế nào?"),
            QStringLiteral("Chuyển Vantle vào thư mục Applications?"),
            QStringLiteral("Không chuyển được Vantle") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before a prompt is opened, so that its texts are made in the row's language.
        Lang::shared().setCurrent(row.language);
        const QString suffix = QLatin1String(row.name);

        // Empty until the callback runs, which tells "no answer yet" apart from the answer no.
        // ask() does not block here, so the value is waited for after the button was pressed.
        std::optional<bool> granted;
        Growth::Services::standard().ask([&](bool answer) { granted = answer; });
        const Seen consent = answerOpenPrompt(QStringLiteral("KivUsageConsent"),
            QStringLiteral("consent-") + suffix, QStringLiteral("decline"));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return granted.has_value(); }));
        EXPECT_EQ(consent.text, row.consent);
        EXPECT_EQ(granted, std::optional<bool>(false));
        EXPECT_EQ(consent.buttons.size(), 2);
        EXPECT_TRUE(consent.informative.contains(QStringLiteral("\""))) << "the quoted examples";

        // Starts as an answer this test does not give, so reading notNow afterwards shows that the
        // prompt really returned it.
        ReviewPrompt::Answer answer = ReviewPrompt::Answer::copyLink;
        const Seen review = runPrompt([&] { answer = ReviewPrompt::Services::standard().ask(true, true); },
            QStringLiteral("review-") + suffix, QStringLiteral("notNow"));
        EXPECT_EQ(review.text, row.review);
        EXPECT_EQ(review.buttons.size(), 3);
        EXPECT_EQ(answer, ReviewPrompt::Answer::notNow);

        // Both start true for the same reason: the two false values checked below can only come
        // from the prompt's answer.
        MoveToApplications::Answer offer { true, true };
        const Seen move = runPrompt(
            [&] {
                // The place is handed over as finished text, so it has to be in the row's language
                // already.
                offer = MoveToApplications::Services::standard().ask(row.language == AppLanguage::vi
                        ? QStringLiteral("thư mục Tải về")
                        : QStringLiteral("your Downloads folder"));
            },
            QStringLiteral("move-") + suffix, QStringLiteral("notNow"));
        EXPECT_EQ(move.text, row.move);
        EXPECT_FALSE(move.checkBox.isEmpty());
        EXPECT_FALSE(offer.move);
        EXPECT_FALSE(offer.dontAskAgain);

        const Seen failed = runPrompt([] { MoveToApplications::Services::standard().reportFailure(); },
            QStringLiteral("move-failed-") + suffix);
        EXPECT_EQ(failed.text, row.failed);
    }
    // The language is shared by the whole process; later tests would otherwise start in
    // Vietnamese.
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST(LifecycleLookGuiTest, TheUpdateToastInBothLanguagesAndAppearances)
{
    TestHttpServer server;
    // Every request gets the same reply, whatever its path. 2.0 is newer than the 1.4.0 set below,
    // so each round has an update to announce.
    server.handler
        = [](const TestHttpServer::Request&) { return TestHttpServer::json(200, R"({"version":"2.0"})"); };
    const std::pair<AppLanguage, const char*> languages[]
        = { { AppLanguage::en, "en" }, { AppLanguage::vi, "vi" } };
    for (const auto& [language, name] : languages) {
        for (const Appearance::Scheme scheme : { Appearance::Scheme::light, Appearance::Scheme::dark }) {
            // Two languages and two schemes give four pictures, for example
            // update-toast-vi-dark.png.
            const QString look = QStringLiteral("update-toast-%1-%2")
                                     .arg(QLatin1String(name),
                                         scheme == Appearance::Scheme::dark ? QStringLiteral("dark")
                                                                            : QStringLiteral("light"));
            SCOPED_TRACE(look.toStdString());
            Lang::shared().setCurrent(language);
            // The announcement of a timer check that found 2.0, through the program's own toast.
            QTemporaryDir folder;
            // Store, clock and checker are new in each round, so nothing saved by one round can
            // keep the next from announcing the same version.
            UserDefaults store(folder.filePath(QStringLiteral("defaults.json")));
            ManualClock clock;
            // Starts from the standard services and replaces only what ties the check to this
            // machine and its time; the rest, showing the toast included, stays the program's own.
            UpdateChecker::Services services = UpdateChecker::Services::standard();
            services.clock = &clock;
            services.defaults = &store;
            services.sandboxed = [] { return false; };
            services.checksEnabled = [] { return true; };
            services.feed
                = [&server] { return std::optional<QUrl>(QUrl(server.baseURL() + QStringLiteral("/feed"))); };
            services.homePage
                = [] { return std::optional<QUrl>(QUrl(QStringLiteral("https://vantle.example"))); };
            services.currentVersion = [] { return QStringLiteral("1.4.0"); };
            UpdateChecker checker(services);
            checker.start();
            // Brings the first timer check due without real waiting. The request it makes is real,
            // though, so the toast still has to be waited for.
            clock.advance(UpdateChecker::firstTickSeconds);
            ASSERT_TRUE(TestSupport::waitUntil([] { return ToastCenter::shared().panel() != nullptr; }));
            HUDPanel* panel = ToastCenter::shared().panel();
            // The scheme is set on the panel itself, so this can happen only once the toast
            // exists. The queue is then drained to let pending work finish before the picture is
            // taken.
            Appearance::setScheme(panel, scheme);
            TestSupport::drainMainQueue();
            keep(panel, look);
            // The next round waits for any panel at all, so a toast left standing would be
            // pictured in place of the new one.
            ToastCenter::shared().dismiss();
        }
    }
    Lang::shared().setCurrent(AppLanguage::en);
}
