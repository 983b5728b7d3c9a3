#pragma once

#include "KivShell/Onboarding/WelcomeGlyph.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

// A line of state on a tinted rounded ground: a glyph (or a dot) and a text that wraps within a
// width and may be cut after some lines. The permission notice, the captured and copied banners
// and the permission status pill are made of it.
class WelcomeBanner : public QWidget {
    Q_OBJECT
public:
    using Color = std::function<QColor(const QWidget*)>;

    struct Style {
        std::optional<WelcomeGlyph::Kind> glyph; // none: a round dot
        double glyphSize = 16;
        Color glyphColor;
        QFont font;
        Color textColor;
        Color fill;
        Color outline; // none: no outline
        double radius = 10;
        QMargins padding { 14, 8, 14, 8 };
        double spacing = 8;
        double maxWidth = 420;
        int maxLines = 0; // 0: as many as the text needs
    };

    WelcomeBanner(const QString& text, Style style, QWidget* parent = nullptr);

    QString text() const { return label; }
    // The lines shown (a cut text ends in "…").
    QStringList shownLines() const;
    bool isCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double textWidth() const;

    QString label;
    Style style;
};
