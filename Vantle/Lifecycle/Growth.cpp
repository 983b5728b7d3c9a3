/*
 * Posts usage events as small JSON bodies to a counting service and asks the user for leave to do
 * so. track hands each event, with the consent read at that moment, to UsageGate, which gets this
 * object as its sender. noteCapture keeps a stored count that picks the milestone events and
 * starts the timer for the question. The alert's answer goes through recordAnswer, one given
 * elsewhere through the settings observer in shared; once decided, both end in flushPending or
 * discardPending.
 */
#include "Vantle/Lifecycle/Growth.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Support/ProductLinks.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11OwnWindows.h"
#include "Vantle/Lifecycle/QuietMoment.h"
#include "Vantle/Share/ServiceClient.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUuid>

#include <memory>
#include <utility>

namespace GrowthLocal {

// Returns while the alert is still up, so the alert lives on the heap without a parent and deletes
// itself on closing. The answer comes later, through the finished signal.
void askConsentAlert(std::function<void(bool)> answer)
{
    // Not modal and not in front of the user's work: an editor opened meanwhile takes its drawing,
    // and the question waits on top until it is answered.
    auto* alert = new QMessageBox;
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setObjectName(QStringLiteral("KivUsageConsent"));
    alert->setIcon(QMessageBox::Question);
    alert->setWindowTitle(QStringLiteral("Vantle"));
    alert->setText(
        Lang::pick(QStringLiteral("Help improve Vantle?"), QStringLiteral("Giúp Vantle tốt hơn?")));
    alert->setInformativeText(Lang::pick(
        QStringLiteral(
            "Send anonymous usage counts, such as \"a capture was made\" or \"a link was shared\". "
            "Never images, text, file names or anything about you. You can turn it off anytime in "
            "Help."),
        QStringLiteral(
            "Gửi số đếm ẩn danh, ví dụ \"đã chụp 1 ảnh\" hay \"đã chia sẻ 1 link\". Không bao giờ "
            "gửi ảnh, chữ, tên file hay thông tin về bạn. Có thể tắt bất cứ lúc nào trong menu Trợ "
            "giúp.")));
    QPushButton* send = alert->addButton(
        Lang::pick(QStringLiteral("Send anonymous counts"), QStringLiteral("Gửi số đếm ẩn danh")),
        QMessageBox::AcceptRole);
    QPushButton* decline = alert->addButton(
        Lang::pick(QStringLiteral("No thanks"), QStringLiteral("Không, cảm ơn")), QMessageBox::RejectRole);
    send->setObjectName(QStringLiteral("send"));
    decline->setObjectName(QStringLiteral("decline"));
    alert->setDefaultButton(send);
    alert->setEscapeButton(decline);
    alert->setWindowModality(Qt::NonModal);
    alert->setWindowFlag(Qt::WindowStaysOnTopHint);
    // It comes up without the focus while another program has it; a click takes it there.
    alert->setAttribute(Qt::WA_ShowWithoutActivating, QApplication::activeWindow() == nullptr);
    // Never in a capture, as none of our windows that nobody asked for.
    alert->winId();
    // windowHandle() is null until the native window exists, which is why winId() is called first.
    // Marking comes before show(), so the alert is not on the screen unmarked.
    X11OwnWindows::setExcludedFromCapture(alert->windowHandle(), true);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(alert, &QMessageBox::finished, alert, [alert, send, answered, answer] {
        // The flag is set in the same step that reads it, so a second finished signal cannot run
        // `answer` again. Closing by anything but the send button gives false.
        if (std::exchange(*answered, true))
            return;
        answer(alert->clickedButton() == send);
    });
    alert->show();
}

} // namespace GrowthLocal

Growth::Services Growth::Services::standard()
{
    Services s;
    s.defaults = &AppSettings::shared().store();
    s.storeConsent = [](bool granted) { AppSettings::shared().setAnalyticsEnabled(granted); };
    s.service = [] { return ProductLinks::current().usageCounts(); };
    s.post = [](const QJsonObject& body) {
        // Looked up anew for each post; without a service the event is dropped quietly. The empty
        // reply handler means a failed post is not tried again from here.
        const std::optional<QUrl> service = ProductLinks::current().usageCounts();
        if (!service)
            return;
        ServiceClient::sendServiceRequest(*service, QStringLiteral("POST"), QStringLiteral("/api/event"),
            body, [](int, std::optional<QJsonObject>) {});
    };
    s.sandboxed = &Distribution::isSandboxed;
    s.version = &ServiceClient::clientVersion;
    s.ask = &GrowthLocal::askConsentAlert;
    s.canAsk = &QuietMoment::now;
    return s;
}

