/*
 * Checks how the stored privacy setting becomes a consent, and what that consent does to usage
 * events. The first test writes to the shared settings store and reads the consent back; the
 * second passes the consent in directly and tracks events into a recording sender. Undecided
 * events wait in the sender's pending list, granted ones are sent, and refused ones are neither
 * held nor sent.
 */
#include "Vantle/Lifecycle/UsageGate.h"

#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// pending() hands out `held` by reference, so what the gate adds to the list is what the test
// inspects.
class RecordingSender : public UsageSender {
public:
    QList<UsageEvent>& pending() override { return held; }
    void send(const UsageEvent& event) override { sent << event; }
    QList<UsageEvent> held;
    QList<UsageEvent> sent;
};

} // namespace

TEST(UsageGateTest, ConsentIsThePrivacySettingAndUndecidedWithoutOne)
{
    UserDefaults& store = AppSettings::shared().store();
    const QString key = AppSettings::Keys::analyticsEnabled;
    struct Row {
        const char* name;
        QVariant stored;
        UsageConsent consent;
    };
    const Row rows[] = {
        { "absent", QVariant(), UsageConsent::undecided },
        { "yes", QVariant(true), UsageConsent::granted },
        { "no", QVariant(false), UsageConsent::refused },
        { "a text is no answer", QVariant(QStringLiteral("true")), UsageConsent::undecided },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An invalid QVariant stands for "nothing stored", so the key is removed rather than
        // written.
        if (row.stored.isValid())
            ASSERT_TRUE(store.setObject(key, row.stored));
        else
            store.remove(key);
        EXPECT_EQ(UsageGate::consent(), row.consent);
    }
    // The store is shared by the whole process; a leftover answer would reach later tests.
    store.remove(key);
}

TEST(UsageGateTest, HoldsTwentyWhileUndecidedSendsWhenGrantedDropsWhenRefused)
{
    struct Row {
        UsageConsent consent;
        int events;
        qsizetype held;
        qsizetype sent;
    };
    // Of 21 undecided events, event0 to event19 stay and event20 is dropped.
    const Row rows[] = {
        { UsageConsent::undecided, 21, 20, 0 },
        { UsageConsent::undecided, 3, 3, 0 },
        { UsageConsent::granted, 25, 0, 25 },
        { UsageConsent::refused, 5, 0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.consent));
        RecordingSender sender;
        for (int i = 0; i < row.events; ++i)
            UsageGate::track(sender, row.consent, QStringLiteral("event%1").arg(i), { { QStringLiteral("n"), QString::number(i) } });
        EXPECT_EQ(sender.held.size(), row.held);
        EXPECT_EQ(sender.sent.size(), row.sent);
        // The first events are the ones kept, with their parameters, in order.
        if (!sender.held.isEmpty()) {
            EXPECT_EQ(sender.held.first(), (UsageEvent { QStringLiteral("event0"), { { QStringLiteral("n"), QStringLiteral("0") } } }));
            EXPECT_EQ(sender.held.last().name, QStringLiteral("event%1").arg(row.held - 1));
        }
    }
}
