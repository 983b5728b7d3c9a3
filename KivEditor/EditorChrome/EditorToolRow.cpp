/*
 * Lays out the editor's row of tools and actions, and decides from its width which tools stay
 * visible. The constructor builds one widget per slot, keeping every slot in slotWidgets and the
 * tools also in tools, and ends with refresh(). refresh() copies the model's tool and document
 * state into the buttons, then calls fitTools(), which resizeEvent() also runs. fitTools() hides
 * slots from the right and records the hidden tools in overflow; toggle() hands that list to a new
 * MoreMenu when the popover opens. Tool clicks change the model, and refresh() must then run for
 * the row to show it.
 */
#include "KivEditor/EditorChrome/EditorToolRow.h"

#include "KivEditor/EditorChrome/ChromeAccess.h"
#include "KivEditor/EditorChrome/ChromeDim.h"
#include "KivEditor/EditorChrome/ChromePopover.h"
#include "KivEditor/EditorChrome/ChromeRule.h"
#include "KivEditor/EditorChrome/ChromeSquareButton.h"
#include "KivEditor/EditorChrome/ChromeText.h"
#include "KivEditor/EditorChrome/KivMenu.h"
#include "KivEditor/EditorChrome/MoreMenu.h"
#include "KivEditor/EditorChrome/ToolChip.h"
#include "KivEditor/EditorWindow/EditorIcons.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/IconToolButton.h"
#include "KivKit/UI/KivTip.h"
#include "KivKit/UI/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace EditorToolRowLocal {

// The strip's rounded ground behind the tool buttons.
class StripGround : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The plain fill comes first because the rounded shape leaves the four corners uncovered; it
    // uses the same surfaceAlt colour as the row's own paintEvent(), so the corners blend into the
    // row.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Ed::surfaceAlt().resolve(this));
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 11, 11);
        painter.fillPath(shape, Ed::background().resolve(this));
    }
};

} // namespace EditorToolRowLocal

// Selected is tested before hovered, so a lit button keeps its accent under the mouse. Colours
// resolve against the widget each time a function runs, not once when the look is built.
ChromeSquareButton::Look EditorToolRow::toolLook()
{
    return { 36, 9,
        [](const QWidget* w, ChromeSquareButton::State s) {
            if (s.selected)
                return Theme::accent();
            return s.hovered ? Ed::line().resolve(w) : QColor(Qt::transparent);
        },
        [](const QWidget* w, ChromeSquareButton::State s) {
            return s.selected ? Theme::ink() : Ed::text().resolve(w);
        },
        {} };
}

// The order on screen is also the order of loss: fitTools() hides from the end, so color goes
// first and select last. One entry too few would leave an empty slot, and so a separator, at the
// end.
const std::array<std::optional<EditorTool>, 21>& EditorToolRow::toolSlots()
{
    using T = EditorTool;
    static const std::array<std::optional<EditorTool>, 21> table { T::select, std::nullopt, T::text, T::arrow,
        T::line, T::pen, T::highlighter, std::nullopt, T::rect, T::ellipse, T::spotlight, T::magnifier,
        T::counter, std::nullopt, T::pixelate, T::erase, T::textMask, std::nullopt, T::crop, T::measure,
        T::color };
    return table;
}

