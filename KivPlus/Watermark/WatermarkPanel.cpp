/*
 * Builds the watermark controls from the store and turns each edit into a store write. A control's
 * signal goes through `write`, which alters a fresh copy of the active preset and hands it to the
 * store. The store's `changed` then comes back to `rebuildIfShapeChanged`, which either recreates
 * the widgets or only puts new values in them. `shape` is the text that decides between the two,
 * and `rebuild` keeps the one it built for in `builtShape`. `rebuild` must have run before
 * `refresh`, because it creates the widgets that `refresh` fills.
 */
#include "KivPlus/Watermark/WatermarkPanel.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/DashedButton.h"
#include "KivPlus/Kit/PlusField.h"
#include "KivPlus/Kit/PlusGroup.h"
#include "KivPlus/Kit/PlusLabel.h"
#include "KivPlus/Kit/PlusSegment.h"
#include "KivPlus/Kit/PlusSwitchRow.h"
#include "KivPlus/Kit/PlusTrack.h"
#include "KivPlus/Watermark/WatermarkLogoChip.h"
#include "KivPlus/Watermark/WatermarkLogos.h"
#include "KivPlus/Watermark/WatermarkPositionGrid.h"
#include "KivPlus/Watermark/WatermarkPresetRow.h"
#include "KivPlus/Watermark/WatermarkRenderer.h"
#include "KivPlus/Watermark/WatermarkStore.h"
#include "Platform/MainQueue.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

// The store is held by reference and not owned, so it has to outlive the panel. The layout is made
// in the initialiser list because `rebuild` fills it.
WatermarkPanel::WatermarkPanel(WatermarkStore& store, QWidget* parent)
    : QWidget(parent)
    , store(store)
    , stack(new QVBoxLayout(this))
{
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    setFont(Theme::ui(13, Theme::Weight::regular));
    // The first build comes before the connections: `refresh` uses `enabled` and `apply` without a
    // null test, and `rebuild` is what creates them.
    rebuild();
    connect(&store, &WatermarkStore::changed, this, &WatermarkPanel::rebuildIfShapeChanged);
    // A language change goes straight to `rebuild`, since most captions are given to the widgets
    // when they are made and `refresh` does not set them again.
    connect(&Lang::shared(), &Lang::currentChanged, this, &WatermarkPanel::rebuild);
    // The path that `ready` carries is dropped: the decode of any logo refreshes the whole panel,
    // and `refresh` asks again for the active preset's own file.
    connect(&WatermarkLogos::shared(), &WatermarkLogos::ready, this, &WatermarkPanel::refresh);
}

QString WatermarkPanel::sizeTitle(double percent)
{
    // A whole number is shown without decimals and others with one: 8 gives "8", 8.5 gives "8.5".
    // The C locale keeps the decimal point a dot in both languages.
    const QString number = percent == std::floor(percent) ? QString::number(static_cast<long long>(percent))
                                                          : QLocale::c().toString(percent, 'f', 1);
    return QStringLiteral("Size · ") + number
        + Lang::pick(QStringLiteral(" % of width"), QStringLiteral(" % rộng ảnh"));
}

QString WatermarkPanel::opacityTitle(double value)
{
    // The value is a fraction from the preset. Rounding matters because 0.29 * 100 is slightly
    // below 29 in floating point, and cutting it off would show 28.
    return Lang::pick(QStringLiteral("Opacity · "), QStringLiteral("Độ mờ · "))
        + QString::number(static_cast<long long>(std::round(value * 100))) + QStringLiteral(" %");
}

QString WatermarkPanel::marginTitle(double points)
{
    // The margin is in points (drawn × the shot's scale), and says so.
    return Lang::pick(QStringLiteral("Margin · "), QStringLiteral("Lề · "))
        + QString::number(static_cast<long long>(std::trunc(points))) + QStringLiteral(" pt");
}

// Joins what decides which widgets exist: the language, the preset ids in order, and the content
// kind of the active preset, as in language|id1|id2|active:content. Names, texts and slider values
// are left out because `refresh` can update them in place. The active id is left out too, so
// switching between two presets of the same content kind keeps the widgets.
QString WatermarkPanel::shape() const
{
    QStringList parts { rawValue(Lang::shared().current()) };
    for (const WatermarkPreset& preset : store.presets())
        parts << preset.id;
    if (const std::optional<WatermarkPreset> active = store.active())
        parts << QStringLiteral("active:") + rawValue(active->content);
    return parts.join(QLatin1Char('|'));
}

