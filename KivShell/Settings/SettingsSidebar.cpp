/*
 * Lays out and paints the left column of the settings window. The constructor makes one entry for
 * each row of the page table, then a thin rule and a footer with two lines of text. A click on an
 * entry sends its page to the model; when the model reports a tab change, each entry is checked or
 * unchecked by comparing its own page with the new one. The entries and the background look up the
 * colour scheme on each paint, while the footer's text colours are chosen once.
 */
#include "KivShell/Settings/SettingsSidebar.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivShell/Settings/SettingsModel.h"
#include "KivShell/Settings/SettingsPalette.h"
#include "KivShell/Support/AppInfo.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace SettingsSidebarLocal {

// A one-line text button drawn as plain text (the update badge, the maker line).
class FooterLine : public QPushButton {
public:
    FooterLine(const QString& text, QColor color, bool link, QWidget* parent)
        : QPushButton(text, parent)
        , color(std::move(color))
    {
        setFlat(true);
        setFocusPolicy(Qt::NoFocus);
        setFont(Theme::nsUIFont(11, Theme::Weight::regular));
        if (link)
            setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Replaces the style's button size, which would add padding, with the bare extent of the text,
    // so that the line sits flush under the name above it.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return { metrics.horizontalAdvance(text()), metrics.height() };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(color);
        painter.setFont(font());
        // The layout may give less width than sizeHint asks for; the text then ends in an ellipsis
        // instead of being cut through a letter.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width()));
    }

private:
    QColor color;
};

} // namespace SettingsSidebarLocal

SettingsSidebarEntry::SettingsSidebarEntry(SettingsTab tab, QWidget* parent)
    : QAbstractButton(parent)
    , entryTab(tab)
{
    // The title is taken in the language of the moment and kept as the button's text. A language
    // change shows because SettingsWindow builds a new sidebar.
    setText(SettingsTabs::title(tab));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCheckable(true);
    setAutoExclusive(false);
}

QSize SettingsSidebarEntry::sizeHint() const
{
    return { 180, 32 };
}

void SettingsSidebarEntry::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    const bool selected = isChecked();
    // The card leaves out the bottom pixel row so that its shadow, the same shape moved down by
    // one, still fits: at a height of 32 the card covers 0 to 31 and the shadow 1 to 32.
    const QRectF bounds = QRectF(rect()).adjusted(0, 0, 0, -1);
    if (selected) {
        QPainterPath shadow;
        shadow.addRoundedRect(bounds.translated(0, 1), 8, 8);
        QColor shade = Theme::night();
        shade.setAlphaF(0.08);
        // Filled before the card, so that the shadow lies beneath it.
        painter.fillPath(shadow, shade);
        QPainterPath card;
        card.addRoundedRect(bounds, 8, 8);
        painter.fillPath(card, SettingsPalette::nightWhite(dark));
    }
    // Centred by height: in a row of 32 the box starts at (32 - 18) / 2 = 7 and ends at 25.
    const QRectF iconBox(10, (height() - 18) / 2.0, 18, 18);
    const QColor iconColor = selected ? Theme::accent() : SettingsPalette::fogSlate(dark);
    SVGIcon(SettingsTabs::icon(entryTab), 24, 15, 1.8).paint(painter, iconBox, iconColor);
    painter.setFont(Theme::nsUIFont(13, selected ? Theme::Weight::semibold : Theme::Weight::medium));
    painter.setPen(SettingsPalette::snowInk(dark));
    // The title starts at 37, after the margin, the icon and a gap of 9, and keeps 10 free on the
    // right. In an entry 180 wide that leaves 133 before the text is elided.
    const QRectF titleBox(10 + 18 + 9, 0, width() - 10 - 18 - 9 - 10, height());
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(titleBox.width())));
}

