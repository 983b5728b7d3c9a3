// A scrolling capture from its link to the shot, against a real X server: another program shows a
// long page under a sticky header, the capture scrolls it with wheel clicks through XTest, and the
// stitched image equals the page's full rendering pixel for pixel, downward and sideways.
#include "KivCapture/CaptureController.h"

#include "KivKit/Kiv.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivShell/Support/URLSchemeRouter.h"
#include "TestSupport.h"
#include "tests/KivCapture/support/ControllerTestRig.h"
#include "tests/KivCapture/support/ScrollPages.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The selection overlay, answering with the page's region as a scrolling region.
class RegionOverlay : public OverlayDouble {
public:
    explicit RegionOverlay(QRectF region)
    {
        // Answers as soon as the session begins, so no user input is needed to choose the region.
        onBegin = [region](Session& session) {
            const std::optional<ScreenTarget> target = ScreenTarget::forRect(session.request.targets, region);
            // A region on none of the screens still ends the session, as cancelled, so the capture
            // is not left waiting for an answer.
            if (!target) {
                session.end(OverlayOutcome::cancel(session.purpose()));
                return;
            }
            // The outcome starts as a cancel for the session's purpose; only its kind and regions
            // are then replaced.
            OverlayOutcome outcome = OverlayOutcome::cancel(session.purpose());
            outcome.kind = OverlayOutcome::Kind::region();
            // Regions are relative to their screen: one at (1500, 100) on a screen whose top-left
            // corner is (1000, 0) becomes (500, 100).
            outcome.regions = { { *target, region.translated(-target->cgFrame.topLeft()) } };
            session.end(outcome);
        };
    }
};

class ScrollCaptureEndToEndX11Test : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ScreenPermission::resetProbe();
        ASSERT_TRUE(ScreenPermission::canPaste()) << "the X server has no XTest";
        // The hub is shared by the whole process, so the hooks that the test replaces are kept
        // here and put back in TearDown.
        savedStart = hub.startCapture;
        savedFinished = hub.captureFinished;
        savedToast = hub.toast;
    }

    void TearDown() override
    {
        // The shared overlay is a local of the test body, so the host must not keep pointing at
        // it.
        OverlayHost::setShared(nullptr);
        // The test's hooks capture its local lists by reference and must not stay in the hub after
        // it.
        hub.startCapture = savedStart;
        hub.captureFinished = savedFinished;
        hub.toast = savedToast;
        // The page program runs until it is killed; the wait keeps its window from lingering into
        // the next direction.
        if (page.state() != QProcess::NotRunning) {
            page.kill();
            page.waitForFinished(3000);
        }
    }

    // Starts the page; its region on screen once it is shown.
    std::optional<QRectF> showPage(const QString& mode)
    {
        // Standard error goes through to the test's own output, while standard output stays
        // readable for the region line.
        page.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        page.start(QStringLiteral(SCROLL_TEST_PAGE), { mode, expectedPath() });
        if (!page.waitForStarted())
            return std::nullopt;
        QByteArray line;
        TestSupport::waitUntil(
            [&] {
                // The line may arrive in pieces, so the output is collected until a line break
                // shows up or ten seconds pass.
                line += page.readAllStandardOutput();
                return line.contains('\n');
            },
            std::chrono::milliseconds(10000));
        // The page answers with five words: "region 100 50 600 400" becomes the rectangle (100,
        // 50, 600, 400). No output at all fails the count and gives nullopt.
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() != 5 || parts[0] != "region")
            return std::nullopt;
        return QRectF(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
    }

    QString expectedPath() const { return folder.filePath(QStringLiteral("expected.png")); }

    Kiv& hub = Kiv::shared();
    decltype(Kiv::startCapture) savedStart;
    decltype(Kiv::captureFinished) savedFinished;
    decltype(Kiv::toast) savedToast;
    QTemporaryDir folder;
    // Declared after folder, so the process object is destroyed before the directory that holds
    // its image.
    QProcess page;
};

TEST_P(ScrollCaptureEndToEndX11Test, LinkCapturesThePageExactly)
{
    const bool sideways = QLatin1String(GetParam()) == QLatin1String("horizontal");
    const std::optional<QRectF> region = showPage(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(region) << "the page did not show";

    RegionOverlay overlay(*region);
    OverlayHost::setShared(&overlay);
    // Wires the hub's start hook to the real controller, so that the link can set off a capture.
    hub.startCapture = [](CaptureMode mode, std::optional<ThenAction> then) {
        CaptureController::shared().start(mode, then);
    };
    QList<ShotPtr> shots;
    hub.captureFinished = [&shots](const ShotPtr& shot, std::optional<ThenAction>) { shots.append(shot); };
    QStringList toasts;
    hub.toast = [&toasts](const QString& title, std::optional<QString>, KivMood) { toasts << title; };

    const QString link = sideways ? QStringLiteral("vantle://grab/scrolling/horizontal")
                                  : QStringLiteral("vantle://grab/scrolling");
    ASSERT_TRUE(URLSchemeRouter::handle(QUrl(link)));
    // Handling the link only starts the capture. The shot arrives later through captureFinished,
    // and toasts gathered meanwhile explain a timeout.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !shots.isEmpty(); }, std::chrono::milliseconds(60000)))
        << "no shot; toasts: " << toasts.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(CaptureController::shared().isBusy());
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QStringLiteral(", ")).toStdString();

    const ShotPtr shot = shots.first();
    // The overlay answered in coordinates of one screen, yet the shot reports the region in those
    // of the whole desktop.
    EXPECT_EQ(shot->sourceRect, *region);
    const QImage expected(expectedPath());
    // A file that is missing or unreadable loads as a null image and would make the comparison
    // meaningless.
    ASSERT_FALSE(expected.isNull());
    // An empty text means that no pixel differs.
    EXPECT_EQ(ScrollPages::firstDifference(shot->image, expected), "");
}

// Each value is both the mode handed to the page program and the choice of link.
INSTANTIATE_TEST_SUITE_P(
    Directions, ScrollCaptureEndToEndX11Test, ::testing::Values("vertical", "horizontal"));

} // namespace
