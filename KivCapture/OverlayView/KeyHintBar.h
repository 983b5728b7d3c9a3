#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class ChromeModel;

// The bar along the bottom of every screen that names the keys of the current state: text-grab keys,
// window-picking keys or the area keys. It never takes a click.
class KeyHintBar : public QWidget {
    Q_OBJECT
public:
    explicit KeyHintBar(ChromeModel& model, QWidget* parent = nullptr);

    struct Hint {
        QString key;
        QString label;
        bool muted = false;
    };
    // The hints of the model's state in the current language, and whether the mascot leads them.
    static QList<Hint> hints(const ChromeModel& model, bool sandboxed, bool* withMascot = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChromeModel& model;
};
