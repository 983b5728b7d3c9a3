/*
 * Asks for a file name, format and size, then writes the edited image there. saveAs only shows the
 * dialog and returns; when the dialog is accepted, its finished signal calls finishSaveAs. A
 * Vantle document is saved by the document itself, while PNG and JPEG are rendered from a snapshot
 * on the export queue, scaled, encoded and written, with the outcome reported on the main queue.
 * Format and size travel as list positions, so the order of the lists is part of the contract. The
 * editor may close meanwhile, so the callbacks hold it through a QPointer.
 */
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivEditor/EditorWindow/ExportSizePreset.h"
#include "KivKit/Files/FileClaim.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/AtomicFile.h"
#include "Platform/MainQueue.h"
#include "Platform/SerialQueue.h"
#include "Platform/UserDefaults.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace EditorSaveAsLocal {

// A function and not a constant, so the language is looked up at each call.
QString couldNotSave()
{
    return Lang::pick(QStringLiteral("Could not save"), QStringLiteral("Không lưu được"));
}

QString savedTitle()
{
    return Lang::pick(QStringLiteral("Saved"), QStringLiteral("Đã lưu"));
}

// What one format needs in the dialog: its row title, the name filter, and the extension without a
// dot.
struct FormatChoice {
    QString title;
    QString filter;
    QString suffix;
};

// Positions matter: 0 is PNG, 1 is JPEG and 2 is the Vantle document. formatOfName, the size box
// and finishSaveAs all use these numbers, so a new format belongs at the end.
QList<FormatChoice> formatChoices()
{
    return {
        { QStringLiteral("PNG"), QStringLiteral("PNG (*.png)"), QStringLiteral("png") },
        { QStringLiteral("JPEG"), QStringLiteral("JPEG (*.jpg *.jpeg)"), QStringLiteral("jpg") },
        { Lang::pick(QStringLiteral("Vantle document (editable)"),
              QStringLiteral("Tài liệu Vantle (sửa tiếp được)")),
            QStringLiteral("Vantle (*.vantle)"), QStringLiteral("vantle") },
    };
}

// The name field's text with the extension of the chosen format.
QString withSuffix(const QString& name, const QString& suffix)
{
    const QFileInfo info(name);
    const QString known = info.suffix().toLower();
    QString base = name;
    // Only an extension of a known format is taken off, together with its dot. With "jpg" chosen,
    // "shot.jpeg" becomes "shot.jpg", but "v1.2" becomes "v1.2.jpg", since the 2 is part of the
    // name.
    if (known == QLatin1String("png") || known == QLatin1String("jpg") || known == QLatin1String("jpeg")
        || known == QLatin1String("vantle"))
        base.chop(info.suffix().size() + 1);
    return base + QLatin1Char('.') + suffix;
}

// The format the file's name says, over the one chosen in the list: a name typed with another
// extension than the list's would otherwise hold bytes of another kind than it says.
int formatOfName(const QString& file, int chosen)
{
    // Case does not matter: "a.JPEG" gives 1 even when PNG was chosen. A missing or unknown
    // extension leaves the choice of the list in force.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("vantle"))
        return 2;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return 1;
    if (suffix == QLatin1String("png"))
        return 0;
    return chosen;
}

} // namespace EditorSaveAsLocal

int EditorWindowController::storedExportSizeIndex()
{
    const long long stored = UserDefaults::standard().integerValue(ExportSizePresets::storedKey).value_or(0);
    // The range is checked before narrowing to int, so a huge stored number cannot wrap into a
    // valid index. A stored 2 gives 2; a missing value, 4 or -1 gives 0.
    return (stored >= 1 && stored <= 3) ? int(stored) : 0;
}

