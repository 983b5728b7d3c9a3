/*
 * Grabs the actions' key combinations and routes presses to one handler. The store is the source
 * of the combinations and is read each time, while registered, refused and heldElsewhere record
 * only how the grabs went. Changing or resetting a shortcut goes through registerAll, which drops
 * the action grabs and tries them afresh. A press travels from the grabber through the main queue
 * to pressed, which tells Escape from the actions by its id. Escape has its own owner list and
 * grab, which registering and pausing leave alone.
 */
#include "KivKit/Hotkeys/HotkeyCenter.h"

#include "KivKit/Notifications.h"
#include "Platform/GlobalKeyGrabber.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SystemUptime.h"
#include "Platform/UserDefaults.h"

#include <QPointer>

namespace {

constexpr quint32 escapeKeyCode = 53;

// An unsigned decimal: an optional "+" and at least one digit, within `limit`.
std::optional<quint64> parseUnsigned(QStringView text, quint64 limit)
{
    if (text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar character : text) {
        if (character < u'0' || character > u'9')
            return std::nullopt;
        const quint64 digit = character.unicode() - u'0';
        // Tests for overflow before multiplying. With limit 4294967295 and value 429496729, a next
        // digit 5 passes because (4294967295 - 5) / 10 is 429496729, while a 6 gives 429496728 and
        // is refused.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

// The object is never deleted, so it stays usable until the process ends and its destructor does
// not run during static teardown.
HotkeyCenter& HotkeyCenter::shared()
{
    static auto* center = new HotkeyCenter(UserDefaults::standard(), GlobalKeyGrabber::createDefault());
    return *center;
}

HotkeyCenter::HotkeyCenter(UserDefaults& store, std::unique_ptr<GlobalKeyGrabber> grabber, QObject* parent)
    : QObject(parent)
    , store(store)
    , grabber(std::move(grabber))
{
    // The queued call may run after the centre is gone; the QPointer is null by then and the press
    // is dropped.
    QPointer<HotkeyCenter> self(this);
    // The constructor parameter hides the member of the same name and has already been moved from,
    // so this-> is required here.
    this->grabber->setPressHandler([self](int id, double uptime) {
        // Presses arrive from the event dispatch; the action runs in a later turn of the main loop
        // and sees the handler and settings of that moment.
        MainQueue::async([self, id, uptime] {
            if (self)
                self->pressed(id, uptime);
        });
    });
    // A combination another program holds is taken as soon as it lets go; there is no event
    // for that, so a slow timer asks while anything is refused.
    retryTimer.setInterval(retryIntervalMs);
    connect(&retryTimer, &QTimer::timeout, this, &HotkeyCenter::retryRefused);
}

// Owners can outlive the centre. Their links are cut while the list still exists, so that no
// destroyed signal can reach popEscape once the members are being torn down.
HotkeyCenter::~HotkeyCenter()
{
    for (const EscapeOwner& entry : std::as_const(escapeOwners))
        disconnect(entry.destroyed);
}

QString HotkeyCenter::storeKey(HotkeyAction action)
{
    return QStringLiteral("hotkey.") + rawValue(action);
}

void HotkeyCenter::registerAll()
{
    // All old grabs go before any new one is tried, so two actions can swap combinations without
    // one blocking the other.
    unregisterAll();
    refused.clear();
    heldElsewhere.clear();
    if (paused) {
        updateRetry();
        return;
    }
    for (HotkeyAction action : allCases<HotkeyAction>()) {
        const std::optional<KeyCombo> current = combo(action);
        if (!current)
            continue;
        if (!take(action, *current))
            refused.insert(action);
    }
    updateRetry();
}

// The heldElsewhere mark is renewed by each attempt: an action that now fails for another reason
// loses it and is no longer retried, though it stays in refused.
bool HotkeyCenter::take(HotkeyAction action, const KeyCombo& current)
{
    const GlobalKeyGrabber::GrabResult result
        = grabber->grab(HotkeyActions::hotkeyID(action), current.keyCode, current.qtModifiers());
    heldElsewhere.remove(action);
    if (result == GlobalKeyGrabber::GrabResult::taken) {
        registered.insert(action);
        return true;
    }
    if (result == GlobalKeyGrabber::GrabResult::heldElsewhere)
        heldElsewhere.insert(action);
    return false;
}

void HotkeyCenter::retryRefused()
{
    if (paused)
        return;
    bool taken = false;
    // Iterates over a copy because take changes heldElsewhere inside the loop.
    for (HotkeyAction action : QSet<HotkeyAction>(heldElsewhere)) {
        const std::optional<KeyCombo> current = combo(action);
        if (!current || registered.contains(action))
            continue;
        if (take(action, *current)) {
            refused.remove(action);
            taken = true;
            qCInfo(lcKit).noquote() << QStringLiteral(
                "KivKit: hotkey %1 registered after its keys were freed")
                                           .arg(rawValue(action));
        }
    }
    updateRetry();
    if (taken)
        NotificationCenter::defaultCenter().post(KivHotkeysDidChange);
}

void HotkeyCenter::updateRetry()
{
    // Only a combination another program holds can come free; the rest would fail again.
    if (heldElsewhere.isEmpty() || paused)
        retryTimer.stop();
    else if (!retryTimer.isActive())
        retryTimer.start();
}

void HotkeyCenter::unregisterAll()
{
    for (HotkeyAction action : std::as_const(registered))
        grabber->ungrab(HotkeyActions::hotkeyID(action));
    registered.clear();
}

void HotkeyCenter::setPaused(bool pause)
{
    // The flag must be set first: registerAll reads it and would grab nothing if it still said
    // paused.
    paused = pause;
    if (paused)
        unregisterAll();
    else
        registerAll();
    updateRetry();
}

// A missing or malformed entry gives the default, whereas "none" gives no combination. For
// example, "21:256" becomes key code 21 with modifiers 256, but "21:" leaves a single piece and
// falls back to the default.
std::optional<KeyCombo> HotkeyCenter::combo(HotkeyAction action) const
{
    const KeyCombo fallback = HotkeyActions::defaultCombo(action);
    const std::optional<QString> stored = store.stringValue(storeKey(action));
    if (!stored)
        return fallback;
    if (*stored == QLatin1String("none"))
        return std::nullopt;
    const QStringList pieces = stored->split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return fallback;
    const auto keyCode = parseUnsigned(pieces[0], 0xFFFFFFFFull);
    const auto modifiers = parseUnsigned(pieces[1], ~quint64(0));
    if (!keyCode || !modifiers)
        return fallback;
    return KeyCombo(static_cast<quint32>(*keyCode), *modifiers);
}

void HotkeyCenter::setCombo(std::optional<KeyCombo> newCombo, HotkeyAction action)
{
    const QString text = newCombo ? QStringLiteral("%1:%2").arg(newCombo->keyCode).arg(newCombo->modifiers)
                                  : QStringLiteral("none");
    if (!store.setString(storeKey(action), text))
        qCWarning(lcKit) << "KivKit: hotkey choice not written to the settings file";
    registerAll();
    NotificationCenter::defaultCenter().post(KivHotkeysDidChange);
}

void HotkeyCenter::resetAll()
{
    // Removing the entries, rather than writing the defaults, makes combo fall back to
    // defaultCombo.
    for (HotkeyAction action : allCases<HotkeyAction>())
        store.remove(storeKey(action));
    registerAll();
    NotificationCenter::defaultCenter().post(KivHotkeysDidChange);
}

// Compares stored choices, not live grabs, so an action whose grab was refused still counts, and
// one that is turned off does not.
std::optional<HotkeyAction> HotkeyCenter::conflict(
    quint32 keyCode, quint64 modifiers, HotkeyAction except) const
{
    for (HotkeyAction action : allCases<HotkeyAction>()) {
        if (action == except)
            continue;
        const std::optional<KeyCombo> current = combo(action);
        if (current && current->keyCode == keyCode && current->modifiers == modifiers)
            return action;
    }
    return std::nullopt;
}

bool HotkeyCenter::isReserved(quint32 keyCode, quint64 modifiers) const
{
    const KeyCombo wanted(keyCode, modifiers);
    // The centre's own grabs are ruled out first; the grabber is asked only about combinations
    // that no registered action uses.
    for (HotkeyAction action : registered) {
        const std::optional<KeyCombo> current = combo(action);
        if (current && *current == wanted)
            return false;
    }
    return grabber->isHeldElsewhere(wanted.keyCode, wanted.qtModifiers());
}

void HotkeyCenter::pushEscape(const QObject* owner, std::function<void()> escapeHandler)
{
    if (!owner)
        return;
    // Drops an earlier entry of this owner without touching the grab. As the trap is updated only
    // after the append, a sole owner that pushes again keeps Escape without a release in between.
    removeEscapeOwner(owner);
    EscapeOwner entry;
    entry.owner = owner;
    entry.handler = std::move(escapeHandler);
    // An owner that goes away without giving Escape back must not keep it from every application.
    entry.destroyed = connect(owner, &QObject::destroyed, this, [this, owner] { popEscape(owner); });
    escapeOwners.append(std::move(entry));
    updateEscapeTrap();
}

void HotkeyCenter::popEscape(const QObject* owner)
{
    removeEscapeOwner(owner);
    updateEscapeTrap();
}

void HotkeyCenter::removeEscapeOwner(const QObject* owner)
{
    // Runs backwards so that removing an entry does not shift those still to be visited.
    for (qsizetype i = escapeOwners.size() - 1; i >= 0; --i) {
        if (escapeOwners[i].owner == owner) {
            disconnect(escapeOwners[i].destroyed);
            escapeOwners.removeAt(i);
        }
    }
}

// Calls the grabber only when the list and escapeTaken disagree: with two owners, Escape is
// grabbed at the first push and released when the second of them is gone.
void HotkeyCenter::updateEscapeTrap()
{
    if (!escapeOwners.isEmpty() && !escapeTaken) {
        // Refused: Escape is not taken now; the next push or pop tries again.
        escapeTaken = grabber->grab(escapeHotkeyID, escapeKeyCode, Qt::NoModifier)
            == GlobalKeyGrabber::GrabResult::taken;
    } else if (escapeOwners.isEmpty() && escapeTaken) {
        grabber->ungrab(escapeHotkeyID);
        escapeTaken = false;
    }
}

double HotkeyCenter::takeLastPressUptime()
{
    const double value = lastPressUptime;
    lastPressUptime = 0;
    return value;
}

void HotkeyCenter::pressed(int id, double uptime)
{
    // Escape must be tested first, because 999 lies outside the action ids and fromHotkeyID would
    // discard it.
    if (id == escapeHotkeyID) {
        dispatchEscape();
        return;
    }
    const std::optional<HotkeyAction> action = HotkeyActions::fromHotkeyID(id);
    if (!action)
        return;
    // A press without a usable time gets the current uptime, as 0 would mean that no press is
    // pending.
    lastPressUptime = uptime > 0 ? uptime : SystemUptime::seconds();
    if (handler) {
        // The copy keeps the running function alive if the action replaces handler.
        const Handler current = handler;
        current(*action);
    }
}

void HotkeyCenter::dispatchEscape()
{
    // A press queued before the last owner left can still arrive here.
    if (escapeOwners.isEmpty()) {
        qCInfo(lcCapture) << "esc trap fired with no handler";
        return;
    }
    // A copy: the handler usually closes its owner, which pops it from the list.
    const std::function<void()> top = escapeOwners.last().handler;
    if (top)
        top();
}
