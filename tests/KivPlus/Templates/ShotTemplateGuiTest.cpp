// The shot templates: each card's size and pixels, the privacy copy against a pixelation made here,
// and the road from the menu to a new editor (or to the toast that says why there is none).
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Templates/ShotTemplate.h"
#include "Platform/MachineInfo.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include <gtest/gtest.h>

namespace ShotTemplateGuiTestLocal {

using PlusFixtures::solid;

// Neighbouring pixels all differ, so a shifted or resampled copy shows.
QImage pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Each channel steps by its own amount and wraps at 256: (0, 0) is (0, 0, 0), (1, 0) is (37,
    // 5, 0) and (0, 1) is (11, 29, 0). Equal pixels therefore mean equal positions, which a flat
    // colour could not show.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 29) % 256, (x * y) % 256));
    return image;
}

// The date is fixed rather than taken from the clock, so two shots made here carry the same one. A
// scale of 2 means two image pixels to a point.
ShotPtr shotOf(const QImage& image, double scale = 1)
{
    return std::make_shared<Shot>(image, scale, QDateTime(QDate(2026, 3, 14), QTime(9, 26)));
}

// The region of `image` at `at` holds exactly `part`.
::testing::AssertionResult holds(const QImage& image, const QPoint& at, const QImage& part)
{
    // The cut-out takes its size from the expected part. Where it would reach past the image,
    // QImage fills in blank pixels, so a card that is too small fails the comparison instead of
    // reading out of bounds.
    return PlusFixtures::samePixels(image.copy(QRect(at, part.size())), part);
}

// Pixelation made the plain way: blocks of `block` pixels over a region whose sides are whole
// multiples of it, each the rounded mean of its pixels.
QImage referencePixelation(const QImage& source, const QRect& region, int block)
{
    // Means are read from the source and written to this copy, so no block is computed from pixels
    // that were already averaged.
    QImage result = source.convertToFormat(QImage::Format_RGB32);
    // QRect's bottom is the last row inside, not the one after it. For top 20 and height 32 it is
    // 51, so blocks start at 20, 28, 36 and 44. This works for blocks of two pixels or more.
    for (int by = region.top(); by < region.bottom(); by += block) {
        for (int bx = region.left(); bx < region.right(); bx += block) {
            int r = 0, g = 0, b = 0;
            for (int y = by; y < by + block; ++y)
                for (int x = bx; x < bx + block; ++x) {
                    const QRgb p = source.pixel(x, y);
                    r += qRed(p), g += qGreen(p), b += qBlue(p);
                }
            const int n = block * block;
            // Adding half the count before the integer division rounds to nearest. With 64 pixels
            // a sum of 96, a mean of 1.5, gives (96 + 32) / 64 = 2, where plain division would
            // give 1.
            const QRgb mean = qRgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
            for (int y = by; y < by + block; ++y)
                for (int x = bx; x < bx + block; ++x)
                    result.setPixel(x, y, mean);
        }
    }
    return result;
}

struct Opened {
    ShotPtr shot;
};

// Puts recorders in place of the hub's hooks, so a test can apply a template and then read which
// shots were opened, which toasts were shown and which events were counted.
class ShotTemplateTest : public ::testing::Test {
protected:
    QList<ShotPtr> opened;
    QStringList toasts;
    QList<QPair<QString, QMap<QString, QString>>> events;
    // The answer to the search for sensitive text. A test that applies the privacy template must
    // set it first, because calling an empty std::function throws.
    std::function<void(const QImage&, std::function<void(std::optional<QList<SensitiveHit>>)>)> detect;

