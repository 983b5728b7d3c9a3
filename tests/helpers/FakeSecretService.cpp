// A keyring that misbehaves, for the keyring tests: it owns "org.freedesktop.secrets" on the
// session bus given by DBUS_SESSION_BUS_ADDRESS (a private bus the test started) and stands for
// the peers that once froze the program.
//
//   FakeSecretService silent   takes every call and never answers one (a keyring that hangs)
//   FakeSecretService locked   its one collection is locked, and every prompt to unlock it is
//                              dismissed (the user closed the keyring's password dialog)
//   FakeSecretService empty    it has no keyring yet, and the prompt to make the first one is
//                              cancelled (the user closed the "new keyring" dialog)
//
// Prints "ready" once it owns the name, and the name of every method called, one per line, on
// standard error. Runs until it is killed.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

const QString root = QStringLiteral("/org/freedesktop/secrets");
const QString collection = root + QStringLiteral("/collection/login");
const QString item = collection + QStringLiteral("/1");
const QString prompt = root + QStringLiteral("/prompt/p1");
const QString session = root + QStringLiteral("/session/s1");

QVariant path(const QString& text)
{
    return QVariant::fromValue(QDBusObjectPath(text));
}

QVariant paths(const QStringList& texts)
{
    QList<QDBusObjectPath> list;
    for (const QString& text : texts)
        list << QDBusObjectPath(text);
    return QVariant::fromValue(list);
}

class Keyring : public QDBusVirtualObject {
public:
    Keyring(bool silent, bool empty)
        : silent(silent)
        , empty(empty)
    { }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        std::fprintf(stderr, "%s\n", message.member().toUtf8().constData());
        std::fflush(stderr);
        if (silent)
            return true;
        const QString member = message.member();
        const QVariantList args = message.arguments();
        QDBusConnection bus(connection);
        if (member == QLatin1String("GetAll")) {
            bus.send(message.createReply(QVariant::fromValue(properties(message.path()))));
        } else if (member == QLatin1String("Get") && args.size() == 2) {
            const QVariantMap all = properties(message.path());
            bus.send(message.createReply(QVariant::fromValue(QDBusVariant(all.value(args[1].toString())))));
        } else if (member == QLatin1String("OpenSession")) {
            if (!args.isEmpty() && args[0].toString() == QLatin1String("plain"))
                bus.send(
                    message.createReply({ QVariant::fromValue(QDBusVariant(QString())), path(session) }));
            else
                bus.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.NotSupported"), QStringLiteral("plain only")));
        } else if (member == QLatin1String("ReadAlias")) {
            // GNOME Keyring names its "login" keyring as the default even before there is one.
            bus.send(message.createReply(path(collection)));
        } else if (empty && member == QLatin1String("CreateItem")) {
            // What GNOME Keyring answers once the user cancelled its "new keyring" prompt.
            bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                QStringLiteral("Object does not exist at path “%1”").arg(collection)));
        } else if (member == QLatin1String("SearchItems")) {
            // Found, but behind the lock.
            if (empty)
                bus.send(message.createReply({ paths({}), paths({}) }));
            else if (message.path() == root)
                bus.send(message.createReply({ paths({}), paths({ item }) }));
            else
                bus.send(message.createReply(paths({ item })));
        } else if (member == QLatin1String("Unlock") || member == QLatin1String("CreateItem")) {
            // A dismissed prompt still completes with the result type of what it was for.
            const bool unlock = member == QLatin1String("Unlock");
            promptResult = unlock ? paths({}) : path(QStringLiteral("/"));
            bus.send(message.createReply({ unlock ? paths({}) : path(QStringLiteral("/")), path(prompt) }));
        } else if (member == QLatin1String("Prompt") || member == QLatin1String("Dismiss")) {
            bus.send(message.createReply());
            // The user closes the password dialog.
            QTimer::singleShot(20, [bus, result = promptResult]() mutable {
                QDBusMessage completed = QDBusMessage::createSignal(
                    prompt, QStringLiteral("org.freedesktop.Secret.Prompt"), QStringLiteral("Completed"));
                completed << true << QVariant::fromValue(QDBusVariant(result));
                bus.send(completed);
            });
        } else if (member == QLatin1String("Delete") || member == QLatin1String("GetSecrets")
            || member == QLatin1String("GetSecret") || member == QLatin1String("SetSecret")) {
            bus.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.Secret.Error.IsLocked"), QStringLiteral("locked")));
        } else if (member == QLatin1String("Close")) {
            bus.send(message.createReply());
        } else {
            bus.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), QStringLiteral("not here")));
        }
        return true;
    }

private:
    QVariantMap properties(const QString& at) const
    {
        if (at == root)
            return { { QStringLiteral("Collections"),
                paths(empty ? QStringList() : QStringList { collection }) } };
        if (empty)
            return {};
        if (at == collection || at.startsWith(root + QStringLiteral("/aliases/")))
            return { { QStringLiteral("Items"), paths({ item }) },
                { QStringLiteral("Label"), QStringLiteral("Login") }, { QStringLiteral("Locked"), true },
                { QStringLiteral("Created"), quint64(0) }, { QStringLiteral("Modified"), quint64(0) } };
        if (at == item) {
            QMap<QString, QString> attributes { { QStringLiteral("xdg:schema"),
                                                    QStringLiteral("app.olvenna.vantle") },
                { QStringLiteral("account"), QStringLiteral("s3.secret") } };
            return { { QStringLiteral("Attributes"), QVariant::fromValue(attributes) },
                { QStringLiteral("Label"), QStringLiteral("Vantle: s3.secret") },
                { QStringLiteral("Locked"), true }, { QStringLiteral("Created"), quint64(0) },
                { QStringLiteral("Modified"), quint64(0) } };
        }
        return {};
    }

    bool silent;
    bool empty;
    QVariant promptResult = QString();
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2
        || (std::strcmp(argv[1], "silent") != 0 && std::strcmp(argv[1], "locked") != 0
            && std::strcmp(argv[1], "empty") != 0)) {
        std::fprintf(stderr, "usage: FakeSecretService silent|locked|empty\n");
        return 2;
    }
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    Keyring keyring(std::strcmp(argv[1], "silent") == 0, std::strcmp(argv[1], "empty") == 0);
    if (!bus.isConnected() || !bus.registerVirtualObject(root, &keyring, QDBusConnection::SubPath)
        || !bus.registerService(QStringLiteral("org.freedesktop.secrets"))) {
        std::fprintf(stderr, "could not take the name\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
