/*
 * Runs the hover tips. An event filter on a control turns the pointer's arrival into show() and
 * its leaving into hide(). show() records the owner and schedules a clock task; if the owner is
 * still the same when the task runs, makePanel() fills the one reused panel and puts it on screen.
 * While the panel is up, a filter on the whole application hides it on clicks, keys and the wheel.
 * hide() undoes all of this and notes the time, from which the next show() decides whether to skip
 * the delay.
 */
#include "KivKit/UI/KivTip.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/KivTipLabel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <cmath>

namespace {

// What a control needs to carry a tip: the tip's texts and the hover, hide and destroy handling.
class KivTipModifier : public QObject {
public:
    KivTipModifier(QWidget* anchor, KivTip& tip, KivTip::Label label)
        : QObject(anchor)
        , anchor(anchor)
        , tip(tip)
        , label(std::move(label))
    {
        anchor->setAttribute(Qt::WA_Hover);
        anchor->installEventFilter(this);
    }

    ~KivTipModifier() override
    {
        // Ownership is checked first, so destroying one control leaves alone a tip that has
        // already moved on to another.
        if (tip.owner() == anchor)
            tip.hide();
    }

    void setLabel(KivTip::Label value) { label = std::move(value); }
    KivTip& tipController() const { return tip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != anchor)
            return false;
        switch (event->type()) {
        case QEvent::Enter: {
            // The split runs on every enter, so a text replaced through setLabel() counts from the
            // next hover; a tip already on screen keeps its words.
            const KivTip::Label shown = KivTip::splitLabel(label.text, label.key);
            tip.show(shown.text, shown.key, anchor);
            break;
        }
        case QEvent::Leave:
        case QEvent::Hide:
            // When the pointer has already entered another control, that one is the owner, and a
            // late leave or hide of this control must not cancel its tip.
            if (tip.owner() == anchor)
                tip.hide();
            break;
        default:
            break;
        }
        // The events are only observed: returning true would keep them from the control itself.
        return false;
    }

private:
    QWidget* anchor;
    KivTip& tip;
    KivTip::Label label;
};

// One modifier is enough: "Ctrl+C" passes, while "optional" or a bare "F5" does not and stays part
// of the text. The match is case-sensitive.
bool holdsShortcut(const QString& inner)
{
    static const QString glyphs = QStringLiteral("⌥⌘⇧⌃");
    for (const QChar c : inner) {
        if (glyphs.contains(c))
            return true;
    }
    // Shortcuts are written the Linux way ("Ctrl+C", "Meta+Shift+4").
    for (const char* modifier : { "Ctrl+", "Alt+", "Shift+", "Meta+" }) {
        if (inner.contains(QLatin1String(modifier)))
            return true;
    }
    return false;
}

} // namespace

KivTip& KivTip::shared()
{
    // Held by a plain pointer, the instance gets no destructor call at exit, so its panel is not
    // torn down after the application object has gone.
    static KivTip* instance = new KivTip(KitClock::system());
    return *instance;
}

KivTip::KivTip(KitClock& clock, QObject* parent)
    : QObject(parent)
    , clock(clock)
{ }

KivTip::~KivTip()
{
    pending.cancel();
    setMonitoring(false);
    // The pointer is null if a window that was the panel's parent has deleted it already; deleting
    // null does nothing.
    delete tipPanel.data();
}

void KivTip::attach(QWidget* anchor, const QString& text, const std::optional<QString>& key)
{
    shared().attachTo(anchor, text, key);
}

void KivTip::attachTo(QWidget* anchor, const QString& text, const std::optional<QString>& key)
{
    if (!anchor)
        return;
    for (QObject* child : anchor->children()) {
        // A control holds one modifier per controller, so a match on the type alone is not enough.
        // The class has no Q_OBJECT, hence dynamic_cast and not qobject_cast.
        if (auto* modifier = dynamic_cast<KivTipModifier*>(child);
            modifier && &modifier->tipController() == this) {
            modifier->setLabel({ text, key });
            return;
        }
    }
    new KivTipModifier(anchor, *this, { text, key });
}

KivTip::Label KivTip::splitLabel(const QString& text, const std::optional<QString>& key)
{
    // An empty key counts as none, so the text is still searched for a shortcut.
    if (key && !key->isEmpty())
        return { text, key };
    const QString opener = QStringLiteral(" (");
    if (text.endsWith(QLatin1Char(')'))) {
        // "Copy (Ctrl+C)" has 13 characters with the opener at 4: the inner part starts at 6 and
        // is 13 - 1 - 6 = 6 long, "Ctrl+C", and "Copy" remains. Taking the last opener leaves
        // earlier parentheses in the text.
        const qsizetype open = text.lastIndexOf(opener);
        if (open >= 0) {
            const QString inner = text.mid(open + opener.size(), text.size() - 1 - (open + opener.size()));
            if (holdsShortcut(inner))
                return { text.left(open), inner };
        }
    }
    return { text, std::nullopt };
}

