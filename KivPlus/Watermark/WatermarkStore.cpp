/*
 * Joins the preset list, kept in UserDefaults, with the switch, the rule and the active id, kept
 * in AppSettings, and publishes them together as a snapshot behind a lock. A change is written
 * first and then announced; announce() publishes before it emits, so a slot already sees the new
 * snapshot. Built-in presets live in memory only until the first change writes them.
 */
#include "KivPlus/Watermark/WatermarkStore.h"

#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivPlus/Watermark/WatermarkRenderer.h"
#include "Platform/Log.h"
#include "Platform/MachineInfo.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QUuid>

#include <algorithm>

// Created with new and kept for the life of the process, so no static destructor takes it away
// during shutdown.
WatermarkStore& WatermarkStore::shared()
{
    static WatermarkStore* store
        = new WatermarkStore(UserDefaults::standard(), AppSettings::shared(), &MachineInfo::userFullName);
    return *store;
}

WatermarkStore::WatermarkStore(
    UserDefaults& store, AppSettings& settings, std::function<QString()> fullName, QObject* parent)
    : QObject(parent)
    , defaults(store)
    , settings(settings)
    , fullName(std::move(fullName))
{
    // The list has to be loaded before the first snapshot, which contains the active preset.
    load();
    publish();
    // The switch and the rule are also set on the settings window's Saving page.
    NotificationCenter::defaultCenter().observe(KivSettingsDidChange, this, [this](const QVariant& key) {
        const QString name = key.toString();
        if (name == AppSettings::Keys::watermarkEnabled || name == AppSettings::Keys::watermarkApply
            || name == AppSettings::Keys::watermarkActivePreset)
            announce();
    });
}

// Of five entries with two unreadable, three are used, `unreadable` is 2 and a backup is due. Data
// that is no array counts as 1 and gives the built-ins. An empty array gives the built-ins without
// a backup. Only a list read in full counts as stored, so otherwise the next setter writes it.
void WatermarkStore::load()
{
    stored = false;
    backupPending = false;
    unreadable = 0;
    if (const std::optional<QByteArray> data = defaults.dataValue(key)) {
        qsizetype skipped = 0;
        const std::optional<QList<WatermarkPreset>> read = WatermarkPreset::listFromJson(*data, &skipped);
        // What could not be read stays aside until the first write would drop it.
        unreadable = read ? skipped : 1;
        backupPending = unreadable > 0;
        if (backupPending)
            qCWarning(lcPlus) << "Skipped" << unreadable << "stored watermark presets that could not be read";
        if (read && !read->isEmpty()) {
            list = *read;
            stored = unreadable == 0;
            return;
        }
    }
    list = WatermarkPreset::builtIns(fullName ? fullName() : QString());
}

void WatermarkStore::save()
{
    const QByteArray data = WatermarkPreset::listToJson(list);
    if (data.isEmpty())
        return;
    // The old data is copied before it is overwritten. If that fails, nothing is written and the
    // flag stays set, so the next save tries again.
    if (backupPending) {
        if (const std::optional<QByteArray> old = defaults.dataValue(key);
            old && !defaults.setData(backupKey, *old)) {
            qCWarning(lcPlus)
                << "The unreadable watermark presets could not be kept aside; the list is not written";
            return;
        }
        backupPending = false;
    }
    if (defaults.setData(key, data))
        stored = true;
    else
        qCWarning(lcPlus) << "The watermark presets could not be written";
}

// The new list is used and announced even when the write fails; the failure is only logged.
void WatermarkStore::setPresets(QList<WatermarkPreset> presets)
{
    list = std::move(presets);
    save();
    announce();
}

// Run by the setters before they touch a setting, so that an active id they store refers to a
// preset that is still there at the next start.
void WatermarkStore::keepBuiltIns()
{
    if (!stored)
        save();
}

// The snapshot is filled before the lock is taken, which then covers only the pointer swap.
// Readers holding the previous one keep it unchanged.
void WatermarkStore::publish()
{
    auto next = std::make_shared<Snapshot>();
    next->enabled = enabled();
    next->apply = apply();
    next->active = active();
    const QMutexLocker lock(&snapshotLock);
    published = std::move(next);
}

void WatermarkStore::announce()
{
    publish();
    emit changed();
}

std::shared_ptr<const WatermarkStore::Snapshot> WatermarkStore::snapshot() const
{
    const QMutexLocker lock(&snapshotLock);
    return published;
}

