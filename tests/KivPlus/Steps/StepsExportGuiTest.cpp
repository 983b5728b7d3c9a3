// The guide's exports exactly as written: Markdown text and files, the HTML page's chunks,
// escaping and image shrinking, the PDF's pages, media box and footer link, the long image's size
// and limits, and the click ring; a destination that cannot be written leaves nothing behind.
#include "KivPlus/Steps/StepsExport.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Language/Lang.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace StepsExportGuiTestLocal {

// Builds one snapshot over a flat image. The size counts pixels and the scale is pixels per point,
// so 3200 pixels at scale 2 is a shot 1600 points wide. Leaving out the click gives a step that
// gets no ring.
StepSnapshot step(QSize size, double scale, QString text, std::optional<QPointF> click = std::nullopt)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(230, 236, 245));
    return { std::make_shared<Shot>(image, scale), click, std::move(text) };
}

// Each test gets an empty folder of its own. The product site and the language, however, are
// shared by the whole process, so SetUp and TearDown must keep them from carrying over into the
// next test.
struct StepsExports : ::testing::Test {
    QTemporaryDir folder;
    // Only joins the names and creates nothing, so a test can also ask for a path that cannot
    // exist, such as one below a regular file.
    QString path(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }
    QStringList leftovers() const
    {
        // The names searched for begin with a dot, so without QDir::Hidden the list could come
        // back empty even with a partial file present. Subfolders are not searched.
        return QDir(folder.path()).entryList({ QStringLiteral(".*.part") }, QDir::Files | QDir::Hidden);
    }
    void SetUp() override
    {
        // The path and the query are there to be dropped: the footer tests expect the bare host in
        // the text and the host's root in the link, with neither "download" nor "x=1".
        StepsExport::setProductSite(QStringLiteral("https://vantle.example/download?x=1"));
    }
    void TearDown() override
    {
        StepsExport::setProductSite({});
        Lang::shared().setCurrent(AppLanguage::en);
    }
};

} // namespace StepsExportGuiTestLocal

using namespace StepsExportGuiTestLocal;

TEST_F(StepsExports, HeadingsEscapingAndFooterTexts)
{
    // The index counts from 0 while the guide counts from 1, so index 2 is headed "3.".
    EXPECT_EQ(StepsExport::heading(2, QStringLiteral("Firefox › Downloads")),
        QStringLiteral("3. Firefox › Downloads"));
    // Without a caption the heading falls back to the word for a step in the current language, and
    // the number is again the index plus one: 3 gives 4.
    EXPECT_EQ(StepsExport::heading(3, QString()), QStringLiteral("Step 4"));
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(StepsExport::heading(3, QString()), QStringLiteral("Bước 4"));
    // Double quotes pass through unchanged, which is enough for text between tags. An attribute
    // value delimited by quotes would need more than this function gives.
    EXPECT_EQ(
        StepsExport::htmlEscape(QStringLiteral("a<b & c \"q\"")), QStringLiteral("a&lt;b &amp; c \"q\""));
    EXPECT_EQ(StepsExport::footerText(), QStringLiteral("Made with Vantle · vantle.example"));
    EXPECT_EQ(StepsExport::footerLinkURL(),
        QStringLiteral(
            "https://vantle.example/?utm_source=steps_footer&utm_medium=export&utm_campaign=v3_footer"));
    // With no site there is no host to show and nowhere to link to, so the text loses its second
    // half and the link is empty.
    StepsExport::setProductSite({});
    EXPECT_EQ(StepsExport::footerText(), QStringLiteral("Made with Vantle"));
    EXPECT_TRUE(StepsExport::footerLinkURL().isEmpty());
}

TEST_F(StepsExports, MarkdownFolderIsWrittenExactly)
{
    // One step has a caption with angle brackets and the other has none. The first shows that
    // Markdown text is written without HTML escaping, the second that the fallback heading reaches
    // the file.
    const StepSnapshots steps { step({ 200, 100 }, 2, QStringLiteral("Open <menu>")),
        step({ 200, 100 }, 2, QString()) };
    for (const bool footer : { false, true }) {
        SCOPED_TRACE(footer ? "with footer" : "without footer");
        // Each round writes to a folder of its own, so files from the round without a footer
        // cannot satisfy the checks of the other one.
        const QString target = path(footer ? "with" : "without");
        const std::optional<QString> written = StepsExport::markdown(steps, target, footer);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, target + QStringLiteral("/steps.md"));
        // The picture's alternative text stays "Step n" even when the heading has a caption, and
        // file numbers are padded to two digits. The blank line after the last picture belongs to
        // the format with or without a footer.
        QString expected = QStringLiteral("# Steps\n\n## 1. Open <menu>\n\n![Step 1](images/step-01.png)\n\n"
                                          "## Step 2\n\n![Step 2](images/step-02.png)\n\n");
        if (footer)
            expected += QStringLiteral(
                "---\n\n<sub>[Made with Vantle · vantle.example](https://vantle.example/"
                "?utm_source=steps_footer&utm_medium=export&utm_campaign=v3_footer)</sub>\n");
        EXPECT_EQ(QString::fromUtf8(TestSupport::readFile(*written)), expected);
        const std::optional<QImage> image
            = ImageCodec::decodeFile(target + QStringLiteral("/images/step-02.png"));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(200, 100));
        // For scale 2 that is 72 × 2 = 144 dots per inch, or 144 / 0.0254 ≈ 5669.3 per metre. An
        // image holds whole dots per metre, hence the tolerance of 1.
        EXPECT_NEAR(image->dotsPerMeterX(), 144 / 0.0254, 1.0) << "72 × scale dots per inch";
    }
}

