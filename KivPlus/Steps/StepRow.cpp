/*
 * Lays out one step as a row and passes its edits on. Typed text goes straight into the Step,
 * while the thumbnail child reads the row's image and index whenever it paints, so setThumbnail()
 * has only to store the image and ask for a repaint. A drag carries just the row's index, and what
 * a drop does with it is up to the receiver.
 */
#include "KivPlus/Steps/StepRow.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/IconToolButton.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusLabel.h"
#include "KivPlus/Kit/PlusTextArea.h"
#include "KivPlus/Steps/Step.h"
#include "KivPlus/Steps/StepsExport.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

class StepRow::Thumbnail : public QWidget {
public:
    Thumbnail(StepRow& row, QWidget* parent)
        : QWidget(parent)
        , row(row)
    {
        setFixedSize(160, 100);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage& image = row.thumb;
        // The badge sits over the picture's own corner, wherever fitting put it.
        QPointF corner(0, 0);
        // Until an image arrives only the badge is drawn, at the widget's own corner.
        if (!image.isNull()) {
            // A 1920 × 1080 image becomes 160 × 90 and is centred at (0, 5), which puts the badge
            // at (4, 9).
            const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
            const QRectF target(
                QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
            corner = target.topLeft();
            QPainterPath clip;
            clip.addRoundedRect(target, 6, 6);
            painter.setClipPath(clip);
            // White shows through where the image is transparent.
            painter.fillRect(target, Qt::white);
            painter.drawImage(target, image);
            // The badge is drawn unclipped, or a picture fitted narrower than the badge would cut
            // it off.
            painter.setClipping(false);
        }
        // The number badge over the top-left corner.
        const QRectF badge(corner + QPointF(4, 4), QSizeF(16, 16));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::nsMarkRed());
        painter.drawEllipse(badge);
        painter.setPen(Qt::white);
        painter.setFont(Theme::nsUIFont(11, Theme::Weight::bold));
        painter.drawText(badge, Qt::AlignCenter, QString::number(row.position + 1));
    }

private:
    StepRow& row;
};

// The index is fixed for the row's life, so a change of order needs new rows. The step must stay
// alive while step() is used, since that dereferences the guarded pointer without a test.
StepRow::StepRow(int index, Step& step, QImage thumbnail, std::function<void()> remove, QWidget* parent)
    : QWidget(parent)
    , position(index)
    , stepRef(&step)
    , thumb(std::move(thumbnail))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(12);
    thumbnailView = new Thumbnail(*this, this);
    row->addWidget(thumbnailView, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    caption
        = new PlusTextArea(Lang::pick(QStringLiteral("Describe this step"), QStringLiteral("Mô tả bước này")),
            step.text(), 1, 4, this);
    // With the step as receiver, Qt drops the connection when either side is destroyed.
    connect(caption, &PlusTextArea::textEdited, &step, &Step::setText);
    column->addWidget(caption);
    const QString where = origin(step);
    if (!where.isEmpty()) {
        auto* label
            = new PlusLabel(where, Theme::nsUIFont(12, Theme::Weight::regular), Ed::textMuted(), this);
        // Window titles are foreign text; as plain text, any markup in them is shown and not
        // interpreted.
        label->setTextFormat(Qt::PlainText);
        label->setMaximumWidth(QWIDGETSIZE_MAX);
        column->addWidget(label);
    }
    column->addStretch(1);
    row->addLayout(column, 1);
    // The button holds the shot itself, so it does not depend on the Step object.
    const ShotPtr shot = step.shot;
    auto* edit = new IconToolButton(
        false, Lang::pick(QStringLiteral("Open in editor"), QStringLiteral("Mở trong editor")), 28,
        std::nullopt,
        [shot] {
            // Looked up at the click, so a handler installed after the row was built still works.
            if (const auto open = Kiv::shared().openEditor)
                open(shot);
        },
        SVGIcon::symbol(
            QStringLiteral("pencil"), { SVGPiece(QStringLiteral("M4 20h4L18 10l-4-4L4 16zM14 6l4 4")) }, 16),
        this);
    edit->setObjectName(QStringLiteral("openInEditor"));
    auto* trash
        = new IconToolButton(false, Lang::pick(QStringLiteral("Delete step"), QStringLiteral("Xoá bước")), 28,
            std::nullopt, std::move(remove),
            SVGIcon::symbol(QStringLiteral("trash"),
                { SVGPiece(QStringLiteral("M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3")) }, 16),
            this);
    trash->setObjectName(QStringLiteral("deleteStep"));
    row->addWidget(edit, 0, Qt::AlignTop);
    row->addWidget(trash, 0, Qt::AlignTop);
}

QString StepRow::origin(const Step& step)
{
    QStringList parts;
    // With only one of the two names present, it stands alone without the separator.
    for (const std::optional<QString>& part : { step.shot->context.appName, step.shot->context.windowTitle })
        if (part && !part->isEmpty())
            parts << *part;
    return parts.join(QStringLiteral(" · "));
}

QImage StepRow::makeThumbnail(const StepSnapshot& step)
{
    // The ring is drawn at full size and shrinks with the picture. A width of 1920 gives a factor
    // of 4; a width of 300 would give 0.625, which is raised to 1 so that small shots are not
    // enlarged.
    const QImage marked = StepsExport::renderStep(step);
    return ImageCodec::downscale(marked, std::max(1.0, step.shot->image.width() / 480.0));
}

void StepRow::setThumbnail(const QImage& image)
{
    thumb = image;
    thumbnailView->update();
}

void StepRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed = true;
        pressAt = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void StepRow::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is horizontal plus vertical travel: with a start distance of 10, moving 6
    // across and 4 down begins the drag.
    if (!pressed
        || (event->position().toPoint() - pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before exec(), which runs its own event loop, so that one press starts one drag at
    // most.
    pressed = false;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // The zero-based index as decimal text: the fourth row sends "3".
    data->setData(QLatin1String(dragType), QByteArray::number(position));
    drag->setMimeData(data);
    drag->setPixmap(grab().scaledToWidth(std::min(width(), 320), Qt::SmoothTransformation));
    // This returns only when the drag is over. A drop may have rebuilt the rows by then, so
    // nothing of this row is touched afterwards.
    drag->exec(Qt::MoveAction);
}
