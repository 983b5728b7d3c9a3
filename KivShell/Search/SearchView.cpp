/*
 * Builds the search window's widgets and keeps them in step with the SearchModel. What the user
 * types or picks goes to the model through its setters, and the model's signals come back through
 * applyFilters, applyResults and the query handler, which write the widgets. The updatingFilters
 * flag keeps that write-back from being taken for a user's choice. Column count and tile width are
 * derived from the viewport in layoutGrid, which runs again on new entries, on show and on
 * viewport resizes. The dark flag set in refreshColors is shared by the painting code and the
 * backdrops.
 */
#include "SearchView.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/KivSegmented.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/History/ThumbnailLoader.h"
#include "KivShell/Search/SearchModel.h"
#include "KivShell/Search/SearchResultsModel.h"
#include "KivShell/Search/SearchTileDelegate.h"
#include "KivShell/Search/SearchViewParts.h"
#include "KivShell/Support/ShellIcons.h"
#include "Platform/NotificationCenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace SearchViewLocal {

// The result grid, with room around the tiles.
class Grid : public QListView {
public:
    // The margins are the reason for the subclass, as setViewportMargins is protected. They make
    // the viewport smaller than the list, so positions in the two differ by 8 and 7 pixels.
    Grid() { setViewportMargins(8, 7, 8, 7); }

    // How wide a row of cells may be before the list wraps it: the viewport as wide as it is
    // without scroll bars, less the scroll bar's extent as the list's own style gives it (not the
    // narrower bar drawn here), less two pixels, as a cell that reaches the last one wraps.
    int rowRoom() const
    {
        return maximumViewportSize().width()
            - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) - 2;
    }
};

} // namespace SearchViewLocal

// The order matters: build creates the widgets that all later steps dereference. The model's
// signals are connected after the first fill, which reads its present state directly.
SearchView::SearchView(
    SearchModel& searchModel, AppSettings& appSettings, bool suppressInitialFocus, QWidget* parent)
    : QWidget(parent)
    , model(searchModel)
    , settings(appSettings)
    , suppressFocus(suppressInitialFocus)
{
    setMinimumSize(520, 360);
    build();
    retranslate();
    refreshColors();
    applyFilters();
    applyResults();
    refreshNotice();

    connect(&model, &SearchModel::resultsChanged, this, &SearchView::applyResults);
    connect(&model, &SearchModel::filtersChanged, this, &SearchView::applyFilters);
    connect(&model, &SearchModel::queryChanged, this, [this] {
        // While the user types, the field already holds the query and is left alone, because
        // setText would throw the cursor to the end. A query set from elsewhere does get written.
        if (queryField->text() != model.query())
            queryField->setText(model.query());
        resultRows->setQuery(model.query());
        clearButton->setVisible(!model.query().isEmpty());
        applyResults();
    });
    connect(&model, &SearchModel::focusRequested, this, &SearchView::focusField);
    connect(&Lang::shared(), &Lang::currentChanged, this, [this] { retranslate(); });
    connect(&Appearance::shared(), &Appearance::changed, this, &SearchView::refreshColors);
    NotificationCenter::defaultCenter().observe(KivSettingsDidChange, this, [this](const QVariant& key) {
        // A notification without a key names no single setting, so it refreshes the notice as
        // well.
        if (key.toString() == AppSettings::Keys::backgroundOCR || !key.isValid())
            refreshNotice();
    });
    connect(&ThumbnailLoader::shared(), &ThumbnailLoader::loaded, this,
        [this](const QString& path) { resultRows->thumbnailArrived(path); });
}

