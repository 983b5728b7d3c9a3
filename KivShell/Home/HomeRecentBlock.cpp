/*
 * Builds the recent block of Home: a header with the tab switch, and below it a stack of three
 * pages for shots, texts and an empty message. User input goes to HomeModel, and its signals come
 * back to the refresh methods, which rebuild the visible page from the model. refreshShots and
 * refreshTexts leave the stack alone while the other tab is selected, so refreshTab has to call
 * the matching one after a switch.
 */
#include "HomeRecentBlock.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EdSegmented.h"
#include "KivKit/UI/EdSurface.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/History/HistoryStore.h"
#include "KivShell/Home/HomeModel.h"
#include "KivShell/Home/HomeParts.h"
#include "KivShell/Search/SearchWindowController.h"
#include "KivShell/Support/ShellSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace HomeRecentLocal {

QString keyText(HotkeyAction action)
{
    // An action without a shortcut gives an empty string, which then leaves the key out of the
    // empty sentence.
    const std::optional<KeyCombo> combo = HotkeyCenter::shared().combo(action);
    return combo ? combo->displayString() : QString();
}

void clearLayout(QLayout* layout)
{
    // takeAt hands over the item but not its widget, so both are released separately. The closing
    // stretch is an item without a widget.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion is deferred because a rebuild can start inside a row's own click: copyAgain
            // emits copiedChanged and afterwards still reads the item held by that row's handler.
            // Hiding keeps the old row from showing until it is gone.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace HomeRecentLocal

QString HomeRecentBlock::noShotsText(const QString& areaKey)
{
    return Lang::pick(QStringLiteral("No shots yet. Press ") + areaKey + QStringLiteral(" to take one."),
        QStringLiteral("Chưa có ảnh nào. Nhấn ") + areaKey + QStringLiteral(" để chụp."));
}

QString HomeRecentBlock::noTextsText(const QString& ocrKey)
{
    return Lang::pick(
        QStringLiteral("Text you grab with ") + ocrKey + QStringLiteral(" shows up here (last 50)."),
        QStringLiteral("Chữ bạn lấy bằng ") + ocrKey + QStringLiteral(" sẽ hiện ở đây (50 lần gần nhất)."));
}

HomeRecentBlock::HomeRecentBlock(HomeModel& homeModel, QWidget* parent)
    : QWidget(parent)
    , model(homeModel)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(8);
    auto* title = new QLabel(Lang::pick(QStringLiteral("Recent"), QStringLiteral("Gần đây")));
    title->setFont(Theme::ui(13, Theme::Weight::bold));
    headerRow->addWidget(title);
    // The segments carry the model's raw tab values, so a selection can be turned back with
    // tabFromRaw.
    tabs = new EdSegmented({ { HomeModel::rawValue(HomeModel::Tab::shots),
                                 Lang::pick(QStringLiteral("Shots"), QStringLiteral("Ảnh")) },
                               { HomeModel::rawValue(HomeModel::Tab::text),
                                   Lang::pick(QStringLiteral("Text"), QStringLiteral("Chữ")) } },
        HomeModel::rawValue(model.tab()));
    tabs->setFixedWidth(150);
    headerRow->addWidget(tabs);
    headerRow->addStretch(1);
    auto* link = new HomeLinkButton(Lang::pick(QStringLiteral("See all"), QStringLiteral("Xem tất cả")));
    seeAll = link;
    headerRow->addWidget(link);

    filterBox = new EdSurface(7);
    filterBox->setFixedSize(200, 26);
    auto* filterContent = new QWidget;
    auto* filterRow = new QHBoxLayout(filterContent);
    filterRow->setContentsMargins(8, 0, 8, 0);
    filterRow->setSpacing(5);
    filterRow->addWidget(
        new HomeGlyph(HomeGlyph::Kind::magnifier, 12, [this] { return Ed::textMuted().resolve(this); }));
    filter = new QLineEdit;
    filter->setFrame(false);
    filter->setFont(Theme::ui(12, Theme::Weight::regular));
    filter->setStyleSheet(QStringLiteral("background: transparent;"));
    filterRow->addWidget(filter, 1);
    static_cast<EdSurface*>(filterBox)->setContent(filterContent);
    headerRow->addWidget(filterBox);
    column->addLayout(headerRow);

    area = new QStackedWidget;
    // The fixed height keeps the window from jumping between pages. Eight shots make two rows of
    // 80 with a gap of 8, which is 168 and fits.
    area->setFixedHeight(170);
    shotPage = new QWidget;
    area->addWidget(shotPage);
    auto* textSurface = new EdSurface(10);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows take the width of the visible area, so long titles are elided rather than scrolled
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this the scroll area and the rows' container would paint their own background over
    // the surface.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* rows = new QWidget;
    textRows = new QVBoxLayout(rows);
    textRows->setContentsMargins(0, 0, 0, 0);
    textRows->setSpacing(2);
    scroll->setWidget(rows);
    auto* inset = new QWidget;
    auto* insetLayout = new QVBoxLayout(inset);
    insetLayout->setContentsMargins(4, 4, 4, 4);
    insetLayout->addWidget(scroll);
    textSurface->setContent(inset);
    textPage = textSurface;
    area->addWidget(textPage);
    auto* emptySurface = new EdSurface(10);
    auto* emptyLabel = new QLabel;
    // showEmpty finds the label by this name, so the two must change together.
    emptyLabel->setObjectName(QStringLiteral("homeEmptyLabel"));
    emptyLabel->setFont(Theme::ui(12, Theme::Weight::regular));
    emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLabel->setWordWrap(true);
    emptyLabel->setContentsMargins(12, 0, 12, 0);
    emptySurface->setContent(emptyLabel);
    emptyPage = emptySurface;
    area->addWidget(emptyPage);
    column->addWidget(area);

    connect(tabs, &KivSegmented::selectionChanged, this, [this](const QVariant& value) {
        if (const std::optional<HomeModel::Tab> tab = HomeModel::tabFromRaw(value.toString()))
            model.setTab(*tab);
    });
    connect(
        link, &QAbstractButton::clicked, this, [] { SearchWindowController::shared().show(std::nullopt); });
    // textEdited fires for typing but not for setText, so refreshTexts can write the query back
    // into the field without starting a loop.
    connect(filter, &QLineEdit::textEdited, this, [this](const QString& text) { model.setQuery(text); });
    connect(&model, &HomeModel::tabChanged, this, &HomeRecentBlock::refreshTab);
    connect(&model, &HomeModel::shotsChanged, this, &HomeRecentBlock::refreshShots);
    connect(&model, &HomeModel::textsChanged, this, &HomeRecentBlock::refreshTexts);
    connect(&model, &HomeModel::queryChanged, this, &HomeRecentBlock::refreshTexts);
    // A row gets its copied mark at construction, so setting or clearing the mark means rebuilding
    // the rows.
    connect(&model, &HomeModel::copiedChanged, this, &HomeRecentBlock::refreshTexts);
    // The empty sentences name the shortcuts, which may have changed.
    connect(&model, &HomeModel::stateChanged, this, [this] {
        if (area->currentWidget() == emptyPage)
            refreshTab();
    });
    // The signals bring only later changes, so the first content is filled in by hand.
    // refreshTexts also sets up the filter field, and refreshTab sets which header parts are
    // visible.
    refreshShots();
    refreshTexts();
    refreshTab();
}

