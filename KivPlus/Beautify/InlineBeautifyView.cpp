/*
 * Builds the panel's widgets and keeps them showing the model's state. rebuild() makes the tab row
 * and a stretch, then refresh() puts the current tab's page between them and copies the settings
 * into the controls. A user's edit goes the other way: a control's signal changes a copy of the
 * settings, the copy goes to the model, and each changed() from the model runs refresh(). The
 * pointers to the page's controls belong to the background page, so refresh() clears them before a
 * page change and stops when onSwitch is null.
 */
#include "KivPlus/Beautify/InlineBeautifyView.h"

#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Beautify/ColorWell.h"
#include "KivPlus/Beautify/GradientSwatch.h"
#include "KivPlus/Beautify/InlineBeautify.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Kit/PlusGroup.h"
#include "KivPlus/Kit/PlusLabel.h"
#include "KivPlus/Kit/PlusSegment.h"
#include "KivPlus/Kit/PlusSwitchRow.h"
#include "KivPlus/Kit/PlusTabs.h"
#include "KivPlus/Kit/PlusTrack.h"
#include "KivPlus/Shared/PlusFiles.h"
#include "KivPlus/Shared/PlusToast.h"
#include "KivPlus/Watermark/WatermarkPanel.h"
#include "KivPlus/Watermark/WatermarkStore.h"
#include "Platform/MainQueue.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace InlineBeautifyViewLocal {

// Rounds to the nearest integer, halves away from zero: 63.5 reads "64" and 11.4 reads "11".
QString wholeNumber(double value)
{
    return QString::number(static_cast<long long>(std::round(value)));
}

} // namespace InlineBeautifyViewLocal

// The model is held through a QPointer and may go away before the view, so rebuild(), refresh()
// and the handlers test it first. Both connections end with the view, which is their receiver.
InlineBeautifyView::InlineBeautifyView(InlineBeautify& model, QWidget* parent)
    : QWidget(parent)
    , model(&model)
    , stack(new QVBoxLayout(this))
{
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    rebuild();
    connect(&model, &InlineBeautify::changed, this, &InlineBeautifyView::refresh);
    connect(&Lang::shared(), &Lang::currentChanged, this, &InlineBeautifyView::rebuild);
}

// The title carries the value, so it has to be set again whenever the value changes; refresh()
// does that beside setValue().
QString InlineBeautifyView::paddingTitle(double points)
{
    return Lang::pick(QStringLiteral("Padding · "), QStringLiteral("Khoảng trống · "))
        + InlineBeautifyViewLocal::wholeNumber(points) + QStringLiteral(" pt");
}

QString InlineBeautifyView::cornerTitle(double points)
{
    return Lang::pick(QStringLiteral("Corner radius · "), QStringLiteral("Bo góc · "))
        + InlineBeautifyViewLocal::wholeNumber(points) + QStringLiteral(" pt");
}

// Starts over from an empty layout, because the widgets get their texts once, when they are made;
// this is how a new language reaches them. Without a model the panel stays empty.
void InlineBeautifyView::rebuild()
{
    // takeAt() gives up the layout item but does not delete its widget, so both are released here;
    // the stretch item has no widget. deleteLater() lets a widget finish the event it may still be
    // handling.
    while (QLayoutItem* item = stack->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    tabRow = nullptr;
    page = nullptr;
    // No tab has the value -1, so the refresh() at the end sees a changed tab and builds the page
    // anew, even when the model's tab stayed the same.
    shownTab = -1;
    if (!model)
        return;
    tabRow = new PlusTabs({ { int(InlineBeautify::Tab::background),
                                Lang::pick(QStringLiteral("Background"), QStringLiteral("Nền")) },
                              { int(InlineBeautify::Tab::watermark), QStringLiteral("Watermark") } },
        int(model->tab()), this);
    connect(tabRow, &PlusChoice::selectionChanged, this, [this](const QVariant& value) {
        if (model)
            model->setTab(static_cast<InlineBeautify::Tab>(value.toInt()));
    });
    stack->addWidget(tabRow);
    // The stretch holds index 1 until refresh() inserts the page there and pushes it down: tabs,
    // page, stretch. It keeps a short page at the top.
    stack->addStretch(1);
    refresh();
}

// Swaps the page if the tab changed, then writes the model's state into the controls. While the
// tab stays the same the widgets are kept, so a track being dragged is not replaced under the
// pointer.
void InlineBeautifyView::refresh()
{
    if (!model || !tabRow)
        return;
    const int tab = int(model->tab());
    tabRow->setSelection(tab);
    if (tab != shownTab) {
        // After rebuild() page is null, since the loop there has already released the old one. On
        // a plain tab change the old page leaves the layout here and is deleted later.
        if (page) {
            stack->removeWidget(page);
            page->deleteLater();
        }
        // Cleared before the new page is made: the watermark page sets none of these, and
        // buildBackgroundPage() appends to swatchList, which would otherwise still hold the old
        // page's swatches.
        onSwitch = nullptr;
        controlBox = nullptr;
        padding = corner = nullptr;
        shadow = ratio = nullptr;
        swatchList.clear();
        well = nullptr;
        page = model->tab() == InlineBeautify::Tab::watermark
            ? static_cast<QWidget*>(new WatermarkPanel(WatermarkStore::shared(), this))
            : buildBackgroundPage();
        stack->insertWidget(1, page);
        shownTab = tab;
    }
    // A null onSwitch means the watermark page is showing, which has no controls to fill from
    // here.
    if (!onSwitch)
        return;
    const BeautifySettings& s = model->settings();
    onSwitch->setOn(model->isOn());
    // Disabling the box disables the controls inside it. The switch lies outside, so beautify can
    // be turned on again.
    controlBox->setEnabled(model->isOn());
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(controlBox->graphicsEffect()))
        effect->setOpacity(model->isOn() ? 1 : 0.45);
    // A swatch is marked while the gradient background is in use. With a colour, a picture or
    // none, no swatch is marked, although the settings still hold a gradient id.
    for (GradientSwatch* swatch : std::as_const(swatchList))
        swatch->setChosen(
            s.background == BeautifySettings::Background::gradient && s.gradient == swatch->preset().id);
    well->setColor(QColor::fromRgbF(float(s.color.r), float(s.color.g), float(s.color.b)));
    padding->setValue(s.paddingPt);
    padding->setTitle(paddingTitle(s.paddingPt));
    corner->setValue(s.corner);
    corner->setTitle(cornerTitle(s.corner));
    shadow->setSelection(s.shadow);
    ratio->setSelection(int(s.ratio));
}

