// Whole text grabs of pages drawn here in Inter and DejaVu Sans, English and Vietnamese, through
// the real recogniser and code reader: what reaches the clipboard is exactly the page's text (with
// "Join broken lines" on and then off), its table and its information.
#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/TextGrab/OCRController.h"
#include "KivOCR/TextGrab/ResultHUDController.h"

#include "TestSupport.h"
#include "tests/KivOCR/support/OCRTestSupport.h"
#include "tests/KivOCR/support/PageFixtures.h"
#include "tests/KivOCR/support/RenderedText.h"
#include "tests/KivOCR/support/TextGrabDoubles.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace PageFixtures;

class GrabbedPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = doubles.recognisingController(folder.filePath(QStringLiteral("ocr-history.json")));
    }
    void TearDown() override { controller->closePanel(); }

    // Grabs one region and waits until its result and information are in.
    OCRSession* grab(const QImage& image, OCRCaptureMode mode = OCRCaptureMode::area)
    {
        RegionGrab region;
        region.mode = mode;
        region.images = { image };
        region.rect = QRectF(0, 0, image.width(), image.height());
        doubles.copies.clear();
        doubles.toasts.clear();
        controller->handleGrab(region);
        EXPECT_TRUE(TestSupport::waitUntil([&] {
            QCoreApplication::processEvents();
            OCRSession* session = controller->hud().session();
            return !controller->isRunning()
                && (!doubles.toasts.isEmpty() || (session && !session->infoPending));
        }));
        return controller->hud().session();
    }

    QTemporaryDir folder;
    TextGrabDoubles doubles;
    std::unique_ptr<OCRController> controller;
};

QStringList displays(const QList<InfoItem>& items)
{
    QStringList shown;
    for (const InfoItem& item : items)
        shown << rawValue(item.kind) + QStringLiteral(": ") + item.display;
    return shown;
}

