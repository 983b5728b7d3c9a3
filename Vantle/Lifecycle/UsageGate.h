#pragma once

#include <QList>
#include <QMap>
#include <QString>

class UserDefaults;

// The rule for anonymous usage counts: sent only once the user agreed, held (at most 20) while
// the user has not decided, dropped when the user refused. The Privacy page's "Send anonymous
// usage data" setting is the one record of the decision.
enum class UsageConsent { undecided, granted, refused };

struct UsageEvent {
    QString name;
    QMap<QString, QString> parameters;
    bool operator==(const UsageEvent&) const = default;
};

// The usage-count sender: its queue of held events and the post of one event.
class UsageSender {
public:
    virtual ~UsageSender() = default;
    virtual QList<UsageEvent>& pending() = 0;
    virtual void send(const UsageEvent& event) = 0;
};

namespace UsageGate {

inline constexpr int pendingLimit = 20;

// The decision: the setting when it holds a yes or no, else undecided (any other kind of value
// included).
UsageConsent consent();
UsageConsent consent(const UserDefaults& store);
// Records one event under the rule.
void track(UsageSender& sender, UsageConsent consent, const QString& event,
    const QMap<QString, QString>& parameters);

} // namespace UsageGate
