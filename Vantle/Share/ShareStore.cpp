/*
 * Holds the user's shared links in memory and writes the whole list to a JSON file after each
 * change. The constructor fills the list from that file. Adding and removing change the list
 * first, then emit changed, then save, so listeners see the new list even when the write fails.
 */
#include "Vantle/Share/ShareStore.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/Log.h"

#include <QDir>
#include <QJsonArray>

ShareStore& ShareStore::shared()
{
    static ShareStore* const store
        = new ShareStore(QDir(AppSettings::appSupportDirectory().value_or(QString()))
                             .filePath(QStringLiteral("shared-links.json")));
    return *store;
}

ShareStore::ShareStore(const QString& file, QObject* parent)
    : QObject(parent)
    , store(file, lcApp())
{
    // Appending keeps the file's order, and save writes the list in that same order, so newest
    // first survives a restart. The returned bool tells the store whether the entry could be read.
    store.load([this](const QJsonValue& value) {
        const std::optional<SharedLink> link = SharedLink::fromJson(value);
        if (link)
            list.append(*link);
        return link.has_value();
    });
}

void ShareStore::add(const SharedLink& link)
{
    list.prepend(link);
    emit changed();
    save();
}

void ShareStore::remove(const QString& id)
{
    list.removeIf([&](const SharedLink& link) { return link.id == id; });
    emit changed();
    save();
}

std::optional<QString> ShareStore::unreadNotice() const
{
    if (!store.lastLoadSkipped())
        return std::nullopt;
    return Lang::pick(QStringLiteral("Some earlier links could not be read. The old list is kept in %1."),
        QStringLiteral(
            "Không đọc được một số liên kết đã chia sẻ trước đây. Danh sách cũ vẫn được giữ ở %1."))
        .arg(QDir::toNativeSeparators(store.skippedContentFile()));
}

bool ShareStore::save()
{
    QJsonArray array;
    for (const SharedLink& link : std::as_const(list))
        array.append(link.toJson());
    if (store.save(array))
        return true;
    // The failure is reported here by toast and signal, which is why add and remove can drop the
    // returned bool.
    const auto toast = Kiv::shared().toast;
    toast(Lang::pick(QStringLiteral("Couldn't save the list of shared links"),
              QStringLiteral("Không lưu được danh sách liên kết chia sẻ")),
        QDir::toNativeSeparators(store.path()), KivMood::error);
    emit saveFailed();
    return false;
}
