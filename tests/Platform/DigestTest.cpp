// Digests against published test vectors, and the crypto library mapped with the first digest only
// (it was a fifth of what the loader did before main on every start).
#include "Platform/Digest.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

bool cryptoMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcrypto.so");
}

} // namespace

TEST(DigestTest, TheCryptoLibraryIsMappedWithTheFirstDigestOnly)
{
    EXPECT_FALSE(cryptoMapped()) << "mapped before any digest";
    EXPECT_EQ(Digest::sha256("abc").toHex(),
        QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_TRUE(cryptoMapped()) << "the first digest brings the library";
}

TEST(DigestTest, AnswersThePublishedVectors)
{
    struct Case {
        const char* name;
        QByteArray key; // empty: a plain SHA-256 of the message
        QByteArray message;
        QByteArray hex;
    };
    const Case cases[] = {
        { "SHA-256 of nothing", {}, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "SHA-256 over two blocks", {}, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { "SHA-256 of a million bytes", {}, QByteArray(1000000, 'a'),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
        // RFC 4231, cases 1, 2 and 6: a short key, a key shorter than the digest, and a key longer
        // than the block, which is hashed first.
        { "HMAC with a 20-byte key", QByteArray(20, '\x0b'), "Hi There",
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
        { "HMAC with a short key", "Jefe", "what do ya want for nothing?",
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
        { "HMAC with a key longer than the block", QByteArray(131, '\xaa'),
            "Test Using Larger Than Block-Size Key - Hash Key First",
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray digest
            = test.key.isEmpty() ? Digest::sha256(test.message) : Digest::hmacSha256(test.key, test.message);
        EXPECT_EQ(digest.toHex(), test.hex);
    }
}
