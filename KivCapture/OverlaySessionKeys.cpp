// The keyboard: cancel, commit with a follow-up, nudging, window mode, the loupe keys, colours and
// the recognition language; and the outcomes of regions and window picks.
#include "KivCapture/OverlayGeometry.h"
#include "KivCapture/OverlaySession.h"
#include "KivCapture/PixelUtils.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Screen/ScreenGrabber.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/Log.h"

#include <cmath>

// Maps keys to changes of the selection, the pointer or the view, and builds the outcomes that end
// the session. Keys that confirm go through commit, which chooses between the hovered window and
// the drawn regions, then endWithWindow or finishRegions fills an outcome and passes it to end.
// Both are also called by the mouse handlers, so the two ways of confirming give the same result.
// Colour and language keys leave the session open and confirm with showFlash.
void OverlaySession::keyDown(quint32 key, quint64 modifiers, bool isRepeat)
{
    if (ended)
        return;
    const bool command = modifiers & OverlayModifier::command;
    const bool option = modifiers & OverlayModifier::option;
    const bool sandboxed = services.isSandboxed && services.isSandboxed();
    // Checked before the switch because S and C also have plain meanings there, nudging down and
    // copying the average colour. When sandboxed, command with Return is not taken here and
    // reaches the ordinary commit below, without a paste follow-up.
    if (currentPurpose.isImage() && command && !isRepeat) {
        if (key == OverlayKey::s)
            return commit(modifiers, ThenAction::save);
        if (key == OverlayKey::c)
            return commit(modifiers, ThenAction::copy);
        if ((key == OverlayKey::returnKey || key == OverlayKey::enter) && !sandboxed)
            return commit(modifiers, ThenAction::paste);
    }
    switch (key) {
    case OverlayKey::escape:
        qCInfo(lcCapture, "overlay cancel: esc key");
        return endWithCancel();
    case OverlayKey::returnKey:
    case OverlayKey::enter:
        return commit(modifiers, std::nullopt);
    case OverlayKey::three:
        if (currentPurpose.isOCR() && command) {
            // The cancel outcome serves as a base carrying the purpose; the kind is then replaced,
            // as endWithWindow and finishRegions also do.
            OverlayOutcome outcome = OverlayOutcome::cancel(currentPurpose);
            outcome.kind = OverlayOutcome::Kind::repeatOCR();
            end(outcome);
        }
        return;
    case OverlayKey::right:
    case OverlayKey::d:
        return nudge(option, 1, 0);
    case OverlayKey::left:
        return nudge(option, -1, 0);
    case OverlayKey::a:
        // A doubles as the left nudge and the auto-fit key: it fits only when there is a selection
        // and option is not held.
        if (!sel || option)
            return nudge(option, -1, 0);
        return startAutoFit();
    case OverlayKey::down:
    case OverlayKey::s:
        return nudge(option, 0, 1);
    case OverlayKey::up:
    case OverlayKey::w:
        return nudge(option, 0, -1);
    case OverlayKey::z:
        // Key repeat arrives while Z stays down; the guard keeps it from repainting the loupe each
        // time.
        if (!zoomHeld) {
            zoomHeld = true;
            invalidate(pointerIndex, loupeArea(true, pointerIndex, pointerLocal()));
        }
        return;
    case OverlayKey::c:
        if (!isRepeat)
            copyAverageColor();
        return;
    case OverlayKey::tab:
        if (!isRepeat)
            copyPointerColor();
        return;
    case OverlayKey::l:
        if (isRepeat)
            return;
        if (currentPurpose.isOCR())
            return cycleOCRLanguage();
        loupeOn = !loupeOn;
        invalidate(pointerIndex, loupeArea(zoomHeld, pointerIndex, pointerLocal()));
        return;
    case OverlayKey::space:
        // During a drag, space makes mouseDragged carry the anchor along; otherwise it switches
        // window mode, where repeats are ignored so that holding the key does not flip it back and
        // forth.
        if (drag.kind != DragKind::none) {
            spaceHeld = true;
        } else if (!isRepeat) {
            windowMode = !windowMode;
            applyWindowMode();
        }
        return;
    default:
        return;
    }
}

