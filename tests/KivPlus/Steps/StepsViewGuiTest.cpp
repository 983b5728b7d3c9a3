// The steps window over a recorder of its own: what it shows for no, one and several steps, how
// delete, reorder and "Record more" change the list and the draft, and how each export ends
// (cancelled, written, too large, failed) with its toast and usage event.
#include "KivPlus/Steps/StepsView.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Steps/StepRow.h"
#include "KivPlus/Steps/StepsExport.h"
#include "KivPlus/Steps/StepsRecorder.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace StepsViewGuiTestLocal {

// The source rectangle is the same whatever the image size, since these tests do not map clicks.
// An empty app leaves the name unset instead of storing an empty one.
ShotPtr shot(QSize size, double scale = 1, QString app = QString())
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 210, 220));
    ShotContext context;
    if (!app.isEmpty())
        context.appName = app;
    return std::make_shared<Shot>(
        image, scale, QDateTime::currentDateTime(), context, QRectF(0, 0, 100, 100));
}

// The view works on a recorder it does not own, so the recorder is declared first and the view is
// reset first in TearDown. Dialogs are replaced by prepared answers, and the hub's toast and track
// hooks record how an export ended.
struct StepsWindow : ::testing::Test {
    QTemporaryDir data;
    std::unique_ptr<StepsRecorder> recorder;
    std::unique_ptr<StepsView> view;
    QStringList toasts;
    QStringList subtitles;
    QList<QMap<QString, QString>> events;
    // No value means that the user closed the dialog without choosing.
    std::optional<QString> saveAnswer;
    std::optional<QString> folderAnswer;

    void SetUp() override
    {
        Kiv& hub = Kiv::shared();
        hub.toast = [this](const QString& title, std::optional<QString> subtitle, KivMood) {
            toasts << title;
            subtitles << subtitle.value_or(QString());
        };
        // Keeps only the export event, so that events.size() counts successful exports whatever
        // else is tracked.
        hub.track = [this](const QString& name, const QMap<QString, QString>& properties) {
            if (name == QLatin1String("steps_export"))
                events << properties;
        };
        StepsRecorder::Services services;
        services.showHUD = false;
        recorder = std::make_unique<StepsRecorder>(
            data.path() + QStringLiteral("/StepsDraft"), KitClock::system(), services);
        view = std::make_unique<StepsView>(*recorder);
        view->resize(820, 640);
        // The replacement reads the member on each call, so one test can change saveAnswer between
        // exports and get cancelled, written and failed endings in turn.
        StepsView::askSaveURL = [this](QWidget*, const QString&, StepsView::Export) { return saveAnswer; };
        StepsView::askExportFolder = [this](QWidget*) { return folderAnswer; };
    }
    void TearDown() override
    {
        view.reset();
        recorder.reset();
        Kiv::shared().toast = {};
        Kiv::shared().track = {};
        Lang::shared().setCurrent(AppLanguage::en);
        StepsExport::setFooterEnabled(false);
    }
    // Names continue from the current count: add(1) followed by add(2) gives App1, App2 and App3.
    // Tests recognise steps by these names after moving them.
    void add(int count, QSize size = { 300, 200 })
    {
        for (int i = 0; i < count; ++i)
            recorder->addStep(
                shot(size, 2, QStringLiteral("App%1").arg(recorder->steps().size() + 1)), false);
    }
    // Runs one export to its end and returns the written path. The outer optional says whether the
    // signal came, the inner one whether a file was written. Both collapse into one empty result,
    // so callers tell a cancelled export from a failed one by the toasts.
    std::optional<QString> exportAndWait(StepsView::Export kind)
    {
        std::optional<std::optional<QString>> finished;
        // Connected before the export starts, so that one finishing at once is not missed. The
        // handler writes to a local variable, which is why it is disconnected before returning.
        const QMetaObject::Connection link = QObject::connect(view.get(), &StepsView::exportFinished,
            [&finished](std::optional<QString> written) { finished = written; });
        view->exportSteps(kind);
        // A cancelled dialog never starts an export, and waiting for its signal would only use up
        // the 20 seconds.
        if (view->isExporting()) {
            EXPECT_TRUE(
                TestSupport::waitUntil([&] { return finished.has_value(); }, std::chrono::seconds(20)));
        }
        QObject::disconnect(link);
        return finished.value_or(std::nullopt);
    }
};

} // namespace StepsViewGuiTestLocal