// Runs once, from the constructor. Labels, checkbox, placeholder and notice button are left
// without text and the date control without segments, as retranslate fills them in.
void SearchView::build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    header = new QWidget(this);
    // The header stays unfilled because paintEvent of the view paints the area behind it.
    header->setAutoFillBackground(false);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(14, 14, 14, 14);
    headerLayout->setSpacing(10);

    // The field row.
    fieldFrame = new SearchBackdrop(8, [this] {
        // The frame is made before the field, so queryField can still be null when this is asked.
        // Colours are looked up on each call, which lets a focus or appearance change show after a
        // plain update().
        const bool focused = queryField && queryField->hasFocus();
        return SearchBackdrop::Look { dark ? Theme::navy() : Theme::nsPaper(),
            focused ? Theme::accent() : (dark ? Theme::steel() : Theme::cloud()), focused ? 2.0 : 1.0 };
    });
    fieldFrame->setFixedHeight(38);
    auto* fieldRow = new QHBoxLayout(fieldFrame);
    fieldRow->setContentsMargins(12, 0, 12, 0);
    fieldRow->setSpacing(8);
    const auto iconColor = [this] { return dark ? Theme::fog() : Theme::slate(); };
    fieldRow->addWidget(new SearchIconView(ShellIcons::magnifyingglass(), 18, iconColor));
    queryField = new QLineEdit;
    queryField->setFrame(false);
    queryField->setFont(Theme::ui(15, Theme::Weight::regular));
    // The frame shows focus itself with a thicker accent edge, so the native ring on macOS is
    // turned off.
    queryField->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The filter serves two ends: focus changes redraw the frame, and Enter and Down reach the
    // tiles while the cursor stays in the field.
    queryField->installEventFilter(this);
    fieldRow->addWidget(queryField, 1);
    auto* clear = new SearchClearButton(iconColor);
    clearButton = clear;
    clearButton->setVisible(false);
    fieldRow->addWidget(clearButton);
    headerLayout->addWidget(fieldFrame);
    // textEdited fires for the user's edits and not for setText, so a query written back from the
    // model does not return to it.
    connect(queryField, &QLineEdit::textEdited, this, [this](const QString& text) { model.setQuery(text); });
    // The field is not emptied here; that happens when the model reports the changed query.
    connect(clear, &QAbstractButton::clicked, this, [this] { model.setQuery(QString()); });

    // The filter row.
    auto* filters = new QHBoxLayout;
    filters->setSpacing(10);
    appMenu = new QComboBox;
    appMenu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filters->addWidget(appMenu);
    // A placeholder with no segments: retranslate swaps it for a labelled control before the
    // constructor ends, and connects that one anew.
    dates = new KivSegmented({}, DateFilters::rawValue(model.date()), std::nullopt);
    filters->addWidget(dates);
    annotated = new QCheckBox;
    filters->addWidget(annotated);
    filters->addStretch(1);
    count = new QLabel;
    count->setFont(Theme::ui(11, Theme::Weight::regular));
    filters->addWidget(count);
    headerLayout->addLayout(filters);
    connect(appMenu, &QComboBox::activated, this, [this](int index) {
        if (!updatingFilters)
            model.setApp(appMenu->itemData(index).toString());
    });
    connect(dates, &KivSegmented::selectionChanged, this, [this](const QVariant& value) {
        if (const std::optional<DateFilter> filter = DateFilters::fromRaw(value.toString()))
            model.setDate(*filter);
    });
    // toggled also fires when code calls setChecked, so without the flag applyFilters would write
    // back to the model what it has just read.
    connect(annotated, &QCheckBox::toggled, this, [this](bool on) {
        if (!updatingFilters)
            model.setAnnotatedOnly(on);
    });

    // The notice while background indexing is off.
    notice = new SearchBackdrop(8, [] {
        QColor fill = Theme::sun();
        fill.setAlphaF(0.3f);
        return SearchBackdrop::Look { fill, Qt::transparent, 0 };
    });
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(8, 8, 8, 8);
    noticeText = new QLabel;
    noticeText->setFont(Theme::ui(12, Theme::Weight::regular));
    noticeText->setWordWrap(true);
    noticeRow->addWidget(noticeText, 1);
    auto* turnOn = new KivButton(QString(), KivButtonKind::secondary, false, 24);
    noticeButton = turnOn;
    noticeRow->addWidget(turnOn);
    headerLayout->addWidget(notice);
    // Only the setting is written here. The notice goes once the settings notification leads to
    // refreshNotice.
    connect(turnOn, &QAbstractButton::clicked, this, [this] { settings.setBackgroundOCR(true); });

    root->addWidget(header);
    auto* divider = new SearchBackdrop(0, [this] {
        return SearchBackdrop::Look { dark ? Theme::steel() : Theme::cloud(), Qt::transparent, 0 };
    });
    divider->setFixedHeight(1);
    root->addWidget(divider);

    // Results or the empty state.
    stack = new QStackedWidget;
    resultRows = new SearchResultsModel(this);
    list = new SearchViewLocal::Grid;
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    // Lets the list measure one tile for all, which requires equal tiles: the delegate holds one
    // width and one snippet flag for the whole grid, not per row.
    list->setUniformItemSizes(true);
    // A clicked or arrowed-to tile is selected; Enter opens it like a double click.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->verticalScrollBar()->setSingleStep(24);
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    // The columns follow the viewport's own width, which the layout sets after the view's resize
    // and which changes again when the scroll bar comes or goes.
    list->viewport()->installEventFilter(this);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Tab skips the list; the keyboard way in is Down from the field, handled in handleKey.
    list->setFocusPolicy(Qt::ClickFocus);
    list->installEventFilter(this);
    list->setModel(resultRows);
    // The delegate keeps a reference to resultRows, so the rows must exist first and outlive its
    // use.
    delegate = new SearchTileDelegate(*resultRows, list);
    list->setItemDelegate(delegate);
    connect(
        list, &QListView::doubleClicked, this, [this](const QModelIndex& index) { openEntry(index.row()); });
    connect(list, &QWidget::customContextMenuRequested, this, &SearchView::showMenu);
    stack->addWidget(list);

    empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setSpacing(10);
    emptyLayout->addStretch(1);
    mascot = new KivMascotView(KivMood::ready, 48, false);
    emptyLayout->addWidget(mascot, 0, Qt::AlignHCenter);
    emptyLabel = new QLabel;
    emptyLabel->setFont(Theme::ui(13, Theme::Weight::regular));
    emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLabel->setWordWrap(true);
    emptyLayout->addWidget(emptyLabel);
    emptyLayout->addStretch(1);
    stack->addWidget(empty);
    root->addWidget(stack, 1);
}

