#pragma once

#include <QWidget>

class HomeModel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;
class EdSegmented;

// Home's "Recent" block: the Shots/Text tabs and either the grid of the newest shots or the
// searchable list of recent text grabs, each with its empty state.
class HomeRecentBlock : public QWidget {
    Q_OBJECT
public:
    explicit HomeRecentBlock(HomeModel& model, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return filter; }
    // The message the list area shows instead of tiles or rows; empty when it shows them.
    QString emptyMessage() const { return emptyText; }
    static QString noShotsText(const QString& areaKey);
    static QString noTextsText(const QString& ocrKey);

private:
    void refreshTab();
    void refreshShots();
    void refreshTexts();
    void showEmpty(const QString& message);

    HomeModel& model;
    EdSegmented* tabs = nullptr;
    QWidget* seeAll = nullptr;
    QWidget* filterBox = nullptr;
    QLineEdit* filter = nullptr;
    QStackedWidget* area = nullptr;
    QWidget* shotPage = nullptr;
    QWidget* textPage = nullptr;
    QVBoxLayout* textRows = nullptr;
    QWidget* emptyPage = nullptr;
    QString emptyText;
};