bool WatermarkStore::enabled() const
{
    return settings.watermarkEnabled();
}

void WatermarkStore::setEnabled(bool on)
{
    keepBuiltIns();
    settings.setWatermarkEnabled(on);
    announce();
}

WatermarkApply WatermarkStore::apply() const
{
    return settings.watermarkApply();
}

void WatermarkStore::setApply(WatermarkApply rule)
{
    keepBuiltIns();
    settings.setWatermarkApply(rule);
    announce();
}

QString WatermarkStore::activeID() const
{
    const std::optional<WatermarkPreset> preset = active();
    return preset ? preset->id : QString();
}

// The id is not checked against the list; active() deals with an unknown one.
void WatermarkStore::setActiveID(const QString& id)
{
    keepBuiltIns();
    settings.setWatermarkActivePreset(id);
    announce();
}

// Falls back to the first preset when the chosen id is not in the list, for instance after the
// active preset was deleted: deletePreset() leaves the setting as it is.
std::optional<WatermarkPreset> WatermarkStore::active() const
{
    if (list.isEmpty())
        return std::nullopt;
    const QString chosen = settings.watermarkActivePreset();
    for (const WatermarkPreset& preset : list) {
        if (preset.id == chosen)
            return preset;
    }
    return list.front();
}

// Replaces the first preset with the same id. An unknown id changes nothing and sends no signal.
void WatermarkStore::update(const WatermarkPreset& preset)
{
    for (WatermarkPreset& entry : list) {
        if (entry.id == preset.id) {
            entry = preset;
            save();
            announce();
            return;
        }
    }
}

// Copies the active preset under a new id; with three presets the copy is called "Preset 4". The
// list holds the copy before the setting names it, so whoever reacts to the setting finds it.
void WatermarkStore::addPreset()
{
    WatermarkPreset copy = active().value_or(WatermarkPreset(QString(), fullName ? fullName() : QString()));
    copy.id = WatermarkPreset::newID();
    copy.name = QStringLiteral("Preset %1").arg(list.size() + 1);
    list.append(copy);
    save();
    settings.setWatermarkActivePreset(copy.id);
    announce();
}

void WatermarkStore::deletePreset(const QString& id)
{
    const auto matches = [&id](const WatermarkPreset& preset) { return preset.id == id; };
    // Counted first because one id may match several entries: if two of three share it, both go;
    // if all three do, the call is refused.
    const qsizetype count = std::count_if(list.cbegin(), list.cend(), matches);
    // The list never empties, not even when stored presets shared one id.
    if (list.size() < 2 || count == 0 || count == list.size())
        return;
    list.removeIf(matches);
    save();
    announce();
}

bool WatermarkStore::appliesRule(bool enabled, bool hasActive, WatermarkApply rule, ExportPurpose purpose)
{
    if (!enabled || !hasActive)
        return false;
    switch (rule) {
    case WatermarkApply::onShare:
        // Every purpose other than saving counts as sharing.
        return purpose != ExportPurpose::save;
    case WatermarkApply::onSave:
        return purpose == ExportPurpose::save;
    case WatermarkApply::always:
        return true;
    }
    return false;
}

bool WatermarkStore::applies(ExportPurpose purpose) const
{
    return appliesRule(enabled(), active().has_value(), apply(), purpose);
}

// Has three outcomes: `unreadable` when the file does not decode, a path when the copy succeeded,
// and neither when the folder or the copy failed. The logo is decoded only as a test, so that no
// unusable file is copied.
WatermarkStore::LogoImport WatermarkStore::importLogo(const QString& file)
{
    LogoImport result;
    if (!WatermarkRenderer::loadLogo(file)) {
        result.unreadable = true;
        return result;
    }
    const std::optional<QString> data = AppSettings::appSupportDirectory();
    if (!data)
        return result;
    const QString folder = *data + QStringLiteral("/Watermark");
    QDir().mkpath(folder);
    // The eight random characters keep logos of the same file name apart; QFile::copy() does not
    // overwrite an existing file.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8)
        + QLatin1Char('-') + QFileInfo(file).fileName();
    const QString destination = folder + QLatin1Char('/') + name;
    if (!QFile::copy(file, destination)) {
        qCWarning(lcPlus) << "A watermark logo could not be copied";
        return result;
    }
    // The copy would otherwise keep the source's permissions, which may be read-only.
    QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    result.path = destination;
    return result;
}
