/*
 * Draws the pages that tests read back, and pairs most of them with the text expected from them.
 * Text pages share one layout: a 24 px left margin, a first line that starts one font size below
 * the top, and a pitch taken from the font's line spacing. An invoice is a table with header lines
 * set above it, and a framed page wraps a page already drawn. The sample texts at the end are
 * plain data to pass to these drawing functions. Tables, QR codes and the full screen come back as
 * images alone, so the caller has to know their text.
 */
#include "tests/KivOCR/support/PageFixtures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

// Defined before the ZXing headers because a macro only affects includes that follow it; the
// #undef keeps it out of the code below.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#undef ZX_USE_UTF8

namespace PageFixtures {

namespace {

const QColor ink(0x1D, 0x23, 0x33);

// A size in pixels keeps the text the same height whatever the screen's resolution, which a size
// in points would not.
QFont fontOf(const QString& family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

// The height a page of `rows` lines needs at this pitch, with a margin above and below.
int pageHeight(qsizetype rows, double pitch, int pixelSize)
{
    // One font size goes above the text and two are added below it; 5 rows at a pitch of 30 and 16
    // px give 32 + 150 + 16 = 198. The cast drops any fraction.
    return static_cast<int>(2 * pixelSize + rows * pitch + pixelSize);
}

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    return image;
}

} // namespace

Page lines(const QStringList& lines, const QString& family, int pixelSize, int width)
{
    const QFont font = fontOf(family, pixelSize);
    const double pitch = QFontMetricsF(font).lineSpacing() * 1.6;
    QImage image = blank(width, pageHeight(lines.size(), pitch, pixelSize));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    const double ascent = QFontMetricsF(font).ascent();
    // drawText at a point takes the baseline, so the ascent is added to put the top of line i at
    // pixelSize + i * pitch. A line wider than the image is clipped, not wrapped.
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(24, pixelSize + ascent + i * pitch), lines.at(i));
    // Nothing was wrapped, so there are no broken lines to join and both texts are the same.
    return { image, lines.join(u'\n'), lines.join(u'\n') };
}

Page paragraph(const QString& text, const QString& family, int pixelSize, int wrapWidth)
{
    const QFont font = fontOf(family, pixelSize);
    // The layout only finds where the lines break; it must use the same font as the painter below,
    // or the drawn lines would not match the wrap width.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList shown;
    // createLine() returns an invalid line once the whole text is laid out, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before textStart() and textLength() are read, because it decides
        // where the line ends.
        line.setLineWidth(wrapWidth);
        // A wrapped line keeps the space it broke at; trimming it stops the joined text from
        // getting two spaces there.
        shown.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    const double pitch = QFontMetricsF(font).lineSpacing() * 1.3;
    // Adds the 24 px margin on both sides of the wrapped text.
    QImage image = blank(wrapWidth + 48, pageHeight(shown.size(), pitch, pixelSize));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    const double ascent = QFontMetricsF(font).ascent();
    for (qsizetype i = 0; i < shown.size(); ++i)
        painter.drawText(QPointF(24, pixelSize + ascent + i * pitch), shown.at(i));
    // The joined text puts a space where each screen line broke; the other keeps the breaks.
    return { image, shown.join(u' '), shown.join(u'\n') };
}

QImage table(const QList<QStringList>& rows, const QString& family, int pixelSize, int pitch)
{
    const QFont font = fontOf(family, pixelSize);
    const double rowPitch = QFontMetricsF(font).lineSpacing() * 1.8;
    // The longest row sets the width, so rows may differ in length; 3 columns at a pitch of 150
    // make an image 498 px wide.
    qsizetype columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, row.size());
    QImage image
        = blank(static_cast<int>(48 + columns * pitch), pageHeight(rows.size(), rowPitch, pixelSize));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    const double ascent = QFontMetricsF(font).ascent();
    // Cells are placed by column number alone and not clipped, so a text wider than `pitch` runs
    // into the next cell.
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows.at(r).size(); ++c)
            painter.drawText(QPointF(24 + c * pitch, pixelSize + ascent + r * rowPitch), rows.at(r).at(c));
    return image;
}