// Returns a copy, so a change to it reaches the store only through `update`.
WatermarkPreset WatermarkPanel::edited() const
{
    if (const std::optional<WatermarkPreset> active = store.active())
        return *active;
    // No stored preset has an empty id, so writing the blank one changes nothing.
    WatermarkPreset blank;
    return blank;
}

// Reads the preset anew for each edit, so a slider move carries along the text typed just before
// it. `change` runs before this returns, which is why the callers' lambdas may capture their value
// by reference.
void WatermarkPanel::write(const std::function<void(WatermarkPreset&)>& change)
{
    WatermarkPreset preset = edited();
    change(preset);
    store.update(preset);
}

// Typing in the text field changes the preset but not the shape, so the field stays alive under
// the cursor. Going from text to logo changes the shape, because another set of widgets is needed.
void WatermarkPanel::rebuildIfShapeChanged()
{
    if (shape() != builtShape)
        rebuild();
    else
        refresh();
}

void WatermarkPanel::rebuild()
{
    // A rebuild can start inside a signal of one of these very widgets, such as the content
    // segment. `deleteLater` keeps the sender alive until its handler has returned. The layout
    // item itself belongs to the caller after `takeAt` and is deleted at once; the closing stretch
    // is an item with no widget.
    while (QLayoutItem* item = stack->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The blocks below are built only for some states, so the old pointers are cleared first.
    // Otherwise `refresh` or an accessor could reach a widget that is about to be deleted.
    rows.clear();
    content = nullptr;
    text = nullptr;
    logo = nullptr;
    grid = nullptr;
    size = opacity = margin = nullptr;
    autoColor = diagonal = nullptr;

    enabled = new PlusSwitchRow(QStringLiteral("Watermark"), store.enabled(), true, this);
    connect(enabled, &PlusSwitchRow::toggled, this, [this](bool on) { store.setEnabled(on); });
    stack->addWidget(enabled);
    stack->addWidget(buildPresetBlock());
    // Without an active preset there is nothing to edit, and the content, placement and colour
    // blocks are left out.
    if (const std::optional<WatermarkPreset> active = store.active()) {
        stack->addWidget(buildContentBlock(*active));
        stack->addWidget(buildPlacementBlock(*active));
        stack->addWidget(buildColourBlock(*active));
    }
    stack->addWidget(buildApplyBlock());
    stack->addStretch(1);
    // Recorded for the widgets just built, so that the next store change is compared with them.
    builtShape = shape();
    refresh();
}

void WatermarkPanel::refresh()
{
    enabled->setOn(store.enabled());
    const QString activeID = store.activeID();
    // Deleting is offered from two presets up, so the row of a single remaining preset does not
    // offer it.
    const bool deletable = store.presets().size() >= 2;
    for (WatermarkPresetRow* row : std::as_const(rows)) {
        // Rows are matched by id and not by position; a row whose preset is not found keeps what
        // it shows.
        for (const WatermarkPreset& preset : store.presets()) {
            if (preset.id == row->id())
                row->show(preset.name, preset.summary(), preset.id == activeID, deletable);
        }
    }
    apply->setSelection(int(store.apply()));
    const std::optional<WatermarkPreset> active = store.active();
    // The widgets used from here on exist only with an active preset. Gaining or losing one
    // changes the shape, so `rebuild` has made them by the time this point is passed.
    if (!active)
        return;
    content->setSelection(int(active->content));
    // `text` is null for a logo-only preset and `logo` is null for a text-only one.
    if (text)
        text->setText(active->text);
    if (logo) {
        // The chip names the file without its folder, or the built-in mark when the preset has no
        // logo path.
        const QString name
            = active->logoPath ? QFileInfo(*active->logoPath).fileName() : QStringLiteral("kiv-mark.svg");
        // The chip shows the logo once it is decoded (the mark meanwhile); the decode tells.
        std::optional<QImage> image;
        // `ifReady` answers in two layers: the outer is empty while the decode runs, the inner
        // when the file gave no logo. In both cases `image` stays empty.
        if (active->content != WatermarkPreset::Content::text && active->logoPath) {
            if (std::optional<std::optional<QImage>> known
                = WatermarkLogos::shared().ifReady(*active->logoPath))
                image = std::move(*known);
        }
        logo->show(image, name);
    }
    grid->setAnchor(active->anchor);
    size->setValue(active->sizePercent);
    size->setTitle(sizeTitle(active->sizePercent));
    // The preset holds a fraction and the track a percentage: 0.18 is shown as 18, and the track's
    // handler divides by 100 on the way back.
    opacity->setValue(active->opacity * 100);
    opacity->setTitle(opacityTitle(active->opacity));
    margin->setValue(active->marginPt);
    margin->setTitle(marginTitle(active->marginPt));
    autoColor->setOn(active->autoColor);
    diagonal->setOn(active->diagonal);
}

QWidget* WatermarkPanel::buildPresetBlock()
{
    auto* group = new PlusGroup(QStringLiteral("Preset"), 6, this);
    auto* list = new QVBoxLayout;
    list->setSpacing(4);
    for (const WatermarkPreset& preset : store.presets()) {
        auto* row = new WatermarkPresetRow(preset.id, group);
        // The handlers outlive the loop, so they capture a copy of the id and not the loop's
        // reference.
        const QString id = preset.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { store.setActiveID(id); });
        // The rename prompt runs its own event loop, so it is queued to open after the row's
        // handler has returned. The panel may be gone by then, which the `QPointer` shows.
        connect(row, &WatermarkPresetRow::renameRequested, this, [self = QPointer(this), id] {
            MainQueue::async([self, id] {
                if (self)
                    self->renamePreset(id);
            });
        });
        connect(row, &WatermarkPresetRow::deleteRequested, this, [this, id] { store.deletePreset(id); });
        list->addWidget(row);
        rows.append(row);
    }
    addButton = new DashedButton(
        Lang::pick(QStringLiteral("+ New preset"), QStringLiteral("+ Preset mới")), 28, 7, group);
    connect(addButton, &QAbstractButton::clicked, this, [this] { store.addPreset(); });
    list->addWidget(addButton);
    group->addLayout(list);
    return group;
}

