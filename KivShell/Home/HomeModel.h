#pragma once

#include "KivKit/Shot/RecentTextItem.h"
#include "KivShell/History/HistoryEntry.h"
#include "KivShell/Home/HomeTip.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

class KitClock;
class UserDefaults;

// What Home shows: permission and open-at-login state, the newest shots and text grabs, the tab of
// the recent block, the text filter, the tip and the row just copied again. Main thread.
class HomeModel : public QObject {
    Q_OBJECT
public:
    enum class Tab { shots, text };
    static std::optional<Tab> tabFromRaw(const QString& raw);
    static QString rawValue(Tab tab);

    static inline const QString tabKey = QStringLiteral("home.recentTab");
    static inline const QString tipIndexKey = QStringLiteral("home.tipIndex");
    static constexpr int shotLimit = 8;
    static constexpr double copiedSeconds = 1.4;

    // Where the model reads from; every empty entry takes the application's own.
    struct Sources {
        std::function<bool()> granted;
        std::function<bool()> launchAtLogin;
        std::function<QList<HistoryEntry>()> recentHistory;
        std::function<QList<RecentTextItem>()> recentTexts;
        std::function<void(const QUuid&)> copyRecentText;
        std::function<QList<HomeTip>()> tips;
        UserDefaults* defaults = nullptr;
        KitClock* clock = nullptr;
    };

    HomeModel();
    explicit HomeModel(Sources sources, QObject* parent = nullptr);

    bool granted() const { return isGranted; }
    bool launchAtLogin() const { return loginItem; }
    // Written by the open-at-login switch with the status the system reported back.
    void setLaunchAtLogin(bool on);
    const QList<HistoryEntry>& shots() const { return shotList; }
    const QList<RecentTextItem>& texts() const { return textList; }
    Tab tab() const { return currentTab; }
    void setTab(Tab tab);
    const QString& query() const { return filter; }
    void setQuery(const QString& query);
    const HomeTip& tip() const { return currentTip; }
    int revision() const { return revisionCount; }
    std::optional<QUuid> copiedID() const { return copied; }

    void refreshState();
    void reloadShots();
    void reloadTexts();
    QList<RecentTextItem> filteredTexts() const;
    void copyAgain(const RecentTextItem& item);
    void pickTip();

signals:
    void stateChanged();
    void shotsChanged();
    void textsChanged();
    void tabChanged();
    void queryChanged();
    void tipChanged();
    void copiedChanged();

private:
    UserDefaults& defaults() const;
    KitClock& clock() const;

    Sources sources;
    bool isGranted = false;
    bool loginItem = false;
    QList<HistoryEntry> shotList;
    QList<RecentTextItem> textList;
    Tab currentTab = Tab::shots;
    QString filter;
    HomeTip currentTip;
    int revisionCount = 0;
    std::optional<QUuid> copied;
};
