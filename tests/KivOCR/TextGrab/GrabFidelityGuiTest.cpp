// Grabs of the screens people read text from (interface text with file names and sizes, menus,
// forms, tables and invoices with amounts in đồng, bulleted lists, wrapped paragraphs, a terminal
// font), drawn here, through the real recogniser: the clipboard text, the table export and the
// history index's stored text each read at least as well as the tesseract command line reads the
// same image, and none of them leaves out a word.
#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/TextEngine.h"
#include "KivOCR/TextGrab/OCRController.h"
#include "KivOCR/TextGrab/ResultHUDController.h"

#include "TestSupport.h"
#include "tests/KivOCR/support/PageFixtures.h"
#include "tests/KivOCR/support/RenderedText.h"
#include "tests/KivOCR/support/TextGrabDoubles.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace GrabFidelityTestLocal {

QList<QStringList> priceTable()
{
    return { { "Mã hàng", "Tên hàng", "Đơn giá", "Thành tiền" }, { "SP01", "Bút bi", "5.000 đ", "150.000 đ" },
        { "SP02", "Vở kẻ ngang", "12.000 đ", "240.000 đ" }, { "SP03", "Thước kẻ", "8.000 đ", "80.000 đ" },
        { "SP04", "Hộp bút", "25.000 đ", "250.000 đ" } };
}

QList<QStringList> invoiceRows()
{
    return { { "Sản phẩm", "SL", "Đơn giá", "Thành tiền" }, { "Bút bi", "10", "5.000 đ", "50.000 đ" },
        { "Sổ tay", "5", "40.000 đ", "200.000 đ" }, { "Bình nước", "2", "500.000 đ", "1.000.000 đ" },
        { "Tổng cộng", "", "", "1.250.000 đ" } };
}

QString rowsText(const QList<QStringList>& rows)
{
    QStringList lines;
    for (QStringList row : rows) {
        row.removeAll(QString());
        lines << row.join(u' ');
    }
    return lines.join(u'\n');
}

QString tabbed(const QList<QStringList>& rows)
{
    QStringList lines;
    for (const QStringList& row : rows)
        lines << row.join(u'\t');
    return lines.join(u'\n');
}

PageFixtures::Page bulletList()
{
    return PageFixtures::lines(
        { QStringLiteral("Before you print:"), QStringLiteral("• Print a test page"),
            QStringLiteral("• Check the paper tray"), QStringLiteral("• Kiểm tra hàng đợi máy in"),
            QStringLiteral("• Cập nhật trình điều khiển") },
        QStringLiteral("DejaVu Sans"), 16);
}

// Wrapped so that lines begin with names and places.
PageFixtures::Page namesParagraph()
{
    return PageFixtures::paragraph(
        QStringLiteral("Next spring the team travels from London to Hanoi, where Professor Nguyen and Doctor "
                       "Tran from Hue University will join Anna Schmidt of Berlin, Kenji Watanabe of Osaka "
                       "and Maria Lopez of Madrid to present the survey that Vietnam Airlines and Japan "
                       "Post asked for last year."),
        QStringLiteral("DejaVu Sans"), 16, 560);
}

PageFixtures::Page monospaceVietnamese()
{
    return PageFixtures::lines({ QStringLiteral("$ tail -f nhat-ky.txt"),
                                   QStringLiteral("Tôi thấy lượng truy cập tăng mạnh sau khi cập nhật."),
                                   QStringLiteral("Phần lớn đến từ việc chuyển hướng của máy chủ cũ."),
                                   QStringLiteral("Cần kiểm tra lại cấu hình trước khi triển khai."),
                                   QStringLiteral("Đã xong phần sao lưu dữ liệu lúc 14 giờ 30.") },
        QStringLiteral("DejaVu Sans Mono"), 14);
}

struct Case {
    const char* name;
    QImage image;
    QString text;
    // The page's rows as lines: what the index stores.
    QString rows;
    // The table export's truth, when the page is a table.
    std::optional<QList<QStringList>> table;
    // The tesseract command line's character error rate on the same image (5.3, one thread,
    // "-l vie+eng", automatic page segmentation), as measured on these renders.
    double commandLine;
    // Words read wrong once, each to be found exactly as written.
    QStringList exact = {};
};