EditorToolRow::EditorToolRow(EditorModel& editorModel, QWidget* parent)
    : QWidget(parent)
    , model(editorModel)
{
    using namespace EditorToolRowLocal;
    setFixedHeight(56);
    // Promises Qt that every pixel gets painted, so it skips clearing the background; paintEvent()
    // keeps the promise by filling the whole rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    // The row decides what it shows from its width; its parts never widen the window.
    row->setSizeConstraint(QLayout::SetNoConstraint);

    auto* ground = new StripGround(this);
    auto* strip = new QHBoxLayout(ground);
    strip->setContentsMargins(4, 4, 4, 4);
    strip->setSpacing(1);
    for (const auto& slot : toolSlots()) {
        if (!slot) {
            auto* rule = new ChromeRule(1, 22, 5, ground);
            slotWidgets.append(rule);
            strip->addWidget(rule);
            continue;
        }
        const EditorTool tool = *slot;
        auto* button = new ChromeSquareButton(EditorTools::icon(tool), toolLook(), ground);
        KivTip::attach(button, EditorTools::title(tool), EditorTools::shortcut(tool));
        connect(button, &QAbstractButton::clicked, this, [this, tool] { model.setTool(tool); });
        tools.append({ tool, button });
        slotWidgets.append(button);
        strip->addWidget(button);
    }
    // Lit like a tool while the current tool is one of those it holds.
    more = new ChromeSquareButton(EditorIcons::more(20),
        { 36, 9,
            [](const QWidget* w, ChromeSquareButton::State s) {
                return s.selected ? Theme::accent() : Ed::line().resolve(w);
            },
            [](const QWidget* w, ChromeSquareButton::State s) {
                return s.selected ? Theme::ink() : Ed::text().resolve(w);
            },
            {} },
        ground);
    KivTip::attach(more, Lang::pick(QStringLiteral("More tools"), QStringLiteral("Thêm công cụ")));
    connect(more, &QAbstractButton::clicked, this, &EditorToolRow::toggleMore);
    // More joins the layout but not slotWidgets; fitTools() adds its width separately and never
    // hides it.
    strip->addWidget(more);
    ground->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    this->strip = ground;
    row->addWidget(ground);

    toolChip = new ToolChip(this);
    row->addWidget(toolChip);
    row->addStretch(1);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(2);
    actionsBox = actions;
    // Looks the controller up at click time, and a null one makes the click do nothing. The
    // returned lambda holds copies of this and run, so it stays valid after the constructor ends.
    const auto withController = [this](void (*run)(EditorWindowController&)) {
        return [this, run] {
            if (EditorWindowController* controller = ChromeAccess::controller(model))
                run(*controller);
        };
    };
    using ChromeText::keys;
    undo = new IconToolButton(false,
        Lang::pick(QStringLiteral("Undo (%1)"), QStringLiteral("Hoàn tác (%1)"))
            .arg(keys(Qt::ControlModifier, QStringLiteral("Z"))),
        34, std::nullopt, withController([](EditorWindowController& c) { c.undo(); }), EditorIcons::undo(19),
        this);
    redo = new IconToolButton(false,
        Lang::pick(QStringLiteral("Redo (%1)"), QStringLiteral("Làm lại (%1)"))
            .arg(keys(Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("Z"))),
        34, std::nullopt, withController([](EditorWindowController& c) { c.redo(); }), EditorIcons::redo(19),
        this);
    merge = new IconToolButton(false,
        Lang::pick(QStringLiteral("Merge annotations into the image (%1)"),
            QStringLiteral("Gộp chú thích vào ảnh (%1)"))
            .arg(keys(Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("R"))),
        34, std::nullopt, withController([](EditorWindowController& c) { c.mergeIntoImage(); }),
        EditorIcons::mergeIntoImage(19), this);
    beautify = new IconToolButton(false,
        Lang::pick(QStringLiteral("Beautify: background, shadow, corners (%1)"),
            QStringLiteral("Làm đẹp: nền, bóng, bo góc (%1)"))
            .arg(keys(Qt::ControlModifier, QStringLiteral("B"))),
        34, std::nullopt, withController([](EditorWindowController& c) { c.toggleBeautify(); }),
        EditorIcons::beautify(19), this);
    family = new ChromeSquareButton(KivMenu::star(18),
        { 34, 8, [](const QWidget*, ChromeSquareButton::State) { return Theme::ink(); },
            [](const QWidget*, ChromeSquareButton::State) { return Theme::lime(); },
            [](const QWidget*) { return Theme::lime(); } },
        this);
    KivTip::attach(family,
        Lang::pick(QStringLiteral("Kiv — Vantle-only tools"), QStringLiteral("Kiv — tính năng riêng")),
        QString());
    connect(family, &QAbstractButton::clicked, this, &EditorToolRow::toggleFamily);
    actions->addWidget(undo);
    actions->addWidget(redo);
    actions->addWidget(new ChromeRule(1, 22, 6, this));
    actions->addWidget(merge);
    actions->addWidget(beautify);
    actions->addWidget(family);
    row->addLayout(actions);
    refresh();
}

// Returns the button even while fitTools() has it hidden; null means the tool has no slot in
// toolSlots().
ChromeSquareButton* EditorToolRow::toolButton(EditorTool tool) const
{
    for (const auto& [each, button] : tools)
        if (each == tool)
            return button;
    return nullptr;
}

// Needs a model that has a document. The chip gets its new text before fitTools(), so that its
// minimum width is current when the room is measured. More is lit from the last fit's overflow,
// and fitTools() lights it again if that list changes.
void EditorToolRow::refresh()
{
    const EditorTool current = model.tool();
    for (const auto& [tool, button] : tools)
        button->setSelected(tool == current);
    toolChip->setTool(
        EditorTools::title(current), EditorTools::shortcut(current), EditorTools::hint(current));
    const EditorDocument& document = *model.document();
    ChromeDim::setAvailable(undo, !document.undoStack().isEmpty());
    ChromeDim::setAvailable(redo, !document.redoStack().isEmpty());
    ChromeDim::setAvailable(merge, !document.annotations().isEmpty());
    more->setSelected(overflow.contains(current));
    // The name's width changes with the tool.
    fitTools();
}