using namespace StepsViewGuiTestLocal;

TEST_F(StepsWindow, EmptyOneAndManySteps)
{
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->shownSubtitle(), QStringLiteral("· 0 steps"));
    EXPECT_FALSE(view->footerCheck()->isEnabled()) << "the whole export bar, checkbox included";
    EXPECT_FALSE(view->exportButtons().first()->isEnabled());
    EXPECT_EQ(view->headerButton()->text(), QStringLiteral("Record more"));

    add(1);
    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_EQ(view->shownSubtitle(), QStringLiteral("· 1 step"));
    EXPECT_TRUE(view->footerCheck()->isEnabled());

    add(2);
    // The summary takes only the first line of a text, so "then wait" must not appear in it, and
    // an empty text is replaced by the numbered fallback.
    recorder->steps().at(0)->setText(QStringLiteral("Open the menu\nthen wait"));
    recorder->steps().at(1)->setText(QString());
    recorder->steps().at(2)->setText(QStringLiteral("Done"));
    EXPECT_EQ(view->summaryText(), QStringLiteral("1. Open the menu · 2. Step 2 · 3. Done"));
    // The open view has to follow the change without being rebuilt. Only the program's own words
    // are translated, while the captions stay as typed.
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(view->summaryText(), QStringLiteral("1. Open the menu · 2. Bước 2 · 3. Done"));
    EXPECT_EQ(view->shownSubtitle(), QStringLiteral("· 3 bước"));
    EXPECT_EQ(view->headerButton()->text(), QStringLiteral("Ghi thêm"));
    // The origin comes from the shot's app and not from the caption, so it is still App1 after the
    // text was edited.
    EXPECT_EQ(StepRow::origin(*recorder->steps().at(0)), QStringLiteral("App1"));
}

TEST_F(StepsWindow, FooterCheckboxIsVisibleInBothAppearances)
{
    add(1);
    for (const Appearance::Scheme scheme : { Appearance::Scheme::light, Appearance::Scheme::dark }) {
        SCOPED_TRACE(scheme == Appearance::Scheme::dark ? "dark" : "light");
        // As the running program does: the whole application and the window take the scheme.
        Appearance::shared().setChosenScheme(scheme);
        Appearance::setScheme(view.get(), scheme);
        view->show();
        // The condition is never true, so this simply lets the event loop run for 100 ms and the
        // window paint in its new colours before it is grabbed.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(100));
        QCheckBox* box = view->footerCheck();
        const QRect area(box->mapTo(view.get(), QPoint(0, 0)), box->size());
        const QImage image = view->grab().toImage();
        // The bar itself, just past the label, where nothing is drawn.
        const QColor bar = image.pixelColor(area.right() + 4, area.center().y());
        // The unchecked box must stand out from the bar as a control should (3:1).
        EXPECT_GE(
            PlusFixtures::strongestContrast(image, QRect(area.topLeft(), QSize(20, area.height())), bar),
            3.0);
        view->hide();
    }
    // The chosen scheme belongs to the whole application and has to be cleared for the tests that
    // follow.
    Appearance::shared().setChosenScheme(std::nullopt);
}

