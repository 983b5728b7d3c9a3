#include "BrowserAddress.h"

#include "Log.h"

#include <QAtomicInteger>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace BrowserAddressLocal {

// AT-SPI's roles and states (atspi-constants.h) that the walk needs.
constexpr uint roleComboBox = 11;
constexpr uint roleText = 61;
constexpr uint roleToolBar = 63;
constexpr uint roleEmbedded = 78;
constexpr uint roleEntry = 79;
constexpr uint roleDocumentFrame = 82;
constexpr uint roleDocumentWeb = 95;
constexpr uint stateActive = 1;
constexpr uint stateEditable = 7;

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");

// A page's own tree can hold tens of thousands of objects: the walk stays in the browser's chrome.
constexpr int maxDepth = 24;
constexpr int maxVisits = 2000;

struct Node {
    QString service;
    QString path;
};

class Walk {
public:
    Walk(QDBusConnection bus, int timeoutMs)
        : bus(std::move(bus))
        , timeoutMs(timeoutMs)
    { }

    std::optional<QDBusMessage> call(const Node& node, const QString& interface, const QString& method,
        const QVariantList& arguments = {}) const
    {
        QDBusMessage request = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
        request.setArguments(arguments);
        const QDBusMessage reply = bus.call(request, QDBus::Block, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply;
    }

    QList<Node> children(const Node& node) const
    {
        QList<Node> out;
        const std::optional<QDBusMessage> reply
            = call(node, accessibleInterface, QStringLiteral("GetChildren"));
        if (!reply)
            return out;
        const QDBusArgument list = reply->arguments().first().value<QDBusArgument>();
        if (list.currentType() != QDBusArgument::ArrayType)
            return out;
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            out.append({ service, path.path() });
        }
        list.endArray();
        return out;
    }

    std::optional<uint> role(const Node& node) const
    {
        const std::optional<QDBusMessage> reply = call(node, accessibleInterface, QStringLiteral("GetRole"));
        if (!reply)
            return std::nullopt;
        bool ok = false;
        const uint value = reply->arguments().first().toUInt(&ok);
        return ok ? std::optional<uint>(value) : std::nullopt;
    }

    bool hasState(const Node& node, uint state) const
    {
        const std::optional<QDBusMessage> reply = call(node, accessibleInterface, QStringLiteral("GetState"));
        if (!reply)
            return false;
        const QDBusArgument words = reply->arguments().first().value<QDBusArgument>();
        QList<uint> bits;
        words >> bits;
        const qsizetype word = state / 32;
        return word < bits.size() && (bits[word] & (1u << (state % 32))) != 0;
    }

    QString name(const Node& node) const
    {
        const std::optional<QDBusMessage> reply
            = call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                { accessibleInterface, QStringLiteral("Name") });
        return reply ? reply->arguments().first().value<QDBusVariant>().variant().toString() : QString();
    }

    QString text(const Node& node) const
    {
        const std::optional<QDBusMessage> reply
            = call(node, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), { 0, -1 });
        return reply ? reply->arguments().first().toString() : QString();
    }

    // The first editable entry inside a toolbar under `node`, depth first.
    std::optional<Node> addressEntry(const Node& node, bool inToolBar, int depth)
    {
        if (depth > maxDepth || ++visits > maxVisits)
            return std::nullopt;
        for (const Node& child : children(node)) {
            const std::optional<uint> childRole = role(child);
            if (!childRole || *childRole == roleDocumentWeb || *childRole == roleDocumentFrame
                || *childRole == roleEmbedded)
                continue;
            // Chromium's address bar is an entry, Firefox's an editable combo box (it drops down its
            // suggestions); some toolkits call any editable line text.
            const bool field
                = *childRole == roleEntry || *childRole == roleComboBox || *childRole == roleText;
            if (field && inToolBar && hasState(child, stateEditable))
                return child;
            if (auto found = addressEntry(child, inToolBar || *childRole == roleToolBar, depth + 1))
                return found;
        }
        return std::nullopt;
    }

    // The application's windows, the active one first. Any kind counts: a browser may hold a
    // dialog open over its window, and toolkits call a main window a frame or a window.
    QList<Node> windowsFrontFirst(const Node& application) const
    {
        QList<Node> windows;
        for (const Node& child : children(application)) {
            if (hasState(child, stateActive))
                windows.prepend(child);
            else
                windows.append(child);
        }
        return windows;
    }

    std::optional<QString> address(const Node& application)
    {
        for (const Node& window : windowsFrontFirst(application)) {
            visits = 0;
            if (const std::optional<Node> entry = addressEntry(window, false, 0)) {
                const QString value = text(*entry);
                if (!value.trimmed().isEmpty())
                    return value;
            }
            // Only the front window counts; the others are asked when it has no address bar.
        }
        return std::nullopt;
    }

