#pragma once

#include <QAbstractButton>

// One preset of the watermark panel's list: its name over its summary, tinted while it is the
// active one. A click makes it active; its context menu renames or deletes it.
class WatermarkPresetRow : public QAbstractButton {
    Q_OBJECT
public:
    WatermarkPresetRow(const QString& id, QWidget* parent = nullptr);

    const QString& id() const { return presetID; }
    void show(const QString& name, const QString& summary, bool active, bool deletable);
    QString name() const { return nameText; }
    QString summary() const { return summaryText; }
    bool isActive() const { return active; }

    QSize sizeHint() const override;

signals:
    void renameRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString presetID;
    QString nameText;
    QString summaryText;
    bool active = false;
    bool deletable = true;
};
