#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;
struct fts5_api;

// One SQLite connection. It never throws: every failure is one log line and a false, empty or
// absent result, so that a damaged database leaves the history empty instead of stopping the
// application. Not safe for use from several threads at once: its owner confines it to one
// serial queue (the connection is opened in no-mutex mode).
class SQLiteDB {
public:
    // One value of a SQLite storage class, for parameters and fetched columns.
    class Value {
    public:
        enum class Kind { text, integer, real, blob, null };

        Value() = default;
        static Value text(const QString& text) { return Value(Storage(text)); }
        static Value integer(qint64 number) { return Value(Storage(number)); }
        static Value real(double number) { return Value(Storage(number)); }
        static Value blob(const QByteArray& bytes) { return Value(Storage(bytes)); }
        static Value null() { return Value(); }
        // Text, or NULL when absent.
        static Value optionalText(const std::optional<QString>& text)
        {
            return text ? Value::text(*text) : Value::null();
        }

        Kind kind() const;
        bool isNull() const { return std::holds_alternative<std::monostate>(storage); }

        // Only a text value.
        std::optional<QString> asText() const;
        // An integer, or a real truncated towards zero.
        std::optional<qint64> asInteger() const;
        // A real, or an integer converted.
        std::optional<double> asReal() const;
        // Only a blob value.
        std::optional<QByteArray> asBlob() const;

        bool operator==(const Value&) const = default;

    private:
        using Storage = std::variant<std::monostate, QString, qint64, double, QByteArray>;
        explicit Value(Storage s)
            : storage(std::move(s))
        { }
        Storage storage;
    };

    // Column name (as SQLite reports it, aliases included) to value; a later column of the same
    // name wins.
    using Row = QHash<QString, Value>;
    using Rows = QList<Row>;
    using Params = QList<Value>;

    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    // Opens the file read-write (created when missing; WAL journal, synchronous NORMAL) or
    // read-only; both get a busy timeout of 2000 ms. None, after one log line, on failure.
    static std::unique_ptr<SQLiteDB> open(const QString& path, bool readOnly);

    ~SQLiteDB();
    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;

    // Runs SQL text that may hold several statements; false (after logging) on an error.
    bool exec(const QString& sql);
    // Compiles one statement and binds the parameters by position (first element to "?" 1).
    Statement prepare(const QString& sql, const Params& params = {});
    // Prepares and steps once: true when that step gives a row or completes.
    bool run(const QString& sql, const Params& params = {});
    // All result rows; empty when the statement cannot be prepared. A step error ends the loop
    // and the rows read so far are returned.
    Rows query(const QString& sql, const Params& params = {});
    // Like query, but none when the statement cannot be prepared or any step fails, for callers
    // that must never act on a partial answer.
    std::optional<Rows> queryChecked(const QString& sql, const Params& params = {});

    // The tokens a full-text query reads `text` as (a prefix term's), by the connection's own FTS5
    // tokenizer made with `tokenizer` (its name, then its arguments). None when the tokenizer or
    // FTS5 is not there.
    std::optional<QStringList> queryTokens(const QStringList& tokenizer, const QString& text);
    // The connection's FTS5 interface, for adding tokenizers and functions to it; none when FTS5
    // is not there.
    fts5_api* fullTextApi();

    // Rows changed by the last completed INSERT, UPDATE or DELETE.
    qint64 changes() const;

    // The primary result code (SQLITE_IOERR, SQLITE_CORRUPT…) of the last call that failed; 0
    // before any failure.
    int lastFailure() const { return failure; }
    // Whether that failure says the file cannot be reached now (input/output, a full disk, a file
    // that cannot be opened, a lock held elsewhere) rather than anything about its content.
    bool lastFailureIsTransient() const;

    // While set, a running statement asks `stop` every few thousand steps and is abandoned when it
    // answers true (a query then returns the rows read so far). An empty function removes it.
    void setInterruptCheck(std::function<bool()> stop);

private:
    explicit SQLiteDB(sqlite3* handle);
    std::optional<Rows> fetch(const QString& sql, const Params& params, bool stopOnError);

    void noteFailure(int code);

    sqlite3* db = nullptr;
    std::function<bool()> interruptCheck;
    int failure = 0;
};
