#pragma once

#include <QLabel>

// A label of the result panel in the editor's text colour (or its muted one), which follows the
// panel's light or dark appearance.
class PaneLabel : public QLabel {
    Q_OBJECT
public:
    PaneLabel(const QString& text, const QFont& font, bool muted, QWidget* parent = nullptr);
    void setMuted(bool muted);
    void setColorOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool mutedText;
    double opacity = 1.0;
};
