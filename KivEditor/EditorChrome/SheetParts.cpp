/*
 * Builds the widgets and the dialog frame that a sheet is assembled from. SheetDialog's
 * constructor lays out an empty body above a row of two buttons; a subclass fills that body with
 * the row builders and gets control back through confirm(), which both the button and the Return
 * key reach. Text typed in a UnitField is filtered before it is reported, while text set by code
 * is not reported at all. The dialog also filters its host window's events, so that it can place
 * itself again whenever that window moves or changes size.
 */
#include "KivEditor/EditorChrome/SheetParts.h"

#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EdButton.h"
#include "KivKit/UI/EdSegmented.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivToggle.h"
#include "KivKit/UI/Theme.h"

#include "KivEditor/EditorChrome/SheetNumber.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace SheetPartsLocal {

// The colour is resolved once, against the parent, and stored in the label's palette; painting the
// label does not resolve it again.
QLabel* label(const QString& text, const QFont& font, const Ed::DynamicColor& colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour.resolve(parent));
    l->setPalette(p);
    return l;
}

// The icon tile of the header: the icon on a rounded square.
class IconTile : public QWidget {
public:
    IconTile(SVGIcon icon, QWidget* parent)
        : QWidget(parent)
        , icon(std::move(icon))
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(tile, Ed::line().resolve(this));
        // The icon is centred at its own size: one of size 18 starts 7 units in from the edges of
        // the 32-unit tile.
        const double s = icon.size;
        icon.paint(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), Ed::text().resolve(this));
    }

private:
    SVGIcon icon;
};

} // namespace SheetPartsLocal

RoundedBox::RoundedBox(double corner, QWidget* parent)
    : QWidget(parent)
    , radius(corner)
{ }

void RoundedBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // A 1-unit pen is centred on its path, so the half-unit inset makes the line cover exactly the
    // outermost unit of the widget instead of being cut in half at its edge.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(box, Ed::background().resolve(this));
    p.setPen(QPen(Ed::line().resolve(this), 1));
    p.drawPath(box);
}

SheetHeader::SheetHeader(SVGIcon icon, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new SheetPartsLocal::IconTile(std::move(icon), this));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(SheetPartsLocal::label(title, Theme::ui(14, Theme::Weight::bold), Ed::text(), this));
    // Starts empty and is kept as a member because setSubtitle() rewrites it while the sheet is
    // open; the title above is never changed after construction.
    subtitleLabel
        = SheetPartsLocal::label(QString(), Theme::mono(12, Theme::Weight::medium), Ed::textMuted(), this);
    column->addWidget(subtitleLabel);
    row->addLayout(column);
    row->addStretch(1);
}

void SheetHeader::setSubtitle(const QString& text)
{
    if (subtitleLabel->text() != text)
        subtitleLabel->setText(text);
}

QString SheetHeader::subtitle() const
{
    return subtitleLabel->text();
}

UnitField::UnitField(const QString& label, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(
        SheetPartsLocal::label(label, Theme::ui(13, Theme::Weight::regular), Ed::textMuted(), this));
    auto* box = new RoundedBox(8, this);
    box->setFixedHeight(30);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    field = new QLineEdit(box);
    field->setFrame(false);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFont(Theme::mono(14, Theme::Weight::medium));
    QPalette p = field->palette();
    p.setColor(QPalette::Text, Ed::text().resolve(this));
    // The field's own base is transparent so that the background painted by the RoundedBox behind
    // it shows through.
    p.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(p);
    row->addWidget(field, 1);
    unitLabel
        = SheetPartsLocal::label(QString(), Theme::mono(12, Theme::Weight::medium), Ed::textMuted(), box);
    row->addWidget(unitLabel);
    column->addWidget(box);
    // textEdited fires for the user's changes only, not for QLineEdit::setText, so neither the
    // correction below nor UnitField::setText() leads back into this handler.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString kept = SheetNumber::filter(typed);
        if (kept != typed) {
            // Keep the caret after the characters it followed.
            const int caret = int(SheetNumber::filter(typed.left(field->cursorPosition())).size());
            // setText moves the caret to the end, which is why the caret position is worked out
            // before it and restored after it. With "1a2" and the caret behind the "a", the part
            // to its left filters to "1", so the caret lands at 1 in "12".
            field->setText(kept);
            field->setCursorPosition(caret);
        }
        emit edited(kept);
    });
}

void UnitField::setText(const QString& text)
{
    // Writing the same text again would still move the caret to the end and clear the undo
    // history, so an owner that writes back what the user is typing must not reach setText.
    if (field->text() != text)
        field->setText(text);
}

QString UnitField::text() const
{
    return field->text();
}

void UnitField::setUnit(const QString& unit)
{
    unitLabel->setText(unit);
}

PresetChip::PresetChip(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFont(Theme::ui(12, Theme::Weight::medium));
    setCursor(Qt::PointingHandCursor);
    // Without focus of its own, a clicked chip leaves the keyboard in the number field.
    setFocusPolicy(Qt::NoFocus);
}

void PresetChip::setOn(bool on)
{
    if (lit == on)
        return;
    lit = on;
    update();
}

QSize PresetChip::sizeHint() const
{
    // Leaves 9 units on each side of the title: a text 30 wide gives a chip of 48 by 26.
    return QSize(fontMetrics().horizontalAdvance(text()) + 18, 26);
}

void PresetChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(shape, lit ? Theme::accent() : Ed::line().resolve(this));
    p.setPen(lit ? Theme::ink() : Ed::text().resolve(this));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

