#include "KivPlus/KivPlus.h"

#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivPlus/Beautify/BeautifyRenderer.h"
#include "KivPlus/Beautify/InlineBeautify.h"
#include "KivPlus/Beautify/InlineBeautifyView.h"
#include "KivPlus/DesignQA/DesignQAView.h"
#include "KivPlus/Frames/DeviceFramesView.h"
#include "KivPlus/GIF/GifView.h"
#include "KivPlus/PlusTools.h"
#include "KivPlus/Shared/PlusToast.h"
#include "KivPlus/Watermark/WatermarkLogos.h"
#include "KivPlus/Watermark/WatermarkPreview.h"
#include "KivPlus/Watermark/WatermarkRenderer.h"
#include "KivPlus/Watermark/WatermarkStore.h"
#include "Platform/MainQueue.h"

namespace KivPlusLocal {

bool installed = false;

// Every editor's canvas paints the watermark preview again once a logo it waited for is decoded.
void repaintWhenLogosArrive()
{
    static bool connected = false;
    if (std::exchange(connected, true))
        return;
    QObject::connect(&WatermarkLogos::shared(), &WatermarkLogos::ready, [] {
        for (EditorWindowController* editor : EditorWindowController::openEditors())
            editor->redrawCanvas();
    });
}

// Told once per launch that found presets it could not read; they are kept aside, not lost.
void reportUnreadablePresets(const WatermarkStore& store)
{
    if (store.unreadableAtLoad() == 0)
        return;
    MainQueue::async([] {
        PlusToast::show(Lang::pick(QStringLiteral("Some watermark presets could not be read"),
                            QStringLiteral("Không đọc được một số preset watermark")),
            Lang::pick(QStringLiteral("The others are kept, and the old list is saved before any change."),
                QStringLiteral("Các preset còn lại vẫn giữ; danh sách cũ được lưu lại trước mọi thay đổi.")),
            KivMood::error);
    });
}

} // namespace KivPlusLocal

EditorHooks::ExportFilter KivPlus::exportFilter(WatermarkStore& store)
{
    return [&store](const QImage& image, ExportPurpose purpose, const ShotPtr& shot) {
        const std::shared_ptr<const WatermarkStore::Snapshot> now = store.snapshot();
        if (!now || !now->applies(purpose) || !now->active)
            return image;
        const WatermarkPreset& preset = *now->active;
        // Exports run on a worker: the logo the preview decoded is taken, or decoded here.
        std::optional<QImage> logo;
        if (preset.content != WatermarkPreset::Content::text && preset.logoPath)
            logo = WatermarkLogos::shared().await(*preset.logoPath);
        return WatermarkRenderer::bake(
            image, WatermarkRenderer::contentOf(preset, std::move(logo)), preset, shot ? shot->scale : 1.0);
    };
}

void KivPlus::checkBeforeUpload(
    EditorWindowController& editor, const QImage& image, std::function<void(bool)> proceed)
{
    const auto review = PlusTools::shared().reviewSensitive;
    if (AppSettings::shared().scanSensitiveBeforeUpload() && review) {
        review(editor, image, std::move(proceed));
        return;
    }
    if (proceed)
        proceed(true);
}

void KivPlus::install()
{
    if (std::exchange(KivPlusLocal::installed, true))
        return;
    DesignQAView::registerTool();
    DeviceFramesView::registerTool();
    GifView::registerTool();
    fillHooks();
    KivPlusLocal::reportUnreadablePresets(WatermarkStore::shared());
}

void KivPlus::fillHooks()
{
    WatermarkStore& store = WatermarkStore::shared();
    const PlusTools& tools = PlusTools::shared();
    EditorHooks& hooks = EditorHooks::shared();
    hooks.kivMenu = extraMenuItems();
    hooks.beautify = [](EditorWindowController& editor) {
        InlineBeautify::open(editor, InlineBeautify::Tab::background);
    };
    hooks.beautifyPanel = [](EditorWindowController& editor) -> QWidget* {
        return new InlineBeautifyView(InlineBeautify::modelFor(editor));
    };
    hooks.canvasOverlay
        = [](const EditorDocument& document) { return WatermarkPreview::forDocument(document); };
    KivPlusLocal::repaintWhenLogosArrive();
    EditorDocument::redecorate = [](const QImage& original, bool hasAlpha, const QByteArray& info,
                                     double scale) -> std::optional<std::pair<QImage, QPointF>> {
        const std::optional<BeautifySettings> settings = BeautifySettings::fromJson(info);
        if (!settings)
            return std::nullopt;
        std::optional<BeautifyRenderer::Result> result
            = BeautifyRenderer::render(original, hasAlpha, *settings, scale);
        if (!result)
            return std::nullopt;
        return std::pair { result->image, result->offset };
    };
    if (tools.gif) {
        hooks.gifBeforeAfter
            = [](EditorWindowController& editor) { openToolWindow(ToolWindow::gif, editor); };
    }
    hooks.exportFilter = exportFilter(store);
    if (!hooks.beforeUpload && tools.reviewSensitive)
        hooks.beforeUpload = &checkBeforeUpload;
    if (tools.toggleSteps) {
        Kiv::shared().toggleStepsRecording = [] {
            if (const auto toggle = PlusTools::shared().toggleSteps)
                toggle();
        };
    }
}