    void SetUp() override
    {
        Lang::shared().setCurrent(AppLanguage::en);
        Kiv& hub = Kiv::shared();
        hub.openEditor = [this](const ShotPtr& shot) { opened << shot; };
        hub.toast = [this](const QString& title, std::optional<QString> subtitle, KivMood) {
            // Title and subtitle become one string. A toast without a subtitle keeps the
            // separator, which is why one expected text below ends in a bar and a space.
            toasts << title + QStringLiteral(" | ") + subtitle.value_or(QString());
        };
        hub.track = [this](const QString& event, const QMap<QString, QString>& parameters) {
            events.append({ event, parameters });
        };
        // The member is looked up at each call, not copied here, so a test can change the answer
        // between two runs without setting the hook again.
        hub.detectSensitive = [this](const QImage& image, auto done) { detect(image, std::move(done)); };
        // The before-and-after template reads the clipboard; what an earlier test left there would
        // decide its result.
        QGuiApplication::clipboard()->clear();
    }

    void TearDown() override
    {
        // The hooks captured this fixture, while the hub outlives it. Left in place, the next call
        // from elsewhere would write into a destroyed object.
        Kiv& hub = Kiv::shared();
        hub.openEditor = {};
        hub.toast = {};
        hub.track = {};
        hub.detectSensitive = {};
    }

    // Waits out the full 50 ms and then empties the main queue, so a second shot or a late toast
    // is recorded before the test counts them.
    void settle()
    {
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(50));
        TestSupport::drainMainQueue();
    }

    // Runs a template and waits for either outcome, a shot or a toast. If a list still holds an
    // entry from an earlier run, the wait ends at once and just the settling time is left, so
    // tests clear the lists between runs whose outcomes differ.
    void apply(ShotTemplate::Kind kind, const ShotPtr& source)
    {
        ShotTemplate::applyTo(kind, source);
        TestSupport::waitUntil([&] { return !opened.isEmpty() || !toasts.isEmpty(); });
        settle();
    }
};

} // namespace ShotTemplateGuiTestLocal

using ShotTemplateGuiTestLocal::ShotTemplateTest;

TEST_F(ShotTemplateTest, BugReportCardAtKnownPixels)
{
    using namespace ShotTemplateGuiTestLocal;
    for (const double scale : { 1.0, 2.0 }) {
        SCOPED_TRACE(scale);
        const QImage source = pattern(200, 100);
        const auto card = ShotTemplate::bugReportCard(*shotOf(source, scale));
        ASSERT_TRUE(card);
        const double s = scale;
        // The margins grow with the scale while the image keeps its pixels: at scale 2 the card is
        // 200 + 96 = 296 wide and 100 + 280 = 380 high.
        EXPECT_EQ(card->size(), QSize(int(200 + 48 * s), int(100 + 140 * s)));
        EXPECT_FALSE(card->hasAlphaChannel());
        EXPECT_EQ(card->pixel(2, 2), qRgb(255, 59, 48)) << "the red header";
        // Two pixels below the header, whose height is 56 times the scale, the card is already
        // white; together with the pixel above this pins the header's lower edge.
        EXPECT_EQ(card->pixelColor(2, int(56 * s) + 2), QColor(Qt::white));
        // The image at (24 s, 80 s), inside its one-scale-wide border.
        const int b = int(s);
        // The border covers the image's outermost pixels, so they are left out on each side. At
        // scale 2 the comparison starts at (50, 162) and covers 196 × 96 pixels.
        EXPECT_TRUE(holds(
            *card, QPoint(int(24 * s) + b, int(80 * s) + b), source.copy(b, b, 200 - 2 * b, 100 - 2 * b)));
        const QColor border = card->pixelColor(int(24 * s) - 1, int(80 * s) + 50);
        EXPECT_GT(border.red(), 200);
        EXPECT_LT(border.red(), 255) << "a grey line centred on the image's edge";
    }
}

