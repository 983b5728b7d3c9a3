/*
 * Switches between a hint and a size readout with two buttons, depending on whether the model
 * holds a region. Cancel only clears that region; Crop goes through the canvas when the window
 * shows one, and otherwise crops the document, clears the region and fits the view again. Texts,
 * colours and visibility are settled in refresh alone, so the owner has to call it after
 * construction and after each change of the model.
 */
#include "KivEditor/EditorChrome/CropSection.h"

#include "KivEditor/CanvasView/CanvasView.h"
#include "KivEditor/EditorModel.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EdButton.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CropSection::CropSection(EditorModel& editorModel, QWidget* parent)
    : QWidget(parent)
    , model(editorModel)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    hint = new QLabel(Lang::pick(QStringLiteral("Drag over the image to choose the area to keep."),
                          QStringLiteral("Kéo trên ảnh để chọn vùng giữ lại.")),
        this);
    hint->setWordWrap(true);
    hint->setFont(Theme::ui(13, Theme::Weight::regular));
    column->addWidget(hint);
    size = new QLabel(this);
    size->setFont(Theme::mono(13, Theme::Weight::medium));
    column->addWidget(size);
    // Both buttons sit in one widget so that refresh can show or hide them together.
    buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    cancel = new EdButton(
        Lang::pick(QStringLiteral("Cancel"), QStringLiteral("Huỷ")), KivButtonKind::secondary, 30, buttons);
    crop = new EdButton(Lang::pick(QStringLiteral("Crop  \u21A9"), QStringLiteral("Cắt  \u21A9")),
        KivButtonKind::primary, 30, buttons);
    row->addWidget(cancel);
    row->addWidget(crop);
    row->addStretch(1);
    column->addWidget(buttons);
    connect(cancel, &QAbstractButton::clicked, this, [this] { model.setRegion(std::nullopt); });
    connect(crop, &QAbstractButton::clicked, this, [this] { applyCrop(); });
}

QString CropSection::sizeText(const EditorModel& model, const QRectF& region)
{
    return QString::number(model.displayLength(region.width())) + QStringLiteral(" × ")
        + QString::number(model.displayLength(region.height())) + u' '
        + (model.unitPx() ? QStringLiteral("px") : QStringLiteral("pt"));
}

void CropSection::refresh()
{
    const std::optional<QRectF>& region = model.region();
    hint->setVisible(!region);
    size->setVisible(region.has_value());
    buttons->setVisible(region.has_value());
    // The colours are resolved anew on each call, so a changed scheme reaches the labels with the
    // next refresh.
    QPalette muted = hint->palette();
    muted.setColor(QPalette::WindowText, Ed::textMuted().resolve(this));
    hint->setPalette(muted);
    if (region) {
        QPalette ink = size->palette();
        ink.setColor(QPalette::WindowText, Ed::text().resolve(this));
        size->setPalette(ink);
        const QString text = sizeText(model, *region);
        if (size->text() != text)
            size->setText(text);
    }
}

void CropSection::applyCrop()
{
    // qobject_cast gives null for a missing controller as well as for one of another type; either
    // way the click does nothing.
    auto* editor = qobject_cast<EditorWindowController*>(model.controller.data());
    if (!editor)
        return;
    EditorCanvasAccess& access = editor->canvas();
    if (!access.widget())
        return;
    if (auto* canvas = qobject_cast<CanvasView*>(access.widget())) {
        canvas->applyCrop();
        return;
    }
    // The window shows a plain view: crop through the document as the canvas does.
    const std::optional<QRectF> region = model.region();
    // A sliver is not cropped and stays set in the model: a region of 1.5 × 40 ends here.
    if (!region || region->width() < 2 || region->height() < 2)
        return;
    model.document()->crop(*region);
    model.setRegion(std::nullopt);
    // The image has a new size now, so the user's own zoom is given up before the view is fitted
    // to the window.
    access.setUserZoomed(false);
    access.fitToWindow();
}
