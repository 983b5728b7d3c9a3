/*
 * Builds the review window: a canvas that draws the image with its marks, a scrolling list of
 * rows, and a header with two buttons. Canvas and rows keep no selection of their own; a click
 * goes to the model's toggle, whose chosenChanged signal runs refresh to update the buttons and
 * repaint. Drawing and hit testing both go through markRect, so a click lands on the mark as it is
 * seen. open ties window, view and model together and routes each button and every other close to
 * the model's finish or cancelPending.
 */
#include "KivPlus/Sensitive/SensitiveReviewView.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/DotGrid.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Kit/PlusHeader.h"
#include "KivPlus/Kit/PlusSplit.h"
#include "KivPlus/Sensitive/SensitiveReviewModel.h"
#include "KivPlus/Shared/PlusWindow.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace SensitiveReviewViewLocal {

// The image with a mark over each hit; a click on a mark toggles its hit.
class Canvas : public DotGrid {
public:
    Canvas(SensitiveReviewModel& model, QWidget* parent)
        : DotGrid(parent)
        , model(model)
    {
        // imageRect takes 40 off each side for margins, so 200 leaves 160 to draw in and the scale
        // stays positive.
        setMinimumSize(200, 200);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, so the image and its marks lie over it.
        DotGrid::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage& image = model.image();
        painter.drawImage(SensitiveReviewView::imageRect(size(), image.size()), image);
        for (int i = 0; i < model.hits().size(); ++i) {
            const bool on = model.chosen().contains(i);
            const QRectF mark = SensitiveReviewView::markRect(size(), image.size(), model.hits().at(i).rect);
            QColor fill = Theme::sun();
            fill.setAlphaF(on ? 0.45 : 0.12);
            painter.fillRect(mark, fill);
            QPen pen(on ? Theme::accent() : Ed::textMuted().resolve(this), 1.5);
            // Qt counts dash lengths in pen widths; dividing by the width of 1.5 turns 4 and 3
            // painter units into that measure.
            pen.setDashPattern({ 4 / 1.5, 3 / 1.5 });
            painter.setPen(pen);
            painter.drawRect(mark);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Later hits lie on top: the topmost mark under the pointer takes the click.
        for (int i = static_cast<int>(model.hits().size()) - 1; i >= 0; --i) {
            if (SensitiveReviewView::markRect(size(), model.image().size(), model.hits().at(i).rect)
                    .contains(event->position())) {
                model.toggle(i);
                return;
            }
        }
    }

private:
    SensitiveReviewModel& model;
};

// One hit in the list: its kind and text behind a check box; the whole row takes the click.
class HitRow : public QAbstractButton {
public:
    HitRow(SensitiveReviewModel& model, int index, QWidget* parent)
        : QAbstractButton(parent)
        , model(model)
        , index(index)
    {
        setCursor(Qt::PointingHandCursor);
        // The constructor's parameters hide the members of the same name; this-> reaches the
        // members, which still exist when the click comes.
        connect(this, &QAbstractButton::clicked, this, [this] { this->model.toggle(this->index); });
    }
    QSize sizeHint() const override { return { 272, 7 + 17 + 2 + 16 + 7 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = model.chosen().contains(index);
        const QColor accent = Theme::accent();
        QPainterPath shape;
        // The half-unit inset keeps the whole 1-wide outline inside the widget; on the bare edge
        // its outer half would be cut off.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        if (on) {
            QColor tint = accent;
            tint.setAlphaF(0.12);
            painter.fillPath(shape, tint);
        }
        painter.setPen(QPen(on ? accent : Ed::line().resolve(this), 1));
        painter.drawPath(shape);
        const QRectF box(10, (height() - 16) / 2.0, 16, 16);
        QPainterPath boxShape;
        boxShape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        if (on)
            painter.fillPath(boxShape, accent);
        painter.setPen(QPen(on ? accent : Ed::lineStrong().resolve(this), 1));
        painter.drawPath(boxShape);
        if (on) {
            // "M5 12l5 5 9-10" on a 24 grid, 12 points wide, centred in the box.
            const double u = 0.5;
            // u scales the 24 grid to 12, so stepping back 6 from the centre gives the drawing's
            // origin. The tick then runs through (2.5, 6), (5, 8.5) and (9.5, 3.5), with a pen 1.8
            // wide.
            const QPointF o = box.center() - QPointF(6, 6);
            painter.setPen(QPen(Theme::ink(), 1.8 * u * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(
                QList<QPointF> { o + QPointF(5, 12) * u, o + QPointF(10, 17) * u, o + QPointF(19, 7) * u });
        }
        const SensitiveHit& hit = model.hits().at(index);
        // At the hinted width of 272 the box ends at 26, so the text starts at 36 and has 226 left
        // before the right margin of 10.
        const double left = box.right() + 10;
        const double width = this->width() - left - 10;
        painter.setPen(Ed::text().resolve(this));
        painter.setFont(Theme::nsUIFont(13, Theme::Weight::semibold));
        painter.drawText(QRectF(left, 7, width, 17), Qt::AlignLeft | Qt::AlignVCenter,
            SensitiveReviewModel::kindName(hit.kind));
        const QFont mono = Theme::nsMonoFont(12, Theme::Weight::medium);
        painter.setFont(mono);
        painter.setPen(Ed::textMuted().resolve(this));
        // The text is measured in the font it is drawn with; when too long it loses its middle, so
        // its start and end stay visible.
        painter.drawText(QRectF(left, 7 + 17 + 2, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(mono).elidedText(hit.text, Qt::ElideMiddle, width));
    }

private:
    SensitiveReviewModel& model;
    int index;
};

// The list's backdrop colour.
class ListHost : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Ed::surfaceAlt().resolve(this));
    }
};

} // namespace SensitiveReviewViewLocal

