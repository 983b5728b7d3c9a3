#include "KivPlus/KivPlus.h"

#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Language/Lang.h"
#include "KivPlus/Beautify/InlineBeautify.h"
#include "KivPlus/PlusTools.h"
#include "KivPlus/Shared/PlusIcons.h"
#include "KivPlus/Shared/PlusLang.h"
#include "KivPlus/Shared/PlusWindow.h"
#include "KivPlus/Templates/ShotTemplate.h"
#include "KivPlus/Watermark/WatermarkStore.h"
#include "Platform/MachineInfo.h"

#include <QPointer>

#include <memory>

namespace KivPlusMenuLocal {

using PlusLang::pick;

EditorHookItem item(const char* id, std::function<QString()> title, std::function<QString()> subtitle,
    SVGIcon icon, std::function<void(EditorWindowController&)> action)
{
    return { QLatin1String(id), std::move(title), std::move(subtitle), std::move(icon), std::move(action) };
}

// The steps shortcut as the user set it.
QString stepsShortcut()
{
    const std::optional<KeyCombo> combo = HotkeyCenter::shared().combo(HotkeyAction::stepsRecord);
    return combo ? combo->displayString() : QStringLiteral("\u2014");
}

struct WindowSpec {
    const char* identifier;
    const char* titleEn;
    const char* titleVi;
    int width;
    int height;
    bool closes;
};

WindowSpec specOf(KivPlus::ToolWindow tool)
{
    switch (tool) {
    case KivPlus::ToolWindow::bug:
        return { "KivPlus.bug", "Bug report", "Gói báo lỗi", 980, 640, false };
    case KivPlus::ToolWindow::frames:
        return { "KivPlus.frames", "Device frame", "Khung thiết bị", 1120, 740, true };
    case KivPlus::ToolWindow::designQA:
        return { "KivPlus.qa", "Design QA", "So khớp thiết kế", 1180, 740, true };
    case KivPlus::ToolWindow::gif:
        return { "KivPlus.gif", "GIF before / after", "GIF trước / sau", 900, 560, true };
    }
    return {};
}

PlusTools::WindowContent contentOf(KivPlus::ToolWindow tool)
{
    const PlusTools& tools = PlusTools::shared();
    switch (tool) {
    case KivPlus::ToolWindow::bug:
        return tools.bugReport;
    case KivPlus::ToolWindow::frames:
        return tools.frames;
    case KivPlus::ToolWindow::designQA:
        return tools.designQA;
    case KivPlus::ToolWindow::gif:
        return tools.gif;
    }
    return {};
}

} // namespace KivPlusMenuLocal

PlusWindow* KivPlus::openToolWindow(ToolWindow tool, EditorWindowController& editor)
{
    using namespace KivPlusMenuLocal;
    const PlusTools::WindowContent make = contentOf(tool);
    if (!make)
        return nullptr;
    const WindowSpec spec = specOf(tool);
    // The close action closes the window this very call presents, once it exists.
    auto shown = std::make_shared<QPointer<PlusWindow>>();
    std::function<void()> close;
    if (spec.closes) {
        close = [shown] {
            if (*shown)
                (*shown)->close();
        };
    }
    QWidget* root = make(editor, close);
    PlusWindow* window = PlusWindow::present(QLatin1String(spec.identifier), pick(spec.titleEn, spec.titleVi),
        true, root, spec.width, spec.height);
    *shown = window;
    return window;
}

QString KivPlus::watermarkSubtitle(WatermarkStore& store)
{
    using KivPlusMenuLocal::pick;
    if (!store.enabled())
        return pick("Off", "Đang tắt");
    const std::optional<WatermarkPreset> active = store.active();
    return pick("On · ", "Đang bật · ") + (active ? active->name : QString());
}

