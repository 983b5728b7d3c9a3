#pragma once

#include "KivOCR/InfoExtractor/InfoItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class OCRSession;
class QVBoxLayout;

// The information found in a result: up to eight rows, each copied by a click on its text and
// with its own action (open a link, add a date to the calendar, copy a number).
class InfoPane : public QWidget {
    Q_OBJECT
public:
    InfoPane(OCRSession* session, int width, QWidget* parent = nullptr);
    void refresh();

    static constexpr int shownItems = 8;
    struct Action {
        QString title;
        // Opens the item (InfoItem::open); else copies its value.
        bool opens = false;
    };
    static Action actionFor(const InfoItem& item);
    // The line shown while nothing is listed: "…" while extraction runs.
    static QString emptyText(bool pending);
    int rowCount() const { return static_cast<int>(shownRows.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<OCRSession> session;
    int paneWidth;
    QVBoxLayout* column = nullptr;
    QList<QWidget*> shownRows;
    QList<InfoItem> shownItems_;
    bool shownPending = false;
    bool built = false;
};