SettingsSidebar::SettingsSidebar(SettingsModel& settingsModel, std::optional<Update> update, QWidget* parent)
    : QWidget(parent)
    , model(settingsModel)
{
    setFixedWidth(width);
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(2);
    // The layout adds its own spacing of 2 before the first entry, so the gap comes to 40 in all.
    column->addSpacing(40 - 2);
    for (const auto& [tab, raw] : RawCases<SettingsTab>::table) {
        // The stretch takes up the spare height and so pushes this entry to the foot. This relies
        // on About being the last row of the table: a page listed after it would land below it.
        if (tab == SettingsTab::about)
            column->addStretch(1), column->addSpacing(8);
        auto* item = new SettingsSidebarEntry(tab, this);
        // tabChanged reports later changes only, so the page chosen at the start has to be marked
        // here.
        item->setChecked(tab == model.tab());
        // `tab = tab` makes a real copy for the lambda, since a structured binding cannot be
        // captured by name before C++20.
        connect(item, &QAbstractButton::clicked, this, [this, tab = tab] { model.setTab(tab); });
        column->addWidget(item);
        entries << item;
    }
    connect(&model, &SettingsModel::tabChanged, this, [this](SettingsTab tab) {
        for (SettingsSidebarEntry* item : std::as_const(entries))
            item->setChecked(item->tab() == tab);
    });
    column->addSpacing(8);
    auto* rule = new QWidget(this);
    // This widget only reserves the one-pixel row. paintEvent finds it by this name and fills its
    // geometry, so the two strings must stay the same.
    rule->setObjectName(QStringLiteral("rule"));
    rule->setFixedHeight(1);
    column->addWidget(rule);
    column->addSpacing(8);

    // Read once, for colours that are fixed in the footer's text. It stays right because the
    // window replaces the sidebar when the scheme changes.
    const bool dark = Appearance::isDark(this);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(6, 0, 6, 4);
    footer->setSpacing(8);
    footer->addWidget(new KivMascotView(KivMood::ready, 24, false, this), 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    auto* name = new QLabel(QStringLiteral("Vantle ") + shellVersionString(), this);
    name->setFont(Theme::nsUIFont(12, Theme::Weight::semibold));
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, SettingsPalette::snowInk(dark));
    name->setPalette(namePalette);
    lines->addWidget(name);
    // An update without an address falls back to the maker line, as a click on the badge would
    // have nothing to open. The lambda copies the address because `update` ends with the
    // constructor.
    if (update && !update->url.isEmpty()) {
        const QString text = Lang::pick(QStringLiteral("v%1 available").arg(update->version),
            QStringLiteral("Có bản v%1").arg(update->version));
        lineTwo = new SettingsSidebarLocal::FooterLine(text, Theme::accent(), true, this);
        connect(lineTwo, &QAbstractButton::clicked, this,
            [url = update->url] { QDesktopServices::openUrl(QUrl(url)); });
    } else {
        lineTwo = new SettingsSidebarLocal::FooterLine(
            Lang::pick(QStringLiteral("Part of Olvenna"), QStringLiteral("Một phần của Olvenna")),
            SettingsPalette::fogSlate(dark), false, this);
    }
    lines->addWidget(lineTwo);
    footer->addLayout(lines, 1);
    column->addLayout(footer);
}

SettingsSidebarEntry* SettingsSidebar::entry(SettingsTab tab) const
{
    for (SettingsSidebarEntry* item : entries) {
        if (item->tab() == tab)
            return item;
    }
    return nullptr;
}

QString SettingsSidebar::footerLine() const
{
    return lineTwo ? lineTwo->text() : QString();
}

void SettingsSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = Appearance::isDark(this);
    painter.fillRect(rect(), SettingsPalette::navyMist(dark));
    // The rule is a direct child, so its geometry is already in the sidebar's coordinates.
    if (const QWidget* rule = findChild<QWidget*>(QStringLiteral("rule")))
        painter.fillRect(rule->geometry(), SettingsPalette::steelCloud(dark));
}
