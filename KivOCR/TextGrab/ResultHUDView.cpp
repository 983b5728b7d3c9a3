/*
 * Builds the content of the result panel: a header with title, mode tabs and close button, a slot
 * for the pane of the current mode, and a footer with key hints and a summary. The session owns
 * the mode: a tab click sets it there, and the session's changed signal runs refresh, which
 * updates labels and tabs and has buildPane bring up the right pane. Panes are built on first use,
 * then hidden and kept. The layout fixes the view to its content's size, and resizeEvent reports
 * each new size through sizeChanged.
 */
#include "KivOCR/TextGrab/ResultHUDView.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/Theme.h"
#include "KivOCR/TextGrab/CloseButton.h"
#include "KivOCR/TextGrab/FooterKbd.h"
#include "KivOCR/TextGrab/InfoPane.h"
#include "KivOCR/TextGrab/OCRSession.h"
#include "KivOCR/TextGrab/PaneLabel.h"
#include "KivOCR/TextGrab/QRNote.h"
#include "KivOCR/TextGrab/QRPane.h"
#include "KivOCR/TextGrab/TablePane.h"
#include "KivOCR/TextGrab/TextPane.h"
#include "KivOCR/TextGrab/TranslatePane.h"
#include "Platform/Translator.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

namespace ResultHUDViewLocal {

// One mode tab: lime when selected.
class ModeTab final : public QAbstractButton {
public:
    ModeTab(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        // A click on a tab leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setToolTip(
            title + Lang::pick(QStringLiteral(" · Tab to switch"), QStringLiteral(" · Tab để chuyển")));
        setCheckable(true);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Leaves 10 pixels on either side of the centred title.
        return { QFontMetrics(Theme::nsUIFont(11, Theme::Weight::semibold)).horizontalAdvance(text()) + 20,
            24 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 7, 7);
            painter.fillPath(path, Theme::lime());
        }
        painter.setPen(isChecked() ? Theme::ink() : Ed::text().resolve(this));
        painter.setFont(Theme::nsUIFont(11, Theme::Weight::semibold));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The rounded ground of the tabs.
class TabBar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 9, 9);
        painter.fillPath(path, Ed::surfaceAlt().resolve(this));
    }
};

// The footer's hairline.
class Hairline final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Ed::line().resolve(this)); }
};

} // namespace ResultHUDViewLocal

// For 12 lines, 1 table and 0.84 seconds this gives "12 lines · 1 table · 0.8 s" in English and
// "12 dòng · 1 bảng · 0,8 s" in Vietnamese. A QR result uses just the payload count and the time.
QString ResultHUDView::summaryText(
    bool isQR, int payloadCount, int lineCount, int tableCount, double elapsed, AppLanguage language)
{
    const bool vi = language == AppLanguage::vi;
    QString seconds = QString::number(elapsed, 'f', 1);
    if (vi)
        seconds.replace(u'.', u',');
    const QString time = seconds + QStringLiteral(" s");
    if (isQR) {
        const QString n = QString::number(payloadCount);
        if (vi)
            return n + QStringLiteral(" mã · ") + time;
        return n + (payloadCount == 1 ? QStringLiteral(" code") : QStringLiteral(" codes"))
            + QStringLiteral(" · ") + time;
    }
    QStringList parts;
    const QString lines = QString::number(lineCount);
    parts.append(vi ? lines + QStringLiteral(" dòng")
                    : lines + (lineCount == 1 ? QStringLiteral(" line") : QStringLiteral(" lines")));
    // A result without tables leaves this part out instead of showing a zero.
    if (tableCount > 0)
        parts.append(QString::number(tableCount) + (vi ? QStringLiteral(" bảng") : QStringLiteral(" table")));
    parts.append(time);
    return parts.join(QStringLiteral(" · "));
}

