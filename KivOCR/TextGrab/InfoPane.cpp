/*
 * Lists the session's extracted items as rows of kind, value and action button, or a single line
 * of text when there are none. refresh() compares the session with what was last shown and
 * rebuilds all rows on a difference. A click on a value arrives through eventFilter, one on the
 * button through a lambda; both need the session to be still alive.
 */
#include "KivOCR/TextGrab/InfoPane.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "KivOCR/TextGrab/ChipButton.h"
#include "KivOCR/TextGrab/OCRSession.h"
#include "KivOCR/TextGrab/PaneLabel.h"
#include "KivOCR/TextGrab/PaneRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

// Chooses the button's title and whether it opens the item or copies its value. A date without a
// parsed date and a phone without a URL have nothing to open, so they fall back to copying.
InfoPane::Action InfoPane::actionFor(const InfoItem& item)
{
    const Action copy { Lang::pick(QStringLiteral("Copy"), QStringLiteral("Chép")), false };
    switch (item.kind) {
    case InfoItem::Kind::code:
        return copy;
    case InfoItem::Kind::date:
        return item.date
            ? Action { Lang::pick(QStringLiteral("Add to Calendar"), QStringLiteral("Thêm vào Lịch")), true }
            : copy;
    case InfoItem::Kind::phone:
        return item.url ? Action { Lang::pick(QStringLiteral("Call"), QStringLiteral("Gọi")), true } : copy;
    case InfoItem::Kind::link:
        return { Lang::pick(QStringLiteral("Open"), QStringLiteral("Mở")), true };
    case InfoItem::Kind::email:
        return { Lang::pick(QStringLiteral("Compose"), QStringLiteral("Soạn thư")), true };
    case InfoItem::Kind::address:
        return { Lang::pick(QStringLiteral("Map"), QStringLiteral("Bản đồ")), true };
    case InfoItem::Kind::money:
    case InfoItem::Kind::total:
        return { Lang::pick(QStringLiteral("Copy number"), QStringLiteral("Chép số")), false };
    }
    return copy;
}

QString InfoPane::emptyText(bool pending)
{
    if (pending)
        return QStringLiteral("…");
    return Lang::pick(QStringLiteral("No codes, dates, phones, links or amounts found."),
        QStringLiteral("Không thấy mã, ngày giờ, số điện thoại, link hay số tiền."));
}

InfoPane::InfoPane(OCRSession* s, int width, QWidget* parent)
    : QWidget(parent)
    , session(s)
    , paneWidth(width)
{
    setFixedWidth(width);
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    refresh();
}

void InfoPane::refresh()
{
    if (!session)
        return;
    // Rows are kept while neither the items nor the pending flag changed. `built` forces the first
    // pass through: an empty, finished session equals the initial fields and would otherwise never
    // get its empty line.
    if (built && session->info == shownItems_ && session->infoPending == shownPending)
        return;
    built = true;
    shownItems_ = session->info;
    shownPending = session->infoPending;
    for (QWidget* row : shownRows)
        delete row;
    shownRows.clear();
    if (session->info.isEmpty()) {
        auto* empty = new PaneLabel(
            emptyText(session->infoPending), Theme::nsUIFont(13, Theme::Weight::regular), true, this);
        empty->setContentsMargins(0, 6, 0, 6);
        empty->setWordWrap(true);
        column->addWidget(empty);
        shownRows.append(empty);
        return;
    }
    const QList<InfoItem> items = session->info.mid(0, shownItems);
    for (const InfoItem& item : items) {
        auto* row = new PaneRow(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 6, 10, 6);
        line->setSpacing(8);
        auto* kind = new PaneLabel(item.kindLabel(), Theme::nsUIFont(13, Theme::Weight::regular), true, row);
        kind->setFixedWidth(62);
        line->addWidget(kind);
        const QFont font = item.kind == InfoItem::Kind::code ? Theme::nsMonoFont(13, Theme::Weight::medium)
                                                             : Theme::nsUIFont(13, Theme::Weight::regular);
        const Action action = actionFor(item);
        // The text is the copy button: a click anywhere on it copies the value.
        auto* text = new PaneLabel(QString(), font, false, row);
        // What is left for the value: 20 for the row's side margins, 62 for the kind, 16 for the
        // two gaps of 8, and 110 kept for the button. A pane 400 wide leaves 192; a very narrow
        // one still gets 40.
        const int textWidth = paneWidth - 20 - 62 - 16 - 110;
        text->setText(QFontMetrics(font).elidedText(item.display, Qt::ElideRight, std::max(40, textWidth)));
        text->setToolTip(Lang::pick(QStringLiteral("Click to copy"), QStringLiteral("Bấm để chép")));
        text->setCursor(Qt::PointingHandCursor);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        text->installEventFilter(this);
        // The label shows a possibly shortened display text, so the full value to copy travels
        // with it as a property, which eventFilter reads back.
        text->setProperty("infoValue", item.value);
        line->addWidget(text, 1);
        auto* chip = new ChipButton(action.title, false, std::nullopt, true, row);
        // The item and action are captured by value, since the loop's list is gone by the time of
        // a click.
        connect(chip, &QAbstractButton::clicked, this, [this, item, action] {
            if (!session)
                return;
            if (action.opens) {
                if (session->onInteraction)
                    session->onInteraction();
                item.open();
            } else {
                session->copyItem(item.value, OCRHistoryKind::info);
            }
        });
        line->addWidget(chip);
        column->addWidget(row);
        shownRows.append(row);
    }
}

bool InfoPane::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the left button's release only, and only for widgets carrying the value property;
    // the event is then consumed. All else goes on to QWidget.
    if (event->type() == QEvent::MouseButtonRelease && session
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QVariant value = watched->property("infoValue");
        if (value.isValid()) {
            session->copyItem(value.toString(), OCRHistoryKind::info);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