QList<EditorHookItem> KivPlus::extraMenuItems()
{
    using namespace KivPlusMenuLocal;
    const PlusTools& tools = PlusTools::shared();
    QList<EditorHookItem> items;
    if (tools.reviewSensitive) {
        items << item(
            "kiv.sensitive", [] { return pick("Hide sensitive info", "Che thông tin nhạy cảm"); },
            [] {
                return pick("Phones, emails, cards, OTPs, tokens — found on device",
                    "SĐT, email, số thẻ, OTP, token — quét ngay trên máy");
            },
            PlusIcons::sensitive(18),
            [](EditorWindowController& editor) {
                if (const auto review = PlusTools::shared().reviewSensitive)
                    review(editor, std::nullopt, {});
            });
    }
    if (tools.hasSteps()) {
        items << item(
            "kiv.step",
            [] {
                return PlusTools::shared().stepsRecording()
                    ? pick("Stop recording steps", "Dừng ghi các bước")
                    : pick("Record steps", "Ghi các bước (Kiv Steps)");
            },
            [] {
                const PlusTools& steps = PlusTools::shared();
                if (steps.stepsRecording()) {
                    return pick("Recording · ", "Đang ghi · ")
                        + Lang::count(steps.stepCount(), QStringLiteral("step"), QStringLiteral("steps"),
                            QStringLiteral("bước"));
                }
                return pick(
                           "Every capture becomes a numbered step · ", "Mỗi lần chụp thành một bước có số · ")
                    + stepsShortcut();
            },
            PlusIcons::steps(18),
            [](EditorWindowController&) {
                const PlusTools& steps = PlusTools::shared();
                if (steps.stepsRecording())
                    steps.stopSteps();
                else
                    steps.startSteps();
            });
    }
    if (tools.addStep) {
        items << item(
            "kiv.addStep", [] { return pick("Add this shot as a step", "Thêm ảnh này làm một bước"); },
            [] { return pick("Opens the steps list", "Mở danh sách các bước"); }, PlusIcons::steps(18),
            [](EditorWindowController& editor) {
                if (const auto add = PlusTools::shared().addStep)
                    add(editor.renderedShot(ExportPurpose::save), true);
            });
    }
    if (tools.bugReport) {
        items << item(
            "kiv.bug", [] { return pick("Bug report bundle", "Gói báo lỗi 1 chạm"); },
            [] {
                const QString system = MachineInfo::systemName();
                return Lang::pick(
                    QStringLiteral("Image + app, window, URL, %1, note as Markdown / JSON").arg(system),
                    QStringLiteral("Ảnh + app, cửa sổ, URL, %1, ghi chú dạng Markdown / JSON").arg(system));
            },
            PlusIcons::bug(18),
            [](EditorWindowController& editor) { openToolWindow(ToolWindow::bug, editor); });
    }
    if (tools.frames) {
        items << item(
            "kiv.frames", [] { return pick("Device frame & store image", "Khung thiết bị & ảnh cho store"); },
            [] {
                return pick("Vector frames, gradient, title, App Store / Play sizes",
                    "Khung vẽ vector, nền gradient, tiêu đề, cỡ App Store / Play");
            },
            PlusIcons::frames(18),
            [](EditorWindowController& editor) { openToolWindow(ToolWindow::frames, editor); });
    }
    if (tools.designQA) {
        items << item(
            "kiv.qa", [] { return pick("Design QA", "So khớp với thiết kế (Design QA)"); },
            [] {
                return pick("Auto-align a design, mark differences in red with Δx / Δy, A/B swipe",
                    "Tự căn bản thiết kế, tô đỏ vùng lệch kèm Δx / Δy, gạt A/B");
            },
            PlusIcons::designQA(18),
            [](EditorWindowController& editor) { openToolWindow(ToolWindow::designQA, editor); });
    }
    items << item(
        "kiv.beautify", [] { return pick("Beautify", "Làm đẹp"); },
        [] {
            const QString keys = KeyCombo::shortcutText(Qt::ControlModifier, QStringLiteral("B"));
            return pick("Gradient, padding, shadow, rounded corners · ",
                       "Nền gradient, khoảng trống, bóng, bo góc · ")
                + keys;
        },
        PlusIcons::beautify(18),
        [](EditorWindowController& editor) {
            InlineBeautify::open(editor, InlineBeautify::Tab::background);
        });
    items << item(
        "kiv.watermark", [] { return pick("Watermark", "Watermark cá nhân"); },
        [] { return watermarkSubtitle(WatermarkStore::shared()); }, PlusIcons::watermark(18),
        [](EditorWindowController& editor) { InlineBeautify::open(editor, InlineBeautify::Tab::watermark); });
    if (tools.gif) {
        items << item(
            "kiv.gif", [] { return pick("GIF before / after", "GIF trước / sau"); },
            [] {
                return pick("Wipe, cross-fade or two frames, 0.5–3 s per frame",
                    "Gạt, chuyển mờ hoặc 2 khung, 0,5–3 giây mỗi khung");
            },
            PlusIcons::gif(18),
            [](EditorWindowController& editor) { openToolWindow(ToolWindow::gif, editor); });
    }
    items << ShotTemplate::menuItems();
    return items;
}
