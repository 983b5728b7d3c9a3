/*
 * Checks the tool icons one against another and draws every tool's icon, title, key and hint on a
 * sheet. Each icon is first rendered alone, in black at scale 2, and needs at least one pixel that
 * is not transparent. The sheets are then drawn for two languages, light and dark, with the shared
 * language set before each pair so that the texts follow it.
 */
#include "KivEditor/EditorTool.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The seventeen tools as the tool row and its tips show them: icon, title with key, hint.
QImage toolSheet(bool dark)
{
    // The sheet is 17 × 34 + 16 = 594 high, with 8 free above and below the rows. The 17 is
    // written out, so another tool needs it raised or the last row runs off the image.
    const int rowHeight = 34;
    QImage sheet(980, 17 * rowHeight + 16, QImage::Format_ARGB32_Premultiplied);
    const QColor background = dark ? Theme::nsNight() : QColor(Qt::white);
    const QColor ink = dark ? Theme::nsSnow() : Theme::nsInk();
    sheet.fill(background);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    int y = 8;
    for (EditorTool tool : allCases<EditorTool>()) {
        // A 24 high icon in a 34 high row leaves 5 above and 5 below.
        EditorTools::icon(tool).paint(painter, QRectF(10, y + 5, 24, 24), ink);
        painter.setPen(ink);
        painter.setFont(Theme::nsUIFont(13, Theme::Weight::semibold));
        painter.drawText(QRectF(44, y, 220, rowHeight), Qt::AlignVCenter,
            EditorTools::title(tool) + QStringLiteral("  ") + EditorTools::shortcut(tool));
        painter.setFont(Theme::nsUIFont(11, Theme::Weight::regular));
        painter.setPen(dark ? Theme::nsFog() : Theme::nsSlate());
        painter.drawText(
            QRectF(270, y, 700, rowHeight), Qt::AlignVCenter | Qt::TextWordWrap, EditorTools::hint(tool));
        y += rowHeight;
    }
    return sheet;
}

} // namespace

// Every tool's icon draws something of its own, in both appearances and languages; with
// VANTLE_LOOK_DIR set the sheets are kept there to be looked at.
TEST(EditorToolSheet, IconsDrawAndSheetsRender)
{
    QList<QImage> icons;
    for (EditorTool tool : allCases<EditorTool>()) {
        const QImage image = EditorTools::icon(tool).image(Qt::black, 2);
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x)
                inked = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(inked) << rawValue(tool).toStdString();
        // Images compare by their pixels. Each icon is held against the ones before it, which
        // covers every pair.
        EXPECT_FALSE(icons.contains(image)) << rawValue(tool).toStdString() << " looks like another tool";
        icons.append(image);
    }
    const QString folder = qEnvironmentVariable("VANTLE_LOOK_DIR");
    for (AppLanguage language : { AppLanguage::en, AppLanguage::vi }) {
        Lang::shared().setCurrent(language);
        for (bool dark : { false, true }) {
            const QImage sheet = toolSheet(dark);
            EXPECT_FALSE(sheet.isNull());
            if (!folder.isEmpty())
                sheet.save(QDir(folder).filePath(
                    QStringLiteral("tools-%1-%2.png").arg(rawValue(language), dark ? "dark" : "light")));
        }
    }
    // The language outlives this test, so English is put back.
    Lang::shared().setCurrent(AppLanguage::en);
}