// Equals the width at which fitTools() has room for no slot at all. With More 36 wide and the
// actions 190, it is 12 + 8 + 36 + 10 + 190 + 12 = 268; fitTools() then finds 268 - 24 - 10 - 190
// = 44, which is 8 + 36.
QSize EditorToolRow::minimumSizeHint() const
{
    // The More button alone stands for the strip.
    return { 12 + 8 + more->minimumWidth() + 10 + actionsBox->sizeHint().width() + 12, 56 };
}

void EditorToolRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTools();
}

void EditorToolRow::fitTools()
{
    constexpr int spacing = 1;
    const int room = width() - 24 - 10 - actionsBox->sizeHint().width();
    // The strip's width with its first `count` slots and the More button (all of fixed size).
    const auto stripWidth = [this](int count) {
        // 8 is the strip's left and right margins, 4 each. Each slot brings one spacing because
        // More follows it: with 36-wide buttons, three tools take 8 + 36 + 3 × 37 = 155.
        int total = 8 + more->minimumWidth();
        for (int i = 0; i < count; ++i)
            total += slotWidgets[i]->minimumWidth() + spacing;
        return total;
    };
    const int all = int(slotWidgets.size());
    const bool chipFits = stripWidth(all) + 10 + toolChip->minimumWidth() <= room;
    int shown = all;
    // Ends at 0 when not even the first slot fits. If 14 slots fit, the last is the separator
    // after counter, so the next loop cuts to 13 and pixelate is the first tool to move.
    while (shown > 0 && stripWidth(shown) > room)
        --shown;
    // A separator never ends the strip.
    while (shown > 0 && !qobject_cast<ChromeSquareButton*>(slotWidgets[shown - 1]))
        --shown;

    QList<EditorTool> moved;
    for (int i = 0; i < all; ++i) {
        QWidget* slot = slotWidgets[i];
        // isHidden() is the slot's own flag; isVisible() would also be false while the window is
        // not yet shown, and the comparison would then mislead.
        if (slot->isHidden() != (i >= shown))
            slot->setVisible(i < shown);
        if (i >= shown) {
            for (const auto& [tool, button] : tools)
                if (button == slot)
                    moved.append(tool);
        }
    }
    if (toolChip->isHidden() == chipFits)
        toolChip->setVisible(chipFits);
    strip->setFixedSize(stripWidth(shown), 8 + more->minimumHeight());
    strip->layout()->invalidate();
    // An open More popover was built from the old list, so it closes when the list changes and
    // stays open when a resize moves no tool.
    if (moved != overflow) {
        overflow = moved;
        more->setSelected(overflow.contains(model.tool()));
        if (morePopup && morePopup->isVisible())
            morePopup->close();
    }
}

void EditorToolRow::toggleMore()
{
    toggle(morePopup, more, true);
}

void EditorToolRow::toggleFamily()
{
    toggle(familyPopup, family, false);
}

void EditorToolRow::toggle(QPointer<ChromePopover>& popover, ChromeSquareButton* button, bool isMore)
{
    // The press of this click already closed the popover; using up the mark here lets the next
    // click open it again.
    if (closedByPress == button) {
        closedByPress = nullptr;
        return;
    }
    if (popover && popover->isVisible()) {
        popover->close();
        return;
    }
    // The close callback is made before the popover exists, so it goes through the member
    // pointer's address and finds the popover when called. That address lies inside this row, so
    // self is tested first.
    QPointer<ChromePopover>* slot = &popover;
    QPointer<EditorToolRow> self(this);
    const auto close = [self, slot] {
        if (self && *slot)
            (*slot)->close();
    };
    QWidget* content = isMore ? static_cast<QWidget*>(new MoreMenu(model, close, overflow, this))
                              : static_cast<QWidget*>(new KivMenu(model, close, this));
    popover = new ChromePopover(button, content);
    connect(popover, &ChromePopover::closed, this, [this, button] {
        // A press on the button itself closes the popover before the button sees its click.
        if (QApplication::mouseButtons() & Qt::LeftButton
            && button->rect().contains(button->mapFromGlobal(QCursor::pos()))) {
            closedByPress = button;
            // Clears the mark when no click follows, as when the mouse is released off the button.
            QTimer::singleShot(500, this, [this] { closedByPress = nullptr; });
        }
    });
    popover->open();
}

void EditorToolRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Ed::surfaceAlt().resolve(this));
}
