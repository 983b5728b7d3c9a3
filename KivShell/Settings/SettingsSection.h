#pragma once

#include <QWidget>

// A heading of a settings page: the title upper-cased in small semibold letters, then a rule
// across the rest of the width.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString& title, QWidget* parent = nullptr);
    QString text() const { return shown; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shown;
};
