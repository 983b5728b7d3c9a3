/*
 * Runs one card from its slide-in to its deletion. Presenting it starts a chain of one-shot
 * timers: each tick asks the countdown what to do, passes the progress to the model, and then the
 * next timer is started. The flags paused, closed and dragHeld each break that chain, so they must
 * be set before startTimer is called. Closing fades the panel, and a delayed task then reports to
 * the owner and releases the item.
 */
#include "KivFloat/ThumbnailCard/ThumbnailItem.h"

#include "KivFloat/ThumbnailCard/ThumbnailCard.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/HUDPanel.h"

#include <QFileInfo>
#include <QPropertyAnimation>

ThumbnailItem::ThumbnailItem(ShotPtr s, Environment environment)
    : shot(std::move(s))
    , env(std::move(environment))
    , cardModel(shot)
{
    if (!env.clock)
        env.clock = &KitClock::system();
    // The card keeps a reference to cardModel, which must outlive it: the header declares the
    // model before the panel, so it is destroyed after it.
    cardPanel = std::make_unique<HUDPanel>(
        new ThumbnailCard(cardModel, actions()), HUDPanel::statusBarLevel, false);
    refreshInfo();
}

ThumbnailItem::~ThumbnailItem()
{
    timer.cancel();
    work.cancel();
}

void ThumbnailItem::animateOpacity(double to, double seconds)
{
    if (!env.animate) {
        cardPanel->setWindowOpacity(to);
        return;
    }
    // With no start value the fade begins at the current opacity, so a card closed while still
    // fading in does not jump.
    auto* fade = new QPropertyAnimation(cardPanel.get(), "windowOpacity", cardPanel.get());
    fade->setDuration(int(seconds * 1000));
    fade->setEndValue(to);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ThumbnailItem::present(const QPoint& origin)
{
    target = origin;
    cardPanel->move(origin + QPoint(24, 0));
    // The panel is made transparent before it is shown, and shown before moveTo, which slides only
    // a visible panel.
    cardPanel->setWindowOpacity(0);
    cardPanel->show();
    cardPanel->raise();
    moveTo(origin);
    animateOpacity(1, 0.18);
    startTimer();
    prepareDrag();
}

void ThumbnailItem::moveTo(const QPoint& origin)
{
    target = origin;
    if (!env.animate || !cardPanel->isVisible()) {
        cardPanel->move(origin);
        return;
    }
    auto* slide = new QPropertyAnimation(cardPanel.get(), "pos", cardPanel.get());
    slide->setDuration(150);
    slide->setEndValue(origin);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void ThumbnailItem::startTimer()
{
    if (timer.isPending() || paused || closed || dragHeld)
        return;
    QPointer<ThumbnailItem> self(this);
    timer = env.clock->after(ThumbnailCountdown::tickSeconds, [self] {
        if (!self)
            return;
        // The fired task is cleared first, so that the startTimer below does not take it for a
        // pending one.
        self->timer = {};
        self->tick();
        self->startTimer();
    });
}

void ThumbnailItem::stopTimer()
{
    timer.cancel();
    timer = {};
}

void ThumbnailItem::holdForDrag(bool dragging)
{
    dragHeld = dragging;
    if (dragging)
        stopTimer();
    else
        startTimer();
}

void ThumbnailItem::tick()
{
    if (paused || closed || dragHeld) {
        stopTimer();
        return;
    }
    const QPoint pointer = env.pointer ? env.pointer() : QPoint(-1, -1);
    // If the pointer leaves with 1.0 s left, the count resumes from 2.5 and this tick takes it to
    // 2.3, so the bar goes back up to 0.46.
    const ThumbnailCountdown::Step step = count.tick(cardPanel->geometry().contains(pointer));
    if (step == ThumbnailCountdown::Step::held)
        return;
    cardModel.setProgress(count.progress());
    if (step == ThumbnailCountdown::Step::finished)
        close();
}

void ThumbnailItem::close()
{
    if (closed)
        return;
    closed = true;
    stopTimer();
    // Drops the delayed close that flash may have scheduled, as both use the same task.
    work.cancel();
    animateOpacity(0, 0.15);
    QPointer<ThumbnailItem> self(this);
    work = env.clock->after(0.15, [self] {
        if (!self)
            return;
        self->cardPanel->hide();
        // Emptying onClose before the call makes it run once; the item is still alive while the
        // owner handles it.
        if (auto done = std::exchange(self->onClose, {}))
            done(self);
        self->deleteLater();
    });
}

void ThumbnailItem::flash(const QString& text, double delay)
{
    cardModel.setMood(KivMood::saved);
    cardModel.setStatus(text);
    paused = true;
    stopTimer();
    QPointer<ThumbnailItem> self(this);
    work = env.clock->after(delay, [self] {
        if (self)
            self->close();
    });
}

void ThumbnailItem::refreshInfo()
{
    const QString size = ThumbnailModel::sizeText(shot->pixelSize());
    if (shot->fileURL) {
        const QFileInfo file(*shot->fileURL);
        if (file.isFile()) {
            cardModel.setInfo(size + QStringLiteral(" · ") + file.suffix().toUpper() + QStringLiteral(" · ")
                + ThumbnailModel::byteCountText(file.size()));
            return;
        }
    }
    // Without a file on disk the line names the format the settings ask for; a shot with alpha is
    // shown as PNG even when they ask for JPEG.
    const bool jpeg = AppSettings::shared().imageFormat() == ImageFormatChoice::jpeg && !shot->hasAlpha;
    cardModel.setInfo(size + QStringLiteral(" · ") + (jpeg ? QStringLiteral("JPEG") : QStringLiteral("PNG")));
}