TEST_F(ShotTemplateTest, MetaLineHoldsWhatTheShotKnows)
{
    using namespace ShotTemplateGuiTestLocal;
    // A shot without app name or system version leaves the date alone on the line. That text is
    // kept and reused below, so the test does not depend on how a date is written.
    const ShotPtr bare = shotOf(solid(200, 10, Qt::white));
    const QString date = ShotTemplate::metaLine(*bare);
    EXPECT_FALSE(date.isEmpty());
    EXPECT_FALSE(date.contains(QStringLiteral("·"))) << "only the date";
    bare->context.appName = QStringLiteral("Firefox");
    bare->context.osVersion = QStringLiteral("12.0.0");
    // The order is app, system, date, with two spaces on either side of each dot.
    EXPECT_EQ(ShotTemplate::metaLine(*bare),
        QStringLiteral("Firefox  ·  ") + MachineInfo::systemName() + QStringLiteral(" 12.0.0  ·  ") + date);

    // A meta line wider than the card starts 164 s in and runs past the edge.
    bare->context.appName = QString(80, QLatin1Char('W'));
    const auto card = ShotTemplate::bugReportCard(*bare);
    ASSERT_TRUE(card);
    // The header's red has a green value of 59, and light text drawn over it raises that. A green
    // above 150 in column 165 therefore means a glyph, and one below 100 in column 160 means bare
    // header.
    bool textAt164 = false;
    for (int y = 20; y < 36; ++y)
        textAt164 = textAt164 || card->pixelColor(165, y).green() > 150;
    EXPECT_TRUE(textAt164);
    for (int y = 20; y < 36; ++y)
        EXPECT_LT(card->pixelColor(160, y).green(), 100) << "nothing left of 164";
}

TEST_F(ShotTemplateTest, HowToCardFramesTheShotUnderANavyBar)
{
    using namespace ShotTemplateGuiTestLocal;
    const QImage source = pattern(200, 100);
    const auto card = ShotTemplate::howToCard(*shotOf(source));
    ASSERT_TRUE(card);
    // The window is the shot plus a 44-pixel title bar, with 48 pixels of ground around it: 200 +
    // 96 = 296 and 100 + 44 + 96 = 240.
    EXPECT_EQ(card->size(), QSize(296, 240));
    const int M = 48;
    EXPECT_EQ(card->pixelColor(M + 190, M + 22), Theme::nsInk()) << "title bar";
    // The top and bottom 20 rows of the shot are left out, the bottom ones because the rounded
    // corners cut into them. Source row 20 lies at 48 + 44 + 20 = 112 on the card.
    EXPECT_TRUE(holds(*card, QPoint(M, M + 44 + 20), source.copy(0, 20, 200, 60)))
        << "the shot under the bar";
    // Row 48 + 143 = 191 is where the shot's last row, 99, falls. A square corner would show that
    // source pixel unchanged.
    EXPECT_NE(card->pixelColor(M, M + 143), QColor(source.pixel(0, 99))) << "its lower corners are rounded";
    // The shadow falls towards the top edge: darker 4 px above the window than 4 px below it.
    QImage ground(card->size(), QImage::Format_RGB32);
    {
        // The card's background gradient is painted again without a window. Subtracting the card
        // from it leaves the shadow alone; comparing card pixels directly would mix in the
        // gradient's own change from top to bottom.
        QPainter p(&ground);
        QLinearGradient g(QPointF(0, 0), QPointF(ground.width(), ground.height()));
        g.setColorAt(0, QColor::fromRgbF(0.97f, 0.95f, 0.92f));
        g.setColorAt(1, QColor::fromRgbF(0.90f, 0.93f, 0.98f));
        p.fillRect(ground.rect(), g);
    }
    // Positive where the card is darker than the bare ground at the same point, so a larger value
    // means a deeper shadow.
    const auto shade = [&](int x, int y) {
        return QColor(ground.pixel(x, y)).lightness() - card->pixelColor(x, y).lightness();
    };
    // Both points lie on the card's vertical centre line, at y = 44 and y = 196 around a window
    // that fills rows 48 to 191. The extra 5 asks for a clear difference, not one of rounding.
    EXPECT_GT(shade(148, M - 4), shade(148, M + 144 + 4) + 5);
}

