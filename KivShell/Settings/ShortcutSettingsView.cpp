/*
 * Builds the shortcuts page and keeps its rows in step with the recorder and the hotkey centre.
 * The constructor makes the rows through buildRow, which also notes their widgets in `rows`; a
 * click on a row's cap starts or stops the recorder. The recorder's two signals lead to refresh,
 * which rereads recorder and centre and rewrites the caps and notes, so no display state is kept
 * between calls. Hiding the page, destroying it and restoring defaults stop the recorder first or
 * as their last step, because a running recording holds back the global hotkeys.
 */
#include "KivShell/Settings/ShortcutSettingsView.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivShell/Settings/KeyCap.h"
#include "KivShell/Settings/SettingsButton.h"
#include "KivShell/Settings/SettingsNote.h"
#include "KivShell/Settings/SettingsPalette.h"
#include "KivShell/Settings/ShortcutRecorder.h"
#include "KivShell/Support/ShellSupport.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ShortcutSettingsViewLocal {

// A message pill as wide as its text while that fits on one line; a longer message takes the
// row's width and wraps. (A wrapping label left to its own width comes out narrow and cut.)
void fitPill(QLabel* note)
{
    QWidget* row = note->parentWidget();
    auto* column = row ? qobject_cast<QBoxLayout*>(row->layout()) : nullptr;
    // 500 stands in for the room when the note has no parent or the row's width is still zero.
    const int room = row && row->width() > 0 ? row->width() : 500;
    // The 2 * 8 is the left and right padding that refresh gives the pill in its style sheet, so
    // the two must change together; 2 more pixels are slack. In a 500 wide row a text of 300 needs
    // 318 and stays on one line, while one of 490 needs 508 and wraps.
    const int needed = QFontMetrics(note->font()).horizontalAdvance(note->text()) + 2 * 8 + 2;
    const bool oneLine = needed <= room;
    note->setWordWrap(!oneLine);
    // AlignLeft lets the layout keep the label at its own width, so the coloured background ends
    // with the text; an empty alignment makes it fill the row, which wrapping needs.
    if (column)
        column->setAlignment(note, oneLine ? Qt::AlignLeft : Qt::Alignment());
}

// A row with the rule across its bottom edge.
class RuledRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is looked up at paint time, so the rule follows a change between light and
        // dark at the next repaint. In a row 40 high it fills the pixels at y = 39.
        painter.fillRect(
            QRect(0, height() - 1, width(), 1), SettingsPalette::steelCloud(Appearance::isDark(this)));
    }
};

QString whileRecordingText()
{
    return Lang::pick(QStringLiteral("While recording: Esc cancels, Delete turns the shortcut off."),
        QStringLiteral("Khi đang ghi: Esc để huỷ, Delete để tắt phím tắt."));
}

} // namespace ShortcutSettingsViewLocal

