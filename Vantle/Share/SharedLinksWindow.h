#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
#include "Vantle/Share/SharedLinksView.h"

// The "Shared Links" window: built on first show, then kept (closing only hides it). Main thread.
class SharedLinksWindow : public QObject {
    Q_OBJECT
public:
    static SharedLinksWindow& shared();

    void show();
    QWidget* window() const { return frame; }
    SharedLinksView* view() const { return content; }

private:
    QPointer<QWidget> frame;
    QPointer<SharedLinksView> content;
};