SensitiveReviewView::SensitiveReviewView(
    SensitiveReviewModel& model, std::function<void(bool)> done, QWidget* parent)
    : QWidget(parent)
    , reviewModel(model)
{
    using namespace SensitiveReviewViewLocal;
    // The view takes ownership, so the model lives as long as the view. Canvas and rows hold plain
    // references to it and rely on that.
    model.setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    leave = new PlusButton(QString(), PlusHeaderButtonStyle { false }, this);
    cover = new PlusButton(QString(), PlusHeaderButtonStyle { true }, this);
    connect(leave, &QAbstractButton::clicked, this, [done] { done(false); });
    connect(cover, &QAbstractButton::clicked, this, [done] { done(true); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // The shortcut clicks the button itself, so it takes the same path as the mouse and does
    // nothing while the button is disabled.
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (cover->isEnabled())
            cover->click();
    });
    header
        = new PlusHeader(Lang::pick(QStringLiteral("Sensitive info"), QStringLiteral("Thông tin nhạy cảm")),
            subtitle(static_cast<int>(model.hits().size())), { leave, cover }, this);
    column->addWidget(header);
    canvasView = new Canvas(model, this);
    QScrollArea* scroller = PlusSplit::addBody(*column, *this, canvasView, 300);
    auto* listHost = new ListHost(scroller);
    auto* list = new QVBoxLayout(listHost);
    list->setContentsMargins(14, 14, 14, 14);
    list->setSpacing(4);
    for (int i = 0; i < model.hits().size(); ++i) {
        auto* hitRow = new HitRow(model, i, listHost);
        list->addWidget(hitRow);
        rows << hitRow;
    }
    // The stretch takes up spare height, so a short list stays at the top instead of spreading
    // out.
    list->addStretch(1);
    scroller->setWidget(listHost);
    connect(&model, &SensitiveReviewModel::chosenChanged, this, &SensitiveReviewView::refresh);
    // The buttons were created without text; this first call labels them. It must come after the
    // canvas and rows exist, since refresh repaints both.
    refresh();
}

QString SensitiveReviewView::subtitle(int count)
{
    return Lang::pick(QStringLiteral("%1 found · nothing is covered until you confirm").arg(count),
        QStringLiteral("thấy %1 chỗ · chưa che gì cho tới khi bạn xác nhận").arg(count));
}

