#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// A typed, persistent key-value store: the values keep their kind (boolean, integer, real, text,
// data, date, list, map), so a reader can tell a stored "true" text from a stored boolean.
// Every write is persisted at once by an atomic file replacement (a deferred one with the next
// write). Safe to use from any thread.
//
// Values cross the interface as QVariant of exactly these types: bool, qint64, double, QString,
// QByteArray, QDateTime, QVariantList, QVariantMap (lists and maps nest the same types).
class UserDefaults {
public:
    enum class Kind { Absent, Bool, Integer, Real, String, Data, Date, List, Map };

    // The application's store: "defaults.json" in the settings folder. Created on first use.
    static UserDefaults& standard();
    // Points the application's store at another file (used to run against a private folder).
    static void setStandardFile(const QString& filePath);

    explicit UserDefaults(const QString& filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QString filePath() const;

    // The stored value, or an invalid QVariant when the key is absent.
    QVariant object(const QString& key) const;
    Kind kind(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;

    // Typed reads: none when the key is absent or holds a value of another kind.
    // An integer reads as a real too; nothing else converts.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<double> realValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;
    std::optional<QVariantList> listValue(const QString& key) const;
    std::optional<QVariantMap> mapValue(const QString& key) const;

    // Stores the value (of one of the types above) and persists the store. Returns false when
    // the value has no stored kind or the file could not be written (the value stays in memory).
    bool setObject(const QString& key, const QVariant& value);
    bool setBool(const QString& key, bool value) { return setObject(key, value); }
    bool setInteger(const QString& key, qint64 value) { return setObject(key, value); }
    bool setReal(const QString& key, double value) { return setObject(key, value); }
    bool setString(const QString& key, const QString& value) { return setObject(key, value); }
    bool setData(const QString& key, const QByteArray& value) { return setObject(key, value); }
    bool setDate(const QString& key, const QDateTime& value) { return setObject(key, value); }
    bool remove(const QString& key);

    // Stores the value for every reader of the store at once without writing the file: it reaches
    // the disk with the next write of any key, a flush() or the store's end. For a choice a user
    // changes again and again in a row, where a write each time would wait on the disk each time;
    // a process killed before then finds the value written before it. False for a value of no
    // stored kind.
    bool setObjectDeferred(const QString& key, const QVariant& value);
    // Writes the values stored without a write; true when there were none or the write worked.
    bool flush();

    // Re-reads the file; what another process or a test wrote there becomes visible.
    void reload();

    // Where the last read kept a copy of a damaged file (the keys that still read were loaded);
    // none when the file read cleanly or was missing.
    std::optional<QString> damagedCopy() const;

    static Kind kindOf(const QVariant& value);

    // Called (on the writing thread, outside any lock) when a write of any store fails after the
    // last one worked, with the file: a change that did not reach the disk is lost at the next
    // start, and the user must hear of it. Once per run of failures.
    static void setWriteFailureHandler(std::function<void(const QString& filePath)> handler);

private:
    struct State;
    std::unique_ptr<State> d;
};
