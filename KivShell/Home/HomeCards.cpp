/*
 * Builds two cards of Home: release notes, laid out once in the constructor, and a tip, laid out
 * again whenever the model signals a change. HomeTipCard::refresh() empties the card and rebuilds
 * it from the model's current tip, noting in `chip` and `tryShown` what it put on show. The links
 * act through the model or through runTip(), which decides whether Home closes first. Both cards
 * make their texts with the same label helper.
 */
#include "HomeCards.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EdKbd.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Home/HomeModel.h"
#include "KivShell/Home/HomeParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace HomeCardsLocal {

// Without a colour the label keeps its default palette and so the normal text colour.
QLabel* label(
    const QString& text, double size, QFont::Weight weight, std::optional<QColor> color, bool wrap = false)
{
    auto* label = new QLabel(text);
    label->setFont(Theme::ui(size, weight));
    label->setWordWrap(wrap);
    if (color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *color);
        label->setPalette(palette);
    }
    return label;
}

// Empties a layout with all layouts nested in it. The recursion is needed because widgets in an
// inner layout belong to the card, not to that layout, and would stay on screen if only the layout
// were deleted.
void clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deletion is delayed because the rebuild can be set off by a click on one of these very
        // widgets.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        if (QLayout* inner = item->layout())
            clear(inner);
        delete item;
    }
}

} // namespace HomeCardsLocal

HomeWhatsNewCard::HomeWhatsNewCard(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(new HomeGlyph(HomeGlyph::Kind::sparkles, 14, [] { return Theme::accent(); }));
    first->addWidget(HomeCardsLocal::label(
        Lang::pick(QStringLiteral("What's new in "), QStringLiteral("Có gì mới trong bản "))
            + HomeWhatsNew::version(),
        13, Theme::Weight::bold, std::nullopt));
    first->addStretch(1);
    column->addLayout(first);
    for (const QString& note : HomeWhatsNew::notes()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        // The bullet is aligned to the top and the note takes the remaining width, so a note that
        // wraps keeps its bullet beside the first line.
        line->addWidget(HomeCardsLocal::label(
                            QStringLiteral("•"), 12, Theme::Weight::regular, Ed::textMuted().resolve(this)),
            0, Qt::AlignTop);
        line->addWidget(HomeCardsLocal::label(note, 12, Theme::Weight::regular, std::nullopt, true), 1);
        column->addLayout(line);
    }
}

HomeTipCard::HomeTipCard(
    HomeModel& homeModel, std::function<void(std::function<void()>)> runAfterClose, QWidget* parent)
    : QWidget(parent)
    , model(homeModel)
    , closeThenRun(std::move(runAfterClose))
{
    column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    // The card keeps a reference to the model, which must outlive it. The second signal is needed
    // as well because the shortcut shown is read during the rebuild.
    connect(&model, &HomeModel::tipChanged, this, &HomeTipCard::refresh);
    connect(&model, &HomeModel::stateChanged, this, &HomeTipCard::refresh);
    refresh();
}

// Runs a tip's action, after closing Home unless the tip is for search or there is no way to
// close. A tip without a hotkey compares unequal to search, so it takes the closing route. A tip
// without an action does nothing.
void HomeTipCard::runTip(const HomeTip& tip, const std::function<void(std::function<void()>)>& closeThenRun)
{
    if (!tip.action)
        return;
    if (tip.hotkey == HotkeyAction::search || !closeThenRun)
        tip.action();
    else
        closeThenRun(tip.action);
}

void HomeTipCard::refresh()
{
    HomeCardsLocal::clear(column);
    const HomeTip tip = model.tip();
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new HomeGlyph(HomeGlyph::Kind::lightbulb, 14, [] { return Theme::sun(); }));
    heading->addWidget(HomeCardsLocal::label(Lang::pick(QStringLiteral("Tip"), QStringLiteral("Mẹo")), 11,
        Theme::Weight::semibold, Ed::textMuted().resolve(this)));
    heading->addStretch(1);
    // Cleared first, so that a tip without a shortcut does not keep the text of the one before. It
    // also stays empty when the tip's hotkey has no keys set, and then no key cap is added.
    chip.clear();
    if (tip.hotkey) {
        if (const std::optional<KeyCombo> combo = HotkeyCenter::shared().combo(*tip.hotkey))
            chip = combo->displayString();
    }
    if (!chip.isEmpty())
        heading->addWidget(new EdKbd(chip));
    column->addLayout(heading);
    column->addWidget(HomeCardsLocal::label(tip.title, 13, Theme::Weight::bold, std::nullopt, true));
    column->addWidget(
        HomeCardsLocal::label(tip.body, 12, Theme::Weight::regular, Ed::textMuted().resolve(this), true));
    auto* links = new QHBoxLayout;
    links->setSpacing(10);
    tryShown = static_cast<bool>(tip.action);
    if (tryShown) {
        auto* tryIt = new HomeLinkButton(Lang::pick(QStringLiteral("Try it"), QStringLiteral("Thử ngay")));
        // The tip is captured by value, so the link runs the tip it was drawn with, whatever the
        // model holds by then.
        connect(tryIt, &QAbstractButton::clicked, this, [this, tip] { runTip(tip, closeThenRun); });
        links->addWidget(tryIt);
    }
    auto* next = new HomeLinkButton(Lang::pick(QStringLiteral("Next tip"), QStringLiteral("Mẹo tiếp")));
    // The click does not redraw the card itself; that comes through the model's signals connected
    // in the constructor.
    connect(next, &QAbstractButton::clicked, this, [this] { model.pickTip(); });
    links->addWidget(next);
    links->addStretch(1);
    column->addLayout(links);
}

QString HomeTipCard::chipText() const
{
    return chip;
}

bool HomeTipCard::offersTry() const
{
    return tryShown;
}
