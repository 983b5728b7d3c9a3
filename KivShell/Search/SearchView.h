#pragma once

#include <QWidget>

class AppSettings;
class KivSegmented;
class QCheckBox;
class QComboBox;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QListView;
class QStackedWidget;
class SearchModel;
class SearchResultsModel;
class SearchTileDelegate;
class KivMascotView;

// The search window's content: the field, the filters, the notice while background indexing is
// off, and the result grid or an empty state. Writes to the model only through its setters.
class SearchView : public QWidget {
    Q_OBJECT
public:
    SearchView(SearchModel& model, AppSettings& settings, bool suppressInitialFocus = false,
        QWidget* parent = nullptr);

    QLineEdit* field() const { return queryField; }
    QListView* grid() const { return list; }
    SearchResultsModel& results() const { return *resultRows; }
    bool noticeShown() const;
    QString countText() const;
    QString emptyText() const;
    bool showsEmptyState() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void retranslate();
    void applyResults();
    void applyFilters();
    void refreshNotice();
    void refreshColors();
    void layoutGrid();
    void focusField();
    void openEntry(int row);
    // Enter opens the selected tile; Down from the field moves into the tiles.
    bool handleKey(QObject* watched, const QKeyEvent& key);
    void showMenu(const QPoint& position);

    SearchModel& model;
    AppSettings& settings;
    bool suppressFocus;
    bool dark = false;

    QWidget* header = nullptr;
    QWidget* fieldFrame = nullptr;
    QLineEdit* queryField = nullptr;
    QWidget* clearButton = nullptr;
    QComboBox* appMenu = nullptr;
    KivSegmented* dates = nullptr;
    QCheckBox* annotated = nullptr;
    QLabel* count = nullptr;
    QWidget* notice = nullptr;
    QLabel* noticeText = nullptr;
    QWidget* noticeButton = nullptr;
    QStackedWidget* stack = nullptr;
    QListView* list = nullptr;
    QWidget* empty = nullptr;
    KivMascotView* mascot = nullptr;
    QLabel* emptyLabel = nullptr;
    SearchResultsModel* resultRows = nullptr;
    SearchTileDelegate* delegate = nullptr;
    bool updatingFilters = false;
};