// `&center` in the recorder's initialiser means the member, as the parameter has another name. The
// header must keep `center` declared ahead of `rec`, since members are initialised in that order.
ShortcutSettingsView::ShortcutSettingsView(HotkeyCenter* hotkeys, QWidget* parent)
    : SettingsPage(Lang::pick(QStringLiteral("Shortcuts"), QStringLiteral("Phím tắt")), true, parent)
    , center(hotkeys ? *hotkeys : HotkeyCenter::shared())
    , rec(new ShortcutRecorder(&center, this))
{
    const bool dark = Appearance::isDark(parent ? parent : this);
    auto* mainList = new QVBoxLayout;
    mainList->setSpacing(8);
    for (HotkeyAction action : mainActions())
        mainList->addWidget(buildRow(action));

    // This row is not entered in `rows`, so refresh, keyCap and rowNote pass it by.
    auto* upload = new ShortcutSettingsViewLocal::RuledRow;
    upload->setToolTip(Lang::pick(QStringLiteral("In the editor"), QStringLiteral("Trong editor")));
    auto* uploadLine = new QHBoxLayout(upload);
    uploadLine->setContentsMargins(0, 8, 0, 8);
    uploadLine->addWidget(new QLabel(QStringLiteral("Upload"), upload));
    uploadLine->addStretch(1);
    auto* uploadCap = new KeyCap(
        KeyCombo::shortcutText(Qt::ControlModifier, QStringLiteral("E")) + QStringLiteral(" · F2"), upload);
    uploadCap->setCursor(Qt::ArrowCursor);
    // These keys are fixed: the cap is disabled and has no click handler, so it can't start a
    // recording.
    uploadCap->setEnabled(false);
    uploadLine->addWidget(uploadCap);
    mainList->addWidget(upload);
    addContent(mainList);

    auto* note = new SettingsNote(
        Lang::pick(QStringLiteral("Click a key box to record a new combination. Combinations the "
                                  "desktop already uses are flagged in yellow."),
            QStringLiteral(
                "Bấm vào ô phím để ghi lại tổ hợp mới. Tổ hợp mà màn hình làm việc đã dùng sẽ báo vàng.")),
        false);
    note->setToolTip(ShortcutSettingsViewLocal::whileRecordingText());
    addContent(note);

    auto* moreList = new QVBoxLayout;
    moreList->setSpacing(8);
    for (HotkeyAction action : moreActions())
        moreList->addWidget(buildRow(action));
    addExtra(moreList);

    auto* restoreLine = new QHBoxLayout;
    restoreLine->setSpacing(10);
    auto* restore = new SettingsButton(
        Lang::pick(QStringLiteral("Restore defaults"), QStringLiteral("Khôi phục mặc định")));
    restore->setObjectName(QStringLiteral("restoreDefaults"));
    connect(restore, &QAbstractButton::clicked, this, &ShortcutSettingsView::restoreDefaults);
    restoreLine->addWidget(restore);
    auto* hint = new QLabel(ShortcutSettingsViewLocal::whileRecordingText());
    hint->setFont(Theme::nsUIFont(12, Theme::Weight::regular));
    QPalette hintColors = hint->palette();
    hintColors.setColor(QPalette::WindowText, SettingsPalette::fogSlate(dark));
    hint->setPalette(hintColors);
    hint->setWordWrap(true);
    restoreLine->addWidget(hint, 1);
    addExtra(restoreLine);

    // `changed` covers recording and message, `revisionChanged` the combinations themselves; its
    // number is dropped because refresh rereads everything. The direct call afterwards fills the
    // caps, which buildRow creates with empty text.
    connect(rec, &ShortcutRecorder::changed, this, &ShortcutSettingsView::refresh);
    connect(rec, &ShortcutRecorder::revisionChanged, this, &ShortcutSettingsView::refresh);
    refresh();
}

// Stopping here, in the destructor body, means that a refresh set off by it still finds `rows` and
// the widgets whole.
ShortcutSettingsView::~ShortcutSettingsView()
{
    // The recorder goes with the page; it gives the hotkeys back before the rows disappear.
    rec->stop();
}

// The order here is the order of the rows. An action belongs in only one of the two lists, because
// keyCap and rowNote return the first row that matches; one named in neither gets no row.
const QList<HotkeyAction>& ShortcutSettingsView::mainActions()
{
    static const QList<HotkeyAction> list { HotkeyAction::captureArea, HotkeyAction::captureFullscreen,
        HotkeyAction::ocr, HotkeyAction::captureScrolling, HotkeyAction::repeatArea,
        HotkeyAction::openClipboard };
    return list;
}

const QList<HotkeyAction>& ShortcutSettingsView::moreActions()
{
    static const QList<HotkeyAction> list { HotkeyAction::captureWindow, HotkeyAction::openLast,
        HotkeyAction::colorPicker, HotkeyAction::stepsRecord, HotkeyAction::search };
    return list;
}

// Two actions have wording of their own on this page; the rest use the shared title.
QString ShortcutSettingsView::rowTitle(HotkeyAction action)
{
    if (action == HotkeyAction::ocr)
        return Lang::pick(QStringLiteral("Grab text from image"), QStringLiteral("Đọc chữ trong ảnh"));
    if (action == HotkeyAction::captureScrolling)
        return Lang::pick(QStringLiteral("Capture long page"), QStringLiteral("Chụp trang dài"));
    return HotkeyActions::title(action);
}

