/*
 * Holds two faces in one column: the style face with the controls that suit the current tool, and
 * the beautify face around a view made by a hook. The style controls are built once, filed in
 * `members` by section, and afterwards only shown, hidden and filled. Data runs in a circle: a
 * control writes to the model or its document, the model's changed signal calls refresh, and
 * refresh reads the model back into the controls. Filling a control must therefore not pass for a
 * user's edit.
 */
#include "KivEditor/EditorChrome/EditorPanel.h"

#include "KivEditor/EditorChrome/ColorPanelBridge.h"
#include "KivEditor/EditorChrome/ColorPickSectionView.h"
#include "KivEditor/EditorChrome/ColorSwatchGrid.h"
#include "KivEditor/EditorChrome/CounterStepperRow.h"
#include "KivEditor/EditorChrome/CropSection.h"
#include "KivEditor/EditorChrome/SheetParts.h"
#include "KivEditor/EditorChrome/SliderSection.h"
#include "KivEditor/EditorChrome/StrokeStyleChooser.h"
#include "KivEditor/EditorChrome/TipText.h"
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorModel.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EdButton.h"
#include "KivKit/UI/EdSegmented.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivToggle.h"
#include "KivKit/UI/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace EditorPanelLocal {

// Both scroll bars start switched off; the style face turns its vertical one on again, the
// beautify face leaves them off.
QScrollArea* bareScroll(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void setInk(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    // An unchanged colour leaves the palette alone, as refresh comes through here on each change
    // of the model.
    if (p.color(QPalette::WindowText) == colour)
        return;
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

void setTextIfNew(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace EditorPanelLocal

EditorPanel::EditorPanel(EditorModel& editorModel, QWidget* parent)
    : QWidget(parent)
    , model(editorModel)
{
    // Without this the Window colour that refresh puts into the palette would not be painted as
    // the panel's ground.
    setAutoFillBackground(true);
    auto* faces = new QVBoxLayout(this);
    faces->setContentsMargins(0, 0, 0, 0);
    faces->setSpacing(0);
    styleFace = buildStyleFace();
    beautifyFace = buildBeautifyFace();
    faces->addWidget(styleFace);
    faces->addWidget(beautifyFace);
    // Hidden before the first refresh, because showsBeautify reads this flag to tell which face is
    // up.
    beautifyFace->hide();
    connect(&model, &EditorModel::changed, this, &EditorPanel::refresh);
    // The ground and the texts keep colours of the scheme they were set in; recolouring them as
    // late as the next paint would fill that paint's background with the old ground still.
    Appearance::follow(this, [this] { refresh(); });
    refresh();
}

EditorPanel::~EditorPanel() = default;

// Creates the controls and files them in `members` by section. The order of creation does not set
// the order on screen: the loop near the end does, by walking through the enum's values.
QWidget* EditorPanel::buildStyleFace()
{
    using S = StylePanelSection;
    auto* face = new QWidget(this);
    auto* layout = new QVBoxLayout(face);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QScrollArea* scroll = EditorPanelLocal::bareScroll(face);
    // Has to exist before addSlider, addToggle, buildCounter and buildUnitRow are called, since
    // they make it the parent of their widgets.
    column = new QWidget(scroll);
    column->setAutoFillBackground(false);
    auto* sections = new QVBoxLayout(column);
    sections->setContentsMargins(14, 14, 14, 14);
    sections->setSpacing(14);

    auto* header = new QWidget(column);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    title = new QLabel(header);
    title->setFont(Theme::ui(14, Theme::Weight::bold));
    count = new QLabel(header);
    count->setFont(Theme::ui(12, Theme::Weight::regular));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(count);
    members.insert(S::header, header);

    swatchGrid = new ColorSwatchGrid(column);
    connect(swatchGrid, &ColorSwatchGrid::chosen, this, [this](const RGBA& c) { model.setColor(c); });
    connect(swatchGrid, &ColorSwatchGrid::otherColour, this, [this] {
        // The bridge is shared and may hold the callback longer than this model lives, so the
        // model is captured weakly and a late colour is dropped.
        QPointer<EditorModel> weak(&model);
        ColorPanelBridge::shared().attach(
            model.currentStyle().color.color(), &model, [weak](const QColor& c) {
                if (weak)
                    weak->setQColor(c);
            });
    });
    members.insert(S::colour, swatchGrid);
    addSlider(S::width);
    strokes = new StrokeStyleChooser(column);
    connect(strokes, &StrokeStyleChooser::chosen, this, [this](StrokeKind k) { model.setStroke(k); });
    members.insert(S::strokeStyle, strokes);
    addSlider(S::smoothing);
    addSlider(S::fill);
    addSlider(S::corner);
    addSlider(S::fontSize);
    addToggle(S::bubble);
    addSlider(S::block);
    addToggle(S::solidBox);
    addSlider(S::darkness);
    addSlider(S::zoom);
    members.insert(S::counter, buildCounter());
    members.insert(S::unitRow, buildUnitRow());
    crop = new CropSection(model, column);
    members.insert(S::cropHint, crop);
    pick = new ColorPickSectionView(model.readouts(), column);
    members.insert(S::colorPick, pick);
    // Opacity belongs to the selected image and not to the tool's style, so this slider is wired
    // by hand instead of through addSlider. Its lower end of 0.1 keeps an image from being faded
    // out completely here.
    auto* opacity = new SliderSection({ 0.1, 1, 0.05 }, column);
    opacity->slider()->onChange = [this](double v) {
        if (!layerImage)
            return;
        // The whole annotation goes back to the document, not just its opacity, so the other
        // fields are those that refreshLayerOpacity last stored. The stored copy itself is not
        // changed here.
        Annotation changed = *layerImage;
        changed.opacity = v;
        model.document()->updateAnnotation(changed, QStringLiteral("opacity"));
    };
    members.insert(S::layerOpacity, opacity);
    addToggle(S::shadow);
    addToggle(S::outline);
    auto* snap = new KivToggle(
        Lang::pick(QStringLiteral("Snap to other objects"), QStringLiteral("Hít cạnh vật khác")),
        model.snap(), column);
    snap->setFont(Theme::ui(13, Theme::Weight::regular));
    // `clicked` reports the user's clicks and is not emitted by setChecked, so filling the toggle
    // from the model does not write back to it.
    connect(snap, &QAbstractButton::clicked, this, [this](bool on) { model.setSnap(on); });
    members.insert(S::snap, snap);

    // Relies on header being the first value of the enum and snap the last: a section outside that
    // range would be filed in `members` but never laid out. Values without a widget are skipped.
    for (int i = int(S::header); i <= int(S::snap); ++i) {
        if (QWidget* w = members.value(static_cast<S>(i)))
            sections->addWidget(w);
    }
    // The tip stands at the foot of the panel when there is room, and below the last row
    // otherwise: it never covers a control, and the column scrolls.
    sections->addStretch(1);
    auto* frame = new RoundedBox(10, column);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(10, 10, 10, 10);
    tip = new TipText(frame);
    tip->setFont(Theme::ui(13, Theme::Weight::regular));
    inside->addWidget(tip);
    sections->addWidget(frame);
    scroll->setWidget(column);
    // bareScroll switched the bar off; this column can be taller than the panel and needs it.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(scroll, 1);
    return face;
}

// Builds one slider row from its spec. Range and step shape the control, while the field and the
// write function are copied into onChange, so a move of the slider goes straight to the model. The
// way back is in refreshStyle, which looks the spec up again for the tool in use.
void EditorPanel::addSlider(StylePanelSection section)
{
    // The section must be one that has a slider spec, as the result is used without a test. The
    // range is fixed here by the spec for rect; refreshStyle later takes only the name, the text
    // form and the read function.
    const auto spec = StylePanelLayout::slider(section, EditorTool::rect);
    auto* row = new SliderSection({ spec->lower, spec->upper, spec->step }, column);
    const StyleField field = spec->field;
    const auto write = spec->write;
    row->slider()->onChange = [this, field, write](double v) { model.setStyleValue(field, v, write); };
    members.insert(section, row);
}

// Follows the pattern of addSlider for an on/off field, and likewise needs a section that has a
// toggle spec. The toggle is built as off and gets its real state from refreshStyle once its
// section is shown.
void EditorPanel::addToggle(StylePanelSection section)
{
    const auto spec = StylePanelLayout::toggle(section);
    auto* t = new KivToggle(spec->text, false, column);
    t->setFont(Theme::ui(13, Theme::Weight::regular));
    const StyleField field = spec->field;
    const auto write = spec->write;
    connect(t, &QAbstractButton::clicked, this,
        [this, field, write](bool on) { model.setStyleFlag(field, on, write); });
    members.insert(section, t);
}

QWidget* EditorPanel::buildCounter()
{
    auto* box = new QWidget(column);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    counterStart
        = new CounterStepperRow(Lang::pick(QStringLiteral("Start at"), QStringLiteral("Bắt đầu từ")), box);
    counterStep
        = new CounterStepperRow(Lang::pick(QStringLiteral("This step"), QStringLiteral("Bước này")), box);
    rows->addWidget(counterStart);
    rows->addWidget(counterStep);
    // The counters are gathered at the click and not when the row is built, so the step starts
    // from the present numbers: with 3, 4, 5 and a delta of 1 the first counter becomes 4 and the
    // others follow. The bounds 0 and 99 are not tested here; the stepper keeps to them by
    // disabling its signs.
    const auto moveStart = [this](int delta) {
        const CounterRows rows = CounterRows::gather(model);
        CounterRows::setCounterStart(model, rows.counters, rows.start() + delta);
    };
    connect(counterStart, &CounterStepperRow::minus, this, [moveStart] { moveStart(-1); });
    connect(counterStart, &CounterStepperRow::plus, this, [moveStart] { moveStart(1); });
    const auto moveStep = [this](int delta) {
        const CounterRows rows = CounterRows::gather(model);
        // Only a single selected counter can be moved; with none, or with several objects
        // selected, the click does nothing.
        if (rows.selected)
            CounterRows::moveSelected(model, *rows.selected, rows.selected->number + delta);
    };
    connect(counterStep, &CounterStepperRow::minus, this, [moveStep] { moveStep(-1); });
    connect(counterStep, &CounterStepperRow::plus, this, [moveStep] { moveStep(1); });
    return box;
}

QWidget* EditorPanel::buildUnitRow()
{
    auto* row = new QWidget(column);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Lang::pick(QStringLiteral("Unit"), QStringLiteral("Đơn vị")), row);
    label->setFont(Theme::ui(13, Theme::Weight::regular));
    // refreshStyle finds the label by this name to colour it, so the two strings have to stay
    // equal.
    label->setObjectName(QStringLiteral("unitLabel"));
    layout->addWidget(label);
    layout->addStretch(1);
    // The segments carry false and true as their values, so the chosen one can go to setUnitPx
    // directly.
    units = new EdSegmented(
        { { false, QStringLiteral("pt") }, { true, QStringLiteral("px") } }, model.unitPx(), row);
    units->setFixedWidth(110);
    layout->addWidget(units);
    connect(units, &KivSegmented::selectionChanged, this,
        [this](const QVariant& v) { model.setUnitPx(v.toBool()); });
    return row;
}

QWidget* EditorPanel::buildBeautifyFace()
{
    auto* face = new QWidget(this);
    auto* layout = new QVBoxLayout(face);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 10);
    auto* heading = new QLabel(
        Lang::pick(QStringLiteral("Beautify & Watermark"), QStringLiteral("Làm đẹp & Watermark")), face);
    heading->setFont(Theme::ui(14, Theme::Weight::bold));
    heading->setObjectName(QStringLiteral("beautifyTitle"));
    header->addWidget(heading);
    header->addStretch(1);
    done = new EdButton(
        Lang::pick(QStringLiteral("Done"), QStringLiteral("Xong")), KivButtonKind::secondary, 26, face);
    // Only the model is changed here; the faces are switched by refresh.
    connect(done, &QAbstractButton::clicked, this, [this] { model.setBeautifyOpen(false); });
    header->addWidget(done);
    layout->addLayout(header);
    // Starts empty: refreshBeautify puts the hook's view in and takes it out again.
    beautifyScroll = EditorPanelLocal::bareScroll(face);
    auto* inset = new QVBoxLayout;
    inset->setContentsMargins(14, 0, 14, 14);
    inset->addWidget(beautifyScroll);
    layout->addLayout(inset, 1);
    return face;
}

bool EditorPanel::showsBeautify() const
{
    // isHidden reads the widget's own flag. isVisible would also be false while the window is not
    // on screen, and the wrong face would be taken for the current one.
    return !beautifyFace->isHidden();
}

QList<StylePanelSection> EditorPanel::shownSections() const
{
    // `shown` keeps the style face's last list while the other face is up, so it is not handed out
    // then.
    return showsBeautify() ? QList<StylePanelSection> {} : shown;
}

// Null when the section has no control or one of another kind; the callers here ask only for
// sections that were built with a slider.
SliderSection* EditorPanel::slider(StylePanelSection section) const
{
    return qobject_cast<SliderSection*>(members.value(section));
}

KivToggle* EditorPanel::toggle(StylePanelSection section) const
{
    return qobject_cast<KivToggle*>(members.value(section));
}

// Runs at construction, on each change of the model and when the scheme changes, so it has to be
// cheap when nothing differs. Width and ground come first because both faces share them; after
// that the style controls are filled only if their face is the one on show.
void EditorPanel::refresh()
{
    setFixedWidth(panelWidth(model.beautifyOpen()));
    QPalette ground = palette();
    const QColor surface = Ed::surfaceAlt().resolve(this);
    if (ground.color(QPalette::Window) != surface) {
        ground.setColor(QPalette::Window, surface);
        setPalette(ground);
    }
    auto* editor = qobject_cast<EditorWindowController*>(model.controller.data());
    // Takes the open flag, an editor window as the controller and a registered hook; if one of
    // them is missing, the style face is shown.
    const bool beautify = model.beautifyOpen() && editor && EditorHooks::shared().beautifyPanel;
    refreshBeautify(beautify);
    if (!beautify)
        refreshStyle();
}

void EditorPanel::refreshBeautify(bool show)
{
    // Nothing to do while the right face is up. An open face without a view is the exception: the
    // hook is asked again.
    if (show == showsBeautify() && (!show || beautifyView))
        return;
    if (show) {
        // The hook's view is made once per opening; the model's changes while it is open only
        // reach the view itself.
        auto* editor = qobject_cast<EditorWindowController*>(model.controller.data());
        QWidget* view = EditorHooks::shared().beautifyPanel(*editor);
        // takeWidget hands the ownership back, so the previous view has to be deleted here. With
        // no view it returns null, and deleting null does nothing.
        delete beautifyScroll->takeWidget();
        if (view)
            beautifyScroll->setWidget(view);
        beautifyView = view;
        // The old face goes before the new one comes, so the two never share the height of the
        // panel.
        styleFace->hide();
        beautifyFace->show();
    } else {
        // The view ends with the face, which is why the next opening asks the hook for a new one.
        delete beautifyScroll->takeWidget();
        beautifyFace->hide();
        styleFace->show();
    }
}

// Brings the style face in line with the model: first which sections show, then title and count,
// then one pass that fills the controls of the shown sections. Hidden controls may hold old
// values; the same pass corrects them when their section returns.
void EditorPanel::refreshStyle()
{
    using S = StylePanelSection;
    const EditorTool tool = model.styleTool();
    const ToolStyle style = model.currentStyle();
    const QList<Annotation> selected = model.selectedAnnotations();
    const bool imageSelected = std::any_of(selected.begin(), selected.end(),
        [](const Annotation& a) { return a.kind == AnnotationKind::image; });
    const QList<StylePanelSection> now = StylePanelLayout::sections(tool, imageSelected);
    // Changing visibility makes the column lay itself out again, so it happens only when the list
    // of sections differs.
    if (now != shown) {
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            it.value()->setVisible(now.contains(it.key()));
        shown = now;
    }
    const QColor ink = Ed::text().resolve(this);
    const QColor muted = Ed::textMuted().resolve(this);

    EditorPanelLocal::setTextIfNew(title, EditorTools::title(tool));
    EditorPanelLocal::setInk(title, ink);
    // Needs the select tool itself and at least one selected object. Otherwise the label keeps its
    // old text but is hidden.
    const bool counting = model.tool() == EditorTool::select && !model.selection().isEmpty();
    count->setVisible(counting);
    if (counting)
        EditorPanelLocal::setTextIfNew(count, StylePanelLayout::countText(int(model.selection().size())));
    EditorPanelLocal::setInk(count, muted);

    for (StylePanelSection section : now) {
        switch (section) {
        case S::colour:
            swatchGrid->setCurrent(style.color);
            break;
        case S::strokeStyle:
            strokes->setCurrent(style.stroke);
            break;
        case S::counter:
            refreshCounter();
            break;
        case S::unitRow:
            units->setSelection(model.unitPx());
            EditorPanelLocal::setInk(
                members.value(S::unitRow)->findChild<QLabel*>(QStringLiteral("unitLabel")), muted);
            break;
        case S::cropHint:
            crop->refresh();
            break;
        case S::colorPick:
            pick->refresh();
            break;
        case S::layerOpacity:
            refreshLayerOpacity(selected);
            break;
        case S::snap: {
            KivToggle* snap = toggle(S::snap);
            if (snap->isChecked() != model.snap()) {
                // setChecked emits toggled when the state changes; blocked, a value that came from
                // the model is not announced as if it were new.
                const QSignalBlocker quiet(snap);
                snap->setChecked(model.snap());
            }
            break;
        }
        default:
            // The remaining sections are told apart by their spec: a slider shows the style's
            // value both as its position and in its label, a toggle is set only when it differs. A
            // section with neither spec is left as it is.
            if (const auto spec = StylePanelLayout::slider(section, tool)) {
                const double v = spec->read(style);
                slider(section)->display(StylePanelLayout::label(spec->name, spec->text, v), v);
            } else if (const auto flag = StylePanelLayout::toggle(section)) {
                KivToggle* t = toggle(section);
                if (t->isChecked() != flag->read(style)) {
                    const QSignalBlocker quiet(t);
                    t->setChecked(flag->read(style));
                }
            }
            break;
        }
    }

    tip->setTip(Lang::pick(QStringLiteral("Tip"), QStringLiteral("Mẹo")), ink,
        StylePanelLayout::tipBody(tool), muted);
}

void EditorPanel::refreshCounter()
{
    const CounterRows rows = CounterRows::gather(model);
    counterStart->setStepper(rows.startRow());
    const std::optional<CounterRows::Stepper> step = rows.stepRow();
    // The row is there only while exactly one counter is selected; when hidden it keeps its last
    // state.
    counterStep->setVisible(step.has_value());
    if (step)
        counterStep->setStepper(*step);
}

// Picks the image that the opacity slider edits: the first one in the selection. With two images
// selected, the second one keeps its opacity.
void EditorPanel::refreshLayerOpacity(const QList<Annotation>& selected)
{
    // Emptied first, so that with no image in the selection a later move of the slider finds
    // nothing to change.
    layerImage.reset();
    for (const Annotation& a : selected) {
        if (a.kind == AnnotationKind::image) {
            layerImage = a;
            break;
        }
    }
    if (!layerImage)
        return;
    slider(StylePanelSection::layerOpacity)
        ->display(StylePanelLayout::label(
                      Lang::pick(QStringLiteral("Layer opacity"), QStringLiteral("Độ trong của lớp ảnh")),
                      StylePanelLayout::ValueText::percent, layerImage->opacity),
            layerImage->opacity);
}