// A text preset gets the field, a logo preset the chip, and a preset with both gets the two.
QWidget* WatermarkPanel::buildContentBlock(const WatermarkPreset& preset)
{
    auto* group = new PlusGroup(Lang::pick(QStringLiteral("Content"), QStringLiteral("Nội dung")), 6, this);
    using Content = WatermarkPreset::Content;
    content = new PlusSegment(
        { { int(Content::text), Lang::pick(QStringLiteral("Text"), QStringLiteral("Chữ")) },
            { int(Content::logo), QStringLiteral("Logo") },
            { int(Content::both), Lang::pick(QStringLiteral("Both"), QStringLiteral("Cả hai")) } },
        int(preset.content), 4, group);
    connect(content, &PlusChoice::selectionChanged, this, [this](const QVariant& value) {
        // The segment carries the enum's number as its value, and the cast turns it back. The
        // write alters the shape, so this block is itself replaced.
        write([&value](WatermarkPreset& p) { p.content = static_cast<Content>(value.toInt()); });
    });
    group->addWidget(content);
    if (preset.content != Content::logo) {
        text = new PlusField(
            Lang::pick(QStringLiteral("Name, handle or website"), QStringLiteral("Tên, handle hoặc website")),
            preset.text, group);
        connect(text, &PlusField::textEdited, this,
            [this](const QString& value) { write([&value](WatermarkPreset& p) { p.text = value; }); });
        group->addWidget(text);
    }
    if (preset.content != Content::text) {
        logo = new WatermarkLogoChip(group);
        // Queued for the same reason as the rename: the file chooser is modal. A dropped file
        // opens no dialog and goes directly to `dropLogo`.
        connect(logo, &QAbstractButton::clicked, this, [self = QPointer(this)] {
            MainQueue::async([self] {
                if (self)
                    self->pickLogo();
            });
        });
        // Clearing the path, rather than storing a name for the mark, is how a preset says that it
        // uses the built-in one.
        connect(logo, &WatermarkLogoChip::markRequested, this,
            [this] { write([](WatermarkPreset& p) { p.logoPath.reset(); }); });
        connect(logo, &WatermarkLogoChip::fileDropped, this, &WatermarkPanel::dropLogo);
        group->addWidget(logo);
    }
    return group;
}

