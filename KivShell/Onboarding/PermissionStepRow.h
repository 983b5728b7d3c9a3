#pragma once

#include <QWidget>

// One line of the permission checklist: a numbered badge (a green check once done, accent while it
// is the current step, quiet otherwise) and the instruction.
class PermissionStepRow : public QWidget {
    Q_OBJECT
public:
    PermissionStepRow(int number, const QString& text, bool done, bool current, QWidget* parent = nullptr);

    int number() const { return n; }
    QString text() const { return label; }
    bool isDone() const { return done; }
    bool isCurrent() const { return current; }
    QColor badgeColor() const;
    QColor textColor() const;
    QFont textFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int n;
    QString label;
    bool done;
    bool current;
};