void OverlaySession::keyUp(quint32 key)
{
    if (key == OverlayKey::z) {
        const QRectF area = loupeArea(true, pointerIndex, pointerLocal());
        zoomHeld = false;
        invalidate(pointerIndex, area);
    } else if (key == OverlayKey::space) {
        spaceHeld = false;
    }
}

void OverlaySession::flagsChanged(quint64 modifiers)
{
    if (!(modifiers & OverlayModifier::command) && slow)
        stopSlowPointer();
    // Only the drawing is refreshed here; a change of shift or option reshapes the selection with
    // the next mouseDragged.
    if (drag.kind != DragKind::none)
        redrawAll();
}

void OverlaySession::commit(quint64 modifiers, std::optional<ThenAction> then)
{
    // In window mode the hovered window wins over a selection drawn earlier. Outside it the order
    // is reversed, and a scrolling purpose never falls back to the hovered window.
    if (windowMode && hoverWindow)
        return endWithWindow(*hoverWindow, modifiers & OverlayModifier::option, then);
    if (sel || !pending.isEmpty() || currentPurpose.isScrolling())
        return finishRegions(modifiers, then);
    if (hoverWindow)
        return endWithWindow(*hoverWindow, modifiers & OverlayModifier::option, then);
    // Nothing is selected, pending or hovered at this point, so finishRegions finds no region and
    // the overlay stays open.
    finishRegions(modifiers, then);
}

void OverlaySession::endWithWindow(
    const WindowInfo& window, bool invertShadow, std::optional<ThenAction> then)
{
    OverlayOutcome outcome = OverlayOutcome::cancel(currentPurpose);
    outcome.kind = OverlayOutcome::Kind::window(window);
    outcome.invertShadow = invertShadow;
    outcome.then = then;
    end(outcome);
}

void OverlaySession::finishRegions(quint64 modifiers, std::optional<ThenAction> then)
{
    QList<OverlayOutcome::Region> regions;
    // Regions collected with shift come first, in the order they were drawn, so the outcome's
    // target is the screen of the earliest one.
    for (const auto& [index, rect] : pending) {
        if (isValidScreen(index))
            regions.append({ targets[index], rect });
    }
    if (selIndex && isValidScreen(*selIndex) && sel && sel->width() >= 1 && sel->height() >= 1)
        regions.append({ targets[*selIndex], OverlayGeometry::pixelRound(*sel, targets[*selIndex].scale) });
    // Returning without calling end keeps the session open, for example when the selection is
    // under one point in either direction.
    if (regions.isEmpty())
        return;
    const bool sandboxed = services.isSandboxed && services.isSandboxed();
    OverlayOutcome outcome = OverlayOutcome::cancel(currentPurpose);
    outcome.kind = OverlayOutcome::Kind::region();
    outcome.target = regions.first().first;
    outcome.regions = regions;
    outcome.keepImage = modifiers & OverlayModifier::option;
    outcome.pasteDirectly = (modifiers & OverlayModifier::command) && !sandboxed;
    outcome.then = then;
    end(outcome);
}

void OverlaySession::nudge(bool resize, int dx, int dy)
{
    // Without a selection, or in the middle of a drag, the keys move the pointer itself by one
    // pixel: at scale 2 that is half a point.
    if (!selIndex || !isValidScreen(*selIndex) || !sel || drag.kind != DragKind::none) {
        const double scale = isValidScreen(pointerIndex) ? targets[pointerIndex].scale : 1.0;
        const QPointF p = pointerGlobal + QPointF(dx, dy) / scale;
        if (services.warpPointer)
            services.warpPointer(p);
        pointerMoved(p, false);
        return;
    }
    const int c = *selIndex;
    const double scale = targets[c].scale;
    const double step = 1.0 / scale;
    const std::optional<QRectF> old = sel;
    QRectF r = *sel;
    if (resize) {
        // A resize never goes below one pixel per side, so repeated presses cannot make the
        // rectangle empty or negative.
        r.setWidth(std::max(r.width() + dx * step, step));
        r.setHeight(std::max(r.height() + dy * step, step));
    } else {
        r.translate(dx * step, dy * step);
    }
    const QRectF clipped
        = OverlayGeometry::intersect(r, QRectF(QPointF(0, 0), screenSize(c))).value_or(QRectF());
    sel = OverlayGeometry::pixelRound(clipped, scale);
    if (advanced)
        adjusting = true;
    // Returns at once unless the purpose is text recognition, so it can be called for every kind
    // of selection.
    requestLiveText();
    invalidateSelection(old, c, sel, c);
}

