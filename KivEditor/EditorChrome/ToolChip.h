#pragma once

#include <QWidget>

class EdKbd;

// The name of the current tool and its key, beside the tool strip.
class ToolChip : public QWidget {
    Q_OBJECT
public:
    explicit ToolChip(QWidget* parent = nullptr);

    void setTool(const QString& title, const QString& key, const QString& hint);
    QString title() const { return titleText; }
    QString key() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString titleText;
    EdKbd* keyChip;
};
