#include "ForeignNameLink.h"

#include "PrivateTemp.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ForeignNameLinkLocal {

bool linksTo(const QByteArray& link, const QByteArray& target)
{
    QByteArray read(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), read.data(), size_t(read.size()));
    return length == target.size() && std::memcmp(read.constData(), target.constData(), size_t(length)) == 0;
}

} // namespace ForeignNameLinkLocal

namespace ForeignNameLink {

using ForeignNameLinkLocal::linksTo;

std::optional<QString> reachable(const QByteArray& path)
{
    if (path.isEmpty() || path.contains('\0'))
        return std::nullopt;
    const QString decoded = QFile::decodeName(path);
    if (QFile::encodeName(decoded) == path)
        return decoded;

    QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    QString readable = QString::fromLatin1(name);
    // Control characters would reach titles and messages as they are.
    for (QChar& c : readable) {
        if (c.category() == QChar::Other_Control)
            c = u'_';
    }
    if (readable.isEmpty() || readable == u"." || readable == u"..")
        readable = QStringLiteral("file");
    // A folder of its own keeps the name as it is; the folder goes with the private temporary
    // folder's sweep of old entries. It is named after the path, so that the same path always
    // gives the same link: a launch's links and the running instance's reading of them agree, and
    // opening a file again makes no new folder.
    const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(24);
    const QByteArray folder = QFile::encodeName(PrivateTemp::folder()) + "/name-" + digest;
    const QByteArray link = folder + '/' + QFile::encodeName(readable);
    if (linksTo(link, path))
        return QFile::decodeName(link);
    if (::mkdir(folder.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return std::nullopt;
    ::unlink(link.constData());
    if (::symlink(path.constData(), link.constData()) != 0 && !linksTo(link, path)) {
        ::rmdir(folder.constData());
        return std::nullopt;
    }
    return QFile::decodeName(link);
}

QString localFile(const QUrl& link)
{
    // "localhost" names this machine; Qt would read it as a network share.
    QUrl url = link;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !url.host().isEmpty() || !path.contains(QChar::ReplacementCharacter))
        return path;
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isValidUtf8())
        return path;
    return reachable(bytes).value_or(path);
}

} // namespace ForeignNameLink