QList<Case> cases()
{
    const RenderedText::Block english = RenderedText::interfaceBlock(false);
    const RenderedText::Block vietnamese = RenderedText::interfaceBlock(true);
    const PageFixtures::Page englishForm
        = PageFixtures::lines(PageFixtures::englishForm(), QStringLiteral("DejaVu Sans"), 16);
    const PageFixtures::Page vietnameseForm
        = PageFixtures::lines(PageFixtures::vietnameseForm(), QStringLiteral("DejaVu Sans"), 16);
    const PageFixtures::Page invoice = PageFixtures::invoice(
        { QStringLiteral("Hóa đơn số 2025-0611"), QStringLiteral("Ngày 11 tháng 6 năm 2025") }, invoiceRows(),
        QStringLiteral("DejaVu Sans"), 34, 330);
    const PageFixtures::Page bullets = bulletList();
    const PageFixtures::Page paragraph = namesParagraph();
    const PageFixtures::Page mono = monospaceVietnamese();
    return {
        { "English interface text, DejaVu Sans 16 px", english.image, english.text, english.text,
            std::nullopt, 3.0 / 258, { "report_final_v2.pdf", "148 GB free", "2.4 MB", "xlsx" } },
        { "Vietnamese menu row and interface text, DejaVu Sans 16 px", vietnamese.image, vietnamese.text,
            vietnamese.text, std::nullopt, 6.0 / 283, { "Lịch sử", "Trợ giúp", "Ổ đĩa cục bộ" } },
        { "English form, DejaVu Sans 16 px", englishForm.image, englishForm.lines, englishForm.lines,
            std::nullopt, 0.0 },
        { "Vietnamese form, DejaVu Sans 16 px", vietnameseForm.image, vietnameseForm.lines,
            vietnameseForm.lines, std::nullopt, 1.0 / 116 },
        { "5 × 4 price table with amounts in đồng, DejaVu Sans 18 px",
            PageFixtures::table(priceTable(), QStringLiteral("DejaVu Sans"), 18, 220), rowsText(priceTable()),
            rowsText(priceTable()), priceTable(), 101.0 / 164,
            { "SP01", "Đơn giá", "150.000 đ", "25.000 đ", "Bút bi" } },
        { "Invoice, DejaVu Sans 34 px", invoice.image, invoice.lines, invoice.lines, std::nullopt, 72.0 / 187,
            { "Hóa đơn số", "1.250.000 đ" } },
        { "Bulleted list, DejaVu Sans 16 px", bullets.image, bullets.lines, bullets.lines, std::nullopt,
            4.0 / 115 },
        { "Paragraph with capitalised line starts, DejaVu Sans 16 px", paragraph.image, paragraph.joined,
            paragraph.lines, std::nullopt, 0.0 },
        { "Vietnamese in DejaVu Sans Mono 14 px", mono.image, mono.lines, mono.lines, std::nullopt, 5.0 / 215,
            { "thấy", "tăng", "Phần", "chuyển", "sao lưu" } },
    };
}

QStringList wordsOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

qsizetype nonEmptyLines(const QString& text)
{
    return text.split(u'\n', Qt::SkipEmptyParts).size();
}

