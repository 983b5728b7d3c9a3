/*
 * Wraps one SQLite handle behind calls that report failure through their return values, converting
 * values to and from SQLite's storage classes on the way. Parameterised statements go through
 * prepare, which compiles and binds; run steps the result once, while query and queryChecked share
 * fetch, which reads it to the end. These paths record a failing result code in one shared field,
 * which lastFailureIsTransient later classifies. The full-text calls talk to FTS5 directly and
 * leave that field alone, and the interrupt check lets SQLite call back into this object while a
 * statement runs.
 */
#include "SQLiteDB.h"

#include "Platform/Log.h"

#include <QFile>

#include <sqlite3.h>

#include <vector>

namespace {

void logLine(const QString& line)
{
    qCWarning(lcHistory).noquote() << line;
}

} // namespace

// Follows the order of the alternatives in Storage, so the two must change together; index 0, the
// monostate, falls to the default.
SQLiteDB::Value::Kind SQLiteDB::Value::kind() const
{
    switch (storage.index()) {
    case 1:
        return Kind::text;
    case 2:
        return Kind::integer;
    case 3:
        return Kind::real;
    case 4:
        return Kind::blob;
    default:
        return Kind::null;
    }
}

std::optional<QString> SQLiteDB::Value::asText() const
{
    if (const auto* text = std::get_if<QString>(&storage))
        return *text;
    return std::nullopt;
}

std::optional<qint64> SQLiteDB::Value::asInteger() const
{
    if (const auto* number = std::get_if<qint64>(&storage))
        return *number;
    // The bound lies just inside the qint64 limit of about 9.223e18, and the negated test also
    // catches NaN, for which the comparisons are false. So 2.9 gives 2, -2.9 gives -2 and 1e19
    // gives nothing.
    if (const auto* real = std::get_if<double>(&storage)) {
        // Out of range (or NaN) a truncation would be undefined.
        if (!(*real > -9.2e18 && *real < 9.2e18))
            return std::nullopt;
        return static_cast<qint64>(*real);
    }
    return std::nullopt;
}

std::optional<double> SQLiteDB::Value::asReal() const
{
    if (const auto* real = std::get_if<double>(&storage))
        return *real;
    if (const auto* number = std::get_if<qint64>(&storage))
        return static_cast<double>(*number);
    return std::nullopt;
}

std::optional<QByteArray> SQLiteDB::Value::asBlob() const
{
    if (const auto* bytes = std::get_if<QByteArray>(&storage))
        return *bytes;
    return std::nullopt;
}

void SQLiteDB::StatementDeleter::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

SQLiteDB::SQLiteDB(sqlite3* handle)
    : db(handle)
{ }

SQLiteDB::~SQLiteDB()
{
    // Statements from prepare must be gone by now: sqlite3_close refuses to close a connection
    // that still has an unfinalized one.
    if (db)
        sqlite3_close(db);
}

std::unique_ptr<SQLiteDB> SQLiteDB::open(const QString& path, bool readOnly)
{
    sqlite3* handle = nullptr;
    const int flags = readOnly ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX)
                               : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    const int result = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr);
    if (result != SQLITE_OK) {
        logLine(QStringLiteral("KivShell: cannot open ") + path);
        // SQLite usually hands back a handle even when opening fails, and it has to be closed to
        // be released.
        if (handle)
            sqlite3_close(handle);
        return nullptr;
    }
    std::unique_ptr<SQLiteDB> connection(new SQLiteDB(handle));
    connection->exec(QStringLiteral("PRAGMA busy_timeout=2000"));
    if (!readOnly) {
        connection->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        connection->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    return connection;
}

bool SQLiteDB::exec(const QString& sql)
{
    if (!db)
        return false;
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        noteFailure(result);
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(result));
        logLine(QStringLiteral("KivShell SQLite: ") + text + QStringLiteral(" in ") + sql.left(80));
        sqlite3_free(message);
        return false;
    }
    return true;
}