TEST_F(StepsExports, HtmlPageChunksEscapingAndShrinking)
{
    // The two shots lie on either side of the shrinking rule: the first has twice as many pixels
    // as points, while the second is slightly wider in points but already has one pixel per point.
    const StepSnapshots steps {
        step({ 3200, 200 }, 2, QStringLiteral("a<b & c")),
        step({ 1610, 100 }, 1, QString()),
    };
    const QString file = path("steps.html");
    // A page already at the destination makes this a replacement, not just a first write.
    TestSupport::writeFile(file, "old page");
    ASSERT_TRUE(StepsExport::html(steps, file, true));
    const QString page = QString::fromUtf8(TestSupport::readFile(file));
    // The expected start ends right after "base64," because the bytes that follow depend on the
    // PNG encoder. The pictures are decoded further down instead of being compared as text.
    EXPECT_TRUE(page.startsWith(QStringLiteral(
        "<!doctype html><html><head><meta "
        "charset=\"utf-8\"><title>Steps</title>\n<style>body{font-family:-apple-system,"
        "Inter,sans-serif;max-width:1100px;margin:40px auto;padding:0 "
        "20px;color:#14213D}\nimg{max-width:100%;height:"
        "auto;border:1px solid "
        "#E3E6EB;border-radius:8px}section{margin-bottom:40px}</style></head>\n<body><h1>Steps"
        "</h1><section><h2>1. a&lt;b &amp; c</h2><img width=\"1600\" src=\"data:image/png;base64,")));
    // Inside the href each ampersand of the link is written as &amp;, unlike in the Markdown file
    // and the PDF, where the address stands as it is.
    EXPECT_TRUE(page.endsWith(QStringLiteral("<footer style=\"margin-top:40px;font-size:12px;opacity:.6\"><a "
                                             "href=\"https://vantle.example/?utm_source="
                                             "steps_footer&amp;utm_medium=export&amp;utm_campaign=v3_"
                                             "footer\">Made with Vantle · vantle.example</a>"
                                             "</footer>\n</body></html>\n")));
    const QRegularExpression images(
        QStringLiteral("<img width=\"(\\d+)\" src=\"data:image/png;base64,([^\"]+)\""));
    QList<QSize> sizes;
    QStringList widths;
    // Reads the width attribute and the embedded picture separately, because they answer different
    // questions: how wide the page shows the shot in points, and how many pixels were really
    // stored.
    for (auto it = images.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        widths << match.captured(1);
        const std::optional<QImage> image
            = ImageCodec::decodeData(QByteArray::fromBase64(match.captured(2).toLatin1()));
        ASSERT_TRUE(image);
        sizes << image->size();
    }
    EXPECT_EQ(widths, (QStringList { "1600", "1610" }))
        << "the width attribute stays the shot's width in points";
    EXPECT_EQ(sizes, (QList<QSize> { { 1600, 100 }, { 1610, 100 } })) << "3200 shrinks by 2; 1610 stays";
    EXPECT_TRUE(page.contains(QStringLiteral("<h2>Step 2</h2>")));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(StepsExports, PdfHasAPagePerStepItsMediaBoxAndTheFooterLink)
{
    // A very tall shot, a tiny one without a caption and a wide one: whatever the shape, a step
    // takes one page, so three steps must give three pages.
    const StepSnapshots steps { step({ 300, 1200 }, 2, QStringLiteral("Tall")),
        step({ 20, 10 }, 1, QString()), step({ 1920, 1080 }, 1, QStringLiteral("Wide")) };
    const QString file = path("steps.pdf");
    ASSERT_TRUE(StepsExport::pdf(steps, file, true));
    const QByteArray bytes = TestSupport::readFile(file);
    // The line break is part of the search on purpose. Without it the count would also include the
    // "/Type /Pages" node, which begins with the same letters.
    EXPECT_EQ(bytes.count("/Type /Page\n"), 3);
    // 842 × 595 points is A4 on its side. The pattern accepts the numbers with or without a
    // fraction of zeros, so it does not depend on how the writer prints them.
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 842(\\.0+)? 595(\\.0+)?\\]"));
    EXPECT_TRUE(box.match(QString::fromLatin1(bytes)).hasMatch())
        << bytes.mid(bytes.indexOf("/MediaBox"), 40).toStdString();
    EXPECT_TRUE(bytes.contains(
        "/URI (https://vantle.example/?utm_source=steps_footer&utm_medium=export&utm_campaign=v3_footer)"));
    // The second export goes over the first file. A missing /URI then shows both that the link
    // comes from the footer alone and that the earlier content is gone.
    ASSERT_TRUE(StepsExport::pdf(steps, file, false));
    EXPECT_FALSE(TestSupport::readFile(file).contains("/URI"));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(StepsExports, UnwritableDestinationsFailAndLeaveNothing)
{
    const StepSnapshots steps { step({ 1920, 1080 }, 1, QStringLiteral("x")) };
    // A destination inside a file: nothing can be created there.
    TestSupport::writeFile(path("plain"), "x");
    EXPECT_FALSE(StepsExport::html(steps, path("plain/a.html"), false));
    EXPECT_FALSE(StepsExport::pdf(steps, path("plain/a.pdf"), false));
    EXPECT_FALSE(StepsExport::markdown(steps, path("plain/md"), false));

    // A full disk: the writes start and fail midway; no partial file is left and nothing replaced.
    SmallDisk disk;
    // The old page must be written while there is still room, so that the failing export has
    // something it could damage.
    const QString old = disk.path() + QStringLiteral("/old.html");
    TestSupport::writeFile(old, "old page");
    disk.fill();
    EXPECT_FALSE(StepsExport::html(steps, old, false));
    EXPECT_FALSE(StepsExport::pdf(steps, disk.path() + QStringLiteral("/a.pdf"), false));
    disk.free();
    EXPECT_EQ(TestSupport::readFile(old), "old page");
    // Hidden entries are listed as well, so a partial file with a leading dot would show up here.
    // The single expected name also proves that no a.pdf came into being.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "old.html" });
}

TEST_F(StepsExports, LongImageSizeAndLimits)
{
    const std::optional<StepsExport::LongImageSize> one
        = StepsExport::longImageSize({ step({ 1440, 900 }, 2, QStringLiteral("A")) });
    ASSERT_TRUE(one);
    // The padding grows with the scale: 24 pixels a side at scale 1, as the 2400 + 48 at the end
    // of this test shows, and 48 a side at scale 2.
    EXPECT_EQ(one->width, 1536); // C 1440 + 2 × pad 48
    // Five of these come to 5 × 15,000 = 75,000 pixels before any caption or padding, which is
    // over the height limit.
    const StepSnapshot tall = step({ 100, 15000 }, 1, QString());
    // Five of these reach 42,500 pixels in height, which the height limit allows, but 2448 ×
    // 42,600 is about 104 million pixels. The row therefore fails on area alone.
    const StepSnapshot broad = step({ 2400, 8500 }, 1, QString());
    struct Row {
        const char* name;
        StepSnapshots steps;
        bool made;
    } rows[] = {
        { "no steps", {}, false },
        { "one step", { step({ 1440, 900 }, 2, QStringLiteral("A")) }, true },
        { "wider than 2400 is fitted", { step({ 4800, 200 }, 1, QStringLiteral("A")) }, true },
        { "taller than 60,000", StepSnapshots(5, tall), false },
        // 2448 wide and about 42,600 tall: under the height limit, over the area limit.
        { "more than 100,000,000 pixels", StepSnapshots(5, broad), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QImage> image = StepsExport::longImage(row.steps);
        EXPECT_EQ(image.has_value(), row.made);
        if (image) {
            // longImageSize and longImage must agree: wherever an image was made, the size worked
            // out beforehand exists and matches it to the pixel.
            const auto size = StepsExport::longImageSize(row.steps);
            EXPECT_EQ(image->size(), QSize(size->width, size->height));
        }
    }
    const std::optional<QImage> wide
        = StepsExport::longImage({ step({ 4800, 200 }, 1, QStringLiteral("A")) });
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width(), 2400 + 48);
}

TEST_F(StepsExports, ClickRingSitsOnTheClickAtTheShotsScale)
{
    const StepSnapshot plain = step({ 400, 300 }, 2, QString());
    // QImage shares its pixels between copies and gets a new cache key once a copy is changed.
    // Equal keys therefore mean that the very same image came back.
    EXPECT_EQ(StepsExport::renderStep(plain).cacheKey(), plain.shot->image.cacheKey()) << "no click, no copy";
    // The click is in image pixels, not points: (200, 150) is the middle of the 400 × 300 image,
    // and the scale affects only the size of the ring.
    const StepSnapshot clicked = step({ 400, 300 }, 2, QString(), QPointF(200, 150));
    const QImage ring = StepsExport::renderStep(clicked);
    // Accepts a range of reds so that smoothed edges still count. The background of (230, 236,
    // 245) fails because its green and blue are far above 120.
    const auto red = [&](int x, int y) {
        const QColor c = ring.pixelColor(x, y);
        return c.red() > 200 && c.green() < 120 && c.blue() < 120;
    };
    EXPECT_TRUE(red(200 + 36, 150)) << "radius 18 × 2";
    EXPECT_TRUE(red(200, 150 - 36 + 2)) << "line 3 × 2 wide";
    EXPECT_FALSE(red(200, 150)) << "not filled";
    EXPECT_FALSE(red(200 + 36 + 6, 150));
    EXPECT_EQ(clicked.shot->image.pixelColor(236, 150), QColor(230, 236, 245)) << "the shot is untouched";
}
