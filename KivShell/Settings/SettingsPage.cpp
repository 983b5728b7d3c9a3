#include "KivShell/Settings/SettingsPage.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/UI/Appearance.h"
#include "KivShell/Settings/SettingsPalette.h"
#include "KivShell/Settings/SettingsSection.h"
#include "Platform/NotificationCenter.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace SettingsPageLocal {

// The scrolled column. Its layout's minimum height is the height at the narrowest width, where
// every wrapping text takes a line per word; the scroll area would make the column that tall and
// leave a long blank below the settings. Its true height comes from the width it is given.
class PageColumn : public QWidget {
public:
    using QWidget::QWidget;

    QSize minimumSizeHint() const override
    {
        const QLayout* column = layout();
        if (!column || !column->hasHeightForWidth())
            return QWidget::minimumSizeHint();
        return { column->minimumSize().width(), 0 };
    }
};

} // namespace SettingsPageLocal

SettingsPage::SettingsPage(const QString& title, bool hasExtras, QWidget* parent)
    : QScrollArea(parent)
    , extrasShown(hasExtras)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    const bool dark = Appearance::isDark(parent ? parent : this);
    auto* inner = new SettingsPageLocal::PageColumn;
    inner->setAutoFillBackground(false);
    QPalette pagePalette = inner->palette();
    pagePalette.setColor(QPalette::WindowText, SettingsPalette::snowInk(dark));
    pagePalette.setColor(QPalette::Text, SettingsPalette::snowInk(dark));
    pagePalette.setColor(QPalette::Window, SettingsPalette::nightWhite(dark));
    inner->setPalette(pagePalette);
    inner->setFont(SettingsPalette::body());
    // No style sheet here: one would replace the palettes the page sets for its scheme.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(28, 34, 28, 22);
    column->setSpacing(0);

    main = new QWidget(inner);
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    content = new QVBoxLayout;
    content->setSpacing(18);
    auto* heading = new QLabel(title, main);
    heading->setObjectName(QStringLiteral("pageTitle"));
    QFont titleFont = Theme::nsUIFont(20, Theme::Weight::bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    heading->setFont(titleFont);
    content->addWidget(heading);
    mainColumn->addLayout(content);
    mainColumn->addSpacing(18);
    // With extras, room the page has to spare goes below them, never between the content and the
    // extras.
    if (!extrasShown)
        mainColumn->addStretch(1);
    footer = new QVBoxLayout;
    footer->setSpacing(0);
    mainColumn->addLayout(footer);
    column->addWidget(main);

    if (extrasShown) {
        column->addSpacing(30);
        column->addWidget(new SettingsSection(
            Lang::pick(QStringLiteral("More options"), QStringLiteral("Tuỳ chọn khác")), inner));
        column->addSpacing(14);
        extras = new QVBoxLayout;
        extras->setSpacing(18);
        column->addLayout(extras);
    }
    column->addStretch(extrasShown ? 1 : 0);
    setWidget(inner);
}

void SettingsPage::addContent(QWidget* widget)
{
    content->addWidget(widget);
}

void SettingsPage::addContent(QLayout* layout)
{
    content->addLayout(layout);
}

void SettingsPage::setFooter(QWidget* widget)
{
    footer->addWidget(widget);
}

void SettingsPage::addExtra(QWidget* widget)
{
    if (extras)
        extras->addWidget(widget);
    else
        widget->deleteLater();
}

void SettingsPage::addExtra(QLayout* layout)
{
    if (extras)
        extras->addLayout(layout);
    else
        delete layout;
}

void SettingsPage::followSettings(std::function<void()> refresh)
{
    NotificationCenter::defaultCenter().observe(
        KivSettingsDidChange, this, [refresh = std::move(refresh)](const QVariant&) { refresh(); });
}

void SettingsPage::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fitMainBlock();
}

void SettingsPage::fitMainBlock()
{
    // Without extras the main block fills the first screen, so the footer stands at its foot. With
    // extras it takes only what its content needs: filling the screen would push the extras below
    // the fold behind a blank, where nobody guesses that settings wait.
    main->setMinimumHeight(extrasShown ? 0 : std::max(0, viewport()->height() - 44 - 12));
}
