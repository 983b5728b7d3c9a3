/*
 * Builds the window that puts a screenshot into a device frame and binds its controls to a
 * FramesModel. A control edits the settings through the model; the model's changed signal runs
 * refresh, which reads the settings back and updates header, preview and controls. The state lives
 * in the model and the widgets mirror it. The constructor depends on its order: the model first,
 * then header, preview and panel, and refresh last, because refresh dereferences all of them.
 */
#include "KivPlus/Frames/DeviceFramesView.h"

#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Beautify/GradientSwatch.h"
#include "KivPlus/Frames/FramesModel.h"
#include "KivPlus/Frames/FramesPreview.h"
#include "KivPlus/Frames/FramesRow.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Kit/PlusField.h"
#include "KivPlus/Kit/PlusFill.h"
#include "KivPlus/Kit/PlusGroup.h"
#include "KivPlus/Kit/PlusHeader.h"
#include "KivPlus/Kit/PlusLabel.h"
#include "KivPlus/Kit/PlusSegment.h"
#include "KivPlus/Kit/PlusSplit.h"
#include "KivPlus/Kit/PlusSwitchRow.h"
#include "KivPlus/PlusTools.h"
#include "KivPlus/Shared/GradientPreset.h"
#include "KivPlus/Shared/PlusLang.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace DeviceFramesViewLocal {

using PlusLang::pick;

} // namespace DeviceFramesViewLocal

// The factory creates the view without a parent, so whoever calls it takes charge of the returned
// widget.
void DeviceFramesView::registerTool()
{
    PlusTools::shared().frames = [](EditorWindowController& editor, std::function<void()> close) -> QWidget* {
        return new DeviceFramesView(editor, std::move(close));
    };
}

QString DeviceFramesView::layoutHint(bool othersOpen)
{
    using DeviceFramesViewLocal::pick;
    return othersOpen
        ? pick("Side devices use the other open shots.", "Hai máy bên lấy ảnh đang mở ở editor khác.")
        : pick("Open other shots in the editor to fill the side devices.",
            "Mở thêm ảnh khác trong editor để điền hai máy bên.");
}

DeviceFramesView::DeviceFramesView(
    EditorWindowController& editor, std::function<void()> closeWindow, QWidget* parent)
    : QWidget(parent)
    , frames(new FramesModel(editor, this))
    , close(std::move(closeWindow))
{
    using namespace DeviceFramesViewLocal;
    auto* cancel = new PlusButton(pick("Cancel", "Huỷ"), PlusHeaderButtonStyle { false }, this);
    auto* save = new PlusButton(pick("Save PNG", "Lưu PNG"), PlusHeaderButtonStyle { false }, this);
    auto* open = new PlusButton(pick("Open in editor ", "Mở trong editor ")
            + QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText),
        PlusHeaderButtonStyle { true }, this);
    // Here close is the std::function member, which hides QWidget::close: the test asks whether a
    // callback was given, and the call runs that callback instead of closing this widget.
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (close)
            close();
    });
    connect(save, &QAbstractButton::clicked, this, [this] { frames->save(); });
    connect(open, &QAbstractButton::clicked, this, &DeviceFramesView::openInEditor);
    // The subtitle starts empty; the first refresh puts the device name there.
    header = new PlusHeader(pick("Device frame & store image", "Khung thiết bị & ảnh cho store"), QString(),
        { cancel, save, open }, this);

    preview = new FramesPreview(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    // panel() reads the model and fills the control members, so it has to run before the first
    // refresh. The box it returns has no parent until it is handed over here.
    PlusSplit::addBody(*column, *this, preview, 300)->setWidget(panel());

    // Qt treats Return on the main keys and Enter on the keypad as different keys, so each gets
    // its own shortcut. The window context lets them fire while a child such as the title field
    // has the focus.
    for (const QKeySequence& keys :
        { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) }) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &DeviceFramesView::openInEditor);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // Esc clicks the Cancel button, so both ways out share one handler.
    connect(escape, &QShortcut::activated, cancel, &QAbstractButton::click);

    connect(frames, &FramesModel::changed, this, &DeviceFramesView::refresh);
    refresh();
}