void SearchView::retranslate()
{
    queryField->setPlaceholderText(Lang::pick(QStringLiteral("Type words seen in a screenshot…"),
        QStringLiteral("Gõ chữ đã thấy trong ảnh chụp…")));
    annotated->setText(Lang::pick(QStringLiteral("Annotated"), QStringLiteral("Đã chú thích")));
    noticeText->setText(
        Lang::pick(QStringLiteral("Text indexing is off, only app names and window titles are searched."),
            QStringLiteral("Lập chỉ mục chữ đang tắt, chỉ tìm theo tên ứng dụng và tiêu đề cửa sổ.")));
    // The member is declared as a plain QWidget; the cast holds because build stores a KivButton
    // in it.
    static_cast<KivButton*>(noticeButton)
        ->setText(Lang::pick(QStringLiteral("Turn on"), QStringLiteral("Bật")));
    // The segment labels are passed in at construction, so a language change builds a new control
    // and carries the selection over.
    const QVariant selected = dates->selection();
    auto* replacement = new KivSegmented(
        { { QStringLiteral("any"), Lang::pick(QStringLiteral("Any time"), QStringLiteral("Mọi lúc")) },
            { QStringLiteral("today"), Lang::pick(QStringLiteral("Today"), QStringLiteral("Hôm nay")) },
            { QStringLiteral("week"), Lang::pick(QStringLiteral("7 days"), QStringLiteral("7 ngày")) },
            { QStringLiteral("month"), Lang::pick(QStringLiteral("30 days"), QStringLiteral("30 ngày")) } },
        selected, std::nullopt);
    // The layout found here is the header's outer one. replaceWidget searches nested layouts by
    // default and so reaches the filter row inside it.
    dates->parentWidget()->layout()->replaceWidget(dates, replacement);
    dates->deleteLater();
    dates = replacement;
    // The connection made to the former control goes with it, so each replacement needs its own.
    connect(dates, &KivSegmented::selectionChanged, this, [this](const QVariant& value) {
        if (const std::optional<DateFilter> filter = DateFilters::fromRaw(value.toString()))
            model.setDate(*filter);
    });
    // "All apps", the count and the empty message are translated as well, and these two calls
    // write them again.
    applyFilters();
    applyResults();
}