TEST_F(ShotTemplateTest, BeforeAfterPairIsTopAligned)
{
    using namespace ShotTemplateGuiTestLocal;
    const QImage before = pattern(100, 80),
                 after = solid(120, 60, Qt::darkCyan).convertToFormat(QImage::Format_RGB32);
    const auto card = ShotTemplate::beforeAfterCard(before, after, 2);
    ASSERT_TRUE(card);
    // At scale 2 the sides add 128 and the gap 48, so the width is 100 + 120 + 176 = 396. The
    // height follows the taller image: 80 + 200 = 280. The second image starts at 64 + 100 + 48 =
    // 212.
    EXPECT_EQ(card->size(), QSize(396, 280));
    EXPECT_TRUE(holds(*card, QPoint(64, 136), before));
    EXPECT_TRUE(holds(*card, QPoint(212, 136), after));
    // Row 206 is past the end of the second image, which stops at 195, but still beside the first,
    // which runs to 215. An image centred or aligned at the bottom would cover this point.
    EXPECT_EQ(card->pixelColor(250, 136 + 70), QColor(245, 245, 245)) << "ground under the shorter image";
}

TEST_F(ShotTemplateTest, PrivacyCopyEqualsAPixelationMadeHere)
{
    using namespace ShotTemplateGuiTestLocal;
    const QImage source = pattern(240, 160);
    struct Row {
        const char* name;
        double scale;
        QList<QRectF> hits;
        QList<QRect> regions; // grown, cut to the image, in order
        int block;
    };
    // The growth is 4 and 3 points times the scale. At the edge, (-10, 3, 38, 10) grows to (-14,
    // 0, 46, 16) and is cut to (0, 0, 32, 16). At scale 0.5 it is 2 and 1.5, which turns (14,
    // 13.5, 32, 21) into (12, 12, 36, 24), six blocks by four.
    const Row rows[] = {
        // (20, 23, 56, 26) grows by 4 and 3 to (16, 20, 64, 32): 8 × 4 blocks of 8.
        { "one hit at scale 1", 1, { QRectF(20, 23, 56, 26) }, { QRect(16, 20, 64, 32) }, 8 },
        { "at the edge: grown, then cut", 1, { QRectF(-10, 3, 38, 10) }, { QRect(0, 0, 32, 16) }, 8 },
        { "wholly outside: skipped", 1, { QRectF(400, 10, 20, 20) }, {}, 8 },
        // At scale 2 the growth is 8 and 6 and the blocks 16.
        { "scale 2", 2, { QRectF(40, 38, 48, 20) }, { QRect(32, 32, 64, 32) }, 16 },
        { "scale 0.5 keeps 6-pixel blocks", 0.5, { QRectF(14, 13.5, 32, 21) }, { QRect(12, 12, 36, 24) }, 6 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto copy = ShotTemplate::pixelateRegions(*shotOf(source, row.scale), row.hits);
        ASSERT_TRUE(copy);
        // Starts as the source itself, so the row without regions demands a copy equal to it pixel
        // for pixel.
        QImage expected = source;
        for (const QRect& region : row.regions)
            expected = referencePixelation(expected, region, row.block);
        EXPECT_TRUE(PlusFixtures::samePixels(*copy, expected));
    }
}

TEST_F(ShotTemplateTest, OverlappingRegionsAreEachMadeFromTheUntouchedImage)
{
    using namespace ShotTemplateGuiTestLocal;
    const QImage source = pattern(240, 160);
    // Regions (16, 20, 64, 32) and (51, 41, 64, 32), the later drawn over the earlier; their blocks
    // do not line up, so blocks made from blocks would show.
    const auto copy
        = ShotTemplate::pixelateRegions(*shotOf(source), { QRectF(20, 23, 56, 26), QRectF(55, 44, 56, 26) });
    ASSERT_TRUE(copy);
    QImage expected = referencePixelation(source, QRect(16, 20, 64, 32), 8);
    // Made from the source again, not from the picture that already holds the first region. This
    // is the difference the test is about: in the overlap, the two ways give different means.
    const QImage second = referencePixelation(source, QRect(51, 41, 64, 32), 8);
    // The painter is a temporary and ends with this statement, so the drawing is finished before
    // the images are compared.
    QPainter(&expected).drawImage(QPoint(51, 41), second.copy(51, 41, 64, 32));
    EXPECT_TRUE(PlusFixtures::samePixels(*copy, expected));
}

TEST_F(ShotTemplateTest, BlocksByScaleAndANarrowRegionCollapsesToOneColumn)
{
    // Eight pixels per unit of scale, but not under six: at 0.5 the product would be 4, and 6 is
    // used instead.
    EXPECT_EQ(ShotTemplate::blockSize(1), 8);
    EXPECT_EQ(ShotTemplate::blockSize(2), 16);
    EXPECT_EQ(ShotTemplate::blockSize(0.5), 6);
    const QImage narrow = ShotTemplateGuiTestLocal::pattern(20, 48);
    const auto blocks = ShotTemplate::pixelate(narrow, 16);
    ASSERT_TRUE(blocks);
    // ASSERT stops at the first pixel that differs; otherwise one wrong column could print up to
    // 912 failures.
    for (int y = 0; y < 48; ++y)
        for (int x = 1; x < 20; ++x)
            ASSERT_EQ(blocks->pixel(x, y), blocks->pixel(0, y)) << "one flat column at " << x << ", " << y;
    // The height of 48 holds three whole blocks of 16, so the top and bottom rows belong to
    // different blocks and keep different means.
    EXPECT_NE(blocks->pixel(0, 0), blocks->pixel(0, 47)) << "three rows of 16";
}

TEST_F(ShotTemplateTest, ApplyingOpensANewShotAndCountsIt)
{
    using namespace ShotTemplateGuiTestLocal;
    const ShotPtr source = shotOf(pattern(200, 100), 2);
    // These fields are filled so the loop below can tell what is carried over from what is
    // dropped. The context goes along to the new shot, while the file path and the source
    // rectangle, which describe the original, must not.
    source->context.appName = QStringLiteral("Files");
    source->fileURL = QStringLiteral("/home/me/shot.png");
    source->sourceRect = QRectF(1, 2, 3, 4);
    apply(ShotTemplate::Kind::bugReport, source);
    apply(ShotTemplate::Kind::howTo, source);
    // The later at() calls need both entries, so the count is asserted before they are read.
    ASSERT_EQ(opened.size(), 2);
    for (const ShotPtr& shot : opened) {
        EXPECT_NE(shot->id, source->id);
        EXPECT_EQ(shot->scale, 2);
        EXPECT_EQ(shot->date, source->date);
        EXPECT_EQ(shot->context, source->context);
        EXPECT_FALSE(shot->fileURL);
        EXPECT_FALSE(shot->sourceRect);
        EXPECT_FALSE(shot->hasAlpha);
    }
    EXPECT_EQ(opened.at(0)->image.size(), QSize(296, 380));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.at(0).first, QStringLiteral("template_apply"));
    // The whole map is compared, so an extra parameter, such as one with the app's name, would
    // fail the test.
    EXPECT_EQ(events.at(0).second,
        (QMap<QString, QString> { { QStringLiteral("template"), QStringLiteral("bugReport") } }));
    EXPECT_EQ(events.at(1).second.value(QStringLiteral("template")), QStringLiteral("howTo"));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ShotTemplateTest, BeforeAfterNeedsAnImageOnTheClipboard)
{
    using namespace ShotTemplateGuiTestLocal;
    const ShotPtr source = shotOf(pattern(120, 60));
    apply(ShotTemplate::Kind::beforeAfter, source);
    EXPECT_EQ(toasts,
        QStringList { QStringLiteral(
            "Copy the \"before\" image first | Then choose this template on the \"after\" shot.") });
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(events.isEmpty());

    // Without this the next wait would end on the old toast, before the new shot had been opened.
    toasts.clear();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pattern(100, 80).save(&buffer, "PNG");
    // The picture goes on the clipboard as encoded PNG data, so the template has to decode it. The
    // clipboard takes ownership of the object, which is why it is not deleted here.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
    apply(ShotTemplate::Kind::beforeAfter, source);
    ASSERT_EQ(opened.size(), 1);
    // The same sums as for the card at scale 1: 308 × 180, with the clipboard's image counted as
    // the first and the shot as the second.
    EXPECT_EQ(opened.front()->image.size(), QSize(100 + 120 + 64 + 24, 80 + 64 + 36));
}

