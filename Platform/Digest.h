#pragma once

#include <QByteArray>
#include <QByteArrayView>

// SHA-256 and HMAC-SHA256 over libcrypto, whose hashing is about three times faster than Qt's own
// (an 8 MB upload is hashed in one pass before it is signed). The library is loaded with the first
// digest, not while the program starts. Any thread.
namespace Digest {

// The 32-byte SHA-256 digest of the bytes.
QByteArray sha256(QByteArrayView data);
// The 32-byte HMAC-SHA256 of `message` under `key`.
QByteArray hmacSha256(QByteArrayView key, QByteArrayView message);

} // namespace Digest