ResultHUDView::ResultHUDView(OCRSession* s, const Setup& setup, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , session(s)
    , setup(setup)
    , closeAction(std::move(close))
{
    setAttribute(Qt::WA_TranslucentBackground);
    const int width = static_cast<int>(setup.width);
    auto* column = new QVBoxLayout(this);
    // Holds the view at its layout's size hint, so that showing another pane resizes the view by
    // itself and resizeEvent can pass the new size on.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new KivMascotView(KivMood::saved, 22, false, this));
    titleLabel = new PaneLabel(QString(), Theme::nsUIFont(13, Theme::Weight::bold), false, this);
    // The title's own text width is ignored, so a long flash message cannot push the tabs or the
    // close button out; the stretch gives it what room is left.
    titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(titleLabel, 1);
    header->addSpacing(4);
    // A QR result has a single pane, so it gets no tabs, and refresh skips the missing ones.
    if (s && !s->isQR) {
        auto* bar = new ResultHUDViewLocal::TabBar(this);
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(3, 3, 3, 3);
        row->setSpacing(2);
        const QString titles[4] = { Lang::pick(QStringLiteral("Text"), QStringLiteral("Văn bản")),
            Lang::pick(QStringLiteral("Table"), QStringLiteral("Bảng")),
            Lang::pick(QStringLiteral("Info"), QStringLiteral("Thông tin")),
            Lang::pick(QStringLiteral("Translate"), QStringLiteral("Dịch")) };
        // This order must match allCases<OCRResultMode>(), since refresh ticks tab i by entry i of
        // that list; otherwise the wrong tab would light up.
        const OCRResultMode modes[4]
            = { OCRResultMode::text, OCRResultMode::table, OCRResultMode::info, OCRResultMode::translate };
        for (int i = 0; i < 4; ++i) {
            tabs[i] = new ResultHUDViewLocal::ModeTab(titles[i], bar);
            const OCRResultMode mode = modes[i];
            connect(tabs[i], &QAbstractButton::clicked, this, [this, mode] {
                if (session)
                    session->setMode(mode);
                // The button is checkable, so a click on the current tab unticks it; this refresh
                // ticks it again from the session's mode.
                refresh();
            });
            row->addWidget(tabs[i]);
        }
        header->addWidget(bar);
    }
    auto* closeButton = new CloseButton(this);
    connect(closeButton, &QAbstractButton::clicked, this, [this] {
        if (closeAction)
            closeAction();
    });
    header->addWidget(closeButton);
    auto* headerHost = new QWidget(this);
    headerHost->setLayout(header);
    header->setContentsMargins(0, 0, 0, 0);
    // 24 is the left and right margin of 12 together: a panel 600 wide leaves 576 for header, pane
    // and footer.
    headerHost->setFixedWidth(width - 24);
    column->addWidget(headerHost);

    // Every pane built so far stays in this layout; hidden widgets take no room in it.
    paneSlot = new QVBoxLayout;
    paneSlot->setContentsMargins(0, 0, 0, 0);
    paneSlot->setSpacing(10);
    column->addLayout(paneSlot);

    auto* footerHost = new QWidget(this);
    footerHost->setFixedWidth(width - 24);
    auto* footerColumn = new QVBoxLayout(footerHost);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(8);
    auto* hairline = new ResultHUDViewLocal::Hairline(footerHost);
    hairline->setFixedHeight(1);
    footerColumn->addWidget(hairline);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    const QFont hintFont = Theme::nsUIFont(11, Theme::Weight::regular);
    struct Hint {
        QString keys;
        QString en, vi;
    };
    QList<Hint> hints;
    // In a sandbox the controller does not take Ctrl+Return, so its hint is left out too.
    if (!setup.sandboxed)
        hints.append({ QStringLiteral("Ctrl+Return"), QStringLiteral("Paste straight into the open app"),
            QStringLiteral("Dán thẳng vào app đang mở") });
    hints.append({ QStringLiteral("Shift"), QStringLiteral("Add regions to join"),
        QStringLiteral("Chọn thêm vùng để nối") });
    hints.append(
        { QStringLiteral("Alt"), QStringLiteral("Keep source image"), QStringLiteral("Giữ kèm ảnh gốc") });
    int hintsWidth = 0;
    for (int i = 0; i < hints.size(); ++i) {
        if (i > 0) {
            footer->addSpacing(8);
            hintsWidth += 8;
        }
        auto* keys = new FooterKbd(hints[i].keys, footerHost);
        auto* label = new PaneLabel(Lang::pick(hints[i].en, hints[i].vi), hintFont, true, footerHost);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        footer->addWidget(keys);
        footer->addWidget(label);
        // Adds up the key cap, its label and two layout gaps. The total only decides where the
        // summary goes; it sets no widget's size.
        hintsWidth += keys->sizeHint().width() + label->sizeHint().width() + 2 * footer->spacing();
    }
    footer->addStretch(1);
    summaryLabel = new PaneLabel(QString(), hintFont, true, footerHost);
    footerColumn->addLayout(footer);
    // Linux key names are longer than key symbols: when the hints leave no room, the summary
    // takes a line of its own, right-aligned, instead of cutting a hint short.
    const int summaryWidth
        = QFontMetrics(hintFont).horizontalAdvance(QStringLiteral("000 lines · 0 table · 00.0 s"));
    // The summary is measured on a fixed sample, so the choice is made once and does not change
    // with the counts. At width 600 there are 576 pixels: hints of 400 and a summary of 160 need
    // 568 and share a line, while hints of 410 need 578 and do not.
    if (hintsWidth + 8 + summaryWidth > width - 24) {
        auto* second = new QHBoxLayout;
        second->addStretch(1);
        second->addWidget(summaryLabel);
        footerColumn->addLayout(second);
    } else {
        footer->addSpacing(8);
        footer->addWidget(summaryLabel);
    }
    column->addWidget(footerHost);

    if (s)
        connect(s, &OCRSession::changed, this, &ResultHUDView::refresh);
    // Fills the labels and builds the first pane now, so that the view has its full size when the
    // controller measures it.
    refresh();
}

QString ResultHUDView::title() const
{
    // A flash message replaces the usual title for as long as the session holds one.
    if (session && session->flash)
        return *session->flash;
    return Lang::pick(QStringLiteral("Copied to clipboard"), QStringLiteral("Đã chép vào clipboard"));
}

QString ResultHUDView::summary() const
{
    if (!session)
        return {};
    return summaryText(session->isQR, static_cast<int>(session->qrPayloads.size()), session->lineCount(),
        session->tableCount(), session->elapsed, Lang::shared().current());
}

// Brings up the pane of the session's mode, reusing one built earlier where there is one. It reads
// the session without a test, so callers must check it first, as refresh does.
void ResultHUDView::buildPane()
{
    const OCRResultMode mode = session->mode;
    // Refresh runs at each change of the session, so most calls with an unchanged mode end here.
    if (builtMode == mode && currentPane)
        return;
    // The old pane and its note are hidden first, so that the layout counts the new ones alone.
    if (currentPane)
        currentPane->hide();
    if (noteBelow)
        noteBelow->hide();
    builtMode = mode;
    // A QR result uses slot 0 whatever the mode, so a mode change there comes back to the same
    // pane. Otherwise the slot is the mode's place in the list, the same order as the tabs.
    const int index = session->isQR ? 0 : static_cast<int>(allCases<OCRResultMode>().indexOf(mode));
    if (panes[index]) {
        currentPane = panes[index];
        noteBelow = notes[index];
        currentPane->show();
        if (noteBelow)
            noteBelow->show();
        return;
    }
    const int width = static_cast<int>(setup.width) - 24;
    noteBelow = nullptr;
    if (session->isQR) {
        currentPane = new QRPane(session, width, this);
    } else {
        switch (mode) {
        case OCRResultMode::text:
            currentPane = new TextPane(session, width, setup.textMaxHeight, this);
            break;
        case OCRResultMode::table:
            currentPane = new TablePane(session, width, this);
            break;
        case OCRResultMode::info:
            currentPane = new InfoPane(session, width, this);
            break;
        case OCRResultMode::translate:
            // A translator given in the setup takes the place of the shared one.
            currentPane = new TranslatePane(
                session, width, setup.translator ? *setup.translator : Translator::shared(), this);
            break;
        }
        // In text mode no note is added here; the other three modes get one when the grab also
        // held QR codes.
        if (!session->qrPayloads.isEmpty() && mode != OCRResultMode::text)
            noteBelow = new QRNote(session, this);
    }
    // Kept for the next visit to this mode. A null note is stored as well and means that the pane
    // has none.
    panes[index] = currentPane;
    notes[index] = noteBelow;
    paneSlot->addWidget(currentPane);
    if (noteBelow)
        paneSlot->addWidget(noteBelow);
}

void ResultHUDView::refresh()
{
    if (!session)
        return;
    titleLabel->setText(title());
    summaryLabel->setText(summary());
    for (int i = 0; i < 4; ++i)
        if (tabs[i])
            tabs[i]->setChecked(allCases<OCRResultMode>().value(i) == session->mode);
    buildPane();
    // A kept pane catches up with what changed while it was hidden.
    {
        // Only the visible pane is refreshed. A QRPane matches none of these casts, as its rows
        // are built once and do not change.
        if (auto* text = qobject_cast<TextPane*>(currentPane))
            text->refresh();
        else if (auto* table = qobject_cast<TablePane*>(currentPane))
            table->refresh();
        else if (auto* info = qobject_cast<InfoPane*>(currentPane))
            info->refresh();
        else if (auto* translate = qobject_cast<TranslatePane*>(currentPane))
            translate->refresh();
    }
}

void ResultHUDView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    QColor ground = Ed::background().resolve(this);
    // Slightly see-through, which relies on the translucent background set in the constructor;
    // that also leaves the corners outside the rounded shape clear.
    ground.setAlphaF(0.96f);
    painter.fillPath(path, ground);
    painter.setPen(QPen(Ed::line().resolve(this), 1));
    painter.drawPath(path);
}

void ResultHUDView::mousePressEvent(QMouseEvent* event)
{
    // A press on an empty part of the panel moves the panel, whether or not it has the focus.
    if (event->button() == Qt::LeftButton) {
        if (dragged)
            dragged();
        // The window system carries out the move. The controller's event filter sees the resulting
        // Move event and takes the new position as its anchor. A window without a native handle
        // yet has nothing to move.
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// The signal lets ResultHUDController fit the panel window to the new content size.
void ResultHUDView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit sizeChanged(size());
}
