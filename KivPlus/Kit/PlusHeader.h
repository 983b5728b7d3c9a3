#pragma once

#include <QList>
#include <QWidget>

class PlusLabel;

// The top bar of a tool window: a 48-high bar with room at the leading edge, the title, a muted
// "· subtitle" when there is one, and the window's header buttons at the trailing edge; a 1-pt rule
// under it.
class PlusHeader : public QWidget {
    Q_OBJECT
public:
    PlusHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& trailing,
        QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    QString title() const;
    // The subtitle as shown ("· subtitle"); empty and hidden when there is none.
    QString shownSubtitle() const;

    static constexpr int barHeight = 48;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlusLabel* titleLabel;
    PlusLabel* subtitleLabel;
};
