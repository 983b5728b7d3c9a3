/*
 * Builds the row of tiles and the hint line from a fixed table, the current hotkeys and the
 * recorder's callbacks. states() and hint() work out what to show, and refresh() throws away the
 * old tiles and makes new ones from it. Clicks go either to a capture, after recording is stopped,
 * or to toggleRecording(), which calls refresh() again. The recording state itself lives behind
 * the callbacks in `editing`, so it is asked for anew each time.
 */
#include "HomeCaptureTiles.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Home/CaptureStarts.h"
#include "KivShell/Home/HomeCaptureTile.h"
#include "KivShell/Home/HomeParts.h"
#include "KivShell/Settings/ShortcutRecorder.h"
#include "KivShell/Support/ShellIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace HomeCaptureTilesLocal {

// What is fixed about a tile: its two captions in UTF-8, an icon getter, the hotkey and the
// function that starts the capture.
struct Row {
    const char* en;
    const char* vi;
    const QList<SVGPiece>& (*icon)();
    HotkeyAction action;
    void (*start)();
};

// The order here is the display order. refresh() pairs an entry with its state by index, so
// states() must add exactly one state per entry, in this order.
const Row rows[] = {
    { "Capture area", "Chụp vùng", &ShellIcons::rectangleDashed, HotkeyAction::captureArea,
        &CaptureStarts::startAreaCapture },
    { "Grab text", "Lấy chữ", &ShellIcons::textViewfinder, HotkeyAction::ocr,
        &CaptureStarts::startAreaTextGrab },
    { "Window", "Cửa sổ", &ShellIcons::macwindow, HotkeyAction::captureWindow,
        &CaptureStarts::startWindowCapture },
    { "Full screen", "Toàn màn hình", &ShellIcons::display, HotkeyAction::captureFullscreen,
        &CaptureStarts::startFullscreenCapture },
};

} // namespace HomeCaptureTilesLocal

QList<HomeTileState> HomeCaptureTiles::states(bool granted, std::optional<HotkeyAction> recording)
{
    QList<HomeTileState> states;
    const HotkeyCenter& hotkeys = HotkeyCenter::shared();
    for (const HomeCaptureTilesLocal::Row& row : HomeCaptureTilesLocal::rows) {
        HomeTileState state;
        state.title = Lang::pick(QString::fromUtf8(row.en), QString::fromUtf8(row.vi));
        state.icon = row.icon();
        state.action = row.action;
        const std::optional<KeyCombo> combo = hotkeys.combo(row.action);
        state.key = combo ? combo->displayString() : QString();
        // Refused: another program holds the combination; the hint line names it.
        state.warning = combo && hotkeys.failed().contains(row.action);
        state.enabled = granted;
        // An empty `recording` equals no action, so then no tile is marked.
        state.recording = recording == row.action;
        states.append(state);
    }
    return states;
}

// Picks one text by priority: the recorder's message, then the keys held elsewhere, then a general
// instruction. Held keys are looked up only when nothing is being recorded, so the instructions
// for typing a shortcut are not displaced by that warning.
HomeCaptureTiles::Hint HomeCaptureTiles::hint(
    const std::optional<HomeShortcutEditing::Message>& message, std::optional<HotkeyAction> recording)
{
    if (message)
        return { message->text, message->warning ? Hint::Tone::warning : Hint::Tone::muted };
    if (!recording) {
        // Keys that another program holds do nothing here; say which, rather than only colour them.
        QStringList held;
        const HotkeyCenter& hotkeys = HotkeyCenter::shared();
        for (const HomeCaptureTilesLocal::Row& row : HomeCaptureTilesLocal::rows) {
            const std::optional<KeyCombo> combo = hotkeys.combo(row.action);
            // Several held shortcuts share one line, joined by commas in tile order.
            if (combo && hotkeys.isHeldElsewhere(row.action))
                held.append(combo->displayString());
        }
        if (!held.isEmpty())
            return { ShortcutRecorder::heldElsewhereText(held.join(QStringLiteral(", "))),
                Hint::Tone::warning };
    }
    if (!recording)
        return { Lang::pick(QStringLiteral("Click a shortcut to change it"),
                     QStringLiteral("Nhấp vào phím tắt để đổi")),
            Hint::Tone::muted };
    return { Lang::pick(QStringLiteral("Press the new shortcut · Esc cancels · Delete turns it off"),
                 QStringLiteral("Nhấn phím tắt mới · Esc để huỷ · Delete để tắt")),
        Hint::Tone::accent };
}

