// Design QA reports: the Markdown text exactly, file names, the annotated image at known pixels,
// and the pair written into the save folder without replacing anything.
#include "KivPlus/DesignQA/QAReport.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace QAReportGuiTestLocal {

// One region with an offset and one without, to cover both kinds of finding. The odd width 81 and
// height 31 make halving at 2× show how fractions are treated.
std::vector<QAEngine::Region> twoRegions()
{
    return { { 1, QRectF(40, 60, 81, 40), 5, -5 },
        { 2, QRectF(200, 30, 30, 31), std::nullopt, std::nullopt } };
}

} // namespace QAReportGuiTestLocal

using namespace QAReportGuiTestLocal;

TEST(QAReportGuiTest, MarkdownExactly)
{
    Lang::shared().setCurrent(AppLanguage::en);
    // At scale 2, positions and sizes are halved and cut toward zero: 81 / 2 = 40.5 becomes 40 and
    // 31 / 2 = 15.5 becomes 15. The design offset is treated the same way, 5 to 2 and -5 to -2.
    // The finding stays at 5 and -5, because a region's offsets are printed as they are stored.
    EXPECT_EQ(QAReport::markdown(QStringLiteral("Checkout"), twoRegions(), 5, -5, 8, 2).toStdString(),
        "# Design QA · Checkout\n\n"
        "- Design offset: Δx 2 · Δy -2 px\n- Threshold: 8 %\n- Regions: 2\n\n"
        "| # | x | y | w×h | Finding |\n|---|---|---|---|---|\n"
        "| 1 | 20 | 30 | 40×20 | Δx 5 · Δy -5 px |\n"
        "| 2 | 100 | 15 | 15×15 | content differs |\n");
    // An empty title still leaves the separator and its space, and a report without regions keeps
    // the table's header.
    EXPECT_EQ(QAReport::markdown(QString(), {}, 0, 0, 100, 1).toStdString(),
        "# Design QA · \n\n- Design offset: Δx 0 · Δy 0 px\n- Threshold: 100 %\n- Regions: 0\n\n"
        "| # | x | y | w×h | Finding |\n|---|---|---|---|---|\n");
    Lang::shared().setCurrent(AppLanguage::vi);
    // The single row is numbered 2: the table prints the region's own id, not its place in the
    // list.
    EXPECT_EQ(QAReport::markdown(QStringLiteral("A"), { twoRegions()[1] }, -3, 7, 12, 1).toStdString(),
        "# Design QA · A\n\n"
        "- Lệch tổng thể: Δx -3 · Δy 7 px\n- Ngưỡng: 12 %\n- Số vùng lệch: 1\n\n"
        "| # | x | y | w×h | Kết quả |\n|---|---|---|---|---|\n"
        "| 2 | 200 | 30 | 30×31 | khác nội dung |\n");
    // The language is shared by the whole process, so it is put back for the tests that follow.
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST(QAReportGuiTest, NamesAndLinks)
{
    struct Row {
        const char* title;
        const char* base;
    };
    // Each character that file systems or paths may reject becomes one dash, with no merging, so
    // the name keeps its length. An empty title leaves the leading space of the suffix.
    const Row rows[] = {
        { "Login", "Login QA" },
        { "", " QA" },
        { "Cart/step:two", "Cart-step-two QA" },
        { "a\\b?c%d*e|f\"g<h>i", "a-b-c-d-e-f-g-h-i QA" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(QAReport::baseName(QString::fromUtf8(row.title)), QString::fromUtf8(row.base));
    }
    // A space would end the link's destination in Markdown, so it is percent-encoded. Balanced
    // parentheses and the ampersand are valid there and stay as they are.
    EXPECT_EQ(QAReport::imageLink(QStringLiteral("My page QA 2.png")),
        QStringLiteral("\n![](My%20page%20QA%202.png)\n"));
    EXPECT_EQ(QAReport::imageLink(QStringLiteral("a(1)&b.png")), QStringLiteral("\n![](a(1)&b.png)\n"));
}

TEST(QAReportGuiTest, ImageBoxesBadgesAndFooter)
{
    Lang::shared().setCurrent(AppLanguage::en);
    const QImage shot = PlusFixtures::solid(400, 300, Qt::white);
    struct Row {
        const char* name;
        std::vector<QAEngine::Region> regions;
        double scale;
        int footer;
    };
    // The footer is 44 plus 20 for each region, with room for at least one row, all times the
    // scale: 64 for none, 84 for two and 2 × 84 = 168 at 2×.
    const Row rows[] = {
        { "none: one row's footer", {}, 1, 64 },
        { "two regions", twoRegions(), 1, 84 },
        { "two regions at 2×", twoRegions(), 2, 168 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage report = QAReport::image(shot, row.regions, QStringLiteral("Page"), row.scale);
        ASSERT_EQ(report.size(), QSize(400, 300 + row.footer));
        EXPECT_FALSE(report.hasAlphaChannel());
        // Both samples are taken in the last column, the first at the footer's bottom row and the
        // second at its top row.
        EXPECT_EQ(report.pixelColor(399, 300 + row.footer - 1), Theme::nsMist()) << "footer";
        EXPECT_EQ(report.pixelColor(399, 300), Theme::nsCloud()) << "its top rule";
    }
    const QImage report = QAReport::image(shot, twoRegions(), QStringLiteral("Page"), 1);
    EXPECT_EQ(report.pixelColor(80, 60), Theme::nsMarkRed()) << "the box's top edge";
    const QColor inside = report.pixelColor(80, 80);
    EXPECT_EQ(inside.red(), 255);
    // The mark's green is 0x3B = 59, so over white the result is 255 - 0.12 × 196, about 231. The
    // tolerance of 2 allows for rounding while blending.
    EXPECT_NEAR(inside.green(), 255 - 0.12 * (255 - 0x3B), 2) << "tinted at 0.12";
    // The sample is 7 px left of the box's corner at (40, 60), outside the box, so the badge and
    // not the border has to colour it.
    EXPECT_EQ(report.pixelColor(33, 60), Theme::nsMarkRed()) << "badge centred on the corner";
    EXPECT_EQ(report.pixelColor(193, 30), Theme::nsMarkRed()) << "the second badge";
    // The box ends at x = 40 + 81 = 121, so this sample is 9 px past its right edge.
    EXPECT_EQ(report.pixelColor(130, 62), Theme::nsSun()) << "the caption label right of the box";
    // A region at the corner keeps its badge inside the image.
    const QImage corner = QAReport::image(
        shot, { { 1, QRectF(0, 0, 16, 16), std::nullopt, std::nullopt } }, QStringLiteral("Page"), 1);
    EXPECT_EQ(corner.pixelColor(1, 10), Theme::nsMarkRed());
}

TEST(QAReportGuiTest, SavedPairNeverReplacesAndLinksWhatWasWritten)
{
    Lang::shared().setCurrent(AppLanguage::en);
    QTemporaryDir folder;
    // This subfolder does not exist yet, so the first save also has to create it.
    const QString target = folder.filePath(QStringLiteral("Saves"));
    const QImage shot = PlusFixtures::solid(200, 100, Qt::white);
    const QAReport::Saved first
        = QAReport::save(target, shot, twoRegions(), QStringLiteral("My page"), 2, 4, 0, 8);
    ASSERT_TRUE(first.png && first.markdown);
    EXPECT_EQ(QFileInfo(*first.png).fileName(), QStringLiteral("My page QA.png"));
    EXPECT_EQ(QFileInfo(*first.markdown).fileName(), QStringLiteral("My page QA.md"));
    const QImage png(*first.png);
    EXPECT_EQ(png.size(), QSize(200, 100 + 168));
    // 144 dpi is about 5669.3 dots per metre, and PNG stores a whole number, hence the tolerance
    // of 1.
    EXPECT_NEAR(png.dotsPerMeterX(), 144 / 0.0254, 1) << "72 × scale dpi";
    const QByteArray firstText = TestSupport::readFile(*first.markdown);
    EXPECT_TRUE(firstText.endsWith("\n![](My%20page%20QA.png)\n"));

    // Both files take the same number, so a pair stays recognisable, and the link inside the text
    // must follow the numbered image name.
    const QAReport::Saved second = QAReport::save(target, shot, {}, QStringLiteral("My page"), 2, 0, 0, 8);
    ASSERT_TRUE(second.png && second.markdown);
    EXPECT_EQ(QFileInfo(*second.png).fileName(), QStringLiteral("My page QA 2.png"));
    EXPECT_EQ(QFileInfo(*second.markdown).fileName(), QStringLiteral("My page QA 2.md"));
    EXPECT_TRUE(TestSupport::readFile(*second.markdown).endsWith("\n![](My%20page%20QA%202.png)\n"));
    EXPECT_EQ(TestSupport::readFile(*first.markdown), firstText) << "the first pair is kept";

    // A save folder that cannot exist: no files at all.
    TestSupport::writeFile(folder.filePath(QStringLiteral("file")), "x");
    // A regular file already has this path, so it can be neither used nor created as a folder.
    const QAReport::Saved failed
        = QAReport::save(folder.filePath(QStringLiteral("file")), shot, {}, QStringLiteral("P"), 1, 0, 0, 8);
    EXPECT_FALSE(failed.png);
    EXPECT_FALSE(failed.markdown);
}