void SensitiveReviewView::refresh()
{
    const int chosen = static_cast<int>(reviewModel.chosen().size());
    // With an upload waiting, leaving sends the image uncovered, because finish(false) answers
    // true; without one it just ends the review, and the label says which.
    leave->setText(reviewModel.hasPendingUpload()
            ? Lang::pick(QStringLiteral("Upload as is"), QStringLiteral("Vẫn tải lên"))
            : Lang::pick(QStringLiteral("Skip"), QStringLiteral("Bỏ qua")));
    cover->setText(
        Lang::pick(QStringLiteral("Cover %1").arg(chosen), QStringLiteral("Che %1 chỗ").arg(chosen)));
    cover->setEnabled(chosen > 0);
    // The labels change length with the count, so the layout is told to ask for the buttons' sizes
    // again.
    cover->updateGeometry();
    leave->updateGeometry();
    canvasView->update();
    for (QAbstractButton* row : std::as_const(rows))
        row->update();
}

// The smaller of the two ratios wins, so the whole image fits. A 400 × 100 image in an 840 × 640
// canvas allows 800 / 400 = 2 and 600 / 100 = 6; k is 2, and the image is shown 800 × 200 at (20,
// 220).
QRectF SensitiveReviewView::imageRect(const QSizeF& canvas, const QSize& image)
{
    if (image.isEmpty())
        return {};
    const double k = std::min((canvas.width() - 40) / image.width(), (canvas.height() - 40) / image.height());
    const QSizeF shown(image.width() * k, image.height() * k);
    return { QPointF((canvas.width() - shown.width()) / 2, (canvas.height() - shown.height()) / 2), shown };
}

// Maps a hit from image pixels to the canvas and grows it by 2 on each side. With k = 2 and the
// image at (20, 220), a hit at (10, 20) sized 30 × 10 gets a mark at (38, 258) sized 64 × 24. When
// the minimum of 6 applies, the extra goes to the right and bottom, as the corner stays put.
QRectF SensitiveReviewView::markRect(const QSizeF& canvas, const QSize& image, const QRectF& hit)
{
    const QRectF shown = imageRect(canvas, image);
    // An empty image yields an empty rectangle here, so the division below is never by zero and
    // the mark takes no clicks.
    if (shown.isEmpty())
        return {};
    const double k = shown.width() / image.width();
    return { shown.left() + hit.left() * k - 2, shown.top() + hit.top() * k - 2,
        std::max(hit.width() * k + 4, 6.0), std::max(hit.height() * k + 4, 6.0) };
}

PlusWindow* SensitiveReviewView::open(EditorWindowController& editor, QList<SensitiveHit> hits, QImage image,
    std::function<void(bool)> pending,
    std::function<void(const QList<SensitiveHit>&, EditorWindowController&)> coverHits)
{
    const QString identifier = QStringLiteral("KivPlus.sensitive");
    // The review shown now gives way: its upload is dropped before the new one appears.
    if (PlusWindow* shown = PlusWindow::find(identifier)) {
        // Cancelling directly empties the earlier model's callback, so an onClose that runs for it
        // later has nothing to answer.
        if (auto* view = qobject_cast<SensitiveReviewView*>(shown->content()))
            view->model().cancelPending();
    }
    // Created without a parent; the view adopts it in its constructor.
    auto* model = new SensitiveReviewModel(
        &editor, std::move(image), std::move(hits), std::move(pending), std::move(coverHits));
    // done is needed to build the view, and the view to build the window, so done captures a
    // shared slot that is filled in afterwards. The slot holds a QPointer, so it owns no window
    // and reads as null once the window is destroyed.
    auto window = std::make_shared<QPointer<PlusWindow>>();
    QPointer<SensitiveReviewModel> reviewed(model);
    const auto done = [window, reviewed](bool cover) {
        // The upload is answered before the window closes. Clearing onClose then keeps this close
        // from being handled as a cancel.
        if (reviewed)
            reviewed->finish(cover);
        if (*window) {
            (*window)->onClose = {};
            (*window)->close();
        }
    };
    auto* view = new SensitiveReviewView(*model, done);
    *window = PlusWindow::present(identifier,
        Lang::pick(QStringLiteral("Sensitive info"), QStringLiteral("Thông tin nhạy cảm")), true, view, 980,
        620);
    (*window)->onClose = [reviewed] {
        if (reviewed)
            reviewed->cancelPending();
    };
    // onClose stays set on this path, so losing the editor counts as a cancel and a pending upload
    // is answered false.
    QObject::connect(model, &SensitiveReviewModel::editorGone, *window, [window] {
        if (*window)
            (*window)->close();
    });
    return *window;
}
