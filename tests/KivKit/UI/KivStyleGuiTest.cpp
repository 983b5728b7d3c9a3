#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KivStyle.h"
#include "KivKit/UI/SchemePalette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPalette>
#include <QRadioButton>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Scheme = Appearance::Scheme;

// How far apart two colours are to the eye, roughly: the largest step of one channel.
int distance(const QColor& a, const QColor& b)
{
    return std::max(
        { std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

struct Drawn {
    QImage image;
    QRect indicator; // in the image
};

// One button on a window of the scheme's palette, drawn the way the settings' language ticks and
// the search window's filter are drawn: the page fill is the palette's window colour.
Drawn draw(QAbstractButton& button, Scheme scheme, QStyle& style, bool radio)
{
    const QPalette desktop = SchemePalette::make(Scheme::light, QApplication::palette());
    const QPalette palette = SchemePalette::make(scheme, desktop);
    QWidget host;
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&host);
    row->setContentsMargins(12, 12, 12, 12);
    button.setParent(&host);
    button.setStyle(&style);
    button.setPalette(palette);
    row->addWidget(&button);
    host.resize(host.sizeHint());
    host.ensurePolished();
    row->activate();

    QStyleOptionButton option;
    option.initFrom(&button);
    const QRect local = style.subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, &button);
    Drawn drawn;
    drawn.image = QImage(host.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.image.fill(Qt::transparent);
    host.render(&drawn.image);
    drawn.indicator = local.translated(button.pos());
    button.setParent(nullptr);
    return drawn;
}

// The clearest step between the box's edge and the window behind it, along the box's left side
// at its middle row (the edge may be spread over two columns by antialiasing).
int edgeContrast(const Drawn& drawn)
{
    const int y = drawn.indicator.center().y();
    const QColor ground = drawn.image.pixelColor(drawn.indicator.left() - 3, y);
    int best = 0;
    for (int x = drawn.indicator.left(); x <= drawn.indicator.left() + 1; ++x)
        best = std::max(best, distance(drawn.image.pixelColor(x, y), ground));
    return best;
}

} // namespace

TEST(KivStyleGuiTest, CheckMarksKeepAnEdgeToBeSeenInBothSchemes)
{
    // An unticked box is only its edge: on the dark palette the desktop style's edge was a darker
    // shade of an already near-black window, a few steps from it, so the settings' language list
    // showed bare labels.
    struct Row {
        const char* name;
        Scheme scheme;
        bool radio;
        bool checked;
    };
    const Row rows[] = {
        { "dark, unticked box", Scheme::dark, false, false },
        { "dark, ticked box", Scheme::dark, false, true },
        { "dark, radio button off", Scheme::dark, true, false },
        { "light, unticked box", Scheme::light, false, false },
        { "light, radio button off", Scheme::light, true, false },
    };
    KivStyle style;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QAbstractButton> button;
        if (row.radio)
            button = std::make_unique<QRadioButton>(QStringLiteral("Tiếng Việt"));
        else
            button = std::make_unique<QCheckBox>(QStringLiteral("Tiếng Việt"));
        button->setChecked(row.checked);
        const Drawn drawn = draw(*button, row.scheme, style, row.radio);
        ASSERT_TRUE(drawn.image.rect().contains(drawn.indicator));
        EXPECT_GE(edgeContrast(drawn), 40);
    }
}
