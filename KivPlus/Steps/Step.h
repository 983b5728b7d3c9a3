#pragma once

#include "KivKit/Shot/Shot.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <optional>

// One step of a guide: the capture as received, where the user clicked in it (image pixels, top
// left) and its caption, which the steps window edits. Main thread.
class Step : public QObject {
    Q_OBJECT
public:
    Step(ShotPtr shot, std::optional<QPointF> click, QString text, QObject* parent = nullptr);

    const QUuid id;
    const ShotPtr shot;
    const std::optional<QPointF> click;

    QString text() const { return caption; }
    void setText(const QString& text);

signals:
    void textChanged();

private:
    QString caption;
};