SheetDialog::SheetDialog(const QString& applyTitle, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowModality(Qt::WindowModal);
    // The filter goes on the top-level window, not on the parent itself, because a parent deeper
    // in the window gets no move event when the window is dragged.
    if (parent)
        parent->window()->installEventFilter(this);
    setFixedWidth(340);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 18, 18, 18);
    outer->setSpacing(14);
    // Ties the dialog's size to the layout's size hint, so it follows the rows that are added to
    // or hidden in the body.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    body = new QVBoxLayout;
    body->setSpacing(14);
    // The body joins the outer layout before the buttons do, so rows that a subclass adds later
    // still appear above them.
    outer->addLayout(body);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel = new EdButton(
        Lang::pick(QStringLiteral("Cancel"), QStringLiteral("Huỷ")), KivButtonKind::secondary, 30, this);
    apply = new EdButton(applyTitle, KivButtonKind::primary, 30, this);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    outer->addLayout(buttons);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // The call is made at click time, when the subclass is complete, so it reaches the subclass's
    // override. Nothing here closes the dialog afterwards; that is left to confirm().
    connect(apply, &QAbstractButton::clicked, this, [this] { confirm(); });
}

// The picker's values are the booleans themselves, false for pt and true for px, so the selection
// converts straight to the argument of `choose`. The row is a child of the sheet but in no layout
// yet; the caller has to add it to one.
QWidget* SheetDialog::unitRow(bool unitPx, std::function<void(bool)> choose)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(SheetPartsLocal::label(Lang::pick(QStringLiteral("Unit"), QStringLiteral("Đơn vị")),
        Theme::ui(13, Theme::Weight::regular), Ed::textMuted(), row));
    layout->addStretch(1);
    auto* picker
        = new EdSegmented({ { false, QStringLiteral("pt") }, { true, QStringLiteral("px") } }, unitPx, row);
    picker->setFixedWidth(120);
    layout->addWidget(picker);
    connect(picker, &KivSegmented::selectionChanged, this,
        [choose](const QVariant& value) { choose(value.toBool()); });
    return row;
}

// Each inner list becomes one line of chips, and the stretch behind it keeps short lines to the
// left. Adding the layouts makes the chips children of the block, which then owns them. The caller
// has to place the block in a layout.
QWidget* SheetDialog::presets(const QList<QList<PresetChip*>>& rows)
{
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        SheetPartsLocal::label(Lang::pick(QStringLiteral("Presets"), QStringLiteral("Mẫu nhanh")),
            Theme::ui(13, Theme::Weight::regular), Ed::textMuted(), block));
    for (const QList<PresetChip*>& chips : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        for (PresetChip* chip : chips)
            row->addWidget(chip);
        row->addStretch(1);
        column->addLayout(row);
    }
    return block;
}

QLabel* SheetDialog::note(const QString& text)
{
    QLabel* l = SheetPartsLocal::label(text, Theme::ui(12, Theme::Weight::regular), Ed::textMuted(), this);
    l->setWordWrap(true);
    return l;
}

KivToggle* SheetDialog::toggle(const QString& text, bool on)
{
    auto* t = new KivToggle(text, on, this);
    t->setFont(Theme::ui(13, Theme::Weight::regular));
    return t;
}

void SheetDialog::finishImageEdit(EditorWindowController& editor, bool failed, const QString& failure)
{
    if (failed) {
        EditorWindowController::toast(failure,
            Lang::pick(QStringLiteral("Not enough memory for an image of that size."),
                QStringLiteral("Không đủ bộ nhớ cho ảnh cỡ này.")),
            KivMood::error);
        // The document did not change, so the crop region and the zoom stay as they are too.
        return;
    }
    // A region drawn on the old image need not fit the new one, so it goes before the view is
    // fitted.
    editor.model().setRegion(std::nullopt);
    editor.canvas().fitToWindow();
}

void SheetDialog::setApplyEnabled(bool enabled)
{
    apply->setEnabled(enabled);
}

void SheetDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return confirms only while the button is enabled; the field passes the key up.
        if (apply->isEnabled())
            confirm();
        // Accepted even while the button is disabled, so Return never gets to QDialog, which would
        // look for a default button to click. Other keys go on to it, and that is how Esc rejects
        // the sheet.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SheetDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Ed::surfaceAlt().resolve(this));
    // Without a frame of the window manager, a line of its own sets it off from the editor.
    p.setPen(QPen(Ed::lineStrong().resolve(this), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void SheetDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Rows may have been added since construction, so the place is worked out on each show, not in
    // the constructor.
    place();
}

// Only moves and resizes of the host window matter here. The event is not consumed, so the window
// still handles it itself.
bool SheetDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (parentWidget() && watched == parentWidget()->window()
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QDialog::eventFilter(watched, event);
}

void SheetDialog::place()
{
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    if (!host)
        return;
    // Must come before the move below, which centres the sheet by its current width.
    adjustSize();
    // From the foot of the editor's title bar (48 high), under the window's menu bar.
    constexpr int titleBar = 48;
    int top = titleBar;
    // In a QMainWindow the central widget starts below the menu bar, so its y is the height to
    // skip: with a bar of 22 the sheet hangs at 48 + 22 = 70.
    if (const auto* main = qobject_cast<const QMainWindow*>(host); main && main->centralWidget())
        top += main->centralWidget()->y();
    const QPoint topCentre = host->mapToGlobal(QPoint(host->width() / 2, top));
    // For a host 1000 wide and a sheet 340 wide, the left edge lies 500 - 170 = 330 units inside
    // the host.
    move(topCentre.x() - width() / 2, topCentre.y());
}