private:
    QDBusConnection bus;
    int timeoutMs;
    int visits = 0;
};

// The accessibility bus's address, from the session bus's org.a11y.Bus.
QString accessibilityBus(const QString& sessionAddress, int timeoutMs, const QString& connectionName)
{
    QDBusConnection session = sessionAddress.isEmpty()
        ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)
        : QDBusConnection::connectToBus(sessionAddress, connectionName);
    QString address;
    if (session.isConnected()) {
        const QDBusMessage reply = session.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, timeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            address = reply.arguments().first().toString();
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return address;
}

QAtomicInteger<int> connections;

} // namespace BrowserAddressLocal

BrowserAddress::BrowserAddress(QString session, std::chrono::milliseconds limit)
    : sessionBus(std::move(session))
    , timeout(limit)
{ }

bool BrowserAddress::isBrowserName(const QString& name)
{
    static const QStringList browsers { QStringLiteral("firefox"), QStringLiteral("chromium"),
        QStringLiteral("chrome"), QStringLiteral("brave"), QStringLiteral("microsoft edge"),
        QStringLiteral("vivaldi"), QStringLiteral("opera"), QStringLiteral("librewolf"),
        QStringLiteral("waterfox"), QStringLiteral("floorp"), QStringLiteral("epiphany"),
        QStringLiteral("falkon"), QStringLiteral("midori"), QStringLiteral("qutebrowser"),
        QStringLiteral("iceweasel"), QStringLiteral("mullvad browser"), QStringLiteral("tor browser") };
    const QString lower = name.toLower();
    for (const QString& browser : browsers) {
        if (lower.contains(browser))
            return true;
    }
    return false;
}

std::optional<QString> BrowserAddress::read(const QStringList& preferred) const
{
    using namespace BrowserAddressLocal;
    const int timeoutMs = static_cast<int>(timeout.count());
    // Connections of our own, named per call: the read may run on any worker thread, and a
    // connection shared with the GUI thread would deliver its signals there.
    const QString tag = QStringLiteral("vantle-a11y-%1").arg(connections.fetchAndAddRelaxed(1));
    const QString address = accessibilityBus(sessionBus, timeoutMs, tag + QStringLiteral("-session"));
    if (address.isEmpty()) {
        qCInfo(lcPlatform) << "BrowserAddress: no accessibility bus";
        return std::nullopt;
    }
    std::optional<QString> found;
    {
        const QString busName = tag + QStringLiteral("-atspi");
        Walk walk(QDBusConnection::connectToBus(address, busName), timeoutMs);
        const Node registry { QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/accessible/root") };
        QList<QPair<int, Node>> browsers;
        for (const Node& application : walk.children(registry)) {
            const QString name = walk.name(application);
            if (!isBrowserName(name))
                continue;
            int rank = static_cast<int>(preferred.size());
            for (int i = 0; i < preferred.size(); ++i) {
                if (!preferred[i].isEmpty() && name.contains(preferred[i], Qt::CaseInsensitive)) {
                    rank = i;
                    break;
                }
            }
            browsers.append({ rank, application });
        }
        std::stable_sort(browsers.begin(), browsers.end(),
            [](const QPair<int, Node>& a, const QPair<int, Node>& b) { return a.first < b.first; });
        for (const QPair<int, Node>& browser : std::as_const(browsers)) {
            if ((found = walk.address(browser.second)))
                break;
        }
        qCInfo(lcPlatform, "BrowserAddress: %lld browser(s) on the accessibility bus, address %s",
            static_cast<long long>(browsers.size()), found ? "found" : "not found");
    }
    QDBusConnection::disconnectFromBus(tag + QStringLiteral("-atspi"));
    return found;
}
