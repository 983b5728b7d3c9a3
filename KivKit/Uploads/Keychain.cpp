/*
 * Writes, reads and deletes secrets through SecretStore, either blocking the caller or
 * asynchronously. Both ways end in the same two helpers, writeWithin and readWithin. The blocking
 * calls run them on the calling thread with the full time limit; the asynchronous ones pass
 * through runLimited, which puts them on one serial queue and lets their answer race a timer. The
 * limit is shared by both ways and is read when a call is made, so changing it affects later calls
 * only.
 */
#include "KivKit/Uploads/Keychain.h"

#include "KivKit/Language/Lang.h"
#include "Platform/MainQueue.h"
#include "Platform/SecretStore.h"
#include "Platform/SerialQueue.h"

#include <atomic>
#include <memory>

namespace KeychainLocal {

const QString schema = QString::fromLatin1(Keychain::serviceName);

// Atomic because blocking calls read it on worker threads while another thread may set it.
std::atomic<long long> limitMs { 30'000 };

// Never destroyed: a call stuck in a keyring that ignores even its cancellation must not hold up
// the end of the process.
SerialQueue& queue()
{
    static SerialQueue* const keychain = new SerialQueue(QStringLiteral("app.olvenna.vantle.keychain"));
    return *keychain;
}

Keychain::Status statusOf(SecretStore::Result result)
{
    switch (result) {
    case SecretStore::Result::ok:
        return Keychain::Status::ok;
    case SecretStore::Result::locked:
        return Keychain::Status::locked;
    case SecretStore::Result::unavailable:
        return Keychain::Status::unavailable;
    // Leaves the switch for the return below. With no default case, the compiler can warn when a
    // new result is not handled here.
    case SecretStore::Result::timedOut:
        break;
    }
    return Keychain::Status::noAnswer;
}

// Runs `call` on the keychain's thread with what is left of the time limit and hands its answer
// to `done` on the main thread; when the limit passes first (a call before it still hangs), `done`
// hears `late` instead, and the call, not started yet, is skipped.
template <typename Result>
void runLimited(
    std::function<Result(std::chrono::milliseconds)> call, Result late, std::function<void(Result)> done)
{
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds limit = Keychain::timeout();
    // Counted from the request, not from its turn in the queue: with a limit of 30 s, a call that
    // waited 12 s behind others has 18 s left.
    const Clock::time_point deadline = Clock::now() + limit;
    // Shared by the two copies of `finish`, the timer's and the queue's, so whichever comes first
    // answers and the other does nothing. A plain bool is enough because both run on the main
    // thread.
    auto answered = std::make_shared<bool>(false);
    auto finish = [answered, done = std::move(done)](Result result) {
        if (std::exchange(*answered, true))
            return;
        // An empty `done` is allowed; the answer is then dropped.
        if (done)
            done(std::move(result));
    };
    // A little after the call's own limit, so that its own answer normally comes first.
    MainQueue::after(limit + std::chrono::milliseconds(500), [finish, late] { finish(late); });
    queue().async([call = std::move(call), deadline, late, finish] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // With no time left the store is not touched, so a write that waited too long is not
        // started after its caller was told it failed. A call already running is not stopped by
        // the timer above, which only reports `late`.
        Result result = left.count() > 0 ? call(left) : late;
        MainQueue::async([finish, result = std::move(result)] { finish(result); });
    });
}

Keychain::Status writeWithin(const QString& value, const QString& account, std::chrono::milliseconds limit)
{
    // An empty text is never stored; it removes the item instead.
    if (value.isEmpty())
        return statusOf(SecretStore::clear(schema, account, limit));
    // Lookup and deletion go by schema and account alone, so the label plays no part in finding
    // the item.
    const QString label = QStringLiteral("Vantle: ") + account;
    return statusOf(SecretStore::store(schema, account, label, value, limit));
}

Keychain::Answer readWithin(const QString& account, std::chrono::milliseconds limit)
{
    const SecretStore::Found found = SecretStore::lookup(schema, account, limit);
    return { statusOf(found.result), found.secret };
}

} // namespace KeychainLocal

namespace Keychain {

Status write(const QString& value, const QString& account)
{
    return KeychainLocal::writeWithin(value, account, timeout());
}

Answer read(const QString& account)
{
    return KeychainLocal::readWithin(account, timeout());
}

bool set(const QString& value, const QString& account)
{
    return write(value, account) == Status::ok;
}

std::optional<QString> get(const QString& account)
{
    // The status is lost here: a missing item and a locked keyring both give no value. Use read()
    // where the difference matters.
    return read(account).value;
}

void writeAsync(const QString& value, const QString& account, std::function<void(Status)> done)
{
    // The lambda holds its own copies of the value and account, since it runs after this function
    // has returned.
    KeychainLocal::runLimited<Status>(
        [value, account](
            std::chrono::milliseconds limit) { return KeychainLocal::writeWithin(value, account, limit); },
        Status::noAnswer, std::move(done));
}

void readAsync(const QString& account, std::function<void(Answer)> done)
{
    KeychainLocal::runLimited<Answer>(
        [account](std::chrono::milliseconds limit) { return KeychainLocal::readWithin(account, limit); },
        Answer { Status::noAnswer, std::nullopt }, std::move(done));
}

std::chrono::milliseconds timeout()
{
    return std::chrono::milliseconds(KeychainLocal::limitMs.load());
}

void setTimeout(std::chrono::milliseconds limit)
{
    // Calls already under way keep the limit they started with. With zero or less, asynchronous
    // calls are answered `noAnswer` without reaching the store.
    KeychainLocal::limitMs = limit.count();
}

QString failureText(Status status)
{
    switch (status) {
    case Status::ok:
        return {};
    case Status::locked:
        return Lang::pick(
            QStringLiteral("The keyring was not unlocked, or its prompt was cancelled. Unlock it "
                           "(or create a “login” keyring), then try again."),
            QStringLiteral(
                "Kho khoá chưa được mở khoá, hoặc hộp thoại của nó đã bị huỷ. Hãy mở khoá (hoặc tạo "
                "kho khoá “login”) rồi thử lại."));
    case Status::unavailable:
        return Lang::pick(QStringLiteral("No keyring answered (is a Secret Service running?)."),
            QStringLiteral("Không có kho khoá nào trả lời (Secret Service đã chạy chưa?)."));
    case Status::noAnswer:
        break;
    }
    return Lang::pick(
        QStringLiteral("The keyring did not answer in time."), QStringLiteral("Kho khoá không trả lời kịp."));
}

} // namespace Keychain
