// The prompt at launch that brings back the drafts an abnormal end left behind.
#include "KivEditor/EditorDrafts.h"
#include "Platform/StandardFolders.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/PromptKeys.h"
#include "Platform/ContainedFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

std::unique_ptr<QMessageBox> EditorDrafts::makePrompt(int count)
{
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QStringLiteral("Vantle"));
    box->setText(count == 1 ? Lang::pick(QStringLiteral("Restore the shot you were editing?"),
                     QStringLiteral("Khôi phục ảnh đang chỉnh dở?"))
                            : Lang::pick(QStringLiteral("Restore the %1 shots you were editing?"),
                                QStringLiteral("Khôi phục %1 ảnh đang chỉnh dở?"))
                                  .arg(count));
    box->setInformativeText(Lang::pick(
        QStringLiteral("Vantle stopped unexpectedly last time. Your annotations were saved automatically."),
        QStringLiteral("Lần trước Vantle bị đóng đột ngột. Chú thích của bạn đã được lưu tự động.")));
    QPushButton* restore = box->addButton(
        Lang::pick(QStringLiteral("Restore"), QStringLiteral("Khôi phục")), QMessageBox::AcceptRole);
    box->addButton(Lang::pick(QStringLiteral("Keep in History"), QStringLiteral("Chỉ giữ trong Lịch sử")),
        QMessageBox::RejectRole);
    // Return restores; so do Escape and the window's close button: an answer given without a
    // choice keeps the annotations editable rather than flattening them.
    PromptKeys::assign(*box, restore, restore);
    // A message box sizes itself to its first line; the explanation reads better on fewer lines.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(380, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
            1, grid->columnCount());
    return box;
}

void EditorDrafts::setAside(const QString& url)
{
    // An unreadable draft may still hold work: it is kept where the user can find it.
    const auto folder = dataFolder ? dataFolder() : std::nullopt;
    if (!folder)
        return;
    const QString aside = QDir(*folder).filePath(QStringLiteral("Unreadable Drafts"));
    StandardFolders::makePrivateFolder(aside);
    const QString target = QDir(aside).filePath(QFileInfo(url).fileName());
    if (!QFileInfo::exists(target) && QFile::rename(url, target)) {
        auto toast = Kiv::shared().toast;
        if (toast)
            toast(Lang::pick(QStringLiteral("A draft could not be opened"),
                      QStringLiteral("Không mở được một bản nháp")),
                Lang::pick(QStringLiteral("It was kept in the folder “Unreadable Drafts”."),
                    QStringLiteral("Bản nháp được giữ trong thư mục “Unreadable Drafts”.")),
                KivMood::error);
        return;
    }
    ContainedFile::removeFolder(url);
}

EditorDocumentPtr EditorDrafts::asDraftedShot(const EditorDocumentPtr& read, const QString& url)
{
    // A draft is named after its shot's id: the restored shot keeps it, so that it records the one
    // history row of its capture rather than a second one. The shot is unsaved again: no package,
    // no file.
    const ShotPtr& shot = read->shot();
    const std::optional<QUuid> id = uuidFromText(QFileInfo(url).completeBaseName());
    auto drafted = std::make_shared<Shot>(shot->image, shot->scale, shot->date, shot->context,
        shot->sourceRect, std::nullopt, shot->hasAlpha, id.value_or(shot->id));
    return EditorDocument::create(drafted, read->annotations(), read->images());
}

void EditorDrafts::offerRestore()
{
    const QStringList drafts = pendingDrafts();
    if (drafts.isEmpty())
        return;
    const auto prompt = makePrompt(static_cast<int>(drafts.size()));
    const bool restore = runPrompt ? runPrompt(*prompt)
                                   : prompt->buttonRole(PromptKeys::exec(*prompt)) == QMessageBox::AcceptRole;
    // Without an editor window to open them in, restored drafts stay where they are.
    if (restore && !present)
        return;
    for (const QString& url : drafts) {
        auto result = EditorDocument::readPackage(url);
        if (!std::holds_alternative<EditorDocumentPtr>(result)) {
            setAside(url);
            continue;
        }
        const EditorDocumentPtr document = asDraftedShot(std::get<EditorDocumentPtr>(result), url);
        if (restore) {
            if (present)
                present(document);
            // The old draft goes only once the restored window's own draft is written: a second
            // crash right after the restore must still find the work.
            const QList<EditorDraftWindow*> windows
                = openEditors ? openEditors() : QList<EditorDraftWindow*> {};
            const auto window = std::find_if(windows.begin(), windows.end(),
                [&](EditorDraftWindow* open) { return open->editorDocument() == document; });
            if (window != windows.end())
                takeOver(*window, url);
            continue;
        }
        const ShotPtr& shot = document->shot();
        // A render that cannot be made keeps the plain shot rather than nothing.
        QImage flat = document->renderFlattened();
        if (flat.isNull())
            flat = shot->image;
        auto kept = std::make_shared<Shot>(flat, shot->scale, shot->date, shot->context, shot->sourceRect,
            std::nullopt, shot->hasAlpha, shot->id);
        auto record = Kiv::shared().recordHistory;
        if (record)
            record(kept);
        ContainedFile::removeFolder(url);
    }
}
