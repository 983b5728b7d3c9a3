/*
 * Builds the window content for making a before/after GIF and ties its controls to a GifModel.
 * Controls write to the model, the model emits `changed`, and refresh copies its state back into
 * the header, buttons and settings; the preview listens to the same signal by itself. Saving and
 * choosing a file are passed on to the model, so this class keeps no settings of its own.
 */
#include "KivPlus/GIF/GifView.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/GIF/GifModel.h"
#include "KivPlus/GIF/GifPreview.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Kit/PlusFill.h"
#include "KivPlus/Kit/PlusGroup.h"
#include "KivPlus/Kit/PlusHeader.h"
#include "KivPlus/Kit/PlusLabel.h"
#include "KivPlus/Kit/PlusSegment.h"
#include "KivPlus/Kit/PlusTrack.h"
#include "KivPlus/PlusTools.h"
#include "KivPlus/Shared/PlusFiles.h"
#include "KivPlus/Shared/PlusLang.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

namespace GifViewLocal {

using PlusLang::pick;

// The shortcut is appended in the platform's own notation, and only while a save can be started.
QString saveTitle(bool busy)
{
    if (busy)
        return pick("Saving…", "Đang lưu…");
    return pick("Save GIF ", "Lưu GIF ")
        + QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText);
}

} // namespace GifViewLocal

// Installs the factory that opens this view, so it has to run before the tool is used. The view is
// created without a parent, leaving the caller of the factory to take it over.
void GifView::registerTool()
{
    PlusTools::shared().gif = [](EditorWindowController& editor, std::function<void()> close) -> QWidget* {
        return new GifView(editor, std::move(close));
    };
}

// One decimal, matching the slider's step of 0.1: 1.2 reads "Hold · 1.2 s per side".
QString GifView::holdTitle(double seconds)
{
    const QString value = QString::number(seconds, 'f', 1);
    return Lang::pick(QStringLiteral("Hold · ") + value + QStringLiteral(" s per side"),
        QStringLiteral("Giữ · ") + value + QStringLiteral(" giây mỗi bên"));
}

// The model is created before the controls because they take their first values from it. As a
// child of this widget it goes away with the view, even during a save.
GifView::GifView(EditorWindowController& editor, std::function<void()> closeWindow, QWidget* parent)
    : QWidget(parent)
    , gif(new GifModel(editor, this))
    , close(std::move(closeWindow))
{
    using namespace GifViewLocal;
    auto* cancel = new PlusButton(pick("Cancel", "Huỷ"), PlusHeaderButtonStyle { false }, this);
    saveButton = new PlusButton(saveTitle(false), PlusHeaderButtonStyle { true }, this);
    // The closure may be empty, in which case the button does nothing.
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (close)
            close();
    });
    connect(saveButton, &QAbstractButton::clicked, this, &GifView::save);
    header = new PlusHeader(
        pick("GIF before / after", "GIF trước / sau"), gif->beforeName(), { cancel, saveButton }, this);

    auto* panel = new PlusFill(Ed::surfaceAlt(), this);
    panel->setFixedWidth(300);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);
    auto* transition = new PlusGroup(pick("Transition", "Chuyển cảnh"), 6, panel);
    // Each segment carries its enum value as an int, which the handler below casts back, so the
    // order on screen can change freely.
    style = new PlusSegment({ { static_cast<int>(GifStyle::wipe), pick("Wipe", "Gạt") },
                                { static_cast<int>(GifStyle::fade), pick("Fade", "Mờ dần") },
                                { static_cast<int>(GifStyle::cut), pick("2 frames", "2 khung") } },
        static_cast<int>(gif->style()), 4, transition);
    connect(style, &PlusChoice::selectionChanged, this,
        [this](const QVariant& value) { gif->setStyle(static_cast<GifStyle>(value.toInt())); });
    transition->addWidget(style);
    column->addWidget(transition);
    // The limits 0.5 and 3 match the range storedHold applies to the stored value; change them
    // together.
    hold = new PlusTrack(holdTitle(gif->hold()), gif->hold(), 0.5, 3, 0.1, panel);
    connect(hold, &PlusTrack::valueChanged, this, [this](double value) { gif->setHold(value); });
    column->addWidget(hold);
    auto* before = new PlusGroup(pick("Before", "Ảnh trước"), 6, panel);
    auto* beforeRow = new QHBoxLayout;
    beforeName
        = new PlusLabel(gif->beforeName(), Theme::nsUIFont(13, Theme::Weight::regular), Ed::text(), panel);
    // Ignoring the text's own width keeps a long file name from pushing the Change button out of
    // the fixed 300 px panel.
    beforeName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* change = new PlusButton(pick("Change…", "Đổi…"), PlusChipStyle { false, 24 }, panel);
    connect(change, &QAbstractButton::clicked, this, &GifView::chooseFile);
    beforeRow->addWidget(beforeName, 1);
    beforeRow->addWidget(change);
    before->addLayout(beforeRow);
    column->addWidget(before);
    auto* note = new PlusLabel(
        pick("After = the shot with its annotations. Saved next to your shots, ≤ 1200 px wide.",
            "Ảnh sau = ảnh đã chú thích. Lưu cạnh ảnh chụp, rộng tối đa 1200 px."),
        Theme::nsUIFont(12, Theme::Weight::regular), Ed::textMuted(), panel);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);

    auto* rule = new PlusFill(Ed::line(), this);
    rule->setFixedWidth(1);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The stretch gives the preview the width left over by the rule and the panel.
    body->addWidget(new GifPreview(*gif, this), 1);
    body->addWidget(rule);
    body->addWidget(panel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addLayout(body, 1);

    // Return and the keypad's Enter are different keys in Qt, so each needs a shortcut.
    for (const QKeySequence& keys :
        { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) }) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The shortcut bypasses the button, so it checks the enabled state itself; otherwise
            // it could start a second save while one is running.
            if (saveButton->isEnabled())
                save();
        });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // Goes through the button, so Escape and a click take the same path.
    connect(escape, &QShortcut::activated, cancel, &QAbstractButton::click);
    // Connected once the controls exist, because refresh uses them without null checks.
    connect(gif, &GifModel::changed, this, &GifView::refresh);
    refresh();
}

// Also runs for changes that began in these controls, so setSelection and setValue must not signal
// for a value they already hold: valueChanged would call setHold, which emits `changed` and leads
// back here.
void GifView::refresh()
{
    header->setSubtitle(gif->beforeName());
    saveButton->setText(GifViewLocal::saveTitle(gif->busy()));
    saveButton->setEnabled(!gif->busy());
    style->setSelection(static_cast<int>(gif->style()));
    hold->setValue(gif->hold());
    hold->setTitle(holdTitle(gif->hold()));
    beforeName->setText(gif->beforeName());
}

// The model runs the closure only after success, so a failed save leaves the window open for
// another try.
void GifView::save()
{
    // The close closure owns what it needs: the window may be gone when the save ends.
    gif->save(close);
}

// Without a path the model is left untouched. A decoded file reaches the labels through `changed`,
// so nothing is updated here.
void GifView::chooseFile()
{
    using GifViewLocal::pick;
    if (const auto path = PlusFiles::chooseImage(window(), pick("Choose the before image", "Chọn ảnh trước")))
        gif->useBeforeFile(*path);
}
