#include "KivOCR/SensitiveScanner/SensitiveScanner.h"

#include "tests/KivOCR/support/OCRTestSupport.h"

#include <gtest/gtest.h>

namespace {

using HitKind = SensitiveHit::Kind;

struct Found {
    HitKind kind;
    QString text;
    bool operator==(const Found&) const = default;
};

void PrintTo(const Found& found, std::ostream* os)
{
    *os << rawValue(found.kind).toStdString() << ":" << found.text.toStdString();
}

// The findings of the last of `lines`, with the lines before it as context.
QList<Found> found(const QStringList& lines)
{
    QList<RecognizedLine> recognised;
    for (int i = 0; i < lines.size(); ++i)
        recognised << OCRTestSupport::line(lines.at(i), 0, 30 * i, 400, 20);
    QList<Found> out;
    for (const SensitiveHit& hit : SensitiveScanner::hits(recognised)) {
        if (hit.rect.center().y() >= 30 * (lines.size() - 1))
            out.append({ hit.kind, hit.text });
    }
    return out;
}

TEST(SensitiveScannerMatches, FindsEachKindWithItsChecks)
{
    struct Row {
        const char* name;
        QStringList lines;
        QList<Found> hits;
    };
    const Row rows[] = {
        { "digit-only e-mail stays one e-mail", { "mail 0912345678@example.com now" },
            { { HitKind::email, "0912345678@example.com" } } },
        { "card passing Luhn", { "Card 4111 1111 1111 1111" }, { { HitKind::card, "4111 1111 1111 1111" } } },
        { "card failing Luhn", { "Card 4111 1111 1111 1112" }, {} },
        { "all zeros is no card", { "0000 0000 0000 0000" }, {} },
        { "IBAN with spaces", { "IBAN GB82 WEST 1234 5698 7654 32" },
            { { HitKind::bankAccount, "GB82 WEST 1234 5698 7654 32" } } },
        { "IBAN with a wrong digit", { "IBAN GB82 WEST 1234 5698 7654 33" }, {} },
        { "national identity number", { "CCCD 001 099 012 345" },
            { { HitKind::nationalID, "001 099 012 345" } } },
        { "mobile in groups", { "Gọi 0912 345 678" }, { { HitKind::phone, "0912 345 678" } } },
        { "+84 mobile", { "Call +84 912 345 678" }, { { HitKind::phone, "+84 912 345 678" } } },
        { "hotline", { "Hotline 1900 1234" }, { { HitKind::phone, "1900 1234" } } },
        { "international", { "Tel +44 20 7946 0958" }, { { HitKind::phone, "+44 20 7946 0958" } } },
        { "international too short", { "Tel +1 234 56" }, {} },
        { "code after keyword in previous line", { "Mã xác thực của bạn", "482913" },
            { { HitKind::otp, "482913" } } },
        { "number without keyword", { "Hello", "482913" }, {} },
        { "labelled code on its own line", { "Your OTP: 482913" }, { { HitKind::otp, "482913" } } },
        { "amount after keyword", { "OTP: 2500 đ" }, {} },
        { "measure after keyword", { "code 1234 kg" }, {} },
        { "lone k", { "code 5000 k" }, {} },
        { "percent", { "otp 1234%" }, {} },
        { "year after năm", { "Mã OTP", "năm 2024" }, {} },
        { "copyright year", { "Mã OTP", "© Vantle 2024" }, {} },
        { "year right after OTP", { "OTP: 2024" }, { { HitKind::otp, "2024" } } },
        { "date year is no code", { "otp", "12/05/2024 and 12.05.2024 and 2024-05-12" }, {} },
        { "account after STK", { "STK: 51234567" }, { { HitKind::bankAccount, "51234567" } } },
        { "account without keyword", { "Số 51234567" }, {} },
        { "long token", { "key a1b2c3d4e5f6g7h8i9j0k1l2m3" },
            { { HitKind::token, "a1b2c3d4e5f6g7h8i9j0k1l2m3" } } },
        { "long run without digits", { "abcdefghijklmnopqrstuvwxyz12" }, {} },
        { "service key", { "export KEY=AKIAIOSFODNN7EXAMPLE" },
            { { HitKind::token, "AKIAIOSFODNN7EXAMPLE" } } },
        { "web token", { "eyJhbGciOiJI.eyJzdWIiOiIx.SflKxwRJSMeK" },
            { { HitKind::token, "eyJhbGciOiJI.eyJzdWIiOiIx.SflKxwRJSMeK" } } },
        { "ether address", { "0x52908400098527886E0F7030069857D2E4169EE7" },
            { { HitKind::crypto, "0x52908400098527886E0F7030069857D2E4169EE7" } } },
        { "hits sorted by position", { "0912345678 then a@b.vn" },
            { { HitKind::phone, "0912345678" }, { HitKind::email, "a@b.vn" } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(found(row.lines), row.hits);
    }
}

TEST(SensitiveScannerMatches, RangesCountUserPerceivedCharacters)
{
    // "é" written decomposed is one character of two code units.
    const QString line = QStringLiteral("Cafe\u0301 a@b.vn");
    const QList<SensitiveScanner::SensitiveMatch> matches = SensitiveScanner::matches(line, {});
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches.first(), (SensitiveScanner::SensitiveMatch { HitKind::email, 5, 11 }));
    const QList<SensitiveHit> hits = SensitiveScanner::hits({ OCRTestSupport::line(line, 100, 10, 110, 20) });
    ASSERT_EQ(hits.size(), 1);
    // Eleven characters over 110 px: characters 5…11 span 50…110, grown by a fifth of the
    // line's 20 px.
    EXPECT_EQ(hits.first().rect, QRectF(146, 6, 68, 28));
}

TEST(SensitiveScannerRedact, MasksEveryFindingLineByLine)
{
    EXPECT_EQ(SensitiveScanner::redact(QStringLiteral("Hello\nmail me at test@example.com")),
        QStringLiteral("Hello\nmail me at ••••"));
    EXPECT_EQ(SensitiveScanner::redact(QStringLiteral("Mã OTP\n\n482913 and 0912345678")),
        QStringLiteral("Mã OTP\n\n•••• and ••••"));
    EXPECT_EQ(SensitiveScanner::redact(QStringLiteral("nothing here\n")), QStringLiteral("nothing here\n"));
    // What is left around a first mask can form a new match; a masked text stays as it is when it is
    // masked again (the recent-text list masks what it reads at every start).
    const QString joined = QStringLiteral("Xi7n chào thế giới\nline tw111 1111") + QString(6, u'0') + u'p'
        + QString(66, u'0') + QStringLiteral("3-04T05:") + QString(12, u'0') + QStringLiteral("gggggg")
        + QString(42, u'0') + QStringLiteral("1111 1111");
    const QString masked = SensitiveScanner::redact(joined);
    EXPECT_NE(masked, joined);
    EXPECT_EQ(SensitiveScanner::redact(masked), masked);
}

TEST(SensitiveScannerChecks, IbanAndLuhn)
{
    EXPECT_TRUE(SensitiveScanner::validIBAN(QStringLiteral("DE89 3704 0044 0532 0130 00")));
    EXPECT_FALSE(SensitiveScanner::validIBAN(QStringLiteral("DE89 3704 0044 0532 0130 01")));
    EXPECT_FALSE(SensitiveScanner::validIBAN(QStringLiteral("DE89 3704")));
    EXPECT_TRUE(SensitiveScanner::luhn(QStringLiteral("79927398713")));
    EXPECT_FALSE(SensitiveScanner::luhn(QStringLiteral("79927398710")));
    EXPECT_FALSE(SensitiveScanner::luhn(QStringLiteral("0000000000000")));
}

} // namespace
