#pragma once

#include <QWidget>

class EditorTitleName;

// The name at rest: the text and the pencil on a soft fill under the pointer.
class TitleNameLabel : public QWidget {
    Q_OBJECT
public:
    TitleNameLabel(EditorTitleName& owner, QWidget* parent);

    void setName(const QString& name);
    QString name() const { return nameText; }
    bool isHovered() const { return hovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    EditorTitleName& owner;
    QString nameText;
    bool hovered = false;
};