void EditorWindowController::saveAs()
{
    using namespace EditorSaveAsLocal;
    auto* dialog = new QFileDialog(
        editorWindow.get(), Lang::pick(QStringLiteral("Save As"), QStringLiteral("Lưu thành")));
    // The dialog is shown without blocking, so no caller is left to delete it. The boxes and
    // connections below belong to it and go with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The added rows need Qt's own dialog: a native one has no Qt layout to extend and no name
    // field to find.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The save folder, made when missing, so that the dialog does not open somewhere else.
    const QString saveFolder = AppSettings::shared().saveFolderURL();
    QDir().mkpath(saveFolder);
    dialog->setDirectory(saveFolder);
    const QList<FormatChoice> formats = formatChoices();
    dialog->setNameFilter(formats.first().filter);
    dialog->setDefaultSuffix(formats.first().suffix);
    dialog->selectFile(editorModel->suggestedName() + QStringLiteral(".png"));

    auto* format = new QComboBox(dialog);
    format->setObjectName(QStringLiteral("saveAsFormat"));
    for (const FormatChoice& choice : formats)
        format->addItem(choice.title);
    auto* size = new QComboBox(dialog);
    size->setObjectName(QStringLiteral("saveAsSize"));
    const QSize pixels = document->shot()->image.size();
    // Entries are added in preset order, so the box's current index can be passed to fromIndex
    // unchanged.
    for (int index = 0; index < 4; ++index)
        size->addItem(ExportSizePresets::label(ExportSizePresets::fromIndex(index), pixels));
    size->setCurrentIndex(storedExportSizeIndex());
    format->setMinimumWidth(260);
    size->setMinimumWidth(260);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        // The row count is read once, before adding anything, because the first new widget makes
        // it grow.
        const int row = grid->rowCount();
        auto* formatLabel
            = new QLabel(Lang::pick(QStringLiteral("Format:"), QStringLiteral("Định dạng:")), dialog);
        auto* sizeLabel
            = new QLabel(Lang::pick(QStringLiteral("Size:"), QStringLiteral("Kích thước:")), dialog);
        grid->addWidget(formatLabel, row, 0, Qt::AlignRight);
        grid->addWidget(format, row, 1);
        grid->addWidget(sizeLabel, row + 1, 0, Qt::AlignRight);
        grid->addWidget(size, row + 1, 1);
    }
    QObject::connect(
        format, &QComboBox::currentIndexChanged, dialog, [dialog, format, size, formats](int index) {
            // A combo box reports -1 when it has no current entry.
            if (index < 0 || index >= formats.size())
                return;
            dialog->setNameFilter(formats.at(index).filter);
            dialog->setDefaultSuffix(formats.at(index).suffix);
            // "fileNameEdit" is the object name of the field inside Qt's dialog. The name has to
            // follow the list, because finishSaveAs lets the extension win: "shot.png" left in
            // place would be saved as PNG even with JPEG chosen.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(withSuffix(name->text(), formats.at(index).suffix));
            // The document format is saved without a size, so the size box is off for it.
            size->setEnabled(index != 2);
            Q_UNUSED(format);
        });
    QPointer<EditorWindowController> self(this);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [self, dialog, format, size](int result) {
        // A cancelled dialog ends here with nothing saved or remembered.
        if (!self || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return;
        self->finishSaveAs(
            dialog->selectedFiles().constFirst(), format->currentIndex(), size->currentIndex());
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void EditorWindowController::finishSaveAs(const QString& file, int format, int sizeIndex)
{
    using namespace EditorSaveAsLocal;
    format = formatOfName(file, format);
    if (sizeIndex < 0 || sizeIndex > 3)
        sizeIndex = 0;
    QPointer<EditorWindowController> self(this);
    // Leaves before the size is stored and before any rendering, neither of which applies to a
    // document.
    if (format == 2) {
        document->saveAsync(file, [self, file](std::optional<EditorDocument::FileError> error) {
            if (!self)
                return;
            if (error) {
                EditorWindowController::toast(couldNotSave(), error->description(), KivMood::error);
                return;
            }
            self->delivered = self->editorModel->tick();
            self->refreshTitle();
            EditorWindowController::toast(savedTitle(), QFileInfo(file).fileName(), KivMood::saved);
        });
        return;
    }
    // Remembered before the export starts, so the next dialog opens on this size whatever the
    // outcome of the write.
    UserDefaults::standard().setInteger(ExportSizePresets::storedKey, sizeIndex);
    // Snapshot and tick are taken together, before the work leaves this thread. The queue then
    // never reads the live document, and delivered will name the state that went into the file,
    // not a later edit.
    const RenderSnapshot snapshot = makeRenderSnapshot();
    const int tick = editorModel->tick();
    const ExportSizePreset preset = ExportSizePresets::fromIndex(sizeIndex);
    // A shot with transparency saved as JPEG is flattened onto white: the file is what its name says.
    const bool jpeg = format == 1;
    exportQueue().async([self, snapshot, preset, jpeg, file, tick] {
        const QImage rendered = snapshot.render(ExportPurpose::save);
        if (rendered.isNull()) {
            MainQueue::async(&EditorWindowController::reportUnrendered);
            return;
        }
        const QImage scaled = ExportSizePresets::resize(preset, rendered);
        // Needs the width before and after scaling, so the full render is kept beside the scaled
        // image.
        const double dpi = ExportSizePresets::dpi(scaled.width(), rendered.width(), snapshot.scale);
        const std::optional<QByteArray> data
            = jpeg ? ImageCodec::jpegData(scaled, 0.9, dpi) : ImageCodec::pngData(scaled, dpi);
        // Encoding failed, so the file at the chosen path is not touched.
        if (!data) {
            MainQueue::async(
                [] { EditorWindowController::toast(couldNotSave(), std::nullopt, KivMood::error); });
            return;
        }
        // Zero means written; any other value is turned into the toast's explanation below.
        const int error = AtomicFile::writeChecked(file, *data);
        MainQueue::async([self, snapshot, rendered, file, tick, error] {
            if (error != 0) {
                EditorWindowController::toast(couldNotSave(), FileClaim::errorText(error), KivMood::error);
                return;
            }
            const ShotPtr shot = snapshot.makeShot(rendered, file);
            // If the editor was closed during the export, only its own state is skipped. The file
            // is already written, and the history entry and toast still follow.
            if (self) {
                self->document->shot()->fileURL = file;
                self->delivered = tick;
            }
            const auto record = Kiv::shared().recordHistory;
            // The history hook is optional and may be unset.
            if (record)
                record(shot);
            // Tested again because the hook ran in between. The title is refreshed last, once the
            // file path and delivered tick are in place.
            if (self)
                self->refreshTitle();
            EditorWindowController::toast(savedTitle(), QFileInfo(file).fileName(), KivMood::saved);
        });
    });
}
