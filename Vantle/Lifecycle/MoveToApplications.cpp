/*
 * Decides from the running program's path whether to offer a move into the applications folder,
 * and carries the move out. wouldAsk filters out the cases that need no question, and moveIfNeeded
 * then goes through fixed steps: ask, make the folder, install the copy, arrange its start, trash
 * the old file, report the new place, quit. A failure up to arranging the start shows an alert and
 * leaves this copy running; a refused Trash after that does not stop the move. The functions in
 * Services do the outside work.
 */
#include "Vantle/Lifecycle/MoveToApplications.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivShell/Support/LaunchAtLogin.h"
#include "Platform/HomeTrash.h"
#include "Platform/Log.h"
#include "Platform/ProgramInstall.h"
#include "Platform/Relaunch.h"
#include "Platform/UserDefaults.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace MoveToApplicationsLocal {

// cleanPath drops a closing slash except for the root, so "/opt/" and "/opt" both give "/opt/",
// while "/" stays "/" and gets no second one.
QString withSlash(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

// Compares text only and follows no links. The closing slash keeps "/opt2/vantle" from counting as
// under "/opt". An empty folder has to be refused first: withSlash would turn it into "/", which
// matches every absolute path.
bool isUnder(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && path.startsWith(withSlash(folder));
}

MoveToApplications::Answer askToMove(const QString& location)
{
    QMessageBox alert;
    alert.setObjectName(QStringLiteral("KivMoveOffer"));
    alert.setIcon(QMessageBox::Question);
    alert.setWindowTitle(QStringLiteral("Vantle"));
    alert.setText(Lang::pick(QStringLiteral("Move Vantle to your Applications folder?"),
        QStringLiteral("Chuyển Vantle vào thư mục Applications?")));
    alert.setInformativeText(Lang::pick(
        QStringLiteral("Vantle is running from %1. In Applications it opens at login and updates normally.")
            .arg(location),
        QStringLiteral("Vantle đang chạy từ %1. Đặt trong Applications thì app tự mở khi bật máy và cập nhật "
                       "bình thường.")
            .arg(location)));
    QPushButton* move = alert.addButton(
        Lang::pick(QStringLiteral("Move to Applications"), QStringLiteral("Chuyển vào Applications")),
        QMessageBox::AcceptRole);
    QPushButton* later = alert.addButton(
        Lang::pick(QStringLiteral("Not Now"), QStringLiteral("Để sau")), QMessageBox::RejectRole);
    move->setObjectName(QStringLiteral("move"));
    later->setObjectName(QStringLiteral("notNow"));
    auto* dontAsk
        = new QCheckBox(Lang::pick(QStringLiteral("Don't ask again"), QStringLiteral("Không hỏi lại")));
    dontAsk->setObjectName(QStringLiteral("dontAskAgain"));
    alert.setCheckBox(dontAsk);
    alert.setDefaultButton(move);
    alert.setEscapeButton(later);
    alert.show();
    alert.raise();
    alert.activateWindow();
    alert.exec();
    // The box is read whichever button was pressed, so "Not Now" with the tick ends the offers for
    // good. Escape counts as "Not Now".
    return { alert.clickedButton() == move, dontAsk->isChecked() };
}

void reportMoveFailure()
{
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Vantle"),
        Lang::pick(QStringLiteral("Couldn't move Vantle"), QStringLiteral("Không chuyển được Vantle")));
    alert.setObjectName(QStringLiteral("KivMoveFailed"));
    alert.setInformativeText(Lang::pick(
        QStringLiteral("Drag Vantle into the Applications folder yourself, then open it from there."),
        QStringLiteral("Hãy kéo Vantle vào thư mục Applications rồi mở lại từ đó.")));
    alert.addButton(QMessageBox::Ok);
    alert.show();
    alert.raise();
    alert.activateWindow();
    alert.exec();
}

// Runs modally before the quit, so the new copy, which starts only after this process has ended,
// waits until the user closes this alert.
void reportOldCopyStays(const QString& source)
{
    QMessageBox alert(QMessageBox::Information, QStringLiteral("Vantle"),
        Lang::pick(QStringLiteral("The old copy of Vantle is still there"),
            QStringLiteral("Bản cũ của Vantle vẫn còn đó")));
    alert.setObjectName(QStringLiteral("KivOldCopyStays"));
    alert.setInformativeText(Lang::pick(
        QStringLiteral("It could not be moved to the Trash. You can delete %1 yourself.").arg(source),
        QStringLiteral("Không chuyển được nó vào Thùng rác. Bạn có thể tự xoá %1.").arg(source)));
    alert.addButton(QMessageBox::Ok);
    alert.show();
    alert.raise();
    alert.activateWindow();
    alert.exec();
}

} // namespace MoveToApplicationsLocal

MoveToApplications::Services MoveToApplications::Services::standard()
{
    Services s;
    // canonicalFilePath() is empty when the file no longer exists; wouldAsk then makes no offer.
    s.programFile = [] { return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath(); };
    s.targetFolder = [] {
        const QString test = qEnvironmentVariable(targetVariable);
        return test.isEmpty() ? QDir::homePath() + QStringLiteral("/Applications") : test;
    };
    // The account's home as the session names it: a home moved for this session is the one the
    // user sees and means.
    s.realHome = [] { return QDir::homePath(); };
    s.downloadsFolder = [] { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); };
    s.sandboxed = &Distribution::isSandboxed;
    s.ask = &MoveToApplicationsLocal::askToMove;
    s.reportFailure = &MoveToApplicationsLocal::reportMoveFailure;
    s.isOnReadOnlyMount = &ProgramInstall::isOnReadOnlyMount;
    s.moveToTrash = &HomeTrash::moveToTrash;
    s.reportOldCopyStays = &MoveToApplicationsLocal::reportOldCopyStays;
    s.relaunch = &Relaunch::startAfterThisProcess;
    s.moved = [](const QString& target) { LaunchAtLogin::moveProgram(target); };
    s.quit = [] { QCoreApplication::quit(); };
    return s;
}