void SearchView::applyFilters()
{
    // Covers the whole rebuild, since setChecked below emits toggled as if the user had clicked.
    updatingFilters = true;
    appMenu->clear();
    appMenu->addItem(Lang::pick(QStringLiteral("All apps"), QStringLiteral("Mọi ứng dụng")), QString());
    for (const QString& name : model.apps())
        appMenu->addItem(name, name);
    // The first row carries an empty string, so an empty app filter finds "All apps". A filter
    // naming an app that is no longer listed gets a row of its own, which keeps the active choice
    // visible.
    int current = appMenu->findData(model.app());
    if (current < 0) {
        appMenu->addItem(model.app(), model.app());
        current = appMenu->count() - 1;
    }
    appMenu->setCurrentIndex(current);
    dates->setSelection(DateFilters::rawValue(model.date()));
    annotated->setChecked(model.annotatedOnly());
    updatingFilters = false;
}

void SearchView::applyResults()
{
    // Query and language changes come through here too, so the rows are replaced and laid out only
    // when the entries differ.
    if (resultRows->entries() != model.results()) {
        const bool snippets = std::any_of(model.results().begin(), model.results().end(),
            [](const HistoryEntry& entry) { return entry.snippet.has_value(); });
        // Must precede layoutGrid, which reads the tile height from the delegate. One entry with a
        // snippet makes every cell 176 + 14 = 190 pixels high; with none they are 158.
        delegate->setShowsSnippets(snippets);
        resultRows->setEntries(model.results());
        layoutGrid();
    }
    resultRows->setQuery(model.query());
    // The extra one is "All apps": three apps need four rows, and any other count rebuilds the
    // menu.
    if (appMenu->count() != model.apps().size() + 1)
        applyFilters();
    count->setText(countText());
    emptyLabel->setText(emptyText());
    stack->setCurrentWidget(showsEmptyState() ? empty : static_cast<QWidget*>(list));
}

QString SearchView::countText() const
{
    const qsizetype found = model.results().size();
    // Gives "1 shot · 12 ms" or "3 shots · 12 ms"; the Vietnamese text has one form for both.
    return QString::number(found)
        + Lang::pick(
            found == 1 ? QStringLiteral(" shot · ") : QStringLiteral(" shots · "), QStringLiteral(" ảnh · "))
        + QString::number(model.elapsedMs()) + QStringLiteral(" ms");
}

QString SearchView::emptyText() const
{
    if (!model.query().isEmpty()) {
        // A pasted page of text would fill the window: the line names its start.
        constexpr qsizetype shownLength = 60;
        QString shown = model.query();
        if (shown.size() > shownLength) {
            qsizetype cut = shownLength;
            // Characters outside the basic plane take two units. If the 60th unit is the first
            // half of such a pair, the cut moves to 59 and drops the character whole.
            if (shown.at(cut - 1).isHighSurrogate())
                --cut;
            shown = shown.left(cut) + QChar(0x2026);
        }
        return Lang::pick(QStringLiteral("Nothing matches “"), QStringLiteral("Không có gì khớp với “"))
            + shown + QStringLiteral("”.");
    }
    return Lang::pick(QStringLiteral("Saved and copied shots show up here."),
        QStringLiteral("Ảnh đã lưu và đã chép sẽ hiện ở đây."));
}

bool SearchView::showsEmptyState() const
{
    return model.results().isEmpty();
}

bool SearchView::noticeShown() const
{
    // isHidden reports the notice's own flag, whereas isVisible would also be false as long as the
    // window has not been shown.
    return !notice->isHidden();
}

void SearchView::refreshNotice()
{
    notice->setVisible(!settings.backgroundOCR());
}