SQLiteDB::Statement SQLiteDB::prepare(const QString& sql, const Params& params)
{
    if (!db)
        return nullptr;
    sqlite3_stmt* raw = nullptr;
    if (const int result = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr);
        result != SQLITE_OK) {
        noteFailure(result);
        logLine(QStringLiteral("KivShell SQLite prepare: ") + QString::fromUtf8(sqlite3_errmsg(db))
            + QStringLiteral(" in ") + sql.left(80));
        sqlite3_finalize(raw);
        return nullptr;
    }
    Statement statement(raw);
    int index = 1;
    for (const Value& value : params) {
        switch (value.kind()) {
        case Value::Kind::text: {
            const QByteArray utf8 = value.asText()->toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local buffer is
            // gone before the statement is stepped.
            sqlite3_bind_text(raw, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
            break;
        }
        case Value::Kind::integer:
            sqlite3_bind_int64(raw, index, *value.asInteger());
            break;
        case Value::Kind::real:
            sqlite3_bind_double(raw, index, *value.asReal());
            break;
        case Value::Kind::blob: {
            const QByteArray bytes = *value.asBlob();
            // A zero-length blob must stay a blob, not turn into NULL.
            sqlite3_bind_blob(
                raw, index, bytes.isEmpty() ? "" : bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        case Value::Kind::null:
            sqlite3_bind_null(raw, index);
            break;
        }
        ++index;
    }
    return statement;
}

bool SQLiteDB::run(const QString& sql, const Params& params)
{
    Statement statement = prepare(sql, params);
    if (!statement)
        return false;
    const int result = sqlite3_step(statement.get());
    // For a statement that returns rows, the first row counts as success and the rest are not
    // read.
    if (result == SQLITE_ROW || result == SQLITE_DONE)
        return true;
    noteFailure(result);
    logLine(QStringLiteral("KivShell SQLite: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    return false;
}

SQLiteDB::Rows SQLiteDB::query(const QString& sql, const Params& params)
{
    return fetch(sql, params, false).value_or(Rows());
}

std::optional<SQLiteDB::Rows> SQLiteDB::queryChecked(const QString& sql, const Params& params)
{
    return fetch(sql, params, true);
}

// Steps the statement to its end and copies each row out, since SQLite's column pointers do not
// survive the next step. With `checked`, a failed prepare or step gives nothing; without it, a
// failed prepare gives an empty list and a failed step the rows read so far.
std::optional<SQLiteDB::Rows> SQLiteDB::fetch(const QString& sql, const Params& params, bool checked)
{
    Statement statement = prepare(sql, params);
    if (!statement)
        return checked ? std::nullopt : std::optional<Rows>(Rows());
    sqlite3_stmt* raw = statement.get();
    const int columns = sqlite3_column_count(raw);
    QList<QString> names;
    names.reserve(columns);
    for (int column = 0; column < columns; ++column)
        names.append(QString::fromUtf8(sqlite3_column_name(raw, column)));

    Rows rows;
    int result = sqlite3_step(raw);
    while (result == SQLITE_ROW) {
        Row row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column) {
            Value value;
            switch (sqlite3_column_type(raw, column)) {
            case SQLITE_INTEGER:
                value = Value::integer(sqlite3_column_int64(raw, column));
                break;
            case SQLITE_FLOAT:
                value = Value::real(sqlite3_column_double(raw, column));
                break;
            case SQLITE_TEXT: {
                // The text is fetched before its length: sqlite3_column_text may convert the value
                // to UTF-8, and sqlite3_column_bytes then counts the converted bytes.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
                if (text)
                    value = Value::text(QString::fromUtf8(text, sqlite3_column_bytes(raw, column)));
                break;
            }
            case SQLITE_BLOB: {
                const void* bytes = sqlite3_column_blob(raw, column);
                const int length = sqlite3_column_bytes(raw, column);
                value = Value::blob(
                    bytes && length > 0 ? QByteArray(static_cast<const char*>(bytes), length) : QByteArray());
                break;
            }
            default:
                break;
            }
            row.insert(names[column], std::move(value));
        }
        rows.append(std::move(row));
        result = sqlite3_step(raw);
    }
    if (result != SQLITE_DONE)
        noteFailure(result);
    if (result != SQLITE_DONE && checked) {
        logLine(QStringLiteral("KivShell SQLite: ") + QString::fromUtf8(sqlite3_errmsg(db)));
        return std::nullopt;
    }
    return rows;
}

// Keeps the primary code, the low byte of an extended one: 266 (SQLITE_IOERR_READ) & 0xff is 10,
// SQLITE_IOERR. A later success does not reset the field, so it describes the latest failure, not
// the latest call.
void SQLiteDB::noteFailure(int code)
{
    failure = code & 0xff;
}

// An interrupted statement (SQLITE_INTERRUPT) and the initial 0 both take the default and count as
// not transient.
bool SQLiteDB::lastFailureIsTransient() const
{
    switch (failure) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_PROTOCOL:
        return true;
    default:
        return false;
    }
}

fts5_api* SQLiteDB::fullTextApi()
{
    if (!db)
        return nullptr;
    // FTS5 hands its interface out only through this statement.
    fts5_api* api = nullptr;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    const Statement statement(raw);
    // The step writes the interface's address into `api` through this bound pointer; FTS5 receives
    // the pointer only if the type string matches the one it asks for.
    sqlite3_bind_pointer(raw, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(raw);
    return api && api->iVersion >= 2 ? api : nullptr;
}

// Creates a tokenizer just for this call, runs it over the text and deletes it. A text without
// tokens gives an empty list, which is distinct from the absent result of a failure.
std::optional<QStringList> SQLiteDB::queryTokens(const QStringList& tokenizer, const QString& text)
{
    if (tokenizer.isEmpty())
        return std::nullopt;
    fts5_api* api = fullTextApi();
    if (!api)
        return std::nullopt;
    const QByteArray name = tokenizer.first().toUtf8();
    void* context = nullptr;
    fts5_tokenizer methods {};
    if (api->xFindTokenizer(api, name.constData(), &context, &methods) != SQLITE_OK)
        return std::nullopt;
    // Owns the UTF-8 arguments that the pointers below refer to, so it must be complete before
    // they are taken and alive until xCreate returns.
    std::vector<QByteArray> arguments;
    for (qsizetype index = 1; index < tokenizer.size(); ++index)
        arguments.push_back(tokenizer[index].toUtf8());
    std::vector<const char*> argumentPointers;
    for (const QByteArray& argument : arguments)
        argumentPointers.push_back(argument.constData());
    Fts5Tokenizer* made = nullptr;
    if (methods.xCreate(context, argumentPointers.data(), static_cast<int>(argumentPointers.size()), &made)
        != SQLITE_OK)
        return std::nullopt;
    QStringList tokens;
    const QByteArray utf8 = text.toUtf8();
    const int result = methods.xTokenize(made, &tokens, FTS5_TOKENIZE_QUERY | FTS5_TOKENIZE_PREFIX,
        utf8.constData(), static_cast<int>(utf8.size()),
        [](void* found, int flags, const char* token, int size, int, int) -> int {
            // A colocated token is an alternative at the previous token's position, such as a
            // synonym; skipping it keeps one token per position.
            if (!(flags & FTS5_TOKEN_COLOCATED))
                static_cast<QStringList*>(found)->append(QString::fromUtf8(token, size));
            return SQLITE_OK;
        });
    // Comes before the result is tested, so that a failed run releases the tokenizer too.
    methods.xDelete(made);
    if (result != SQLITE_OK)
        return std::nullopt;
    return tokens;
}

qint64 SQLiteDB::changes() const
{
    return db ? sqlite3_changes64(db) : 0;
}

void SQLiteDB::setInterruptCheck(std::function<bool()> stop)
{
    interruptCheck = std::move(stop);
    if (!db)
        return;
    if (!interruptCheck) {
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        return;
    }
    // SQLite calls this about every 4000 virtual machine instructions, within the running
    // statement; a non-zero answer ends that statement with SQLITE_INTERRUPT. The handler keeps
    // `this`, which stays valid because the object cannot be copied or moved and its destructor
    // closes the handle.
    sqlite3_progress_handler(
        db, 4000,
        [](void* context) -> int {
            const auto* self = static_cast<const SQLiteDB*>(context);
            return self->interruptCheck && self->interruptCheck() ? 1 : 0;
        },
        this);
}