// `granted` must be callable, since refresh() calls it without a test. The other callbacks may be
// empty and are tested before use.
HomeCaptureTiles::HomeCaptureTiles(HomeShortcutEditing shortcutEditing, std::function<bool()> isGranted,
    std::function<void(std::function<void()>)> runAfterClose, QWidget* parent)
    : QWidget(parent)
    , editing(std::move(shortcutEditing))
    , granted(std::move(isGranted))
    , closeThenRun(std::move(runAfterClose))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    auto* hintRow = new QHBoxLayout;
    hintRow->setSpacing(8);
    hintLabel = new QLabel;
    hintLabel->setFont(Theme::ui(11, Theme::Weight::regular));
    hintLabel->setWordWrap(true);
    hintLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hintRow->addWidget(hintLabel, 1, Qt::AlignTop);
    hintRow->addSpacing(8);
    auto* all
        = new HomeLinkButton(Lang::pick(QStringLiteral("All shortcuts…"), QStringLiteral("Mọi phím tắt…")));
    hintRow->addWidget(all, 0, Qt::AlignTop);
    auto* hintBox = new QWidget;
    // The fixed height keeps the widget from growing or shrinking as the hint changes between one
    // line and two.
    hintBox->setFixedHeight(28);
    hintBox->setLayout(hintRow);
    hintRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(hintBox);
    connect(all, &QAbstractButton::clicked, this, &HomeCaptureTiles::showAllShortcuts);
    // Comes last because it fills `row` and writes to `hintLabel`, which must exist by then.
    refresh();
}

void HomeCaptureTiles::refresh()
{
    while (QLayoutItem* item = row->takeAt(0)) {
        // A click on a tile's key part leads here while that tile is still emitting its signal, so
        // the tile is deleted later, from the event loop. The layout item belongs to the caller
        // after takeAt() and can go at once.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Read once, so that the tiles and the hint agree on what is being recorded.
    const std::optional<HotkeyAction> recording = editing.recording ? editing.recording() : std::nullopt;
    const QList<HomeTileState> all = states(granted(), recording);
    for (int i = 0; i < all.size(); ++i) {
        const HomeTileState state = all.at(i);
        auto* tile = new HomeCaptureTile(state);
        const auto start = HomeCaptureTilesLocal::rows[i].start;
        // Recording ends before the capture is handed over. The start function is passed on, not
        // called here, so that `closeThenRun` decides when it runs.
        connect(tile, &HomeCaptureTile::runClicked, this, [this, start] {
            if (editing.stop)
                editing.stop();
            if (closeThenRun)
                closeThenRun(start);
        });
        connect(tile, &HomeCaptureTile::keyClicked, this,
            [this, action = state.action] { toggleRecording(action); });
        row->addWidget(tile, 1);
    }
    const Hint now = hint(editing.message ? editing.message() : std::nullopt, recording);
    hintLabel->setText(now.text);
    QPalette palette = hintLabel->palette();
    palette.setColor(QPalette::WindowText,
        now.tone == Hint::Tone::accent        ? Theme::accent()
            : now.tone == Hint::Tone::warning ? Ed::warning().resolve(this)
                                              : Ed::textMuted().resolve(this));
    hintLabel->setPalette(palette);
}

// A second click on the tile being recorded stops it; a click on another one starts that action.
// With area recording, clicking Window calls start with captureWindow and no stop before it.
// Without callbacks, just the redraw is left.
void HomeCaptureTiles::toggleRecording(HotkeyAction action)
{
    const std::optional<HotkeyAction> recording = editing.recording ? editing.recording() : std::nullopt;
    if (recording == action) {
        if (editing.stop)
            editing.stop();
    } else if (editing.start) {
        editing.start(action);
    }
    refresh();
}

void HomeCaptureTiles::showAllShortcuts()
{
    // Recording is stopped before the settings open, and the refresh at the end removes its prompt
    // from the tile.
    if (editing.stop)
        editing.stop();
    const auto show = Kiv::shared().showSettings;
    if (show)
        show(QStringLiteral("keys"));
    refresh();
}

// Reads the layout, not the child widgets, because replaced tiles remain children until their
// delayed deletion.
QList<QWidget*> HomeCaptureTiles::tiles() const
{
    QList<QWidget*> list;
    for (int i = 0; i < row->count(); ++i) {
        if (QWidget* widget = row->itemAt(i)->widget())
            list.append(widget);
    }
    return list;
}

QString HomeCaptureTiles::hintText() const
{
    return hintLabel->text();
}
