#include "ForeignNameLink.h"

#include "PrivateTemp.h"

#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace ForeignNameLink {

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
    // folder's sweep of old entries.
    QByteArray folder = QFile::encodeName(PrivateTemp::folder()) + "/name-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return std::nullopt;
    const QByteArray link = folder + '/' + QFile::encodeName(readable);
    if (::symlink(path.constData(), link.constData()) != 0) {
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