// The position grid keeps its own size on the left, and the sliders take the remaining width.
// `preset` gives the starting values only; the handlers write to whichever preset is active when
// they run.
QWidget* WatermarkPanel::buildPlacementBlock(const WatermarkPreset& preset)
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* position = new PlusGroup(Lang::pick(QStringLiteral("Position"), QStringLiteral("Vị trí")), 6, box);
    grid = new WatermarkPositionGrid(preset.anchor, position);
    connect(grid, &WatermarkPositionGrid::anchorChosen, this,
        [this](int anchor) { write([anchor](WatermarkPreset& p) { p.anchor = anchor; }); });
    position->addWidget(grid, Qt::AlignLeft);
    row->addWidget(position, 0, Qt::AlignTop);
    auto* sliders = new QVBoxLayout;
    sliders->setSpacing(8);
    size = new PlusTrack(sizeTitle(preset.sizePercent), preset.sizePercent, 1, 14, 0.5, box);
    connect(size, &PlusTrack::valueChanged, this,
        [this](double value) { write([value](WatermarkPreset& p) { p.sizePercent = value; }); });
    // The track works in percent from 10 to 100, so a value of 45 is written as 0.45.
    opacity = new PlusTrack(opacityTitle(preset.opacity), preset.opacity * 100, 10, 100, 1, box);
    connect(opacity, &PlusTrack::valueChanged, this,
        [this](double value) { write([value](WatermarkPreset& p) { p.opacity = value / 100; }); });
    margin = new PlusTrack(marginTitle(preset.marginPt), preset.marginPt, 0, 60, 1, box);
    connect(margin, &PlusTrack::valueChanged, this,
        [this](double value) { write([value](WatermarkPreset& p) { p.marginPt = value; }); });
    sliders->addWidget(size);
    sliders->addWidget(opacity);
    sliders->addWidget(margin);
    sliders->addStretch(1);
    row->addLayout(sliders, 1);
    return box;
}

// Both switches write to the active preset, unlike the watermark switch at the top, which sets a
// value of the store.
QWidget* WatermarkPanel::buildColourBlock(const WatermarkPreset& preset)
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    autoColor = new PlusSwitchRow(
        Lang::pick(QStringLiteral("Adapt colour to the background"), QStringLiteral("Tự đổi màu theo nền")),
        preset.autoColor, false, box);
    connect(autoColor, &PlusSwitchRow::toggled, this,
        [this](bool on) { write([on](WatermarkPreset& p) { p.autoColor = on; }); });
    diagonal = new PlusSwitchRow(Lang::pick(QStringLiteral("Diagonal repeat (confidential)"),
                                     QStringLiteral("Lặp chéo toàn ảnh (tài liệu mật)")),
        preset.diagonal, false, box);
    connect(diagonal, &PlusSwitchRow::toggled, this,
        [this](bool on) { write([on](WatermarkPreset& p) { p.diagonal = on; }); });
    column->addWidget(autoColor);
    column->addWidget(diagonal);
    return box;
}

// The rule belongs to the store and not to a preset, so this block is built even when no preset is
// active, and its handler calls `setApply` without going through `write`.
QWidget* WatermarkPanel::buildApplyBlock()
{
    auto* group
        = new PlusGroup(Lang::pick(QStringLiteral("Apply when"), QStringLiteral("Áp dụng khi")), 6, this);
    apply = new PlusSegment(
        { { int(WatermarkApply::onShare),
              Lang::pick(QStringLiteral("Upload / share"), QStringLiteral("Upload / chia sẻ")) },
            { int(WatermarkApply::onSave), Lang::pick(QStringLiteral("Saving"), QStringLiteral("Khi lưu")) },
            { int(WatermarkApply::always),
                Lang::pick(QStringLiteral("Every image"), QStringLiteral("Mọi ảnh")) } },
        int(store.apply()), 0, group);
    connect(apply, &PlusChoice::selectionChanged, this,
        [this](const QVariant& value) { store.setApply(static_cast<WatermarkApply>(value.toInt())); });
    group->addWidget(apply);
    auto* note = new PlusLabel(
        Lang::pick(QStringLiteral("The watermark is a separate layer: the original .vantle never has "
                                  "it, it is only baked into exported PNG / JPEG."),
            QStringLiteral("Watermark là lớp riêng: ảnh gốc .vantle không có, chỉ nướng vào "
                           "PNG/JPEG khi xuất.")),
        Theme::ui(12, Theme::Weight::regular), Ed::textMuted(), group);
    note->setWordWrap(true);
    group->addWidget(note);
    return group;
}
