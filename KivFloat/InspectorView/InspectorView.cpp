/*
 * Connects Qt events over the frozen screen to the inspector's rules and carries out what they
 * answer. Presses, moves and keys go to the model, whose Effect then passes through apply(), while
 * the pointer's place drives the colour readout and the live marks. Painting reads the model plus
 * a context of flash text, top inset and readout card. Changes to live marks follow one pattern:
 * take the current live region, change the state, then repaint the old and new regions together.
 */
#include "KivFloat/InspectorView/InspectorView.h"

#include "KivFloat/ColorMath.h"
#include "KivFloat/InspectorView/ColorHUDView.h"
#include "KivFloat/InspectorView/InspectorDrawing.h"
#include "KivFloat/InspectorView/InspectorHintBar.h"
#include "KivFloat/InspectorView/InspectorWindow.h"
#include "KivFloat/InspectorView/ScreenInspector.h"
#include "KivFloat/Readouts.h"
#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

InspectorView::InspectorView(const QImage& image, const QSize& size, ScreenInspector* owner, QWidget* parent)
    : InspectorView(image, PixelBuffer::fromImage(image), size, owner, parent)
{ }

InspectorView::InspectorView(const QImage& image, std::optional<PixelBuffer> buffer, const QSize& size,
    ScreenInspector* owner, QWidget* parent)
    : QWidget(parent)
    , model(image, QSizeF(size), std::move(buffer))
    , inspector(owner)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    // Qt holds back the resize event of a hidden widget until it is shown, so relayout() doesn't
    // run here before hintHost exists.
    resize(size);
    // The readout draws from the inspector's hud, so without an owner there is none and hudHost
    // stays null; methods that use it test for that.
    if (owner) {
        hudHost = new ColorHUDView(owner->hud(), this);
        hudHost->hide();
    }
    hintHost = new InspectorHintBar(this);
    hintHost->setVisible(AppSettings::shared().showKeyHints());
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The hint bar's labels follow the language and so may its natural size, hence the new layout
    // before the repaint.
    center.observe(KivLanguageDidChange, this, [this](const QVariant&) {
        relayout();
        update();
    });
    center.observe(KivSettingsDidChange, this, [this](const QVariant&) {
        hintHost->setVisible(AppSettings::shared().showKeyHints());
        update();
    });
    relayout();
}

// Prefers a place 24 points right of and below the pointer, and flips an axis when the card would
// come within 8 points of the far edge. In a view 1000 wide with a card 200 wide, a pointer at 100
// puts the card at 124; at 800 it would end at 1024, past 992, so it goes to 576.
QRect InspectorView::hudGeometry(const QPointF& pointer, const QSize& fitting, const QSizeF& view)
{
    const double margin = ColorHUDView::shadowMargin;
    const QSizeF card(fitting.width() - 2 * margin, fitting.height() - 2 * margin);
    double x = pointer.x() + 24;
    double y = pointer.y() + 24;
    if (x + card.width() > view.width() - 8)
        x = pointer.x() - 24 - card.width();
    if (y + card.height() > view.height() - 8)
        y = pointer.y() - 24 - card.height();
    // The clamp follows the flips, so a view too small for either side holds the card at 8 even if
    // it covers the pointer. The margin comes off last: the distances apply to the visible card,
    // while the returned rectangle includes its shadow.
    x = std::max(x, 8.0) - margin;
    y = std::max(y, 8.0) - margin;
    return QRect(QPoint(int(std::lround(x)), int(std::lround(y))), fitting);
}

InspectorDrawing::Context InspectorView::drawingContext() const
{
    InspectorDrawing::Context context { flashMessage, topInset, std::nullopt };
    if (hudHost && hudHost->isVisible()) {
        const double margin = ColorHUDView::shadowMargin;
        // Takes the shadow margin off again, so drawing gets the visible card and not the whole
        // widget.
        context.card = QRectF(hudHost->geometry()).adjusted(margin, margin, -margin, -margin);
    }
    return context;
}

void InspectorView::placeHUD()
{
    if (!model.pointer || !hudHost)
        return;
    hudHost->setGeometry(hudGeometry(*model.pointer, hudHost->sizeHint(), model.viewSize));
}

void InspectorView::relayout()
{
    const QSize bar = hintHost->sizeHint();
    // Centred at its natural size, 36 points above the bottom: a bar 400 wide in a view 1000 wide
    // starts at 300.
    hintHost->setGeometry(int(std::lround((width() - bar.width()) / 2.0)), height() - bar.height() - 36,
        bar.width(), bar.height());
    placeHUD();
}

void InspectorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

QRegion InspectorView::currentLiveRegion() const
{
    return InspectorDrawing::liveRegion(model, drawingContext());
}

void InspectorView::repaintLive(const QRegion& before)
{
    update(before | currentLiveRegion());
}

void InspectorView::noteInput()
{
    if (inspector)
        inspector->noteInput();
}

void InspectorView::updatePointer(const QPointF& point)
{
    // Must be read before the model or the readout changes. Afterwards the old marks' place can no
    // longer be worked out, and traces of them could stay on the screen.
    const QRegion before = currentLiveRegion();
    // Callers pass only a point, so Shift is asked of the keyboard itself.
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    if (model.updatePointer(point, shift)) {
        if (inspector) {
            if (auto* window = qobject_cast<InspectorWindow*>(this->window()))
                inspector->focus(window);
        }
        // Moves the readout before repaintLive() runs, because the live region is computed with
        // the card's place.
        updateHUD();
    } else if (hudHost) {
        hudHost->hide();
    }
    repaintLive(before);
}