TEST_F(ShotTemplateTest, PrivacyBlurFailsClosedWhenTheTextCannotBeRead)
{
    using namespace ShotTemplateGuiTestLocal;
    const ShotPtr source = shotOf(pattern(120, 60));
    // No value means the text could not be read, which differs from an empty list, meaning it was
    // read and nothing was found. The first must open no shot, the second must open one.
    detect = [](const QImage&, auto done) { done(std::nullopt); };
    apply(ShotTemplate::Kind::privacyBlur, source);
    EXPECT_TRUE(opened.isEmpty()) << "no copy the user could take for a cleaned one";
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.front().startsWith(QStringLiteral("The text could not be read")));

    toasts.clear();
    detect = [](const QImage&, auto done) { done(QList<SensitiveHit> {}); };
    apply(ShotTemplate::Kind::privacyBlur, source);
    ASSERT_EQ(opened.size(), 1) << "nothing found: an unchanged copy";
    EXPECT_TRUE(PlusFixtures::samePixels(opened.front()->image, source->image));
    EXPECT_TRUE(toasts.isEmpty());

    // Drops the unchanged copy from the run before, so the count of one and the pixels below
    // belong to the run with a hit.
    opened.clear();
    SensitiveHit hit;
    hit.kind = SensitiveHit::Kind::email;
    hit.rect = QRectF(20, 23, 56, 26);
    detect = [hit](const QImage&, auto done) { done(QList<SensitiveHit> { hit }); };
    apply(ShotTemplate::Kind::privacyBlur, source);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(PlusFixtures::samePixels(
        opened.front()->image, referencePixelation(source->image, QRect(16, 20, 64, 32), 8)));
    EXPECT_EQ(events.back().second.value(QStringLiteral("template")), QStringLiteral("privacyBlur"));
}

