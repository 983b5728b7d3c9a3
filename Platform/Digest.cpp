#include "Platform/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

namespace Digest {

QByteArray sha256(QByteArrayView data)
{
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), static_cast<size_t>(data.size()),
        reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

QByteArray hmacSha256(QByteArrayView key, QByteArrayView message)
{
    QByteArray mac(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    unsigned int length = 0;
    const unsigned char* result = HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
        reinterpret_cast<const unsigned char*>(message.data()), static_cast<size_t>(message.size()),
        reinterpret_cast<unsigned char*>(mac.data()), &length);
    // Cannot fail for SHA-256 short of memory exhaustion; an empty answer then signs nothing valid.
    if (!result || length != SHA256_DIGEST_LENGTH)
        return {};
    return mac;
}

} // namespace Digest