void HomeRecentBlock::refreshTab()
{
    const bool text = model.tab() == HomeModel::Tab::text;
    tabs->setSelection(HomeModel::rawValue(model.tab()));
    seeAll->setVisible(!text);
    filterBox->setVisible(text);
    // The page of this tab ignored model changes while the other was selected, so it is rebuilt
    // now.
    if (text)
        refreshTexts();
    else
        refreshShots();
}

void HomeRecentBlock::showEmpty(const QString& message)
{
    // Keeps the message on show; the refresh methods clear it once they have a list to display.
    emptyText = message;
    auto* label = emptyPage->findChild<QLabel*>(QStringLiteral("homeEmptyLabel"));
    label->setText(message);
    // The muted colour is resolved at each call, so the label follows a theme change at the next
    // refresh.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Ed::textMuted().resolve(this));
    label->setPalette(palette);
    area->setCurrentWidget(emptyPage);
}

void HomeRecentBlock::refreshShots()
{
    // Going on here with the text tab selected would bring the shot page to the front.
    if (model.tab() != HomeModel::Tab::shots)
        return;
    if (model.shots().isEmpty()) {
        showEmpty(noShotsText(HomeRecentLocal::keyText(HotkeyAction::captureArea)));
        return;
    }
    emptyText.clear();
    // A widget accepts a new layout only once the old one is gone. Deleting the layout leaves the
    // tiles alive as children of the page, so the next line removes them; it takes direct children
    // only, because deeper ones go with their parents.
    delete shotPage->layout();
    qDeleteAll(shotPage->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    auto* grid = new QGridLayout(shotPage);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // A single row of tiles stays at the top instead of floating in the middle of the page.
    grid->setAlignment(Qt::AlignTop);
    // All four columns share the width even when some are empty, so two shots take a quarter each
    // rather than half.
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, 1);
    for (int i = 0; i < model.shots().size(); ++i) {
        const HistoryEntry entry = model.shots().at(i);
        auto* tile = new HomeShotTile(entry);
        connect(tile, &QAbstractButton::clicked, this, [entry] { (void)HistoryStore::shared().open(entry); });
        // Fills row by row: shot 5 lands in row 1, column 1, both counted from 0.
        grid->addWidget(tile, i / 4, i % 4);
    }
    area->setCurrentWidget(shotPage);
}