// Makes the page and fills the control pointers that refresh() uses afterwards. It needs a live
// model, as the settings are read without a test. The widgets hang under box, so deleting the page
// deletes them too.
QWidget* InlineBeautifyView::buildBackgroundPage()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const BeautifySettings& s = model->settings();

    onSwitch = new PlusSwitchRow(
        Lang::pick(QStringLiteral("Add background"), QStringLiteral("Thêm nền")), model->isOn(), true, box);
    connect(onSwitch, &PlusSwitchRow::toggled, this, [this](bool on) {
        if (model)
            model->setOn(on);
    });
    column->addWidget(onSwitch);

    controlBox = new QWidget(box);
    // The widget owns the effect. Its opacity is left to refresh(), which sets it right after this
    // page is built.
    controlBox->setGraphicsEffect(new QGraphicsOpacityEffect(controlBox));
    auto* controls = new QVBoxLayout(controlBox);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(16);
    // The way from a control to the model: copy the settings as they are now, edit one part, hand
    // the whole back. Reading them at the time of the edit, not from s, keeps what other controls
    // changed since the page was built. The edit runs before change returns, so it may capture its
    // arguments by reference.
    const auto change = [this](const std::function<void(BeautifySettings&)>& edit) {
        if (!model)
            return;
        BeautifySettings next = model->settings();
        edit(next);
        model->setSettings(next);
    };

    auto* background
        = new PlusGroup(Lang::pick(QStringLiteral("Background"), QStringLiteral("Nền")), 6, controlBox);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    for (const GradientPreset& preset : GradientPreset::all()) {
        auto* swatch = new GradientSwatch(preset, controlBox);
        const int id = preset.id;
        connect(swatch, &QAbstractButton::clicked, this, [change, id] {
            change([](BeautifySettings& next) { next.background = BeautifySettings::Background::gradient; });
            change([id](BeautifySettings& next) { next.gradient = id; });
        });
        // The preset's id sets the place, four to a row: id 5 lands in row 1, column 1. Presets
        // therefore need ids that are unique and not negative.
        grid->addWidget(swatch, id / 4, id % 4);
        swatchList.append(swatch);
    }
    background->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    well = new ColorWell(QColor::fromRgbF(float(s.color.r), float(s.color.g), float(s.color.b)), controlBox);
    well->setToolTip(Lang::pick(QStringLiteral("Custom colour"), QStringLiteral("Màu tuỳ chọn")));
    well->setAccessibleName(Lang::pick(QStringLiteral("Colour"), QStringLiteral("Màu")));
    connect(well, &ColorWell::picked, this, [change](const QColor& color) {
        change([&color](BeautifySettings& next) {
            // Channels are stored as fractions from 0 to 1, the range fromRgbF() takes when
            // refresh() shows the colour again.
            next.color = { color.redF(), color.greenF(), color.blueF() };
        });
        change([](BeautifySettings& next) { next.background = BeautifySettings::Background::color; });
    });
    row->addWidget(well);
    auto* picture = new PlusButton(Lang::pick(QStringLiteral("Image…"), QStringLiteral("Ảnh…")),
        PlusChipStyle { false, 26 }, controlBox);
    connect(picture, &QAbstractButton::clicked, this, [self = QPointer(this)] {
        // Queued so that the click handler returns before the file dialog opens. The view can be
        // gone by the time the call runs, hence the QPointer.
        MainQueue::async([self] {
            if (self)
                self->choosePicture();
        });
    });
    row->addWidget(picture);
    auto* none = new PlusButton(
        Lang::pick(QStringLiteral("None"), QStringLiteral("Không")), PlusChipStyle { false, 26 }, controlBox);
    connect(none, &QAbstractButton::clicked, this, [change] {
        change([](BeautifySettings& next) { next.background = BeautifySettings::Background::none; });
    });
    row->addWidget(none);
    row->addStretch(1);
    background->addLayout(row);
    controls->addWidget(background);

    padding = new PlusTrack(paddingTitle(s.paddingPt), s.paddingPt, 0, 200, 1, controlBox);
    connect(padding, &PlusTrack::valueChanged, this,
        [change](double value) { change([value](BeautifySettings& next) { next.paddingPt = value; }); });
    controls->addWidget(padding);
    corner = new PlusTrack(cornerTitle(s.corner), s.corner, 0, 32, 1, controlBox);
    connect(corner, &PlusTrack::valueChanged, this,
        [change](double value) { change([value](BeautifySettings& next) { next.corner = value; }); });
    controls->addWidget(corner);

    auto* shadowGroup
        = new PlusGroup(Lang::pick(QStringLiteral("Shadow"), QStringLiteral("Bóng đổ")), 6, controlBox);
    // The ids 0 to 3 are written into the settings as the shadow value, so renumbering the choices
    // would change what stored settings mean.
    shadow = new PlusSegment({ { 0, Lang::pick(QStringLiteral("None"), QStringLiteral("Không")) },
                                 { 1, Lang::pick(QStringLiteral("Soft"), QStringLiteral("Nhẹ")) },
                                 { 2, Lang::pick(QStringLiteral("Medium"), QStringLiteral("Vừa")) },
                                 { 3, Lang::pick(QStringLiteral("Strong"), QStringLiteral("Đậm")) } },
        s.shadow, 0, controlBox);
    connect(shadow, &PlusChoice::selectionChanged, this, [change](const QVariant& value) {
        change([&value](BeautifySettings& next) { next.shadow = value.toInt(); });
    });
    shadowGroup->addWidget(shadow);
    controls->addWidget(shadowGroup);

    auto* ratioGroup
        = new PlusGroup(Lang::pick(QStringLiteral("Aspect ratio"), QStringLiteral("Tỉ lệ")), 6, controlBox);
    // Each id is the enum value itself, which makes the cast back to Ratio in the handler valid; a
    // new choice needs an enumerator of its own.
    ratio = new PlusSegment(
        { { int(BeautifySettings::Ratio::free), Lang::pick(QStringLiteral("Free"), QStringLiteral("Tự do")) },
            { int(BeautifySettings::Ratio::square), QStringLiteral("1:1") },
            { int(BeautifySettings::Ratio::portrait), QStringLiteral("4:5") },
            { int(BeautifySettings::Ratio::wide), QStringLiteral("16:9") } },
        int(s.ratio), 0, controlBox);
    connect(ratio, &PlusChoice::selectionChanged, this, [change](const QVariant& value) {
        change([&value](BeautifySettings& next) {
            next.ratio = static_cast<BeautifySettings::Ratio>(value.toInt());
        });
    });
    ratioGroup->addWidget(ratio);
    controls->addWidget(ratioGroup);
    column->addWidget(controlBox);

    const QString undo = KeyCombo::shortcutText(Qt::ControlModifier, QStringLiteral("Z"));
    // Parented to box rather than controlBox, so the note stays at full strength while the
    // controls are dimmed. Both languages need the %1, which takes the shortcut's text.
    auto* note = new PlusLabel(Lang::pick(QStringLiteral("Applied straight to this image at full quality. "
                                                         "Annotations stay editable; %1 undoes."),
                                   QStringLiteral("Áp thẳng vào ảnh đang sửa, giữ nguyên chất lượng. "
                                                  "Chú thích vẫn sửa được; %1 để hoàn tác."))
                                   .arg(undo),
        Theme::ui(12, Theme::Weight::regular), Ed::textMuted(), box);
    note->setWordWrap(true);
    column->addWidget(note);
    return box;
}

// No path means nothing was chosen, and the method ends silently. The model is tested after the
// dialog, as it may have gone while the dialog was open. A picture the model turns down leaves the
// settings as they were and shows the toast.
void InlineBeautifyView::choosePicture()
{
    const auto path = PlusFiles::chooseImage(
        window(), Lang::pick(QStringLiteral("Choose a background picture"), QStringLiteral("Chọn ảnh nền")));
    if (!path || !model)
        return;
    if (model->usePicture(*path))
        return;
    PlusToast::show(
        Lang::pick(QStringLiteral("This picture cannot be used"), QStringLiteral("Không dùng được ảnh này")),
        Lang::pick(
            QStringLiteral("Choose a PNG or JPEG image."), QStringLiteral("Hãy chọn ảnh PNG hoặc JPEG.")),
        KivMood::error);
}
