// Renaming a saved shot, saving it to a chosen place and writing temporary export files.
#include "ShotFiles.h"

#include "KivKit/Files/DialogFolder.h"
#include "KivKit/Files/FileClaim.h"
#include "KivShell/History/HistoryStore.h"
#include "KivShell/Saving/RenamePrompt.h"

#include "KivKit/Files/FileNamer.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Shot/ShotNames.h"
#include "KivKit/UI/ToastCenter.h"
#include "Platform/AtomicFile.h"
#include "Platform/MainQueue.h"
#include "Platform/PrivateTemp.h"
#include "Platform/SerialQueue.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ShotFiles {

namespace {

bool sameFile(const QString& a, const QString& b)
{
    struct stat first { };
    struct stat second { };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

void complete(const Completion& completion, std::optional<QString> file)
{
    MainQueue::async([completion, file] {
        if (completion)
            completion(file);
    });
}

QString defaultExtension(const ShotPtr& shot)
{
    const ImageFormatChoice format = AppSettings::shared().imageFormat();
    if (format == ImageFormatChoice::png || shot->hasAlpha)
        return QStringLiteral("png");
    if (format == ImageFormatChoice::jpeg)
        return QStringLiteral("jpg");
    return ImageCodec::isPhotoLike(shot->image) ? QStringLiteral("jpg") : QStringLiteral("png");
}

// A new file in the private temporary folder; none when it cannot be written.
std::optional<QString> writeTemporaryFile(const QString& name, const std::optional<Encoded>& encoded)
{
    if (!encoded)
        return std::nullopt;
    const QString folder = PrivateTemp::folder();
    return FileClaim::create(
        folder + QLatin1Char('/') + name + QLatin1Char('.') + encoded->extension, encoded->bytes, true)
        .path;
}

} // namespace

RenameResult rename(
    const QString& file, const QString& typedName, const std::function<void(const QString&)>& commit)
{
    const QFileInfo info(file);
    const QString extension = info.suffix();
    QString base = typedName;
    const qsizetype dot = typedName.lastIndexOf(QLatin1Char('.'));
    if (!extension.isEmpty() && dot >= 0
        && typedName.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0)
        base = typedName.left(dot);
    const std::optional<QString> clean = FileNamer::sanitize(base);
    if (!clean)
        return { file, {} };
    QString target = info.path() + QLatin1Char('/') + *clean;
    if (!extension.isEmpty())
        target += QLatin1Char('.') + extension;
    if (QDir::cleanPath(target) == QDir::cleanPath(info.absoluteFilePath()))
        return { file, {} };

    const QByteArray source = QFile::encodeName(file);
    // Only where both spellings name this very file (a case-insensitive volume) is the move made
    // in place; anywhere else the new name must be free, as for any other rename.
    if (sameFile(file, target)) {
        if (::rename(source.constData(), QFile::encodeName(target).constData()) != 0)
            return { file, FileClaim::errorText(errno) };
        if (commit)
            commit(target);
        return { target, {} };
    }
    const bool folder = info.isDir() && !info.isSymLink();
    if (!folder) {
        // The new name is linked to the file first and the old one goes last, so that whatever
        // `commit` records names a file that exists at every moment.
        const FileClaim::Created linked = FileClaim::linkTo(file, target);
        if (linked.path) {
            if (commit)
                commit(*linked.path);
            ::unlink(source.constData());
            return { *linked.path, {} };
        }
        // A file system without hard links takes the claim-and-rename road below.
        if (!AtomicFile::lacksLinks(linked.errorCode))
            return { file, linked.error };
    }
    const FileClaim::Result claimed
        = FileClaim::claim(target, folder ? FileClaim::Kind::folder : FileClaim::Kind::file);
    if (!claimed.path)
        return { file, claimed.error };
    const QByteArray destination = QFile::encodeName(*claimed.path);
    // Replaces only the empty claim made a moment ago.
    if (::rename(source.constData(), destination.constData()) != 0) {
        const int error = errno;
        if (folder)
            ::rmdir(destination.constData());
        else
            ::unlink(destination.constData());
        return { file, FileClaim::errorText(error) };
    }
    if (commit)
        commit(*claimed.path);
    return { *claimed.path, {} };
}

void promptRename(ShotPtr shot, Completion completion)
{
    // Both are owned here: the caller (a toast button, a menu row) may be gone when the prompt
    // returns.
    const auto answer = [&completion](std::optional<QString> file) {
        if (completion)
            completion(file);
    };
    if (!shot || !shot->fileURL || !QFileInfo::exists(*shot->fileURL)) {
        answer(std::nullopt);
        return;
    }
    const QString file = *shot->fileURL;
    RenamePrompt prompt(file);
    const std::optional<QString> typed = prompt.ask();
    if (!typed) {
        answer(std::nullopt);
        return;
    }
    // The row follows the file before the old name goes: it never names a missing file.
    const RenameResult result = rename(file, *typed, [&shot](const QString& renamed) {
        shot->fileURL = renamed;
        HistoryStore& history = HistoryStore::shared();
        history.record(shot);
        history.flush();
    });
    if (result.failed()) {
        ToastCenter::shared().show(
            Lang::pick(QStringLiteral("Could not rename"), QStringLiteral("Không đổi tên được")),
            result.error, KivMood::error, 5.0);
        answer(std::nullopt);
        return;
    }
    if (result.file == file) {
        answer(std::nullopt);
        return;
    }
    answer(result.file);
}

void saveElsewhere(const ShotPtr& shot, Completion completion)
{
    if (!shot) {
        complete(completion, std::nullopt);
        return;
    }
    const QString extension = defaultExtension(shot);
    const QString folder = AppSettings::shared().saveFolderURL();
    const QString proposal
        = QFileInfo(uniqueURL(folder + QLatin1Char('/') + fileName(shot) + QLatin1Char('.') + extension))
              .fileName();

    auto* dialog = new QFileDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(extension == QLatin1String("jpg")
            ? Lang::pick(QStringLiteral("JPEG image"), QStringLiteral("Ảnh JPEG"))
                + QStringLiteral(" (*.jpg *.jpeg)")
            : Lang::pick(QStringLiteral("PNG image"), QStringLiteral("Ảnh PNG"))
                + QStringLiteral(" (*.png)"));
    dialog->setDefaultSuffix(extension);
    dialog->setDirectory(DialogFolder::start(folder));
    dialog->selectFile(proposal);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, shot, completion](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty()) {
            if (completion)
                completion(std::nullopt);
            return;
        }
        writeToChosenFile(shot, chosen.first(), completion);
    });
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

