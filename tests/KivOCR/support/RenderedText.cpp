/*
 * Draws known text and measures how far a reading of it is from the truth. The sample lines feed
 * the full screen, which also reports its text in the order it was drawn; the half-photo pair is
 * built from that same screen. The interface blocks go through one helper that places pieces by x
 * and collects their text as it draws, so picture and text cannot drift apart. The error rate is
 * an edit distance over the expected length. The photo uses a fixed seed.
 */
#include "tests/KivOCR/support/RenderedText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

#include <vector>

namespace RenderedText {

QStringList englishLines()
{
    return {
        QStringLiteral("Settings General Appearance Shortcuts"),
        QStringLiteral("Save screenshots to the Pictures folder automatically"),
        QStringLiteral("Copy the image to the clipboard after every capture"),
        QStringLiteral("Show a floating thumbnail in the bottom right corner"),
        QStringLiteral("Play a shutter sound when the capture is taken"),
        QStringLiteral("Open the editor after capturing an area or window"),
        QStringLiteral("Recognise text in English and Vietnamese on the device"),
        QStringLiteral("Version 1.0.3 (build 2024.05.12) - Check for updates"),
    };
}

QStringList vietnameseLines()
{
    return {
        QStringLiteral("Cài đặt Chung Giao diện Phím tắt"),
        QStringLiteral("Tự động lưu ảnh chụp vào thư mục Ảnh"),
        QStringLiteral("Sao chép ảnh vào bộ nhớ tạm sau mỗi lần chụp"),
        QStringLiteral("Hiện ảnh thu nhỏ nổi ở góc dưới bên phải"),
        QStringLiteral("Phát âm thanh màn trập khi chụp màn hình"),
        QStringLiteral("Mở trình chỉnh sửa sau khi chụp một vùng"),
        QStringLiteral("Nhận dạng chữ tiếng Anh và tiếng Việt ngay trên máy"),
        QStringLiteral("Phiên bản 1.0.3 - Kiểm tra cập nhật mới nhất"),
    };
}

QImage region(const QStringList& lines, const QSize& size, int pixelSize)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(0x1D, 0x23, 0x33));
    // At 16 px the pitch is 34, so baselines fall at 28, 62 and so on; eight lines end at 266, and
    // those below the image's height are cut off.
    const int pitch = pixelSize * 2 + 2;
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(20, 12 + pixelSize + i * pitch), lines.at(i));
    return image;
}

QImage screen(const QSize& size, QString* text)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF4, 0xF5, 0xF7));
    QPainter painter(&image);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(15);
    painter.setFont(font);
    QStringList shown;
    const QStringList menu { "Inbox", "Drafts", "Sent", "Archive", "Spam", "Trash", "Projects", "Receipts",
        "Travel", "Family", "Newsletters", "Settings" };
    painter.fillRect(QRect(0, 0, 260, size.height()), QColor(0xE3, 0xE6, 0xEC));
    painter.setPen(QColor(0x33, 0x3A, 0x48));
    // Every entry goes into the text whatever the height; the last baseline is 60 + 11 * 36 = 456,
    // so the screen must be taller than that for the text to match.
    for (int i = 0; i < menu.size(); ++i) {
        painter.drawText(QPointF(24, 60 + i * 36), menu.at(i));
        shown << menu.at(i);
    }
    const QStringList en = englishLines();
    const QStringList vi = vietnameseLines();
    painter.setPen(QColor(0x1C, 0x22, 0x38));
    int row = 0;
    // Stops 30 px above the bottom edge: a height of 1080 gives baselines 60 to 1020, which is 33
    // rows. The sample lines repeat as needed.
    for (int y = 60; y < size.height() - 30; y += 30, ++row) {
        const QString left = en.at(row % en.size());
        // Every third row has Vietnamese on the right; the others take the English line three
        // further on, so left and right differ within a row.
        const QString right = row % 3 == 0 ? vi.at(row % vi.size()) : en.at((row + 3) % en.size());
        painter.drawText(QPointF(300, y), left);
        shown << left;
        // Narrower screens get only the left column. At 1920 px the right one starts at 300 + 810
        // = 1110.
        if (size.width() >= 1400) {
            painter.drawText(QPointF(300 + (size.width() - 300) / 2, y), right);
            shown << right;
        }
    }
    // The text lists the side bar first, then each row from left to right; a null pointer means
    // the caller does not want it.
    if (text)
        *text = shown.join(QLatin1Char('\n'));
    return image;
}

QImage photo(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed gives the same grain on every run, so a test's result does not change by
    // chance.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        // Format_RGB32 stores each pixel as a 32-bit QRgb, which is what makes this cast valid.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const auto wave = [&](double fx, double fy, double phase) {
                // Grain from -30 to 29, drawn anew for each colour channel. The wave spans 48 to
                // 208, so the sum stays within 18 to 237 and the clamp only matters if these
                // amounts grow.
                const int grain = static_cast<int>(random.bounded(60u)) - 30;
                return std::clamp(
                    static_cast<int>(128 + 80 * std::sin(x / fx + y / fy + phase)) + grain, 0, 255);
            };
            row[x] = qRgb(wave(41, 67, 0), wave(53, 29, 1), wave(97, 43, 2));
        }
    }
    return image;
}

