/*
 * Carries out the panel's rename and logo flows, from the dialogs to the store update. Each flow
 * holds a preset id rather than a preset, and looks it up again once the slow part is over,
 * because the store may change meanwhile. A logo goes from `pickLogo` or `dropLogo` to
 * `useLogoFile`, is imported on a worker, and comes back to the main thread in `useCopy`.
 */
#include "KivPlus/Watermark/WatermarkPanel.h"

#include "KivKit/Language/Lang.h"
#include "KivPlus/Shared/PlusToast.h"
#include "KivPlus/Watermark/WatermarkStore.h"
#include "Platform/MainQueue.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>

namespace WatermarkPanelLocal {

// The dialog is built by hand, not with the static `getText`, so that its buttons can have their
// own captions. An accepted but empty text is returned as it is; `renamePreset` refuses it.
std::optional<QString> askNameInDialog(QWidget* parent, const QString& current)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(Lang::pick(QStringLiteral("Rename preset"), QStringLiteral("Đổi tên preset")));
    dialog.setLabelText(Lang::pick(QStringLiteral("Rename preset"), QStringLiteral("Đổi tên preset")));
    dialog.setOkButtonText(Lang::pick(QStringLiteral("Rename"), QStringLiteral("Đổi tên")));
    dialog.setCancelButtonText(Lang::pick(QStringLiteral("Cancel"), QStringLiteral("Huỷ")));
    dialog.setTextValue(current);
    // The input field is a child that the dialog does not expose, so it is searched for by type.
    if (auto* field = dialog.findChild<QLineEdit*>())
        field->setMinimumWidth(240);
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> chooseLogoInDialog(QWidget* parent)
{
    QFileDialog dialog(parent, Lang::pick(QStringLiteral("Choose a logo"), QStringLiteral("Chọn logo")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({ QStringLiteral("PNG, SVG, JPEG (*.png *.svg *.jpg *.jpeg)") });
    dialog.activateWindow();
    // An accepted dialog with no selection counts as cancelled, which also keeps `constFirst` off
    // an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void reportUnreadableLogo()
{
    PlusToast::show(
        Lang::pick(QStringLiteral("This logo cannot be read"), QStringLiteral("Không đọc được logo này")),
        Lang::pick(QStringLiteral("Use a PNG, JPEG or SVG file. The preset keeps its logo."),
            QStringLiteral("Hãy dùng file PNG, JPEG hoặc SVG. Preset vẫn giữ logo cũ.")),
        KivMood::error);
}

// Gives the copy to the preset of that id, or says why there is none.
void useCopy(WatermarkStore& store, const WatermarkStore::LogoImport& copied, const QString& presetID)
{
    // An unreadable file is reported; a missing path without that flag ends quietly. The preset is
    // left as it was in both cases.
    if (copied.unreadable) {
        reportUnreadableLogo();
        return;
    }
    if (!copied.path)
        return;
    // The loop variable is a copy that can be changed and handed back. If the preset was deleted
    // during the import, no id matches and nothing is written.
    for (WatermarkPreset preset : store.presets()) {
        if (preset.id == presetID) {
            preset.logoPath = *copied.path;
            store.update(preset);
            return;
        }
    }
}

} // namespace WatermarkPanelLocal

std::function<std::optional<QString>(QWidget*, const QString&)> WatermarkPanel::askName
    = &WatermarkPanelLocal::askNameInDialog;
std::function<std::optional<QString>(QWidget*)> WatermarkPanel::chooseLogo
    = &WatermarkPanelLocal::chooseLogoInDialog;

void WatermarkPanel::renamePreset(const QString& id)
{
    // This first lookup serves to give the prompt the current name, and to open none for an
    // unknown id.
    std::optional<WatermarkPreset> preset;
    for (const WatermarkPreset& p : store.presets()) {
        if (p.id == id)
            preset = p;
    }
    if (!preset)
        return;
    const std::optional<QString> answer = askName ? askName(window(), preset->name) : std::nullopt;
    // An empty answer is treated like a cancelled prompt, so a rename cannot leave a preset
    // without a name.
    if (!answer || answer->isEmpty())
        return;
    // The store may have changed while the prompt was open: rename what it holds now.
    for (WatermarkPreset p : store.presets()) {
        if (p.id == id) {
            p.name = *answer;
            store.update(p);
            return;
        }
    }
}

void WatermarkPanel::pickLogo()
{
    // The id is taken before the chooser opens, so the logo goes to the preset that was active
    // then, even if another is chosen meanwhile.
    const QString id = store.activeID();
    const std::optional<QString> file = chooseLogo ? chooseLogo(window()) : std::nullopt;
    if (file)
        useLogoFile(*file, id);
}

void WatermarkPanel::useLogoFile(const QString& file, const QString& presetID)
{
    // The file is decoded and copied off the main thread (it may be large, or no file at all).
    GlobalQueue::async([target = QPointer(&store), file, presetID] {
        const WatermarkStore::LogoImport copied = WatermarkStore::importLogo(file);
        // The pointer guards the store and not the panel, so the copy still reaches its preset
        // after the panel has closed. It is tested on the main thread, where the update is made
        // too.
        MainQueue::async([target, copied, presetID] {
            if (target)
                WatermarkPanelLocal::useCopy(*target, copied, presetID);
        });
    });
}

void WatermarkPanel::dropLogo(const QString& file)
{
    // The preset that was active at the drop gets the copy.
    useLogoFile(file, store.activeID());
}