MoveToApplications::MoveToApplications(Services services)
    : s(std::move(services))
{ }

UserDefaults& MoveToApplications::defaults() const
{
    return s.defaults ? *s.defaults : UserDefaults::standard();
}

QString MoveToApplications::targetFolder() const
{
    return QDir::cleanPath(
        s.targetFolder ? s.targetFolder() : QDir::homePath() + QStringLiteral("/Applications"));
}

// Looks in the program's own folder and up to seven above it, stopping early at the root. For
// "/home/u/src/build/bin/vantle-app" with the cache in "build", the first round checks "bin" and
// the second returns true.
bool MoveToApplications::isInBuildTree(const QString& program)
{
    QDir folder = QFileInfo(program).absoluteDir();
    for (int depth = 0; depth < 8; ++depth) {
        if (QFileInfo(folder.filePath(QStringLiteral("CMakeCache.txt"))).isFile())
            return true;
        if (!folder.cdUp())
            break;
    }
    return false;
}

// Compares the folder without the file name: "/home/u/.local/libexec/vantle/vantle-app" counts as
// installed, a file in a folder below that one does not.
bool MoveToApplications::isInstalled(const QString& program)
{
    return QFileInfo(program).absolutePath().endsWith(QStringLiteral("/libexec/vantle"));
}

bool MoveToApplications::isInPlace(const QString& program) const
{
    using MoveToApplicationsLocal::isUnder;
    // A sandbox's package manager owns where the program lives.
    if (s.sandboxed && s.sandboxed())
        return true;
    const QString home = s.realHome ? s.realHome() : QDir::homePath();
    // The target folder can be redirected by the environment variable, so ~/Applications is tested
    // as well. The build tree comes last because it has to look at the disk, which a match on the
    // path alone spares.
    return isUnder(program, targetFolder()) || isUnder(program, home + QStringLiteral("/Applications"))
        || isUnder(program, QStringLiteral("/usr")) || isUnder(program, QStringLiteral("/opt"))
        || isInstalled(program) || isInBuildTree(program);
}

QString MoveToApplications::runningLocationText(const QString& program) const
{
    if (s.isOnReadOnlyMount && s.isOnReadOnlyMount(program))
        return Lang::pick(QStringLiteral("the disk image"), QStringLiteral("file cài đặt"));
    const QString downloads = s.downloadsFolder ? s.downloadsFolder() : QString();
    // The name test catches any folder called "Downloads"; the second test catches the session's
    // own download folder when it has another name.
    if (program.contains(QStringLiteral("/Downloads/"))
        || MoveToApplicationsLocal::isUnder(program, downloads))
        return Lang::pick(QStringLiteral("your Downloads folder"), QStringLiteral("thư mục Tải về"));
    return QFileInfo(program).absoluteDir().dirName();
}

bool MoveToApplications::wouldAsk() const
{
    if (defaults().boolValue(dontAskKey).value_or(false))
        return false;
    // A missing programFile gives an empty path and so no offer. A true result therefore promises
    // moveIfNeeded that both programFile and ask are set, and it calls them without testing again.
    const QString source = s.programFile ? s.programFile() : QString();
    return !source.isEmpty() && !isInPlace(source) && s.ask;
}

bool MoveToApplications::moveIfNeeded()
{
    if (!wouldAsk())
        return false;
    UserDefaults& store = defaults();
    const QString source = s.programFile();

    const Answer answer = s.ask(runningLocationText(source));
    // Stored before the answer about moving is looked at, so the choice is kept for a yes, a no
    // and a move that fails later.
    if (answer.dontAskAgain)
        store.setBool(dontAskKey, true);
    if (!answer.move)
        return false;

    const QString folder = targetFolder();
    const QString target = folder + u'/' + QFileInfo(source).fileName();
    // Shows the alert, if there is one, and gives the false that lets the launch go on in this
    // copy.
    const auto failed = [this] {
        if (s.reportFailure)
            s.reportFailure();
        return false;
    };
    if (!QDir().mkpath(folder))
        return failed();
    const ProgramInstall::Result result = ProgramInstall::install(source, target);
    if (result != ProgramInstall::Result::done) {
        qCWarning(lcApp, "the move into the applications folder failed (%d)", int(result));
        return failed();
    }
    // Nothing is removed before the copy has its starter: without one, this copy keeps running.
    if (!s.relaunch || !s.relaunch(target))
        return failed();
    // A file on a read-only mount cannot be moved away, so the Trash is not tried and the user
    // gets no notice about an old copy.
    const bool readOnly = s.isOnReadOnlyMount && s.isOnReadOnlyMount(source);
    if (!readOnly && s.moveToTrash && !s.moveToTrash(source)) {
        qCInfo(lcApp, "the program's old copy stays where it was: the Trash refused it");
        if (s.reportOldCopyStays)
            s.reportOldCopyStays(source);
    }
    if (s.moved)
        s.moved(target);
    // QCoreApplication::quit() has no effect before the event loop runs, so at the start of a
    // launch the caller must also heed the true returned below.
    if (s.quit)
        s.quit();
    return true;
}