void SearchView::refreshColors()
{
    // Set before anything else, as the colours below, paintEvent and the backdrop functions all
    // read it.
    dark = Appearance::isDark(this);
    delegate->setPalette(ShellPalette { dark });
    const QColor muted = dark ? Theme::fog() : Theme::slate();
    const QColor text = dark ? Theme::snow() : Theme::ink();
    QPalette fieldPalette = queryField->palette();
    fieldPalette.setColor(QPalette::Text, text);
    fieldPalette.setColor(QPalette::Base, dark ? Theme::navy() : Theme::nsPaper());
    fieldPalette.setColor(QPalette::PlaceholderText, muted);
    queryField->setPalette(fieldPalette);
    for (QLabel* label : { count, emptyLabel }) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, muted);
        label->setPalette(palette);
    }
    QPalette noticePalette = noticeText->palette();
    // The notice's fill is the same in light and dark, so its text keeps the ink colour in both.
    noticePalette.setColor(QPalette::WindowText, Theme::ink());
    noticeText->setPalette(noticePalette);
    // The app menu and the checkbox box are drawn by the style from the palette: in dark they take
    // the field's fill, or they stand out as white blocks.
    const QColor fill = dark ? Theme::navy() : Theme::nsPaper();
    QPalette checkPalette = annotated->palette();
    checkPalette.setColor(QPalette::WindowText, text);
    checkPalette.setColor(QPalette::Base, fill);
    checkPalette.setColor(QPalette::Text, text);
    // The style draws the box's edge from a darkened window colour, which vanishes on the dark
    // fill: a lighter one gives the box an edge to be seen by.
    checkPalette.setColor(QPalette::Window, dark ? Theme::fog() : Theme::mist());
    annotated->setPalette(checkPalette);
    QPalette menuPalette = appMenu->palette();
    for (const QPalette::ColorRole role : { QPalette::Button, QPalette::Base, QPalette::Window })
        menuPalette.setColor(role, fill);
    for (const QPalette::ColorRole role : { QPalette::ButtonText, QPalette::Text, QPalette::WindowText })
        menuPalette.setColor(role, text);
    appMenu->setPalette(menuPalette);
    QPalette listPalette = list->palette();
    listPalette.setColor(QPalette::Base, dark ? Theme::night() : Theme::nsPaper());
    list->setPalette(listPalette);
    // A flat bar: the default style paints the groove as a gradient as tall as the grid, which
    // the raster engine fills on the thread pool while the main thread waits for it, several
    // milliseconds each scroll step. A plain handle on no groove paints in a fraction of that.
    list->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 32px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg((dark ? Theme::dusk() : Theme::fog()).name()));
    update();
    // setPalette on the delegate merely stores the colours, so the tiles need this repaint to show
    // them.
    list->viewport()->update();
}

void SearchView::layoutGrid()
{
    constexpr int gap = SearchTileDelegate::columnGap;
    const int room = static_cast<SearchViewLocal::Grid*>(list)->rowRoom();
    // As many columns as fit at the least width, with the spare room shared out. A room of 800
    // gives 800 / 172 = 4 columns and a width of 800 / 4 - 12 = 188. A room of 490 gives 2 columns
    // of 233, held to 220. The lower bound of one column also prevents a division by zero.
    const int columns = std::max(1, room / (160 + gap));
    const int width = std::clamp(room / columns - gap, 160, 220);
    delegate->setTileWidth(width);
    list->setGridSize(QSize(width + gap, delegate->currentTileHeight() + SearchTileDelegate::rowGap));
    list->doItemsLayout();
}

void SearchView::focusField()
{
    // The flag is not cleared after the first show, so it also covers later focusRequested
    // signals.
    if (suppressFocus)
        return;
    queryField->setFocus(Qt::OtherFocusReason);
    // With the old query selected, the next typed character replaces it.
    queryField->selectAll();
}

void SearchView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Sizes worked out in the constructor precede the window's real layout, so the columns are
    // computed again here.
    layoutGrid();
    focusField();
}

void SearchView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), dark ? Theme::night() : Theme::nsPaper());
    painter.fillRect(header->geometry(), dark ? Theme::navy() : Theme::mist());
}

bool SearchView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == queryField && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        fieldFrame->update();
    // The field's filter is installed before the list exists, hence the null check. The event is
    // passed on, so the list still handles its own resize.
    if (list && watched == list->viewport() && event->type() == QEvent::Resize)
        layoutGrid();
    // Key presses on the viewport get here too; handleKey turns down everything but the field and
    // the list.
    if (event->type() == QEvent::KeyPress && handleKey(watched, *static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void SearchView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // refreshColors sets palettes on child widgets, not on this view. Setting the view's own
    // palette there would bring another PaletteChange and call it again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshColors();
}