Page invoice(const QStringList& header, const QList<QStringList>& rows, const QString& family, int pixelSize,
    int pitch)
{
    const QImage grid = table(rows, family, pixelSize, pitch);
    const QFont font = fontOf(family, pixelSize);
    const double rowPitch = QFontMetricsF(font).lineSpacing() * 1.8;
    // The grid moves down by one row pitch per header line, so its first row follows the header at
    // the same spacing, give or take the dropped fraction.
    const int top = static_cast<int>(header.size() * rowPitch);
    QImage image = blank(std::max(grid.width(), 900), grid.height() + top);
    QPainter painter(&image);
    // The grid image is opaque, so it goes down before the header text and cannot cover any of it.
    painter.drawImage(0, top, grid);
    painter.setFont(font);
    painter.setPen(ink);
    const double ascent = QFontMetricsF(font).ascent();
    for (qsizetype i = 0; i < header.size(); ++i)
        painter.drawText(QPointF(24, pixelSize + ascent + i * rowPitch), header.at(i));
    QStringList text = header;
    // Taken by value because the empty cells are removed from it: they hold a column open in the
    // picture but add no text, so the total row reads "Total $240.35".
    for (QStringList row : rows) {
        row.removeAll(QString());
        text.append(row.join(u' '));
    }
    return { image, text.join(u'\n'), text.join(u'\n') };
}

QImage qrCodes(const QStringList& payloads, int side)
{
    const int margin = 40;
    // Each code takes its side plus one margin, after a first margin on the left: two codes of 220
    // px need 40 + 2 * 260 = 560 by 300.
    QImage image = blank(margin + static_cast<int>(payloads.size()) * (side + margin), side + 2 * margin);
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    // The white margin around each code in the image serves as its quiet zone, so the writer adds
    // none.
    writer.setMargin(0);
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    for (qsizetype i = 0; i < payloads.size(); ++i) {
        const ZXing::BitMatrix matrix = writer.encode(payloads.at(i).toStdString(), side, side);
        const int left = margin + static_cast<int>(i) * (side + margin);
        // Only set modules are painted; the rest stays white from blank().
        for (int y = 0; y < matrix.height(); ++y)
            for (int x = 0; x < matrix.width(); ++x)
                if (matrix.get(x, y))
                    image.setPixel(left + x, margin + y, qRgb(0, 0, 0));
    }
    return image;
}

Page framed(const Page& page)
{
    const QImage& inside = page.image;
    // Room for the 4 px offset at the left and top, and for the frame, scroll bar and desktop at
    // the right and below. A page 900 px wide has its frame at x = 3 and x = 904, the bar from 905
    // to 918, and 13 px of desktop after it.
    QImage image(inside.width() + 32, inside.height() + 12, QImage::Format_RGB32);
    image.fill(QColor(0x5A, 0x61, 0x70)); // the desktop
    QPainter painter(&image);
    painter.drawImage(4, 4, inside);
    painter.setPen(QColor(0x3C, 0x41, 0x4B));
    // A 1 px outline reaches one pixel past the rectangle's size, so width + 1 puts the right edge
    // just outside the page instead of on its last column.
    painter.drawRect(QRect(3, 3, inside.width() + 1, inside.height() + 1));
    // The scroll bar along the right edge.
    painter.fillRect(QRect(inside.width() + 5, 4, 14, inside.height()), QColor(0xD0, 0xD3, 0xD9));
    painter.fillRect(QRect(inside.width() + 8, 10, 8, inside.height() / 3), QColor(0x8A, 0x8F, 0x99));
    painter.end();
    // The surroundings hold no text, so the page's own texts still apply.
    return { image, page.joined, page.lines };
}