// The returned row has no parent until the caller's layout adopts it. The pointers kept in `rows`
// do not own the widgets.
QWidget* ShortcutSettingsView::buildRow(HotkeyAction action)
{
    auto* row = new ShortcutSettingsViewLocal::RuledRow;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(rowTitle(action), row));
    line->addStretch(1);
    auto* cap = new KeyCap(QString(), row);
    cap->setToolTip(Lang::pick(
        QStringLiteral("Click, then press the new shortcut"), QStringLiteral("Bấm rồi gõ tổ hợp mới")));
    // The cap works as a toggle. With captureArea recording, a click on its own cap stops, while a
    // click on the ocr cap calls start, which ends the first recording itself. When idle,
    // recording() is empty and equals no action, so the click starts.
    connect(cap, &QAbstractButton::clicked, this, [this, action] {
        if (rec->recording() == action)
            rec->stop();
        else
            rec->start(action);
    });
    line->addWidget(cap);
    column->addLayout(line);
    auto* note = new QLabel(row);
    note->setWordWrap(true);
    note->setFont(Theme::nsUIFont(11, Theme::Weight::regular));
    note->hide();
    // The full width of the row: a wrapping label left to its own width takes a narrow guess and
    // breaks a short note into lines the row does not make room for.
    column->addWidget(note);
    rows << Row { action, cap, note };
    return row;
}

// What a row shows follows a fixed precedence: a recorder message for its action, then a refused
// combination, then nothing.
void ShortcutSettingsView::refresh()
{
    const bool dark = Appearance::isDark(this);
    const auto& message = rec->message();
    const QSet<HotkeyAction>& failed = center.failed();
    for (const Row& row : std::as_const(rows)) {
        const bool recording = rec->recording() == row.action;
        // An action may have no combination. `refused` tests for that first, which is what makes
        // the `combo->` further down valid.
        const std::optional<KeyCombo> combo = center.combo(row.action);
        // Refused: another program holds the combination (the centre takes it once it is free).
        const bool refused = combo && failed.contains(row.action);
        row.cap->setText(recording ? Lang::pick(QStringLiteral("Type keys…"), QStringLiteral("Bấm tổ hợp…"))
                                   : shortcutText(combo));
        row.cap->setHighlighted(recording);
        // A row that is recording asks for new keys, so the refusal of its old combination is held
        // back until recording ends.
        row.cap->setWarning(refused && !recording);
        if (message && message->action == row.action) {
            row.note->setText(message->text);
            row.note->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(255, 201, 77, 0.3); "
                                                   "border-radius: 6px; padding: 4px 8px; }")
                                        .arg(SettingsPalette::snowInk(dark).name()));
            // Has to follow setText, because the pill is measured from the note's current text.
            ShortcutSettingsViewLocal::fitPill(row.note);
            row.note->show();
        } else if (refused && !recording) {
            // Name the keys another program holds; the centre takes them once they are free.
            row.note->setText(center.isHeldElsewhere(row.action)
                    ? ShortcutRecorder::heldElsewhereText(combo->displayString())
                    : Lang::pick(QStringLiteral("Could not register: another app uses this combination."),
                        QStringLiteral("Không đăng ký được: app khác đang dùng tổ hợp này.")));
            // Setting a style sheet replaces the former one, so the background and padding of an
            // earlier pill disappear here.
            row.note->setStyleSheet(
                QStringLiteral("QLabel { color: %1; }").arg(SettingsPalette::fogSlate(dark).name()));
            row.note->show();
        } else {
            row.note->clear();
            row.note->hide();
        }
    }
}

// Null for an action without a row, so callers must check.
KeyCap* ShortcutSettingsView::keyCap(HotkeyAction action) const
{
    for (const Row& row : rows) {
        if (row.action == action)
            return row.cap;
    }
    return nullptr;
}

QLabel* ShortcutSettingsView::rowNote(HotkeyAction action) const
{
    for (const Row& row : rows) {
        if (row.action == action)
            return row.note;
    }
    return nullptr;
}

// Recording ends before the combinations change under it, and the message goes because it speaks
// of an earlier press. The closing refresh puts the rows right even if none of the three calls
// emitted a signal.
void ShortcutSettingsView::restoreDefaults()
{
    rec->stop();
    center.resetAll();
    rec->clearMessage();
    refresh();
}

void ShortcutSettingsView::hideEvent(QHideEvent* event)
{
    SettingsPage::hideEvent(event);
    // Needs no check for a running recording, since stop may be called when idle.
    rec->stop();
}
