#pragma once

#include "KivKit/Runtime/KitClock.h"
#include "Vantle/Lifecycle/UsageGate.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class UserDefaults;

// The anonymous usage counts: a short event name with a few text parameters, posted to the share
// service with the installation id, the version and the channel, and only while the user agreed
// ("privacy.analytics"). Events of an undecided user wait in memory (the first 20); agreeing sends
// them, refusing drops them. The user is asked once, at the first calm moment 4 s or more after the
// first capture ever counted, and only in a build that names a usage-count service. Main thread.
class Growth : public QObject, public UsageSender {
    Q_OBJECT
public:
    struct Services {
        // Where the consent, the install id and the capture counter live; null: the settings' store.
        UserDefaults* defaults = nullptr;
        KitClock* clock = nullptr; // null: the real clock
        // Records the user's answer in "privacy.analytics".
        std::function<void(bool granted)> storeConsent;
        // The usage-count service of this build; none: nothing can be sent, and nobody is asked.
        std::function<std::optional<QUrl>()> service;
        // Posts one event body to the service's "/api/event"; the answer is not waited for.
        std::function<void(const QJsonObject& body)> post;
        std::function<bool()> sandboxed;
        std::function<QString()> version;
        // Puts up the consent question, which blocks nothing and takes the focus from no other
        // program; `answer` hears true for "Send anonymous counts", once, when the user has chosen.
        std::function<void(std::function<void(bool granted)> answer)> ask;
        // Whether the question may come up now (the user is not in the middle of a capture, an
        // editor or a tool window); else it waits and looks again.
        std::function<bool()> canAsk;

        // The program's own: the settings, the service client, the alert.
        static Services standard();
    };

    static Growth& shared();
    explicit Growth(Services services, QObject* parent = nullptr);

    UsageConsent consent() const;
    // Records one event under the consent rule.
    void track(const QString& event, const QMap<QString, QString>& parameters);
    // Counts one finished capture whose follow-up is `mode` ("editor", "save", …): the first sends
    // "first_capture" (and asks for consent 4 s later while undecided), the third "activation_3caps".
    void noteCapture(const QString& mode);
    // The stored "growth.install" when it reads as a UUID, else a new lower-case one, stored first.
    QString installID();
    static QString installID(UserDefaults& defaults);
    // Sends the held events in order and empties the queue; or empties it without sending.
    void flushPending();
    void discardPending();
    // The consent question, when the user has still not decided and this build can send.
    void askConsent();
    // Whether this build names a usage-count service.
    bool canSend() const;
    // The post body: exactly "install", "event", "version", "channel" and "params".
    QJsonObject body(const UsageEvent& event);

    QList<UsageEvent>& pending() override { return held; }
    void send(const UsageEvent& event) override;

    static constexpr double consentDelaySeconds = 4;
    static constexpr double askRetrySeconds = 1;
    static inline const QString capturesKey = QStringLiteral("growth.captures");
    static inline const QString installKey = QStringLiteral("growth.install");

private:
    UserDefaults& defaults() const;
    KitClock& clock() const;
    void askWhenFree();

    void recordAnswer(bool granted);

    Services s;
    QList<UsageEvent> held;
    bool asking = false;
};