// The menu and tool bar texts are drawn as well as `lines`, so a reading of the whole image holds
// more than the caller passed in.
QImage screen(const QStringList& lines)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF5, 0xF7));
    QPainter painter(&image);
    QFont ui(QStringLiteral("Inter"));
    ui.setPixelSize(14);
    painter.setFont(ui);
    // A side bar with its own ground and entries, and a tool bar across the top.
    painter.fillRect(QRect(0, 0, 260, 1080), QColor(0xE3, 0xE6, 0xEC));
    painter.setPen(QColor(0x33, 0x3A, 0x48));
    const QStringList menu { "Hộp thư", "Thư nháp", "Đã gửi", "Lưu trữ", "Thùng rác" };
    for (qsizetype i = 0; i < menu.size(); ++i)
        painter.drawText(QPointF(24, 80 + i * 36), menu.at(i));
    painter.fillRect(QRect(260, 0, 1660, 48), QColor(0x2B, 0x30, 0x3B));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(290, 30), QStringLiteral("Kế toán · Hóa đơn"));
    // The window with the document.
    painter.fillRect(QRect(320, 100, 1100, 900), Qt::white);
    QFont body(QStringLiteral("Inter"));
    body.setPixelSize(15);
    painter.setFont(body);
    painter.setPen(ink);
    // Baselines run from 160 in steps of 30 and the window ends at y = 1000, so 28 lines fit; the
    // last has its baseline at 970.
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(360, 160 + i * 30), lines.at(i));
    return image;
}

QStringList englishForm()
{
    return { QStringLiteral("Name: Jonathan Miller"), QStringLiteral("Phone: 555-0147"),
        QStringLiteral("Email: jonathan.miller@example.com"), QStringLiteral("Address: 42 Harbour Street"),
        QStringLiteral("City: Portland") };
}

QStringList vietnameseForm()
{
    return { QStringLiteral("Họ tên: Nguyễn Văn An"), QStringLiteral("Điện thoại: 0912 345 678"),
        QStringLiteral("Email: an.nguyen@example.vn"), QStringLiteral("Địa chỉ: 12 Lê Lợi, Quận 1"),
        QStringLiteral("Thành phố: Huế") };
}

QString englishParagraph()
{
    return QStringLiteral("Screenshots are easier to share when the text inside them can be copied, searched "
                          "and pasted into other applications without typing it again by hand.");
}

QString vietnameseParagraph()
{
    return QStringLiteral("Ảnh chụp màn hình dễ chia sẻ hơn khi chữ trong ảnh có thể được sao chép, tìm "
                          "kiếm và dán vào các ứng dụng khác mà không cần gõ lại bằng tay.");
}

QList<QStringList> fruitTable()
{
    return { { "Fruit", "Count", "Price" }, { "apple", "12", "340" }, { "banana", "7", "125" } };
}

QList<QStringList> twelveRowTable()
{
    // The twelve rows include the header, and each has three cells.
    return { { "City", "Rain", "Sun" }, { "Hanoi", "1680", "1460" }, { "Hue", "2870", "1900" },
        { "Danang", "2500", "2150" }, { "Dalat", "1750", "2010" }, { "Saigon", "1930", "2480" },
        { "Cantho", "1640", "2350" }, { "Vinh", "1940", "1500" }, { "Haiphong", "1760", "1600" },
        { "Nhatrang", "1360", "2600" }, { "Quynhon", "1690", "2450" }, { "Pleiku", "2270", "2220" } };
}

QStringList englishInvoiceHeader()
{
    return { QStringLiteral("Invoice INV-2025-0412") };
}

QList<QStringList> englishInvoiceRows()
{
    // The empty cells keep the total under "Amount"; it is the sum of the three lines, 90.00 +
    // 120.50 + 29.85.
    return { { "Item", "Qty", "Unit price", "Amount" }, { "Widget", "2", "$45.00", "$90.00" },
        { "Gadget", "1", "$120.50", "$120.50" }, { "Cable", "3", "$9.95", "$29.85" },
        { "Total", "", "", "$240.35" } };
}

QStringList vietnameseInvoiceHeader()
{
    return { QStringLiteral("Hóa đơn số 48213"),
        QStringLiteral("Giao hàng ngày 12 tháng 6 năm 2025, lúc 14 giờ 30") };
}

QList<QStringList> vietnameseInvoiceRows()
{
    return { { "Mặt hàng", "SL", "Thành tiền" }, { "Hạt sen", "2", "500.000 đồng" },
        { "Trà xanh", "3", "450.000 đồng" }, { "Tổng tiền", "", "950.000 đồng" } };
}

} // namespace PageFixtures