TEST_F(ShotTemplateTest, AnUnrenderedShotSaysTheTemplateFailed)
{
    // A null image is the case of a shot with no pixels. The failure has to reach the user as a
    // toast, and it is neither opened nor counted.
    apply(ShotTemplate::Kind::howTo, ShotTemplateGuiTestLocal::shotOf(QImage()));
    EXPECT_EQ(toasts, QStringList { QStringLiteral("Template failed | ") });
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ShotTemplateTest, MenuItemsInOrderAndInBothLanguages)
{
    const QList<EditorHookItem> items = ShotTemplate::menuItems();
    QStringList ids;
    for (const EditorHookItem& item : items)
        ids << item.id;
    EXPECT_EQ(ids,
        (QStringList { QStringLiteral("kiv.template.bugReport"), QStringLiteral("kiv.template.howTo"),
            QStringLiteral("kiv.template.beforeAfter"), QStringLiteral("kiv.template.privacyBlur") }));
    EXPECT_EQ(items.at(1).title(), QStringLiteral("Template: How-to card"));
    EXPECT_TRUE(items.at(0).subtitle().contains(MachineInfo::systemName()));
    // Titles and subtitles are functions, asked anew each time. The list fetched while the
    // language was English therefore answers in Vietnamese without being built again.
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(items.at(1).title(), QStringLiteral("Mẫu: Thẻ hướng dẫn"));
    EXPECT_EQ(
        items.at(3).subtitle(), QStringLiteral("Tìm email, SĐT, số thẻ, token ngay trên máy rồi làm mờ"));
    Lang::shared().setCurrent(AppLanguage::en);
}
