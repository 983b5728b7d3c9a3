// The steps window and HUD, the bug report, the sensitive bar in its three forms and the review
// window, in both languages and both appearances: every one-line text fits. With VANTLE_LOOK_DIR
// set, each is also written there as a PNG to be looked at.
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/UI/Appearance.h"
#include "KivPlus/BugReport/BugReportModel.h"
#include "KivPlus/BugReport/BugReportView.h"
#include "KivPlus/Sensitive/SensitiveBar.h"
#include "KivPlus/Sensitive/SensitiveReviewModel.h"
#include "KivPlus/Sensitive/SensitiveReviewView.h"
#include "KivPlus/Steps/StepsHUD.h"
#include "KivPlus/Steps/StepsRecorder.h"
#include "KivPlus/Steps/StepsView.h"
#include "TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace StepsBugSensitiveLookGuiTestLocal {

// One pass of the test: the language and scheme to show, and a name that serves both as the trace
// text of a failure and as the ending of each picture's file name.
struct Variant {
    AppLanguage language;
    Appearance::Scheme scheme;
    QString name;
};

const Variant variants[] = { { AppLanguage::en, Appearance::Scheme::light, QStringLiteral("en-light") },
    { AppLanguage::en, Appearance::Scheme::dark, QStringLiteral("en-dark") },
    { AppLanguage::vi, Appearance::Scheme::light, QStringLiteral("vi-light") },
    { AppLanguage::vi, Appearance::Scheme::dark, QStringLiteral("vi-dark") } };

// Writes the widget's picture to the folder named by the environment variable. Unset or empty
// means nothing is written, so an ordinary run leaves no files behind; a folder that does not
// exist yet is made first.
void keep(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("VANTLE_LOOK_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget.grab().toImage().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Compares each plain one-line label's text width with the label's own width. Hidden and empty
// labels are passed over, and so are wrapping ones, which may be wider than one line, and rich
// text, whose markup would be measured as if it were shown.
void expectTextsFit(QWidget& root)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
            continue;
        // One pixel of slack absorbs rounding between font metrics and layout. EXPECT rather than
        // ASSERT lets one run report every label that is too narrow, each with its text.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width() + 1)
            << label->text().toStdString();
    }
}

QImage screenImage(QSize size, QColor tone)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 247, 249));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), 40), tone);
    // The bars vary in length with y. At 1280 × 800 the first, at y = 70, is 640 + 490 % 426 = 704
    // wide. The next ones start at 104, 138, 172, 206 and 240, and the sensitive hits below are
    // placed on two of these.
    for (int y = 70; y < size.height() - 20; y += 34)
        painter.fillRect(QRect(40, y, size.width() / 2 + (y * 7) % (size.width() / 3), 14), QColor(60, 66, 80));
    return image;
}

ShotPtr shot(QString app, QString title, QColor tone)
{
    ShotContext context;
    context.appName = app;
    context.windowTitle = title;
    context.osVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    context.screenResolution = QStringLiteral("1920×1080");
    return std::make_shared<Shot>(screenImage({ 1280, 800 }, tone), 1.0, QDateTime::currentDateTime(), context);
}

// Scheme and size are set before the widget is shown. The wait's condition is never true, so it
// lasts the full 300 ms and the layout can settle before labels are measured and the picture is
// taken.
void show(QWidget& widget, const Variant& variant, QSize size)
{
    Appearance::setScheme(&widget, variant.scheme);
    widget.resize(size);
    widget.show();
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
}

} // namespace StepsBugSensitiveLookGuiTestLocal

using namespace StepsBugSensitiveLookGuiTestLocal;

