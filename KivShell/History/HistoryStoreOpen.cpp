// Opening the history's database at start, or again once it can be written: what is found at its
// name is checked, moved aside when damaged, and the user is told once when the history cannot
// keep shots.
#include "KivShell/History/HistoryStore.h"

#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/SQLiteDB.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "Platform/Log.h"

#include <QFileInfo>

void HistoryStore::openDatabase()
{
    using HistoryDatabase::Health;
    sweepAllowed = false;
    openedCleanly = false;
    writable = false;
    const QString path = dir + '/' + HistoryDatabase::fileName();
    std::optional<QString> movedAside;
    // A link (or anything but a plain file) at the database's name is moved away, never followed.
    if (HistoryDatabase::isNotPlainFile(dir)) {
        movedAside = HistoryDatabase::moveAside(dir);
        if (!movedAside) {
            historyUnavailable(QStringLiteral("the database's name is taken by something else"));
            return;
        }
    }
    const bool hadContent = QFileInfo(path).size() > 0;
    db = HistoryDatabase::openWritable(dir);
    if (db && hadContent) {
        const Health health = HistoryDatabase::check(*db);
        if (health == Health::newer) {
            // Written by a newer version: shown as it is, never written to.
            db = HistoryDatabase::openReadOnly(dir);
            fullText = db && db->queryChecked(QStringLiteral("SELECT 1 FROM shot_text LIMIT 1")).has_value();
            readers.open([this] { return HistoryDatabase::openReadOnly(dir); });
            qCWarning(lcHistory, "KivShell: history written by a newer version; opened read-only");
            notifyOnce(Lang::pick(QStringLiteral("History is from a newer version of Vantle"),
                           QStringLiteral("Lịch sử thuộc phiên bản Vantle mới hơn")),
                Lang::pick(QStringLiteral("It is shown read-only; new shots are not added to it."),
                    QStringLiteral("Chỉ xem được; ảnh mới không được thêm vào.")));
            return;
        }
        if (health == Health::unavailable) {
            // A full disk or a failing read is no verdict on the file: it stays where it is, and
            // the next write tries to open it again.
            retryOpen = true;
            historyUnavailable(QStringLiteral("the database cannot be read now"));
            return;
        }
        if (health == Health::damaged || health == Health::foreign) {
            db.reset();
            movedAside = HistoryDatabase::moveAside(dir);
            if (!movedAside) {
                historyUnavailable(QStringLiteral("a damaged database could not be moved aside"));
                return;
            }
            qCWarning(lcHistory).noquote() << QStringLiteral("KivShell: history database ")
                    + (health == Health::damaged ? QStringLiteral("damaged")
                                                 : QStringLiteral("of another schema"))
                    + QStringLiteral("; moved to ") + *movedAside;
            db = HistoryDatabase::openWritable(dir);
        }
    }
    if (!db) {
        retryOpen = true;
        historyUnavailable(QStringLiteral("the database cannot be opened"));
        return;
    }
    const bool hasFTS = HistoryDatabase::createSchema(*db, options.fullTextModule);
    fullText = hasFTS;
    HistoryDatabase::migrate(*db, hasFTS);
    if (HistoryDatabase::indexPrefixes(*db, hasFTS) == HistoryDatabase::PrefixIndexes::failed)
        qCWarning(lcHistory).noquote() << QStringLiteral(
            "KivShell: the search's prefix indexes could not be added; tried again next start");
    if (HistoryDatabase::check(*db) != Health::sound) {
        db.reset();
        retryOpen = true;
        historyUnavailable(QStringLiteral("the database's tables cannot be written"));
        return;
    }
    retryOpen = false;
    writable = true;
    openedCleanly = !movedAside;
    readers.open([this] { return HistoryDatabase::openReadOnly(dir); });
    // Only a database that was there, opened, passed its checks and holds rows says which files
    // are unreferenced; an empty one (emptied, or put back from elsewhere) says nothing.
    if (hadContent && !movedAside && HistoryDatabase::readCount(*db) > 0) {
        sweepAllowed = true;
        return;
    }
    // A new or empty database: the private copies still on disk are the only copies of unsaved
    // shots.
    const int restored = HistoryRecorder::restorePrivateCopies(*db, hasFTS, dir);
    qCInfo(lcHistory).noquote() << QStringLiteral(
        "KivShell: history database without rows; %1 private copies recorded again")
                                       .arg(restored);
    if (movedAside) {
        notifyOnce(Lang::pick(QStringLiteral("History was damaged and has been started anew"),
                       QStringLiteral("Lịch sử bị hỏng và đã được tạo lại")),
            Lang::pick(QStringLiteral("The old file is kept at %1"), QStringLiteral("Tệp cũ được giữ ở %1"))
                .arg(*movedAside));
    }
}

void HistoryStore::historyUnavailable(const QString& why)
{
    db.reset();
    qCWarning(lcHistory).noquote() << QStringLiteral("KivShell: history not available: ") + why;
    notifyOnce(
        Lang::pick(QStringLiteral("History is not available"), QStringLiteral("Không dùng được Lịch sử")),
        Lang::pick(QStringLiteral("Its folder cannot be written. Shots are still saved and copied."),
            QStringLiteral("Không ghi được vào thư mục của nó. Ảnh vẫn được lưu và chép như thường.")));
}

void HistoryStore::notifyOnce(const QString& title, const QString& subtitle)
{
    if (notified.exchange(true))
        return;
    onMain([title, subtitle] {
        const auto toast = Kiv::shared().toast;
        toast(title, subtitle, KivMood::error);
    });
}