void HomeRecentBlock::refreshTexts()
{
    // Setting the same text again would move the cursor to the end while the user types in the
    // middle.
    if (filter->text() != model.query())
        filter->setText(model.query());
    QPalette palette = filter->palette();
    palette.setColor(QPalette::Text, Ed::text().resolve(this));
    palette.setColor(QPalette::PlaceholderText, Ed::textMuted().resolve(this));
    filter->setPalette(palette);
    // The count covers all texts, not just the matches. It is set before the tab check, so the
    // field is current even while hidden.
    filter->setPlaceholderText(Lang::pick(QStringLiteral("Search "), QStringLiteral("Tìm trong "))
        + Lang::count(model.texts().size(), QStringLiteral("text"), QStringLiteral("texts"),
            QStringLiteral("đoạn chữ")));
    if (model.tab() != HomeModel::Tab::text)
        return;
    // Two empty cases are kept apart: with no texts at all the message explains how to get some,
    // while a filter without matches just says so.
    if (model.texts().isEmpty()) {
        showEmpty(noTextsText(HomeRecentLocal::keyText(HotkeyAction::ocr)));
        return;
    }
    const QList<RecentTextItem> shown = model.filteredTexts();
    if (shown.isEmpty()) {
        showEmpty(Lang::pick(QStringLiteral("Nothing matches."), QStringLiteral("Không có gì khớp.")));
        return;
    }
    emptyText.clear();
    HomeRecentLocal::clearLayout(textRows);
    for (const RecentTextItem& item : shown) {
        // With nothing copied the optional id is empty and equals no item's id, so no row is
        // marked.
        auto* row = new HomeTextRow(item, model.copiedID() == item.id);
        // The handler keeps its own copy of the item, as the model's list may be replaced before
        // the click.
        connect(row, &QAbstractButton::clicked, this, [this, item] { model.copyAgain(item); });
        textRows->addWidget(row);
    }
    // The stretch takes the spare height, so a few rows stay together at the top.
    textRows->addStretch(1);
    area->setCurrentWidget(textPage);
}
