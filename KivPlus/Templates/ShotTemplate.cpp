/*
 * Turns an editor's shot into a template picture and opens it as a new shot. Each menu item holds
 * a template kind; its action calls apply, which renders the document, and applyTo picks the work
 * for that kind. The cards are rendered at once on the calling thread, while privacy blur waits
 * for the text scan and pixelates on a worker. Pictures and plain failures end in finish, which
 * returns to the main queue; a missing clipboard image or an unread text shows its own toast
 * instead.
 */
#include "KivPlus/Templates/ShotTemplate.h"

#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivPlus/Shared/PlusIcons.h"
#include "KivPlus/Shared/PlusToast.h"
#include "Platform/MachineInfo.h"
#include "Platform/MainQueue.h"

namespace ShotTemplateLocal {

struct Texts {
    QString titleEn, titleVi, subtitleEn, subtitleVi;
};

Texts textsOf(ShotTemplate::Kind kind)
{
    using Kind = ShotTemplate::Kind;
    switch (kind) {
    case Kind::bugReport: {
        const QString system = MachineInfo::systemName();
        return { QStringLiteral("Bug report card"), QStringLiteral("Thẻ báo lỗi"),
            QStringLiteral("Red header with app, %1 and date — ready for Jira, GitHub or Slack").arg(system),
            QStringLiteral("Đầu thẻ đỏ kèm app, %1, ngày giờ — gửi Jira, GitHub, Slack").arg(system) };
    }
    case Kind::howTo:
        return { QStringLiteral("How-to card"), QStringLiteral("Thẻ hướng dẫn"),
            QStringLiteral("Navy title bar and soft background for guides and docs"),
            QStringLiteral("Thanh tiêu đề xanh đậm và nền dịu cho tài liệu hướng dẫn") };
    case Kind::beforeAfter:
        return { QStringLiteral("Before / after"), QStringLiteral("Trước / sau"),
            QStringLiteral("Copy the \"before\" image first, then pick this on the \"after\" shot"),
            QStringLiteral("Chép ảnh \"trước\" vào clipboard, rồi chọn mục này trên ảnh \"sau\"") };
    case Kind::privacyBlur:
        return { QStringLiteral("Privacy blur"), QStringLiteral("Làm mờ thông tin riêng tư"),
            QStringLiteral("Finds emails, phones, cards, tokens on device and pixelates them"),
            QStringLiteral("Tìm email, SĐT, số thẻ, token ngay trên máy rồi làm mờ") };
    }
    // Reached only by a value outside the enum; the texts are then empty.
    return {};
}

// The last step, always on a later turn of the main loop: the new shot opens in an editor of its own.
void finish(ShotTemplate::Kind kind, const ShotPtr& source, std::optional<QImage> image)
{
    // The lambda holds the shared pointer and owns the image, so both outlive the caller. The
    // source may be null here, but only together with an absent image, and that case returns
    // before the source is read.
    MainQueue::async([kind, source, image = std::move(image)] {
        if (!image || image->isNull()) {
            PlusToast::show(
                Lang::pick(QStringLiteral("Template failed"), QStringLiteral("Không áp được mẫu")),
                std::nullopt, KivMood::error);
            return;
        }
        // The result takes over the source's scale, date and context: a card made from a shot at
        // scale 2 is itself a shot at scale 2.
        const auto shot = std::make_shared<Shot>(*image, source->scale, source->date, source->context);
        // The tracking and editor hooks may be unset, so each is tested before its call.
        if (const auto track = Kiv::shared().track)
            track(QStringLiteral("template_apply"), { { QStringLiteral("template"), rawValue(kind) } });
        if (const auto open = Kiv::shared().openEditor)
            open(shot);
    });
}

} // namespace ShotTemplateLocal