Growth& Growth::shared()
{
    static Growth* const growth = [] {
        auto* made = new Growth(Services::standard());
        // Whoever records the answer (the alert, the Help menu, the Privacy page), held events are
        // then sent or dropped.
        QPointer<Growth> weak(made);
        NotificationCenter::defaultCenter().observe(KivSettingsDidChange, made, [weak](const QVariant& key) {
            if (!weak || key.toString() != AppSettings::Keys::analyticsEnabled)
                return;
            switch (weak->consent()) {
            case UsageConsent::granted:
                weak->flushPending();
                break;
            case UsageConsent::refused:
                weak->discardPending();
                break;
            case UsageConsent::undecided:
                break;
            }
        });
        return made;
    }();
    return *growth;
}

Growth::Growth(Services services, QObject* parent)
    : QObject(parent)
    , s(std::move(services))
{ }

UserDefaults& Growth::defaults() const
{
    return s.defaults ? *s.defaults : AppSettings::shared().store();
}

KitClock& Growth::clock() const
{
    return s.clock ? *s.clock : KitClock::system();
}

UsageConsent Growth::consent() const
{
    return UsageGate::consent(defaults());
}

void Growth::track(const QString& event, const QMap<QString, QString>& parameters)
{
    UsageGate::track(*this, consent(), event, parameters);
}

QString Growth::installID(UserDefaults& store)
{
    // Text that is no UUID, such as "abc", parses to a null QUuid and is replaced like a missing
    // value. The new id is stored before it is returned, so the next call finds it.
    const std::optional<QString> stored = store.stringValue(installKey);
    if (stored && !QUuid::fromString(*stored).isNull())
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    store.setString(installKey, made);
    return made;
}

QString Growth::installID()
{
    return installID(defaults());
}

// send calls this when an event leaves, so a held event carries the version and channel of that
// moment. Building a body also creates the install id if none is stored yet.
QJsonObject Growth::body(const UsageEvent& event)
{
    QJsonObject params;
    for (auto it = event.parameters.cbegin(); it != event.parameters.cend(); ++it)
        params.insert(it.key(), it.value());
    const bool sandboxed = s.sandboxed && s.sandboxed();
    return QJsonObject {
        { QStringLiteral("install"), installID() },
        { QStringLiteral("event"), event.name },
        { QStringLiteral("version"), s.version ? s.version() : QStringLiteral("0") },
        { QStringLiteral("channel"), sandboxed ? QStringLiteral("appstore") : QStringLiteral("web") },
        { QStringLiteral("params"), params },
    };
}

void Growth::send(const UsageEvent& event)
{
    if (s.post)
        s.post(body(event));
}

void Growth::flushPending()
{
    // The list is emptied before the first post, so a flush started during the loop finds nothing
    // to send twice.
    const QList<UsageEvent> taken = std::exchange(held, {});
    for (const UsageEvent& event : taken)
        send(event);
}

void Growth::discardPending()
{
    held.clear();
}

void Growth::noteCapture(const QString& mode)
{
    UserDefaults& store = defaults();
    // n is the count before this capture: 0 for the first, which records first_capture and may
    // start the question, 1 for the second, which records nothing, 2 for the third, which records
    // activation_3caps. A missing value reads as 0.
    const qint64 n = store.integerValue(capturesKey).value_or(0);
    store.setInteger(capturesKey, n + 1);
    if (n == 2) {
        track(QStringLiteral("activation_3caps"), {});
        return;
    }
    if (n != 0)
        return;
    track(QStringLiteral("first_capture"), { { QStringLiteral("mode"), mode } });
    if (consent() != UsageConsent::undecided || !canSend())
        return;
    QPointer<Growth> self(this);
    clock().after(consentDelaySeconds, [self] {
        if (self)
            self->askWhenFree();
    });
}

// Looks again every second without a limit: after a capture at 0 s it looks at 4 s, then, while
// busy, at 5 s and 6 s. Consent is read each time, so an answer given elsewhere ends the loop.
void Growth::askWhenFree()
{
    if (consent() != UsageConsent::undecided)
        return;
    // A question in the middle of a capture would take the keyboard from the overlay.
    if (s.canAsk && !s.canAsk()) {
        QPointer<Growth> self(this);
        clock().after(askRetrySeconds, [self] {
            if (self)
                self->askWhenFree();
        });
        return;
    }
    askConsent();
}

bool Growth::canSend() const
{
    return s.service && s.service().has_value();
}

void Growth::askConsent()
{
    if (consent() != UsageConsent::undecided || !s.ask || !canSend() || asking)
        return;
    // Keeps a second alert from opening while the first waits. It is set before the call because
    // an `ask` that answers at once clears it in recordAnswer; set afterwards, it would stay true.
    asking = true;
    QPointer<Growth> self(this);
    s.ask([self](bool granted) {
        if (self)
            self->recordAnswer(granted);
    });
}

void Growth::recordAnswer(bool granted)
{
    asking = false;
    // The answer is stored before the held events are handled. Storing may also set off the
    // observer in shared, which treats the same list; the later pass then finds it empty.
    if (s.storeConsent)
        s.storeConsent(granted);
    else
        defaults().setBool(AppSettings::Keys::analyticsEnabled, granted);
    if (granted)
        flushPending();
    else
        discardPending();
}