TEST(StepsBugSensitiveLook, EveryWindowInBothLanguagesAndAppearances)
{
    // The draft lives in a temporary folder that goes away with the test. It is declared before
    // the recorder, so it is removed after the recorder is gone.
    QTemporaryDir data;
    StepsRecorder::Services services;
    // The recorder is told not to show a HUD; the one to be measured is built by hand for each
    // variant further down.
    services.showHUD = false;
    StepsRecorder recorder(data.path() + QStringLiteral("/StepsDraft"), KitClock::system(), services);
    recorder.addStep(shot(QStringLiteral("Files"), QStringLiteral("Downloads"), QColor(43, 127, 255)), false);
    recorder.addStep(shot(QStringLiteral("Firefox"), QStringLiteral("Checkout — Shop"), QColor(255, 107, 61)), false);
    recorder.addStep(shot(QStringLiteral("Settings"), QString(), QColor(47, 163, 107)), false);
    // The three steps cover different shapes of content: a text of two lines, a step left with the
    // text it was given, and one with neither window title nor text.
    recorder.steps().at(0)->setText(QStringLiteral("Open the Downloads folder\nand pick the invoice"));
    recorder.steps().at(2)->setText(QString());
    SensitiveHit email;
    email.kind = SensitiveHit::Kind::email;
    email.text = QStringLiteral("ann.lee@example.com");
    email.rect = QRectF(40, 104, 420, 14);
    // Copied from the e-mail hit, so a field not set here is the same in both; kind, text and
    // place are then replaced.
    SensitiveHit phone = email;
    phone.kind = SensitiveHit::Kind::phone;
    phone.text = QStringLiteral("+84 912 345 678");
    phone.rect = QRectF(40, 240, 260, 14);

    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name.toStdString());
        // The language is switched before the windows of this pass are built, so they are made
        // with its texts from the start.
        Lang::shared().setCurrent(variant.language);

        StepsView steps(recorder);
        show(steps, variant, { 820, 640 });
        expectTextsFit(steps);
        keep(steps, QStringLiteral("steps-") + variant.name);

        StepsHUD hud(recorder);
        // Passing the HUD its own size leaves the size it chose unchanged, so the check is of its
        // natural width. The bars below are shown the same way.
        show(hud, variant, hud.size());
        expectTextsFit(hud);
        keep(hud, QStringLiteral("hud-") + variant.name);

        BugReportView bug(new BugReportModel(shot(QStringLiteral("Firefox"), QStringLiteral("Checkout — Shop"), QColor(255, 107, 61))));
        bug.model().setNote(QStringLiteral("Pay button does nothing"));
        bug.model().setTemplate(BugTemplate::github);
        show(bug, variant, { 980, 640 });
        expectTextsFit(bug);
        keep(bug, QStringLiteral("bug-") + variant.name);
        bug.model().setTemplate(BugTemplate::plain);

        // The bar's three forms differ in the count and the uploading flag alone. The failed form
        // is asked for with a count of -1, not with a flag of its own.
        const struct {
            const char* name;
            int count;
            bool uploading;
        } bars[] = { { "bar-upload-", 2, true }, { "bar-menu-", 1, false }, { "bar-failed-", -1, true } };
        for (const auto& form : bars) {
            SensitiveBar bar(form.count, form.uploading, { [] {}, [] {}, [] {}, [] {} });
            show(bar, variant, bar.size());
            expectTextsFit(bar);
            keep(bar, QLatin1String(form.name) + variant.name);
        }

        SensitiveReviewModel* model = new SensitiveReviewModel(nullptr,
            screenImage({ 1280, 800 }, QColor(43, 127, 255)), { email, phone }, [](bool) {}, {});
        SensitiveReviewView review(*model, [](bool) {});
        // Flips the second hit, the phone number, before the window is shown, so one picture holds
        // a toggled hit beside an untouched one.
        model->toggle(1);
        show(review, variant, { 980, 620 });
        expectTextsFit(review);
        keep(review, QStringLiteral("review-") + variant.name);
    }
    // The language is shared by the whole process, and the last pass leaves it Vietnamese; tests
    // that run later may expect English.
    Lang::shared().setCurrent(AppLanguage::en);
}
