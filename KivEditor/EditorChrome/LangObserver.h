#pragma once

#include <QObject>

// Counts interface-language changes, so that every editor window rebuilds its chrome in the new
// language. One per process, created on first use and never released.
class LangObserver : public QObject {
    Q_OBJECT
public:
    static LangObserver& shared();

    int version() const { return versionValue; }

signals:
    void versionChanged(int version);

private:
    LangObserver();

    int versionValue = 0;
};