QString OverlaySession::ocrLanguageTag() const
{
    const QStringList languages = AppSettings::shared().ocrLanguages();
    return languages.isEmpty() ? QStringLiteral("en") : languages.first().left(2);
}

void OverlaySession::cycleOCRLanguage()
{
    QStringList languages = AppSettings::shared().ocrLanguages();
    const QString code = languages.isEmpty() ? QStringLiteral("en") : languages.first().left(2);
    // Only languages whose recognition data is installed take part; the current one counts as its
    // place in the cycle even when its data is missing.
    QStringList cycle;
    for (const QString& entry : ocrLanguageCycle()) {
        if (!services.languageInstalled || services.languageInstalled(entry) || entry.startsWith(code))
            cycle.append(entry);
    }
    // This default holds when no entry matches the current language. Otherwise the step wraps
    // around: in a cycle of three, the last entry leads to the first, and a cycle of one leads to
    // itself.
    QString next = cycle.value(0, ocrLanguageCycle().first());
    for (int i = 0; i < cycle.size(); ++i) {
        if (cycle[i].startsWith(code)) {
            next = cycle[(i + 1) % cycle.size()];
            break;
        }
    }
    // The chosen language goes first, since the front of the list is what counts as current. The
    // others keep their order, minus entries sharing its first two letters, which would otherwise
    // be duplicates.
    QStringList stored { next };
    for (const QString& entry : languages) {
        if (!entry.startsWith(next.left(2)))
            stored.append(entry);
    }
    AppSettings::shared().setOcrLanguages(stored);
    showFlash(Lang::pick(QStringLiteral("Language: "), QStringLiteral("Ngôn ngữ: ")) + next.left(2));
    // These results were read with the previous language, so they are dropped before a new reading
    // is requested.
    liveLines.clear();
    tableLabel.reset();
    requestLiveText();
}

void OverlaySession::copyAverageColor()
{
    if (!selIndex || !isValidScreen(*selIndex) || !sel || !targets[*selIndex].frozen)
        return;
    const double f = pixelsPerPoint(*selIndex);
    const std::optional<QImage> crop = ScreenGrabber::crop(*targets[*selIndex].frozen, *sel, f);
    if (!crop)
        return;
    copyColor(PixelUtils::averageColor(*crop));
}

void OverlaySession::copyColor(const std::optional<QColor>& color)
{
    if (!color)
        return;
    const QString text = PixelUtils::overlayColorCopyText(*color);
    if (services.copyString)
        services.copyString(text);
    showFlash(Lang::pick(QStringLiteral("Copied ") + text, QStringLiteral("Đã chép ") + text));
}

std::optional<QColor> OverlaySession::pointerColor() const
{
    if (!isValidScreen(pointerIndex) || !targets[pointerIndex].frozen)
        return std::nullopt;
    const double f = pixelsPerPoint(pointerIndex);
    const QPointF local = pointerLocal();
    // Points become pixels by multiplying and cutting off the fraction: with f = 2, x = 10.75
    // gives pixel 21.
    return PixelUtils::colorAtPixel(
        *targets[pointerIndex].frozen, static_cast<int>(local.x() * f), static_cast<int>(local.y() * f));
}

void OverlaySession::copyPointerColor()
{
    copyColor(pointerColor());
}

void OverlaySession::rightMouseDown()
{
    if (!ended)
        endWithCancel();
}