void writeToChosenFile(const ShotPtr& shot, const QString& chosen, Completion completion)
{
    QString extension = QFileInfo(chosen).suffix().toLower();
    if (extension.isEmpty())
        extension = defaultExtension(shot);
    // The bytes follow the chosen name, whatever the format setting says.
    EncodeSettings settings = EncodeSettings::current();
    settings.format = (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        ? ImageFormatChoice::jpeg
        : ImageFormatChoice::png;
    queue().async([shot, chosen, completion, settings, image = shot->image, scale = shot->scale,
                      hasAlpha = shot->hasAlpha] {
        const std::optional<Encoded> encoded = encode(image, scale, hasAlpha, settings);
        if (!encoded) {
            keepUnsaved(shot, std::nullopt);
            complete(completion, std::nullopt);
            return;
        }
        // The user confirmed replacing an existing file in the dialog: write exactly there. A
        // failed write leaves the old file as it was.
        if (const int error = AtomicFile::writeChecked(chosen, encoded->bytes)) {
            keepUnsaved(shot, FileClaim::errorText(error));
            complete(completion, std::nullopt);
            return;
        }
        MainQueue::async([shot, chosen, completion] {
            shot->fileURL = chosen;
            HistoryStore::shared().record(shot);
            if (completion)
                completion(chosen);
        });
    });
}

void writeTemporary(const ShotPtr& shot, Completion completion)
{
    if (!shot) {
        complete(completion, std::nullopt);
        return;
    }
    const EncodeSettings settings = EncodeSettings::current();
    const QString name = ShotNames::templateName(*shot);
    queue().async(
        [completion, settings, name, image = shot->image, scale = shot->scale, hasAlpha = shot->hasAlpha] {
            complete(completion, writeTemporaryFile(name, encode(image, scale, hasAlpha, settings)));
        });
}

std::optional<QString> writeTemporarySync(const ShotPtr& shot)
{
    if (!shot)
        return std::nullopt;
    return writeTemporaryFile(ShotNames::templateName(*shot), encode(shot));
}

void showKeptToast(const std::optional<QString>& reason, const ShotPtr& kept)
{
    const QString where = Lang::pick(
        QStringLiteral("The shot is kept in History."), QStringLiteral("Ảnh vẫn được giữ trong Lịch sử."));
    // Where the shot is comes first: a long reason (a path, a system message) may be cut at the
    // end of the card, never that.
    const QString subtitle = reason ? where + QLatin1Char(' ') + *reason + QLatin1Char('.') : where;
    const QString title
        = Lang::pick(QStringLiteral("Could not save the image"), QStringLiteral("Không lưu được ảnh"));
    // Without widgets (a command-line use of the library) the hub's plain toast says it.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const auto toast = Kiv::shared().toast;
        toast(title, kept ? subtitle : reason, KivMood::error);
        return;
    }
    if (!kept) {
        ToastCenter::shared().show(title, reason, KivMood::error, 5.0);
        return;
    }
    ToastCenter::shared().show(title, subtitle, KivMood::error, 5.0,
        Lang::pick(QStringLiteral("Save Elsewhere…"), QStringLiteral("Lưu chỗ khác…")),
        [kept] { saveElsewhere(kept); });
}

} // namespace ShotFiles
