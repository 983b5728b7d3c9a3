#pragma once

#include <QAbstractButton>

#include <optional>

// A small rounded button of the result panel: plain or primary (accent filled), optionally a
// toggle that shows " ✓" while on; normal (26 high) or small (22 high).
class ChipButton : public QAbstractButton {
    Q_OBJECT
public:
    ChipButton(
        const QString& title, bool primary, std::optional<bool> on, bool small, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setPrimary(bool primary);
    void setOn(std::optional<bool> on);
    bool isPrimary() const { return primaryChip; }

    // The label: the title, with " ✓" when on.
    static QString label(const QString& title, std::optional<bool> on);
    QString label() const { return label(chipTitle, onState); }
    int chipHeight() const { return smallChip ? 22 : 26; }
    int sidePadding() const { return smallChip ? 8 : 10; }
    int radius() const { return smallChip ? 5 : 6; }
    // The fill for the hover state.
    QColor fill(bool hovered) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont font() const;

    QString chipTitle;
    bool primaryChip;
    std::optional<bool> onState;
    bool smallChip;
    bool hovering = false;
};