void InspectorView::clearPointer()
{
    const QRegion before = currentLiveRegion();
    if (model.clearPointer()) {
        if (hudHost)
            hudHost->hide();
        repaintLive(before);
    }
}

void InspectorView::updateHUD()
{
    if (!hudHost)
        return;
    if (!model.pointer || !model.buffer || !inspector) {
        hudHost->hide();
        return;
    }
    const QPoint at = model.pixel(*model.pointer);
    // The pick is set before placeHUD(), which sizes the readout by its size hint.
    inspector->hud().setPick(
        model.buffer->color(at.x(), at.y()), loupeImage(model.image, at.x(), at.y()), QPointF(at), model.sx);
    hudHost->show();
    placeHUD();
}

void InspectorView::flash(const QString& text)
{
    const QRegion before = currentLiveRegion();
    flashMessage = text;
    // Drops the earlier countdown so that a new text gets its full time: flashes at 0 and 1.0 s
    // clear at 2.4 s, not 1.4 s.
    flashWork.cancel();
    if (inspector) {
        QPointer<InspectorView> self(this);
        flashWork = inspector->clock().after(1.4, [self] {
            if (!self)
                return;
            // Read while the text is still set, since the context that yields the region includes
            // it.
            const QRegion shown = self->currentLiveRegion();
            self->flashMessage.reset();
            self->repaintLive(shown);
        });
    }
    repaintLive(before);
}

bool InspectorView::event(QEvent* event)
{
    // Tab and Shift-Tab copy colours here; they must not move the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void InspectorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    InspectorDrawing::paint(painter, model, drawingContext());
}

void InspectorView::enterEvent(QEnterEvent* event)
{
    updatePointer(event->position());
}

void InspectorView::leaveEvent(QEvent*)
{
    clearPointer();
}

void InspectorView::mouseMoveEvent(QMouseEvent* event)
{
    noteInput();
    if (leftDown) {
        // The drag rules run before the pointer update, so the live marks are rebuilt under the
        // new drag kind. Once a press has become an area, they stay empty.
        const InspectorState::Effect effect = model.mouseDragged(event->position());
        updatePointer(event->position());
        apply(effect);
        return;
    }
    updatePointer(event->position());
}

void InspectorView::mousePressEvent(QMouseEvent* event)
{
    noteInput();
    if (event->button() == Qt::RightButton) {
        apply(model.rightMouseDown());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    leftDown = true;
    apply(model.mouseDown(event->position(), event->modifiers() & Qt::ControlModifier));
}

void InspectorView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a left press seen here; otherwise mouseUp would settle a drag
    // that never began.
    if (event->button() != Qt::LeftButton || !leftDown)
        return;
    leftDown = false;
    apply(model.mouseUp(event->position(), shiftHeld(event->modifiers())));
}

void InspectorView::keyPressEvent(QKeyEvent* event)
{
    noteInput();
    // Shift alone only switches the live measurement. The model's keyDown would pass it on as a
    // key of no concern, so it is handled before that call.
    if (event->key() == Qt::Key_Shift) {
        const QRegion before = currentLiveRegion();
        model.updateLive(true);
        repaintLive(before);
        return;
    }
    const InspectorState::Effect effect = model.keyDown(event->key(), event->modifiers());
    if (effect.passOn) {
        QWidget::keyPressEvent(event);
        return;
    }
    apply(effect);
}

void InspectorView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift) {
        const QRegion before = currentLiveRegion();
        model.updateLive(false);
        repaintLive(before);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void InspectorView::apply(const InspectorState::Effect& effect)
{
    // Stop and copy come first and return, because both can end the session. The remaining effects
    // may occur together, as when a refused region both flashes a text and redraws.
    if (effect.stop) {
        if (inspector)
            inspector->stop();
        return;
    }
    if (effect.copy) {
        copy(*effect.copy);
        return;
    }
    if (effect.flipUnits)
        AppSettings::shared().setMeasureInPixels(!AppSettings::shared().measureInPixels());
    if (effect.toggleLoupe && inspector) {
        inspector->hud().setShowLoupe(!inspector->hud().showLoupe());
        // The readout changes size; place it once it has.
        QPointer<InspectorView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->placeHUD();
        });
    }
    if (effect.regionTooLarge)
        flash(Lang::pick(QStringLiteral("Region too large"), QStringLiteral("Vùng quá lớn")));
    if (effect.redisplay)
        update();
}

void InspectorView::copy(const InspectorState::ColorCopy& copy)
{
    const QString text = ColorMath::format(copy.color, AppSettings::shared().colorCopyFormat());
    Clipboard::copyString(text);
    // Held locally, with title and text, because the inspector is still needed after stop(), when
    // this view's members must not be touched.
    QPointer<ScreenInspector> owner = inspector;
    // The readout learns the text colour only from a text copy; pixel and average copies leave it
    // as it was.
    if (copy.kind == InspectorState::CopyKind::text && owner)
        owner->hud().setTextColor(copy.color);
    QString title;
    switch (copy.kind) {
    case InspectorState::CopyKind::pixel:
        title = Lang::pick(QStringLiteral("Colour copied"), QStringLiteral("Đã chép màu"));
        break;
    case InspectorState::CopyKind::text:
        title = Lang::pick(QStringLiteral("Text colour copied"), QStringLiteral("Đã chép màu chữ"));
        break;
    case InspectorState::CopyKind::average:
        title = Lang::pick(QStringLiteral("Average colour copied"), QStringLiteral("Đã chép màu trung bình"));
        break;
    }
    // Stopping releases this view; nothing of it is used afterwards.
    if (owner) {
        owner->stop();
        owner->toast(title, text, KivMood::saved);
    }
}