TEST_F(StepsWindow, DeleteAndReorderRenumberAndRewriteTheDraft)
{
    add(3);
    const QUuid first = recorder->steps().at(0)->id;
    const QUuid third = recorder->steps().at(2)->id;
    // Thumbnails arrive some time after their rows. The third one must be there before the move,
    // or the check that a moved row keeps it would mean nothing.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return view->rows().size() == 3 && view->rows().at(2)->hasThumbnail(); }));

    // App1, App2, App3 becomes App3, App1, App2.
    view->moveSteps({ 2 }, 0);
    ASSERT_EQ(recorder->steps().at(0)->id, third);
    EXPECT_EQ(view->rows().at(0)->index(), 0);
    EXPECT_TRUE(view->rows().at(0)->hasThumbnail()) << "a moved row keeps its thumbnail";

    // A destination equal to the number of rows means after the last one, which brings back App1,
    // App2, App3.
    view->moveSteps({ 0 }, 3); // to the end
    EXPECT_EQ(recorder->steps().at(2)->id, third);
    // Before the last one: the destination counts the rows before the move.
    const QUuid movedFirst = recorder->steps().at(0)->id;
    // Destination 2 is the gap before App3. Once App1 has left row 0, that gap is at index 1, so
    // the order becomes App2, App1, App3.
    view->moveSteps({ 0 }, 2);
    EXPECT_EQ(recorder->steps().at(1)->id, movedFirst);
    EXPECT_EQ(recorder->steps().at(2)->id, third);

    view->deleteStep(first);
    ASSERT_EQ(recorder->steps().size(), 2);
    EXPECT_EQ(view->summaryText(), QStringLiteral("1. App2 · 2. App3"));
    recorder->flushDraft();
    // Draft files count from 000, so two steps end at step-001. The step-002 of the former third
    // step must have been removed, or a restore could pick it up.
    EXPECT_TRUE(QFileInfo::exists(recorder->draftDirectory() + QStringLiteral("/step-001.png")));
    EXPECT_FALSE(QFileInfo::exists(recorder->draftDirectory() + QStringLiteral("/step-002.png")));

    // Index 0 is used twice because the remaining step moves up after the first deletion.
    view->deleteStep(recorder->steps().at(0)->id);
    view->deleteStep(recorder->steps().at(0)->id);
    EXPECT_TRUE(view->showsEmptyState());
    recorder->flushDraft();
    EXPECT_FALSE(QFileInfo::exists(recorder->draftDirectory()));
}

TEST_F(StepsWindow, RecordMoreKeepsTheStepsAndContinuesTheNumbers)
{
    // Gives the recorder a hook to take over and hand back, one that does nothing with the shot.
    Kiv::shared().captureFinished = [](const ShotPtr&, std::optional<ThenAction>) {};
    add(2);
    // A QPointer turns null when its object is destroyed, so it can tell a kept step from one that
    // was replaced by an equal copy.
    QPointer<Step> kept = recorder->steps().at(0);
    view->headerButton()->click();
    EXPECT_TRUE(recorder->isRecording());
    // deleteLater() takes effect only once its event is delivered. Delivering it now makes a step
    // that was scheduled for deletion disappear before the check, not after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(kept) << "the kept steps live on";
    EXPECT_EQ(recorder->steps().size(), 2);
    EXPECT_EQ(view->headerButton()->text(), QStringLiteral("Finish recording"));
    // Plays the part of a finished capture. The hook is the recorder's by now, so the shot becomes
    // the third step and its draft file is step-002.
    const auto finished = Kiv::shared().captureFinished;
    finished(shot({ 300, 200 }, 2, QStringLiteral("Later")), std::nullopt);
    EXPECT_EQ(view->rows().size(), 3);
    EXPECT_EQ(StepRow::origin(view->rows().at(2)->step()), QStringLiteral("Later"));
    recorder->flushDraft();
    EXPECT_TRUE(QFileInfo::exists(recorder->draftDirectory() + QStringLiteral("/step-002.png")));
    view->headerButton()->click();
    EXPECT_FALSE(recorder->isRecording());
    Kiv::shared().captureFinished = {};
}

