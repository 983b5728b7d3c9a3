#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// The strip of the inspector's keys at the bottom of the screen: key caps with what they do,
// then how to switch units. Takes its natural size and never wraps; mouse events pass through.
// Redraws in the new language when the language changes.
class InspectorHintBar : public QWidget {
    Q_OBJECT
public:
    explicit InspectorHintBar(QWidget* parent = nullptr);

    struct Item {
        QStringList keys;
        QString label;
    };
    // The items in order, in the current language, keys written the Linux way.
    static QList<Item> items();
    static QString unitsHint();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
