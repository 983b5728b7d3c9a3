/*
 * Runs InfoExtractor::extract on short texts and checks which items come out, how they read and in
 * which order. The interface language acts as a second input, since it settles ambiguous dates and
 * the wording of totals, so the tests put a LanguageScope in force before extracting. Comparisons
 * of whole lists go through seen(), which reduces each item to kind, display and value; checks of
 * a date, a time or a URL look at the items themselves.
 */
#include "KivOCR/InfoExtractor/InfoExtractor.h"

#include "tests/KivOCR/support/OCRTestSupport.h"

#include <gtest/gtest.h>

namespace {

using ItemKind = InfoItem::Kind;
using OCRTestSupport::LanguageScope;

// The part of an item that a table row can spell out. Date, time flag and URL are left out, so a
// comparison of Seen values says nothing about them.
struct Seen {
    ItemKind kind;
    QString display;
    QString value;
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this overload by its argument's namespace and uses it when a comparison fails;
// without it a mismatch would be printed as raw bytes.
void PrintTo(const Seen& seen, std::ostream* os)
{
    *os << rawValue(seen.kind).toStdString() << " [" << seen.display.toStdString() << "] ["
        << seen.value.toStdString() << "]";
}

// Keeps the order of extraction, so comparing the result with a list also fails on an extra,
// missing or misplaced item.
QList<Seen> seen(const QString& text)
{
    QList<Seen> out;
    for (const InfoItem& item : InfoExtractor::extract(text))
        out.append({ item.kind, item.display, item.value });
    return out;
}

TEST(InfoExtractorDates, DayOrMonthFirstByLanguageAndText)
{
    LanguageScope english(AppLanguage::en);
    struct Row {
        const char* text;
        std::optional<QDate> date;
    };
    // Under English, 12/05 means 5 December, but the Vietnamese words of the second row turn the
    // same digits into 12 May. 31/12/24 cannot be month first, so it is read day first, and its
    // short year becomes 2024. 13/13 and 32/01 fit neither order and give no item.
    const Row rows[] = {
        { "Due 12/05/2024", QDate(2024, 12, 5) },
        { "Hạn ngày 12/05/2024", QDate(2024, 5, 12) },
        { "Due 31/12/24", QDate(2024, 12, 31) },
        { "Due 13/13/2024", std::nullopt },
        { "Due 32/01/2024", std::nullopt },
        // A numeric date without a year is never taken.
        { "Due 12/05 only", std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const QList<InfoItem> items = InfoExtractor::extract(QString::fromUtf8(row.text));
        // Emptiness must agree with the row before first() is called below; ASSERT leaves the test
        // here, where EXPECT would go on to read from an empty list.
        ASSERT_EQ(items.isEmpty(), !row.date);
        if (row.date) {
            EXPECT_EQ(items.first().kind, ItemKind::date);
            EXPECT_EQ(items.first().date->date(), *row.date);
            EXPECT_FALSE(items.first().hasTime);
        }
    }
    // Declared while the English scope is still alive; scopes end in reverse order, so this one
    // ends first. The text that gave 5 December above must now give 12 May.
    LanguageScope vietnamese(AppLanguage::vi);
    EXPECT_EQ(
        InfoExtractor::extract(QStringLiteral("Due 12/05/2024")).first().date->date(), QDate(2024, 5, 12));
}

TEST(InfoExtractorDates, JoinsANearbyTimeOfDay)
{
    LanguageScope english(AppLanguage::en);
    const QList<InfoItem> items = InfoExtractor::extract(QStringLiteral("Giờ vào: 19h30 ngày 12/05/2024"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().kind, ItemKind::date);
    EXPECT_TRUE(items.first().hasTime);
    // The time moves in front of the date in both strings, but the separator differs: a middle dot
    // for display, a plain space in the value. The kind stays date, while the label checked below
    // reads "Time" because a time was joined.
    EXPECT_EQ(items.first().display, QStringLiteral("19:30 · 12/05/2024"));
    EXPECT_EQ(items.first().value, QStringLiteral("19:30 12/05/2024"));
    EXPECT_EQ(items.first().date, QDateTime(QDate(2024, 5, 12), QTime(19, 30)));
    EXPECT_EQ(items.first().kindLabel(), QStringLiteral("Time"));
    // More than 24 code units away, the time stays on its own.
    const QList<InfoItem> far
        = InfoExtractor::extract(QStringLiteral("19:30 and then a long way on 12/05/2024"));
    // The distant time gives no item of its own: the date alone is left, without a time.
    ASSERT_EQ(far.size(), 1);
    EXPECT_FALSE(far.first().hasTime);
}

TEST(InfoExtractorDates, TheTimeOfADateInEitherLanguage)
{
    LanguageScope english(AppLanguage::en);
    struct Row {
        const char* text;
        QDateTime moment;
        bool hasTime;
    };
    // Months may be written out in either language, and the time may follow the date. An hour
    // without minutes, "9 giờ", means 9:00. A date without a time is stored at midnight, so
    // hasTime is what tells it from an event that really starts at 0:00.
    const Row rows[] = {
        { "Giao hàng ngày 12 tháng 6 năm 2025, lúc 14 giờ 30", QDateTime(QDate(2025, 6, 12), QTime(14, 30)),
            true },
        { "Delivery on June 12, 2025 at 14:30", QDateTime(QDate(2025, 6, 12), QTime(14, 30)), true },
        { "Hẹn ngày 12 tháng 6 năm 2025 lúc 9 giờ", QDateTime(QDate(2025, 6, 12), QTime(9, 0)), true },
        { "Hạn 12/06/2025 lúc 14 giờ 30", QDateTime(QDate(2025, 6, 12), QTime(14, 30)), true },
        { "ngày 12 tháng 6 năm 2025", QDateTime(QDate(2025, 6, 12), QTime(0, 0)), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const QList<InfoItem> items = InfoExtractor::extract(QString::fromUtf8(row.text));
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.first().kind, ItemKind::date);
        EXPECT_EQ(items.first().date, row.moment);
        EXPECT_EQ(items.first().hasTime, row.hasTime);
    }
}

// Several amounts in one currency shrink to a single total item; a lone amount or a mix of
// currencies stays as money items. Display follows the language, "300,000 ₫" or "300.000 ₫", while
// the value is bare digits with a point for decimals.
TEST(InfoExtractorAmounts, MoneyItemsAndTheirTotal)
{
    struct Row {
        const char* name;
        AppLanguage language;
        const char* text;
        QList<Seen> items;
    };
    // When the largest amount equals the sum of the others it is taken as the total: 100000 +
    // 200000 = 300000, not 600000. Otherwise the amounts are added, 5 + 7.50 = 12.5. In the
    // invoice 90.00 + 120.50 + 29.85 = 240.35, so four amounts count. In the last row the others
    // add up to 525, not 275, so the sum cannot find the total and the label has to.
    const Row rows[] = {
        { "thousand suffix", AppLanguage::en, "Giá 150k", { { ItemKind::money, "150k", "150000" } } },
        { "largest is the sum of the others", AppLanguage::en,
            "Phí: 100.000đ\nThuế: 200.000đ\nTổng: 300.000đ",
            { { ItemKind::total, "300,000 ₫ (total of 3 amounts)", "300000" } } },
        { "Vietnamese total", AppLanguage::vi, "Phí: 100.000đ\nThuế: 200.000đ\nTổng: 300.000đ",
            { { ItemKind::total, "300.000 ₫ (tổng 3 số)", "300000" } } },
        { "plain sum", AppLanguage::en, "$5 and $7.50",
            { { ItemKind::total, "$12.5 (total of 2 amounts)", "12.5" } } },
        { "two currencies, no total", AppLanguage::en, "$5 and 10.000đ",
            { { ItemKind::money, "10.000đ", "10000" }, { ItemKind::money, "$5", "5" } } },
        // Recorded once but counted twice: 50 + 50 makes the largest the sum of the others.
        { "same amount twice counts twice", AppLanguage::en, "50 USD, 50 USD",
            { { ItemKind::total, "50 USD (total of 2 amounts)", "50" } } },
        { "single amount", AppLanguage::en, "Total 12,5 EUR", { { ItemKind::money, "12,5 EUR", "12.5" } } },
        { "the currency spelled out", AppLanguage::en, "Đã nhận 500.000 đồng",
            { { ItemKind::money, "500.000 đồng", "500000" } } },
        // Unit prices stand before the line amounts: only each row's last amount adds up, and the
        // total row is the sum of the others.
        { "invoice with unit prices", AppLanguage::en,
            "Invoice INV-2025-0412\nItem Qty Unit price Amount\nWidget 2 $45.00 $90.00\nGadget 1 $120.50 "
            "$120.50\nCable 3 $9.95 $29.85\nTotal $240.35",
            { { ItemKind::code, "INV-2025-0412", "INV-2025-0412" },
                { ItemKind::total, "$240.35 (total of 4 amounts)", "240.35" } } },
        { "Vietnamese invoice in đồng", AppLanguage::vi,
            "Mặt hàng SL Thành tiền\nHạt sen 2 500.000 đồng\nTrà xanh 3 450.000 đồng\nTổng tiền 950.000 đồng",
            { { ItemKind::total, "950.000 ₫ (tổng 3 số)", "950000" } } },
        // A subtotal and a tax line: the line that says total is the total.
        { "labelled total", AppLanguage::en,
            "Lunch $100.00\nDinner $150.00\nSubtotal $250.00\nTax $25.00\nTotal due $275.00",
            { { ItemKind::total, "$275 (total of 5 amounts)", "275" } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Made inside the loop so that each row runs under its own language and the scope ends
        // before the next row starts.
        LanguageScope language(row.language);
        EXPECT_EQ(seen(QString::fromUtf8(row.text)), row.items);
    }
}

TEST(InfoExtractorCodes, LabelledAndDashedCodes)
{
    LanguageScope english(AppLanguage::en);
    struct Row {
        const char* name;
        const char* text;
        QList<Seen> items;
    };
    // A label alone is not enough for a number: five digits after "Order" give nothing, six after
    // "mã OTP" give a code. A dashed code needs no label and is found even inside a link, which
    // then yields two items; an e-mail address keeps its dashed part to itself. A value that
    // occurs twice is listed once.
    const Row rows[] = {
        { "short numeric order is no code", "Order #12345", {} },
        { "six-digit code after label", "mã OTP là 123456", { { ItemKind::code, "123456", "123456" } } },
        { "booking reference", "Booking ref: AB12CD", { { ItemKind::code, "AB12CD", "AB12CD" } } },
        { "dashed code inside a link", "https://shop.example.com/track/VN-2024-AB9",
            { { ItemKind::code, "VN-2024-AB9", "VN-2024-AB9" },
                { ItemKind::link, "shop.example.com/track/VN-2024-AB9",
                    "https://shop.example.com/track/VN-2024-AB9" } } },
        { "no code inside an e-mail address", "write to AB-12@example.com",
            { { ItemKind::email, "AB-12@example.com", "AB-12@example.com" } } },
        { "one code per value", "Order AB-1234, again AB-1234",
            { { ItemKind::code, "AB-1234", "AB-1234" } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(seen(QString::fromUtf8(row.text)), row.items);
    }
}

TEST(InfoExtractorContacts, PhonesLinksMailsAndAddresses)
{
    LanguageScope english(AppLanguage::en);
    const QList<InfoItem> phone = InfoExtractor::extract(QStringLiteral("Gọi 0912.345.678 nhé"));
    ASSERT_EQ(phone.size(), 1);
    EXPECT_EQ(phone.first().display, QStringLiteral("0912.345.678"));
    // The display keeps the number as written, while the tel: address drops dots and spaces. A
    // leading plus sign survives, as the next number shows.
    EXPECT_EQ(phone.first().url, QUrl(QStringLiteral("tel:0912345678")));
    const QList<InfoItem> plus = InfoExtractor::extract(QStringLiteral("Call +84 912 345 678"));
    ASSERT_EQ(plus.size(), 1);
    EXPECT_EQ(plus.first().url, QUrl(QStringLiteral("tel:+84912345678")));
    EXPECT_EQ(seen(QStringLiteral("Hotline 1900 6035")),
        (QList<Seen> { { ItemKind::phone, "1900 6035", "1900 6035" } }));
    // Twelve digits without a plus sign are no telephone number.
    EXPECT_TRUE(InfoExtractor::extract(QStringLiteral("ref 1234 5678 9012")).isEmpty());
    // A number of two parts after the word naming a document is its number; after other words
    // it is still a telephone number.
    const struct {
        const char* text;
        bool phone;
    } numbered[] = {
        { "INVOICE 2025-0611", false },
        { "Hóa đơn số 2025-0611", false },
        { "Order no. 48-21397", false },
        { "Phone 0912-345678", true },
        { "Pianono 0912-345678", true },
    };
    // "Pianono" ends in the letters of "no" but is not that word, so the number after it must
    // still count as a telephone number.
    for (const auto& row : numbered) {
        SCOPED_TRACE(row.text);
        const QList<InfoItem> items = InfoExtractor::extract(QString::fromUtf8(row.text));
        // Asks about the phone kind alone, since a document number may still come out as an item
        // of another kind.
        EXPECT_EQ(std::any_of(items.begin(), items.end(),
                      [](const InfoItem& item) { return item.kind == ItemKind::phone; }),
            row.phone);
    }

    const QList<InfoItem> mail = InfoExtractor::extract(QStringLiteral("Mail hello@vantle.app please"));
    ASSERT_EQ(mail.size(), 1);
    EXPECT_EQ(mail.first().kind, ItemKind::email);
    EXPECT_EQ(mail.first().url, QUrl(QStringLiteral("mailto:hello@vantle.app")));

    EXPECT_EQ(seen(QStringLiteral("See https://www.example.com/docs.")),
        (QList<Seen> { { ItemKind::link, "example.com/docs", "https://www.example.com/docs" } }));

    const QList<InfoItem> address
        = InfoExtractor::extract(QStringLiteral("Visit 221 Baker Street, London today"));
    ASSERT_EQ(address.size(), 1);
    EXPECT_EQ(address.first().kind, ItemKind::address);
    // An address is opened through a web link; checking the scheme alone leaves the rest of that
    // link free to change.
    EXPECT_EQ(address.first().url->scheme(), QStringLiteral("https"));
    // Text with a Vietnamese letter yields no address.
    EXPECT_TRUE(InfoExtractor::extract(QStringLiteral("Đến 221 Baker Street, London")).isEmpty());
}

// The text names its parts in another order than the result: mail, money, phone, date, code, link.
// The list must come out by kind, so a result that merely follows the text fails. With a single
// amount the last item stays money and does not become a total.
TEST(InfoExtractorOrder, KindsComeInTheirFixedOrder)
{
    LanguageScope english(AppLanguage::en);
    const QList<InfoItem> items = InfoExtractor::extract(QStringLiteral(
        "Mail a@b.vn, pay 50 USD, call 0912345678 on 12/05/2024, code AB-1234, see www.example.org"));
    QList<ItemKind> kinds;
    for (const InfoItem& item : items)
        kinds << item.kind;
    EXPECT_EQ(kinds,
        (QList<ItemKind> { ItemKind::code, ItemKind::date, ItemKind::phone, ItemKind::link, ItemKind::email,
            ItemKind::money }));
    // A null string is valid input and gives an empty list.
    EXPECT_TRUE(InfoExtractor::extract(QString()).isEmpty());
}

} // namespace
