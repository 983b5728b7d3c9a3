#include "Platform/Digest.h"

#include "Platform/Log.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

namespace Digest {

namespace DigestLocal {

// libcrypto is some 4 MB of code with thousands of relocations, and only an upload or a share
// link hashes anything: the start would pay for it on every launch. It is loaded with the first
// digest instead, and Qt's slower hashing answers should it be missing.
struct Crypto {
    decltype(&::SHA256) sha256 = nullptr;
    decltype(&::HMAC) hmac = nullptr;
    decltype(&::EVP_sha256) evpSha256 = nullptr;
};

const Crypto& crypto()
{
    static const Crypto loaded = [] {
        Crypto functions;
        void* library = dlopen(VANTLE_LIBCRYPTO_NAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            qCWarning(lcPlatform) << "digests use Qt's hashing:" << dlerror();
            return functions;
        }
        functions.sha256 = reinterpret_cast<decltype(&::SHA256)>(dlsym(library, "SHA256"));
        functions.hmac = reinterpret_cast<decltype(&::HMAC)>(dlsym(library, "HMAC"));
        functions.evpSha256 = reinterpret_cast<decltype(&::EVP_sha256)>(dlsym(library, "EVP_sha256"));
        if (!functions.sha256 || !functions.hmac || !functions.evpSha256) {
            qCWarning(lcPlatform) << "digests use Qt's hashing: libcrypto lacks a function";
            return Crypto {};
        }
        return functions;
    }();
    return loaded;
}

} // namespace DigestLocal

QByteArray sha256(QByteArrayView data)
{
    const DigestLocal::Crypto& crypto = DigestLocal::crypto();
    if (!crypto.sha256)
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    crypto.sha256(reinterpret_cast<const unsigned char*>(data.data()), static_cast<size_t>(data.size()),
        reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

QByteArray hmacSha256(QByteArrayView key, QByteArrayView message)
{
    const DigestLocal::Crypto& crypto = DigestLocal::crypto();
    if (!crypto.hmac)
        return QMessageAuthenticationCode::hash(
            message.toByteArray(), key.toByteArray(), QCryptographicHash::Sha256);
    QByteArray mac(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    unsigned int length = 0;
    const unsigned char* result = crypto.hmac(crypto.evpSha256(), key.data(), static_cast<int>(key.size()),
        reinterpret_cast<const unsigned char*>(message.data()), static_cast<size_t>(message.size()),
        reinterpret_cast<unsigned char*>(mac.data()), &length);
    // Cannot fail for SHA-256 short of memory exhaustion; an empty answer then signs nothing valid.
    if (!result || length != SHA256_DIGEST_LENGTH)
        return {};
    return mac;
}

} // namespace Digest