QPoint KivTip::place(const QRect& anchor, const QSize& tipSize, const std::optional<QRect>& visible)
{
    const double midX = anchor.x() + anchor.width() / 2.0;
    int x = static_cast<int>(std::round(midX - tipSize.width() / 2.0));
    int y = anchor.y() + anchor.height() + 6;
    if (visible) {
        x = std::max(x, visible->x() + 4);
        // The right limit is applied last, so it wins over the left one when the tip is too wide
        // for both.
        x = std::min(x, visible->x() + visible->width() - tipSize.width() - 4);
        // With the area's bottom at 800, a tip 26 high for a control at y 760, height 20, would
        // start at 786 and end at 812, past 796. It goes above instead, at 760 - 6 - 26 = 728.
        if (y + tipSize.height() > visible->y() + visible->height() - 4)
            y = anchor.y() - 6 - tipSize.height();
    }
    return { x, y };
}

bool KivTip::isShown() const
{
    return tipPanel && tipPanel->isVisible();
}

void KivTip::show(const QString& text, const std::optional<QString>& key, QWidget* anchor)
{
    pending.cancel();
    ownerView = anchor;
    double delay = showDelay;
    // lastHiddenAt starts at minus infinity, so the first tip gets the full delay.
    if (isShown() || clock.now() - lastHiddenAt < quickWindow)
        delay = 0;
    QPointer<KivTip> self(this);
    QPointer<QWidget> weakAnchor(anchor);
    pending = clock.after(delay, [self, weakAnchor, text, key] {
        // By the time the task runs, the controller or the control may be gone, or another control
        // may own the tip; weak pointers and the owner check cover these cases.
        if (self && weakAnchor && self->ownerView == weakAnchor)
            self->makePanel(text, key);
    });
}

void KivTip::makePanel(const QString& text, const std::optional<QString>& key)
{
    QWidget* anchor = ownerView;
    if (!anchor)
        return;
    QWidget* window = anchor->window();
    if (!window || !window->isVisible() || anchor->width() <= 0)
        return;

    auto* label = new KivTipLabel(text, key);
    Appearance::setScheme(label, Appearance::Scheme::dark);
    if (!tipPanel) {
        tipPanel = new HUDPanel(label, HUDPanel::popUpMenuLevel, false);
        // A panel that took the pointer would send the control a leave event, and that hides the
        // tip.
        tipPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
        tipPanel->setWindowFlag(Qt::WindowTransparentForInput);
    } else {
        tipPanel->setContent(label);
    }

    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    std::optional<QRect> visible;
    if (screen)
        visible = screen->availableGeometry();

    // The tip is a child window of the control's window: it moves and closes with it.
    if (tipPanel->parentWidget() != window)
        tipPanel->setParent(window, tipPanel->windowFlags());
    tipPanel->move(place(anchorRect, tipPanel->size(), visible));
    // setParent() hides a widget, so show() has to come after it.
    tipPanel->show();
    tipPanel->raise();
    setMonitoring(true);
}

void KivTip::hide()
{
    pending.cancel();
    pending = {};
    ownerView = nullptr;
    setMonitoring(false);
    if (isShown()) {
        tipPanel->hide();
        // Detached, the panel outlives the window it was shown on and can serve the next tip. The
        // flags are passed again because setParent() without them would reset the window type.
        tipPanel->setParent(nullptr, tipPanel->windowFlags());
        // Noted only when a tip was really up: a hover cancelled during the delay does not make
        // the next tip quick.
        lastHiddenAt = clock.now();
    }
}

void KivTip::setMonitoring(bool on)
{
    QCoreApplication* app = QCoreApplication::instance();
    // The check against the current state keeps installing and removing in pairs, however often
    // show and hide repeat.
    if (!app || on == monitoring)
        return;
    monitoring = on;
    if (on)
        app->installEventFilter(this);
    else
        app->removeEventFilter(this);
}

bool KivTip::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton || button == Qt::RightButton)
            hide();
        break;
    }
    case QEvent::KeyPress:
    case QEvent::Wheel:
        hide();
        break;
    default:
        break;
    }
    // The click or key that hides the tip still reaches its target.
    return false;
}