bool hasLetterOrDigit(const QString& word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The words of `expected` that the reading has no counterpart for: the two are aligned word by
// word, a word counting as read when its reading is at most a third wrong; what the alignment
// has to leave out of `expected` was dropped (or glued to its neighbour).
QStringList droppedWords(const QString& recognised, const QString& expected)
{
    const QStringList got = wordsOf(recognised);
    const QStringList want = wordsOf(expected);
    const auto near = [](const QString& a, const QString& b) {
        return RenderedText::characterErrorRate(a, b) <= 1.0 / 3.0;
    };
    const qsizetype n = want.size();
    const qsizetype m = got.size();
    std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1, 0));
    for (qsizetype i = 0; i <= n; ++i)
        cost[i][0] = static_cast<int>(i);
    for (qsizetype j = 0; j <= m; ++j)
        cost[0][j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j)
            cost[i][j] = std::min({ cost[i - 1][j] + 1, cost[i][j - 1] + 1,
                cost[i - 1][j - 1] + (near(got.at(j - 1), want.at(i - 1)) ? 0 : 2) });
    QStringList dropped;
    qsizetype i = n;
    qsizetype j = m;
    while (i > 0) {
        if (j > 0 && cost[i][j] == cost[i - 1][j - 1] + (near(got.at(j - 1), want.at(i - 1)) ? 0 : 2)) {
            if (!near(got.at(j - 1), want.at(i - 1)) && hasLetterOrDigit(want.at(i - 1)))
                dropped.prepend(want.at(i - 1));
            --i;
            --j;
        } else if (j > 0 && cost[i][j] == cost[i][j - 1] + 1) {
            --j;
        } else {
            if (hasLetterOrDigit(want.at(i - 1)))
                dropped.prepend(want.at(i - 1));
            --i;
        }
    }
    return dropped;
}

class GrabFidelityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = doubles.recognisingController(folder.filePath(QStringLiteral("ocr-history.json")));
    }
    void TearDown() override { controller->closePanel(); }

    OCRSession* grab(const QImage& image)
    {
        RegionGrab region;
        region.mode = OCRCaptureMode::area;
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

    // The grab's clipboard text, table and the index's text of one page against its truth.
    void check(const Case& row);

    QTemporaryDir folder;
    TextGrabDoubles doubles;
    std::unique_ptr<OCRController> controller;
};

void expectFaithful(const QString& what, const QString& read, const Case& row, const QString& truth)
{
    SCOPED_TRACE(what.toStdString());
    EXPECT_LE(RenderedText::characterErrorRate(read, truth), row.commandLine + 1e-9) << read.toStdString();
    EXPECT_EQ(droppedWords(read, truth), QStringList {}) << read.toStdString();
    const QString flat = read.simplified();
    for (const QString& word : row.exact)
        EXPECT_TRUE(flat.contains(word)) << word.toStdString() << " in " << read.toStdString();
}

void GrabFidelityTest::check(const Case& row)
{
    SCOPED_TRACE(row.name);
    OCRSession* session = grab(row.image);
    ASSERT_TRUE(session);
    expectFaithful(QStringLiteral("clipboard"), doubles.lastCopy(), row, row.text);
    // Rows that are not one sentence stay lines of their own; a wrapped paragraph is one line.
    EXPECT_EQ(nonEmptyLines(doubles.lastCopy()), nonEmptyLines(row.text)) << doubles.lastCopy().toStdString();
    if (row.table) {
        ASSERT_TRUE(session->detectedTable);
        expectFaithful(
            QStringLiteral("table"), tabbed(session->displayTable().rows), row, tabbed(*row.table));
        // Exported with amounts as plain numbers: every amount of a column alike.
        const QStringList exported = session->tableText(QStringLiteral("tsv")).split(u'\n');
        for (qsizetype r = 1; r < exported.size(); ++r)
            for (const QString& cell : exported.at(r).split(u'\t').mid(2))
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(cell).hasMatch())
                    << cell.toStdString() << " in the export's row " << r;
    }
    const TextEngine::Observations indexed
        = TextEngine::performBackgroundObservations(row.image, OCRController::accurateLanguages());
    ASSERT_TRUE(indexed);
    QList<RecognizedLine> lines;
    for (const TextObservation& observation : *indexed)
        lines.append(TextEngine::line(observation));
    const QString stored = OCRSession::indexText(lines, OCRController::accurateLanguages());
    expectFaithful(QStringLiteral("index"), stored, row, row.rows);
    // The index keeps the page's rows as its lines, in reading order.
    EXPECT_EQ(stored.count(u'\n'), row.rows.count(u'\n')) << stored.toStdString();
}

TEST_F(GrabFidelityTest, ClipboardTableAndIndexReadAsWellAsTheCommandLine)
{
    for (const Case& row : cases())
        check(row);
}

} // namespace GrabFidelityTestLocal