QList<EditorHookItem> ShotTemplate::menuItems()
{
    QList<EditorHookItem> items;
    for (const auto& [kind, raw] : RawCases<Kind>::table) {
        // The lambdas below outlive the loop and need a copy of their own; a structured binding
        // cannot be captured before C++20.
        const Kind k = kind;
        EditorHookItem item;
        // The id comes from the raw name, as in kiv.template.howTo, so it stays the same in either
        // language.
        item.id = QStringLiteral("kiv.template.") + QLatin1String(raw);
        // Title and subtitle are functions, so the language is looked up when the text is asked
        // for and not when the list is built.
        item.title = [k] {
            const ShotTemplateLocal::Texts texts = ShotTemplateLocal::textsOf(k);
            return Lang::pick(
                QStringLiteral("Template: ") + texts.titleEn, QStringLiteral("Mẫu: ") + texts.titleVi);
        };
        item.subtitle = [k] {
            const ShotTemplateLocal::Texts texts = ShotTemplateLocal::textsOf(k);
            return Lang::pick(texts.subtitleEn, texts.subtitleVi);
        };
        item.icon = PlusIcons::beautify(18);
        item.action = [k](EditorWindowController& editor) { apply(k, editor); };
        items.append(item);
    }
    return items;
}

void ShotTemplate::apply(Kind kind, EditorWindowController& editor)
{
    applyTo(kind, editor.renderedShot(ExportPurpose::save));
}

void ShotTemplate::applyTo(Kind kind, const ShotPtr& source)
{
    using ShotTemplateLocal::finish;
    // A missing source takes the same way as a failed render and ends in the "Template failed"
    // toast.
    if (!source || source->image.isNull()) {
        finish(kind, source, std::nullopt);
        return;
    }
    switch (kind) {
    case Kind::bugReport:
        finish(kind, source, bugReportCard(*source));
        return;
    case Kind::howTo:
        finish(kind, source, howToCard(*source));
        return;
    case Kind::beforeAfter: {
        // The clipboard is read at the moment of the choice. An absent image returns without
        // finish, so the user sees the hint and not the general failure.
        const std::optional<QImage> before = Clipboard::readImage();
        if (!before || before->isNull()) {
            PlusToast::show(Lang::pick(QStringLiteral("Copy the \"before\" image first"),
                                QStringLiteral("Hãy chép ảnh \"trước\" vào clipboard trước")),
                Lang::pick(QStringLiteral("Then choose this template on the \"after\" shot."),
                    QStringLiteral("Rồi chọn mẫu này trên ảnh \"sau\".")),
                KivMood::error);
            return;
        }
        finish(kind, source, beforeAfterCard(*before, source->image, source->scale));
        return;
    }
    case Kind::privacyBlur: {
        // The scan is a hook; without one, the outcome is the same as for text that could not be
        // read.
        const auto detect = Kiv::shared().detectSensitive;
        // A scan that could not read the text found nothing and proved nothing: no copy is made
        // that the user could take for a cleaned one.
        const auto unread = [] {
            PlusToast::show(Lang::pick(QStringLiteral("The text could not be read"),
                                QStringLiteral("Không đọc được chữ trong ảnh")),
                Lang::pick(QStringLiteral("Nothing was blurred, so no copy was made."),
                    QStringLiteral("Chưa làm mờ được gì nên không tạo bản sao.")),
                KivMood::error);
        };
        if (!detect) {
            unread();
            return;
        }
        // No list means the text was not read, while an empty list means it was read without a
        // finding. The empty list still goes on and gives a copy with no blocks in it.
        detect(source->image, [kind, source, unread](std::optional<QList<SensitiveHit>> hits) {
            if (!hits) {
                // The toast is posted to the main queue, so nothing depends on the thread this
                // callback runs on.
                MainQueue::async(unread);
                return;
            }
            QList<QRectF> rects;
            for (const SensitiveHit& hit : std::as_const(*hits))
                rects.append(hit.rect);
            // Pixelating a large shot takes time, so it runs on a worker; finish brings the result
            // back to the main queue.
            GlobalQueue::async(
                [kind, source, rects] { finish(kind, source, pixelateRegions(*source, rects)); });
        });
        return;
    }
    }
}