HalfPhoto halfPhotoScreen()
{
    const QImage page = screen(QSize(1920, 1080), nullptr);
    // Reaches the right edge, 1088 + 832 = 1920, and covers the whole right text column, which
    // starts at 1110.
    const QRect picture(1088, 0, 832, 1080);
    // Both images start as the same page; QImage copies its pixels on the first write, so painting
    // one leaves the other alone.
    HalfPhoto made { page, page };
    QPainter painter(&made.mixed);
    painter.drawImage(picture.topLeft(), photo(picture.size()));
    painter.end();
    QPainter plain(&made.textOnly);
    // The same colour as the ground of screen(), so this part looks like an empty page.
    plain.fillRect(picture, QColor(0xF4, 0xF5, 0xF7));
    return made;
}

namespace RenderedTextBlocks {

// Rows of pieces, each piece at its own x, on a white region of `size`.
Block placed(const QList<QList<std::pair<int, QString>>>& rows, const QString& family, int pixelSize,
    const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(0x1D, 0x23, 0x33));
    // Added to the baseline so that the top of row r lies at 10 + r * pitch; at 16 px the eighth
    // row starts at 248, inside the 300 px of the blocks below.
    const double ascent = QFontMetricsF(font).ascent();
    const double pitch = pixelSize * 2 + 2;
    QStringList text;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList pieces;
        for (const auto& [x, piece] : rows.at(r)) {
            painter.drawText(QPointF(x, 10 + ascent + r * pitch), piece);
            pieces << piece;
        }
        // One space joins the pieces however far apart they are drawn, so a wide column gap counts
        // the same as a word space.
        text << pieces.join(u' ');
    }
    return { image, text.join(u'\n') };
}

Block englishBlock()
{
    return placed(
        {
            { { 20, "Name" }, { 520, "Size" }, { 700, "Kind" } },
            { { 20, "report_final_v2.pdf" }, { 520, "2.4 MB" }, { 700, "PDF document" } },
            { { 20, "budget_2025.xlsx" }, { 520, "86 KB" }, { 700, "xlsx" } },
            { { 20, "holiday_photos.zip" }, { 520, "1.2 GB" }, { 700, "Archive" } },
            { { 20, "Local Disk (C:)" }, { 520, "148 GB free of 512 GB" } },
            { { 20, "Total: $11,918.04 in 14 invoices" } },
            { { 20, "Sort by name, size or date modified" } },
            { { 20, "Shared with Anna and 3 others" }, { 700, "Open" } },
        },
        QStringLiteral("DejaVu Sans"), 16, QSize(1000, 300));
}

Block vietnameseBlock()
{
    return placed(
        {
            { { 20, "Tệp" }, { 90, "Chỉnh sửa" }, { 210, "Xem" }, { 280, "Lịch sử" }, { 390, "Dấu trang" },
                { 520, "Công cụ" }, { 630, "Trợ giúp" } },
            { { 20, "Tên" }, { 520, "Kích thước" }, { 700, "Loại" } },
            { { 20, "bao_cao_thang_6.pdf" }, { 520, "2,4 MB" }, { 700, "Tài liệu PDF" } },
            { { 20, "bang_tinh_2025.xlsx" }, { 520, "86 KB" }, { 700, "xlsx" } },
            { { 20, "Ổ đĩa cục bộ (C:)" }, { 520, "còn trống 148 GB" } },
            { { 20, "Tổng cộng: 11.918.040 đ" } },
            { { 20, "Sắp xếp theo tên, kích thước hoặc ngày sửa" } },
            { { 20, "Đã chia sẻ với Lan và 3 người khác" }, { 700, "Mở" } },
        },
        QStringLiteral("DejaVu Sans"), 16, QSize(1000, 300));
}

} // namespace RenderedTextBlocks

Block interfaceBlock(bool vietnamese)
{
    return vietnamese ? RenderedTextBlocks::vietnameseBlock() : RenderedTextBlocks::englishBlock();
}

// Edit distance kept in two rows: `previous` holds the costs for the recognised text up to the
// last character, `current` those being filled in. Characters are compared as UTF-16 units, so a
// composed and a decomposed accent count as different.
double characterErrorRate(const QString& recognised, const QString& expected)
{
    const QString a = recognised.simplified();
    const QString b = expected.simplified();
    // An empty expected text would mean a division by zero; any reading against it counts as
    // wholly wrong.
    if (b.isEmpty())
        return a.isEmpty() ? 0.0 : 1.0;
    std::vector<int> previous(b.size() + 1);
    std::vector<int> current(b.size() + 1);
    // Starting from nothing, the first j expected characters cost j insertions.
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int substitution = previous[j - 1] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
            // The cheapest of dropping a recognised character, adding a missing expected one, or
            // matching or replacing the pair.
            current[j] = std::min({ previous[j] + 1, current[j - 1] + 1, substitution });
        }
        // The finished row moves to `previous`, which is why the result is read from there; that
        // also holds when nothing was recognised and the loop never ran.
        std::swap(previous, current);
    }
    // "Sont" for "Sent" gives 1 / 4 = 0.25. Extra text can push the rate above 1: "abc" for "a"
    // gives 2.
    return static_cast<double>(previous[b.size()]) / static_cast<double>(b.size());
}

} // namespace RenderedText
