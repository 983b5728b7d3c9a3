#pragma once

#include "KivEditor/ExportPurpose.h"
#include "KivKit/Settings/SettingsEnums.h"
#include "KivPlus/Watermark/WatermarkPreset.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class UserDefaults;

// The user's watermark presets and the choice of the active one, the switch and the rule of which
// exports get it. The list lives under "KivPlus.watermark.presets"; the switch, the rule and the
// active preset's id are settings. A new user gets three built-in presets, which are written to
// the store at the first change made through it, so that the chosen one stays chosen after a
// relaunch. Main thread, except snapshot(), which exports read on any thread.
class WatermarkStore : public QObject {
    Q_OBJECT
public:
    // Over the standard user defaults and settings, created on first use; the account's full name
    // is the built-in personal text.
    static WatermarkStore& shared();
    WatermarkStore(UserDefaults& store, AppSettings& settings, std::function<QString()> fullName,
        QObject* parent = nullptr);

    static inline const QString key = QStringLiteral("KivPlus.watermark.presets");
    // Where the stored list is kept, as it was, before a write drops presets that did not read.
    static inline const QString backupKey = QStringLiteral("KivPlus.watermark.presets.bak");

    const QList<WatermarkPreset>& presets() const { return list; }
    // Replaces the list and writes it.
    void setPresets(QList<WatermarkPreset> presets);
    // Writes the list; an encoding that fails writes nothing.
    void save();
    // Whether the list in memory is the stored one (false while the built-ins stand in or stored
    // presets were left out).
    bool isStored() const { return stored; }
    // How many stored presets could not be read at load (a damaged list counts as one).
    qsizetype unreadableAtLoad() const { return unreadable; }

    bool enabled() const;
    void setEnabled(bool on);
    WatermarkApply apply() const;
    void setApply(WatermarkApply rule);
    // The active preset's id: the stored choice when a preset has it, else the first preset's;
    // empty without presets. The stored choice itself is not rewritten.
    QString activeID() const;
    void setActiveID(const QString& id);
    std::optional<WatermarkPreset> active() const;

    // Replaces the preset of the same id (nothing when none has it).
    void update(const WatermarkPreset& preset);
    // Adds a copy of the active preset named "Preset N" and makes it active.
    void addPreset();
    // Removes the preset; never the last one.
    void deletePreset(const QString& id);

    bool applies(ExportPurpose purpose) const;
    // The rule on its own: on, with an active preset, and the rule covering the purpose.
    static bool appliesRule(bool enabled, bool hasActive, WatermarkApply rule, ExportPurpose purpose);

    // Copies a logo file into the data folder's "Watermark" folder under a new name. `path` is the
    // copy; `unreadable` says the file is no image (nothing was copied). Any thread.
    struct LogoImport {
        std::optional<QString> path;
        bool unreadable = false;
    };
    static LogoImport importLogo(const QString& file);

    // What an export needs, taken on the main thread whenever the store or its settings change.
    struct Snapshot {
        bool enabled = false;
        WatermarkApply apply = WatermarkApply::onShare;
        std::optional<WatermarkPreset> active;

        bool applies(ExportPurpose purpose) const
        {
            return appliesRule(enabled, active.has_value(), apply, purpose);
        }
    };
    std::shared_ptr<const Snapshot> snapshot() const;

signals:
    // The list, the switch, the rule or the active preset changed.
    void changed();

private:
    void load();
    // The first change through the store writes the list, so the ids of the built-ins stay what
    // the user chose.
    void keepBuiltIns();
    void publish();
    void announce();

    UserDefaults& defaults;
    AppSettings& settings;
    std::function<QString()> fullName;
    QList<WatermarkPreset> list;
    bool stored = false;
    bool backupPending = false;
    qsizetype unreadable = 0;
    mutable QMutex snapshotLock;
    std::shared_ptr<const Snapshot> published;
};