QWidget* DeviceFramesView::panel()
{
    using namespace DeviceFramesViewLocal;
    auto* box = new PlusFill(Ed::surfaceAlt());
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(16);
    // The controls below all write through this helper: it copies the current settings, edits the
    // copy and hands the whole set back, so the other fields keep their values. Handlers capture
    // it by value because they outlive this function.
    const auto change = [this](const std::function<void(FrameSettings&)>& edit) {
        FrameSettings settings = frames->settings();
        edit(settings);
        frames->setSettings(settings);
    };

    autoDevice
        = new PlusSwitchRow(pick("Detect from the image size", "Tự nhận theo cỡ ảnh"), true, false, box);
    // Turning detection on also sets the device to the detected one, as a second edit after the
    // flag is stored. Turning it off edits the flag alone.
    connect(autoDevice, &PlusSwitchRow::toggled, this, [this, change](bool on) {
        change([on](FrameSettings& s) { s.autoDevice = on; });
        if (on)
            change([this](FrameSettings& s) { s.device = frames->detected(); });
    });
    column->addWidget(autoDevice);

    auto* devices = new PlusGroup(pick("Device", "Thiết bị"), 4, box);
    for (const DeviceKind kind : DeviceKinds::all()) {
        auto* row = new FramesRow(FramesRow::Kind::device, DeviceKinds::displayName(kind), devices);
        // Picking a device by hand ends automatic detection: the flag is cleared first, then the
        // device is stored.
        connect(row, &QAbstractButton::clicked, this, [change, kind] {
            change([](FrameSettings& s) { s.autoDevice = false; });
            change([kind](FrameSettings& s) { s.device = kind; });
        });
        devices->addWidget(row);
        // Rows are kept in DeviceKinds::all() order. refresh pairs row i with kind i by position,
        // so a skipped or reordered row would mark the wrong device.
        deviceRows << row;
    }
    column->addWidget(devices);

    auto* layoutGroup = new PlusGroup(pick("Layout", "Bố cục"), 6, box);
    // The choice values are the enum cast to int. The handler casts back, and refresh has to cast
    // the same way to select the matching segment.
    layout = new PlusSegment({ { static_cast<int>(FrameLayout::single), pick("One device", "Một máy") },
                                 { static_cast<int>(FrameLayout::trio), pick("Three devices", "Ba máy") } },
        static_cast<int>(FrameLayout::single), 4, layoutGroup);
    connect(layout, &PlusChoice::selectionChanged, this, [change](const QVariant& value) {
        change([&value](FrameSettings& s) { s.layout = static_cast<FrameLayout>(value.toInt()); });
    });
    // The wording is settled here, from whether other shots exist while the panel is built;
    // refresh shows or hides the label but leaves its text.
    hint = new PlusLabel(layoutHint(!frames->others().isEmpty()), Theme::nsUIFont(12, Theme::Weight::regular),
        Ed::textMuted(), layoutGroup);
    hint->setWordWrap(true);
    layoutGroup->addWidget(layout);
    layoutGroup->addWidget(hint);
    column->addWidget(layoutGroup);

    bleed = new PlusSwitchRow(pick("Run off the edge", "Tràn mép dưới"), false, false, box);
    connect(bleed, &PlusSwitchRow::toggled, this,
        [change](bool on) { change([on](FrameSettings& s) { s.bleed = on; }); });
    column->addWidget(bleed);

    auto* background = new PlusGroup(pick("Background", "Nền"), 6, box);
    auto* swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(6);
    for (const GradientPreset& preset : GradientPreset::all()) {
        auto* swatch = new GradientSwatch(preset, background);
        swatch->setFixedSize(26, 26);
        // The id is copied into the handler because preset is a loop reference, while clicks come
        // long after the loop has ended.
        connect(swatch, &QAbstractButton::clicked, this,
            [change, id = preset.id] { change([id](FrameSettings& s) { s.gradient = id; }); });
        swatchRow->addWidget(swatch);
        swatches << swatch;
    }
    swatchRow->addStretch(1);
    background->addLayout(swatchRow);
    column->addWidget(background);

    auto* titleGroup = new PlusGroup(pick("Title", "Tiêu đề"), 6, box);
    title = new PlusField(pick("e.g. Plan your week in 30 seconds", "VD: Lên kế hoạch tuần trong 30 giây"),
        frames->settings().title, titleGroup);
    connect(title, &PlusField::textEdited, this,
        [change](const QString& text) { change([&text](FrameSettings& s) { s.title = text; }); });
    titlePlace = new PlusSegment(
        { { true, pick("Above", "Trên") }, { false, pick("Below", "Dưới") } }, true, 4, titleGroup);
    connect(titlePlace, &PlusChoice::selectionChanged, this, [change](const QVariant& value) {
        change([&value](FrameSettings& s) { s.titleOnTop = value.toBool(); });
    });
    titleGroup->addWidget(title);
    titleGroup->addWidget(titlePlace);
    column->addWidget(titleGroup);

    auto* sizes = new PlusGroup(pick("Export size", "Cỡ xuất"), 4, box);
    for (const StoreSize size : StoreSizes::all()) {
        auto* row = new FramesRow(FramesRow::Kind::size, StoreSizes::label(size), sizes);
        connect(row, &QAbstractButton::clicked, this,
            [change, size] { change([size](FrameSettings& s) { s.output = size; }); });
        sizes->addWidget(row);
        // Same pairing by position as the device rows, this time with StoreSizes::all().
        sizeRows << row;
    }
    column->addWidget(sizes);
    column->addStretch(1);
    return box;
}

void DeviceFramesView::refresh()
{
    const FrameSettings& s = frames->settings();
    header->setSubtitle(DeviceKinds::displayName(s.device));
    preview->display(frames->preview(), frames->sizeLabel());
    autoDevice->setOn(s.autoDevice);
    const QList<DeviceKind> kinds = DeviceKinds::all();
    for (qsizetype i = 0; i < deviceRows.size(); ++i) {
        // Chosen and detected are separate marks, so they sit on two different rows when the user
        // has picked another device than the detected one.
        deviceRows[i]->setChosen(kinds[i] == s.device);
        deviceRows[i]->setDetected(kinds[i] == frames->detected());
    }
    // The layout member is the segment control; it hides QWidget::layout(), which would return the
    // column.
    layout->setSelection(static_cast<int>(s.layout));
    hint->setVisible(s.layout == FrameLayout::trio);
    bleed->setOn(s.bleed);
    for (GradientSwatch* swatch : swatches)
        swatch->setChosen(swatch->preset().id == s.gradient);
    // The field is written only when its text differs, so typing that has already reached the
    // model does not reset the field at each keystroke.
    if (title->text() != s.title)
        title->setText(s.title);
    titlePlace->setSelection(s.titleOnTop);
    const QList<StoreSize> outputs = StoreSizes::all();
    for (qsizetype i = 0; i < sizeRows.size(); ++i)
        sizeRows[i]->setChosen(outputs[i] == s.output);
}

// Serves the header button and both shortcuts. A null shot opens no editor, and close is called in
// either case. The callback comes last, so nothing here touches the view after it.
void DeviceFramesView::openInEditor()
{
    if (const ShotPtr shot = frames->composeShot())
        EditorWindowController::openShot(shot);
    if (close)
        close();
}
