#pragma once

#include <QObject>
#include <QVariantAnimation>

#include <functional>

// The opacity of a piece of the overlay's chrome, moved to a new value at once or with an ease-out.
class ChromeFade : public QObject {
    Q_OBJECT
public:
    ChromeFade(double initial, std::function<void()> changed, QObject* parent);
    double value() const { return current; }
    void set(double target, int milliseconds);

private:
    double current;
    std::function<void()> onChange;
    QVariantAnimation animation;
};
