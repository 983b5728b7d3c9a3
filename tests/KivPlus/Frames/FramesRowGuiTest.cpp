// The device row's "detected" badge must be readable on the row it marks, chosen or not, in the
// light and the dark appearance.
#include "KivPlus/Frames/FramesRow.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EditorTokens.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace FramesRowGuiTestLocal {

// The panel behind the rows, painted as the tool window paints it.
class Panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Ed::background().resolve(this));
    }
};

} // namespace FramesRowGuiTestLocal

TEST(FramesRowGuiTest, DetectedBadgeIsReadable)
{
    using FramesRowGuiTestLocal::Panel;
    Lang::shared().setCurrent(AppLanguage::en);
    for (const Appearance::Scheme scheme : { Appearance::Scheme::light, Appearance::Scheme::dark }) {
        for (const bool chosen : { false, true }) {
            SCOPED_TRACE(std::string(scheme == Appearance::Scheme::dark ? "dark" : "light")
                + (chosen ? ", chosen" : ", not chosen"));
            Panel panel;
            Appearance::setScheme(&panel, scheme);
            auto* layout = new QVBoxLayout(&panel);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* row
                = new FramesRow(FramesRow::Kind::device, QStringLiteral("Laptop 14–16″ with notch"), &panel);
            layout->addWidget(row);
            row->setChosen(chosen);
            row->setDetected(true);
            panel.resize(260, 30);
            const QImage image = panel.grab().toImage();
            // Behind the badge: the row's own fill, above the text line.
            const QColor behind = image.pixelColor(image.width() - 14, 4);
            // The badge sits at the trailing end, 10 pt in; normal text wants 4.5 : 1.
            const QRect badge(image.width() - 60, 6, 50, 18);
            EXPECT_GE(PlusFixtures::strongestContrast(image, badge, behind), 4.5);
        }
    }
}