TEST_F(StepsWindow, ExportsEndAsTheyShould)
{
    add(2);
    // Cancelled: nothing happens.
    saveAnswer = std::nullopt;
    EXPECT_FALSE(exportAndWait(StepsView::Export::pdf));
    EXPECT_FALSE(view->isExporting());
    EXPECT_TRUE(toasts.isEmpty());

    // Markdown into a new timestamped folder.
    QTemporaryDir out;
    folderAnswer = out.path();
    StepsExport::setFooterEnabled(true);
    const std::optional<QString> markdown = exportAndWait(StepsView::Export::markdown);
    ASSERT_TRUE(markdown);
    // The folder name carries the date of the export, so only its fixed beginning is compared: the
    // word and the first two digits of the year.
    EXPECT_TRUE(QFileInfo(*markdown).dir().dirName().startsWith(QStringLiteral("Steps 20")));
    EXPECT_EQ(toasts.last(), QStringLiteral("Steps exported"));
    EXPECT_EQ(subtitles.last(), QStringLiteral("steps.md"));
    ASSERT_EQ(events.size(), 1);
    // All values are text, the step count and the footer flag included, and the format is the
    // short "md".
    EXPECT_EQ(
        events.last(), (QMap<QString, QString> { { "format", "md" }, { "steps", "2" }, { "footer", "1" } }));

    // A long image at 144 dots per inch for scale-2 shots.
    saveAnswer = out.path() + QStringLiteral("/guide.png");
    ASSERT_TRUE(exportAndWait(StepsView::Export::longImage));
    const std::optional<QImage> png = ImageCodec::decodeFile(*saveAnswer);
    ASSERT_TRUE(png);
    EXPECT_NEAR(png->dotsPerMeterX(), 144 / 0.0254, 1.0);
    EXPECT_EQ(events.last().value("format"), QStringLiteral("png"));

    // A failed write says so and sends nothing.
    saveAnswer = out.path() + QStringLiteral("/missing/folder/guide.html");
    EXPECT_FALSE(exportAndWait(StepsView::Export::html));
    EXPECT_EQ(toasts.last(), QStringLiteral("Export failed"));
    // Still the two from the Markdown folder and the long image: neither the cancelled export nor
    // the failed one adds an event.
    EXPECT_EQ(events.size(), 2);

    // Too tall for one image.
    for (int i = 0; i < 5; ++i)
        recorder->addStep(shot({ 100, 15000 }), false);
    // The five tall shots alone add up to 75,000 pixels, over the 60,000 allowed for one image.
    // This ending has its own toast, which points to the PDF instead of reporting a plain failure.
    saveAnswer = out.path() + QStringLiteral("/tall.png");
    EXPECT_FALSE(exportAndWait(StepsView::Export::longImage));
    EXPECT_EQ(toasts.last(), QStringLiteral("The image would be too large"));
    EXPECT_EQ(subtitles.last(), QStringLiteral("Try PDF instead."));
    EXPECT_FALSE(QFileInfo::exists(*saveAnswer));
    EXPECT_FALSE(view->isExporting());
}

TEST(StepsViewNames, TimestampedNameUsesAFixedPattern)
{
    // Every part is padded to two digits, so names sort by time. The time is written with dots
    // because some file systems do not allow colons in names.
    EXPECT_EQ(
        StepsView::timestampedName(QStringLiteral("steps"), QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9))),
        QStringLiteral("steps 2026-03-01 14.05.09"));
}

// The overview line over the list keeps to two lines: a long one ends in an ellipsis at the end of
// the second line instead of being cut through its letters.
TEST(StepsOverviewLine, ManyStepsEndInAnEllipsisOnTheSecondLine)
{
    // Measuring and shortening must use the same font, or the height check below would say nothing
    // about the shown text.
    const QFont font = Theme::nsUIFont(12, Theme::Weight::regular);
    const QFontMetrics metrics(font);
    // Forty entries are far too much for two lines even at the wider of the two widths, so both
    // rounds must shorten.
    QStringList entries;
    for (int i = 1; i <= 40; ++i)
        entries << QString::number(i) + QStringLiteral(". Open the settings window");
    const QString full = entries.join(QStringLiteral(" · "));
    for (const int width : { 300, 788 }) {
        SCOPED_TRACE(width);
        const QString shown = StepsView::twoLines(full, font, width);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        // Takes off the ellipsis and any space before it. What is left has to be an unchanged
        // beginning of the full text, so shortening may only cut and never rewrite.
        EXPECT_TRUE(full.startsWith(shown.left(shown.size() - 1).trimmed()));
        // The tall rectangle leaves wrapping free to use as many lines as it needs, so a third
        // line would show in the height. The extra pixel allows for rounding.
        const QRect box = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, shown);
        EXPECT_LE(box.height(), metrics.lineSpacing() * 2 + 1);
    }
    // Text that already fits comes back as it was, without an ellipsis.
    EXPECT_EQ(StepsView::twoLines(QStringLiteral("1. Open · 2. Done"), font, 300),
        QStringLiteral("1. Open · 2. Done"));
}