// Forms never join their fields, paragraphs join their wrapped lines.
TEST_F(GrabbedPagesTest, LinesComeOutAsOnThePage)
{
    struct Row {
        const char* name;
        Page page;
    };
    const Row rows[] = {
        { "English form, Inter 16 px", lines(englishForm(), QStringLiteral("Inter"), 16) },
        { "English form, DejaVu Sans 14 px", lines(englishForm(), QStringLiteral("DejaVu Sans"), 14) },
        { "Vietnamese form, Inter 16 px", lines(vietnameseForm(), QStringLiteral("Inter"), 16) },
        { "Vietnamese form, DejaVu Sans 20 px", lines(vietnameseForm(), QStringLiteral("DejaVu Sans"), 20) },
        { "English paragraph, Inter 16 px", paragraph(englishParagraph(), QStringLiteral("Inter"), 16, 520) },
        { "English paragraph, DejaVu Sans 22 px",
            paragraph(englishParagraph(), QStringLiteral("DejaVu Sans"), 22, 640) },
        { "Vietnamese paragraph, DejaVu Sans 16 px",
            paragraph(vietnameseParagraph(), QStringLiteral("DejaVu Sans"), 16, 520) },
        { "Vietnamese paragraph, Inter 20 px",
            paragraph(vietnameseParagraph(), QStringLiteral("Inter"), 20, 600) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OCRSession* session = grab(row.page.image);
        ASSERT_TRUE(session);
        EXPECT_EQ(doubles.lastCopy(), row.page.joined);
        session->toggle(OCRSession::Option::joinLines);
        EXPECT_EQ(doubles.lastCopy(), row.page.lines) << "with joining off";
        session->toggle(OCRSession::Option::joinLines);
    }
}

// Automatic page analysis reads nothing of a table whose columns stand far apart; the rows it
// skips are read again, so every cell arrives.
TEST_F(GrabbedPagesTest, EveryCellOfATableArrives)
{
    struct Row {
        const char* name;
        QList<QStringList> cells;
        QString family;
        int pixelSize;
        int pitch;
    };
    const Row rows[] = {
        { "3 × 3 in Inter 28 px, columns 220 px apart", fruitTable(), QStringLiteral("Inter"), 28, 220 },
        { "3 × 3 in DejaVu Sans 28 px, columns 220 px apart", fruitTable(), QStringLiteral("DejaVu Sans"), 28,
            220 },
        { "3 × 3 in DejaVu Sans 20 px, columns 260 px apart", fruitTable(), QStringLiteral("DejaVu Sans"), 20,
            260 },
        { "12 rows in Inter 18 px", twelveRowTable(), QStringLiteral("Inter"), 18, 200 },
        { "12 rows in DejaVu Sans 16 px", twelveRowTable(), QStringLiteral("DejaVu Sans"), 16, 240 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OCRSession* session = grab(table(row.cells, row.family, row.pixelSize, row.pitch));
        ASSERT_TRUE(session) << (doubles.toasts.isEmpty() ? "" : doubles.toasts.first().title.toStdString());
        QStringList text;
        for (const QStringList& cells : row.cells)
            text << cells.join(u' ');
        EXPECT_EQ(doubles.lastCopy(), text.join(u'\n'));
        ASSERT_TRUE(session->detectedTable);
        EXPECT_EQ(session->detectedTable->rows, row.cells);
    }
}

// A grab over QR codes only gives their payloads, never words read into their modules.
TEST_F(GrabbedPagesTest, CodesGiveTheirPayloadsAndNoInventedWords)
{
    struct Row {
        const char* name;
        QStringList payloads;
    };
    const Row rows[] = {
        { "one code", { QStringLiteral("https://example.com/menu") } },
        { "two codes",
            { QStringLiteral("https://example.com/a"), QStringLiteral("WIFI:S:Cafe;T:WPA;P:secret123;;") } },
        { "two links",
            { QStringLiteral("https://example.org/ve/48213"), QStringLiteral("https://example.net/?q=1") } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OCRSession* session = grab(qrCodes(row.payloads));
        ASSERT_TRUE(session);
        EXPECT_TRUE(session->isQR);
        EXPECT_EQ(doubles.lastCopy(), row.payloads.join(u'\n'));
        ASSERT_FALSE(controller->store().items.isEmpty());
        EXPECT_EQ(controller->store().items.first().kind, OCRHistoryKind::qr);
    }
}

TEST_F(GrabbedPagesTest, InvoicesGiveTheirTextTotalAndTime)
{
    OCRTestSupport::LanguageScope english(AppLanguage::en);
    struct Row {
        const char* name;
        Page page;
        QStringList info;
    };
    const Row rows[] = {
        { "English invoice, Inter 18 px",
            invoice(englishInvoiceHeader(), englishInvoiceRows(), QStringLiteral("Inter"), 18, 200),
            { "code: INV-2025-0412", "total: $240.35 (total of 4 amounts)" } },
        { "Vietnamese invoice, DejaVu Sans 16 px",
            invoice(
                vietnameseInvoiceHeader(), vietnameseInvoiceRows(), QStringLiteral("DejaVu Sans"), 16, 220),
            { "date: ngày 12 tháng 6 năm 2025, lúc 14 giờ 30", "total: 950,000 ₫ (total of 3 amounts)" } },
        // The window's frame and scroll bar run the whole height: the text is still read in its own
        // lines, enlarged, with every mark.
        { "Vietnamese invoice in its window, DejaVu Sans 16 px",
            framed(invoice(
                vietnameseInvoiceHeader(), vietnameseInvoiceRows(), QStringLiteral("DejaVu Sans"), 16, 220)),
            { "date: ngày 12 tháng 6 năm 2025, lúc 14 giờ 30", "total: 950,000 ₫ (total of 3 amounts)" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OCRSession* session = grab(row.page.image);
        ASSERT_TRUE(session);
        EXPECT_EQ(doubles.lastCopy(), row.page.joined);
        EXPECT_EQ(displays(session->info), row.info);
    }
}

// English alone, as a user who chose only it: the early copy already reads the text; a grab for
// codes gives only the payload, once.
TEST_F(GrabbedPagesTest, EnglishTextAndAGrabForCodes)
{
    AppSettings::shared().setOcrLanguages({ QStringLiteral("en-US") });
    ASSERT_TRUE(grab(
        RenderedText::region({ QStringLiteral("Quarterly report"), QStringLiteral("Revenue grew strongly") },
            QSize(420, 90), 20)));
    ASSERT_FALSE(doubles.copies.isEmpty());
    EXPECT_LT(RenderedText::characterErrorRate(
                  doubles.copies.first().text, QStringLiteral("Quarterly report Revenue grew strongly")),
        0.1)
        << doubles.copies.first().text.toStdString();

    ASSERT_TRUE(grab(qrCodes({ QStringLiteral("https://example.com/grab") }), OCRCaptureMode::qr));
    ASSERT_EQ(doubles.copies.size(), 1);
    EXPECT_EQ(doubles.copies.first().text, QStringLiteral("https://example.com/grab"));
}

} // namespace
