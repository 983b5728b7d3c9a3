/*
 * Builds the widgets once and then redraws their contents from the recorder, which holds the list;
 * the view keeps just its rows and a cache of thumbnails by step id. A change of steps or language
 * goes to rebuild, which makes new rows and ends in refreshTexts; a change of the recording state
 * goes straight to refreshTexts, which also renews the summary through showSummary. Thumbnails are
 * drawn on a background queue and handed back on the main queue, where the row is looked up again
 * by id.
 */
#include "KivPlus/Steps/StepsView.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/PromptKeys.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Kit/PlusCheckBox.h"
#include "KivPlus/Kit/PlusHeader.h"
#include "KivPlus/Kit/PlusLabel.h"
#include "KivPlus/Shared/PlusWindow.h"
#include "KivPlus/Steps/Step.h"
#include "KivPlus/Steps/StepRow.h"
#include "KivPlus/Steps/StepsExport.h"
#include "KivPlus/Steps/StepsRecorder.h"
#include "Platform/MainQueue.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace StepsViewLocal {

// A 1-point rule in the line colour.
class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Ed::line().resolve(this)); }
};

} // namespace StepsViewLocal

// Every widget has to exist before the closing rebuild call, because refreshTexts writes to the
// header, the labels, the chips and the progress bar without null checks.
StepsView::StepsView(StepsRecorder& recorder, QWidget* parent)
    : QWidget(parent)
    , recorder(recorder)
{
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header = new PlusButton(QString(), PlusHeaderButtonStyle { false }, this);
    connect(header, &QAbstractButton::clicked, this, [this] {
        // The constructor's parameter has the same name as the member and is not captured, so the
        // member is reached through this. The state is read at click time, which lets one button
        // both finish and resume.
        if (this->recorder.isRecording())
            this->recorder.stop();
        else
            recordMore();
    });
    titleBar = new PlusHeader(QStringLiteral("Kiv Steps"), QString(), { header }, this);
    column->addWidget(titleBar);

    auto* body = new QWidget(this);
    content = new QStackedLayout(body);
    emptyText = new PlusLabel(QString(), Theme::nsUIFont(13, Theme::Weight::regular), Ed::textMuted(), body);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    // Added first, so it is page 0 of the stack and the filled list is page 1; refreshTexts
    // switches pages by these numbers.
    content->addWidget(emptyText);
    auto* filled = new QWidget(body);
    auto* filledColumn = new QVBoxLayout(filled);
    filledColumn->setContentsMargins(0, 0, 0, 0);
    filledColumn->setSpacing(0);
    summary = new PlusLabel(QString(), Theme::nsUIFont(12, Theme::Weight::regular), Ed::textMuted(), filled);
    summary->setWordWrap(true);
    summary->setTextFormat(Qt::PlainText);
    summary->setContentsMargins(16, 10, 16, 10);
    // Room for two lines, 3 spare points and the 10-point margins above and below: with a line
    // spacing of 15 that is 30 + 3 + 20 = 53.
    summary->setMaximumHeight(QFontMetrics(summary->font()).lineSpacing() * 2 + 3 + 20);
    filledColumn->addWidget(summary);
    scroller = new QScrollArea(filled);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    listHost = new QWidget(scroller);
    list = new QVBoxLayout(listHost);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    scroller->setWidget(listHost);
    // Must follow setWidget, which turns background filling on for the widget it is given. With
    // both fills off, the colour painted by paintEvent shows behind the rows.
    listHost->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);
    filledColumn->addWidget(scroller, 1);
    content->addWidget(filled);
    column->addWidget(body, 1);
    column->addWidget(new StepsViewLocal::Rule(this));

    exportBar = new QWidget(this);
    exportBar->setFixedHeight(50);
    auto* bar = new QHBoxLayout(exportBar);
    bar->setContentsMargins(16, 0, 16, 0);
    bar->setSpacing(6);
    // The button's handler outlives this helper, so it takes the kind by value. Buttons are
    // appended to chips in call order, and refreshTexts labels them by index: long image 0, PDF 1,
    // Markdown 2, HTML 3.
    const auto chip = [&](bool primary, Export kind) {
        auto* button = new PlusButton(QString(), PlusChipStyle { primary, 26 }, exportBar);
        connect(button, &QAbstractButton::clicked, this, [this, kind] { exportSteps(kind); });
        bar->addWidget(button);
        chips << button;
    };
    chip(true, Export::longImage);
    chip(false, Export::pdf);
    chip(false, Export::markdown);
    chip(false, Export::html);
    footer = new PlusCheckBox(exportBar);
    footer->setFont(Theme::nsUIFont(12, Theme::Weight::regular));
    // Set before the toggled signal is connected, so loading the stored choice does not write it
    // back.
    footer->setChecked(StepsExport::footerEnabled());
    connect(footer, &QCheckBox::toggled, this, [](bool on) { StepsExport::setFooterEnabled(on); });
    bar->addWidget(footer);
    bar->addStretch(1);
    hint = new PlusLabel(QString(), Theme::nsUIFont(12, Theme::Weight::regular), Ed::textMuted(), exportBar);
    progress = new QProgressBar(exportBar);
    // An empty range makes the bar a busy indicator, as the export reports no progress.
    progress->setRange(0, 0);
    progress->setFixedSize(60, 6);
    progress->setTextVisible(false);
    progress->hide();
    bar->addWidget(hint);
    bar->addWidget(progress);
    column->addWidget(exportBar);

    connect(&recorder, &StepsRecorder::stepsChanged, this, &StepsView::rebuild);
    connect(&recorder, &StepsRecorder::recordingChanged, this, &StepsView::refreshTexts);
    connect(&Lang::shared(), &Lang::currentChanged, this, &StepsView::rebuild);
    rebuild();
}

PlusWindow* StepsView::openWindow()
{
    // A new view is made on each call, so its thumbnail cache starts empty and the images are
    // drawn again.
    return PlusWindow::present(QStringLiteral("KivPlus.steps"), QStringLiteral("Kiv Steps"), true,
        new StepsView(StepsRecorder::shared()), 820, 640);
}

StepsRecorder::KeepAnswer StepsView::askKeep(int count)
{
    using Answer = StepsRecorder::KeepAnswer;
    QMessageBox alert(QMessageBox::Question, QStringLiteral("Vantle"),
        Lang::pick(QStringLiteral("Keep the %1 not exported yet?").arg(subtitle(count)),
            QStringLiteral("Giữ %1 chưa xuất?").arg(subtitle(count))),
        QMessageBox::NoButton);
    alert.setInformativeText(Lang::pick(
        QStringLiteral("A new recording starts with an empty list: steps you start over from are lost."),
        QStringLiteral("Lần ghi mới bắt đầu với danh sách trống: các bước cũ sẽ mất nếu bắt đầu lại.")));
    QPushButton* keep = alert.addButton(
        Lang::pick(QStringLiteral("Keep and record more"), QStringLiteral("Giữ và ghi tiếp")),
        QMessageBox::AcceptRole);
    QPushButton* discard
        = alert.addButton(Lang::pick(QStringLiteral("Start over"), QStringLiteral("Bắt đầu lại")),
            QMessageBox::DestructiveRole);
    QPushButton* cancel = alert.addButton(
        Lang::pick(QStringLiteral("Cancel"), QStringLiteral("Huỷ")), QMessageBox::RejectRole);
    PromptKeys::assign(alert, keep, cancel);
    QAbstractButton* answer = PromptKeys::exec(alert);
    // Whatever is neither of the first two buttons, including no button at all, counts as cancel,
    // so discarding takes an explicit choice.
    return answer == keep ? Answer::keep : answer == discard ? Answer::discard : Answer::cancel;
}

QString StepsView::subtitle(int count)
{
    return Lang::count(count, QStringLiteral("step"), QStringLiteral("steps"), QStringLiteral("bước"));
}

// Only the first line of a step's text is used, and a step without text gets its number as a name:
// "Open settings\nthen wait" followed by an empty step gives "1. Open settings · 2. Step 2".
QString StepsView::summaryLine(const QList<Step*>& steps)
{
    QStringList entries;
    for (int i = 0; i < steps.size(); ++i) {
        const QString text = steps.at(i)->text();
        const QString shown = text.isEmpty()
            ? Lang::pick(QStringLiteral("Step "), QStringLiteral("Bước ")) + QString::number(i + 1)
            : text.section(QLatin1Char('\n'), 0, 0);
        entries << QString::number(i + 1) + QStringLiteral(". ") + shown;
    }
    return entries.join(QStringLiteral(" · "));
}

// The C locale keeps the digits the same under every user locale. Dots separate the time because
// Windows does not allow colons in file names.
QString StepsView::timestampedName(const QString& base, const QDateTime& time)
{
    return base + QLatin1Char(' ') + QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

QString StepsView::summaryText() const
{
    // The label itself may hold a shortened text; showSummary keeps the full line in the tooltip.
    return summary->toolTip();
}

// Lays out at most three lines to learn whether the text fits. If a third line exists, everything
// from the start of the second line is elided to one line's width: with a break after 40 of 120
// characters, the first 40 stay whole and the other 80 are cut to fit. Otherwise the text is
// returned unchanged.
QString StepsView::twoLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    int secondStart = -1;
    for (int n = 0; n < 3; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides where this line breaks, and so where the next createLine begins.
        line.setLineWidth(width);
        if (n == 1)
            secondStart = line.textStart();
        if (n == 2) {
            layout.endLayout();
            // The rest does not fit: the second line ends in an ellipsis, never half a line shown.
            const QString rest = text.mid(secondStart);
            return text.left(secondStart) + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
        }
    }
    layout.endLayout();
    return text;
}

void StepsView::showSummary()
{
    const QString full = summaryLine(recorder.steps());
    const int width = summary->contentsRect().width();
    summary->setToolTip(full);
    // Before the first layout the width can be zero or less, which leaves nothing to measure
    // against; the full text is set then, and resizeEvent cuts it once there is a width.
    summary->setText(width > 0 ? twoLines(full, summary->font(), width) : full);
}

void StepsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showSummary();
}

QString StepsView::shownSubtitle() const
{
    return titleBar->shownSubtitle();
}

bool StepsView::showsEmptyState() const
{
    return content->currentWidget() == emptyText;
}

// Discards the rows and makes one for each step in list order, so a row's index matches the step's
// position.
void StepsView::rebuild()
{
    // Rows are rebuilt from the list; thumbnails stay with their step's id.
    for (StepRow* row : std::as_const(rowList))
        row->deleteLater();
    rowList.clear();
    // takeAt hands over the layout item, which must be deleted here; that does not delete the row
    // widget. The loop also removes the stretch added by the previous rebuild.
    while (QLayoutItem* item = list->takeAt(0))
        delete item;
    const QList<Step*>& steps = recorder.steps();
    for (int i = 0; i < steps.size(); ++i) {
        Step* step = steps.at(i);
        // The delete callback keeps the id, since a position would become wrong once the list
        // changes.
        const QUuid id = step->id;
        auto* row = new StepRow(
            i, *step, thumbnails.value(id), [this, id] { deleteStep(id); }, listHost);
        connect(step, &Step::textChanged, this, [this] { showSummary(); });
        list->addWidget(row);
        rowList << row;
        // A missing cache entry gives a null image, so only steps whose thumbnail has not arrived
        // yet start a load.
        if (!row->hasThumbnail())
            loadThumbnail(*row);
    }
    // Takes up the spare height so that a short list stays at the top.
    list->addStretch(1);
    refreshTexts();
}

// Brings texts and states in line with the recorder, the language and the exporting flag. It keeps
// the rows, so it is enough when only one of these states changes.
void StepsView::refreshTexts()
{
    const QList<Step*>& steps = recorder.steps();
    titleBar->setSubtitle(subtitle(static_cast<int>(steps.size())));
    if (recorder.isRecording()) {
        header->setText(Lang::pick(QStringLiteral("Finish recording"), QStringLiteral("Kết thúc ghi")));
        header->setToolTip(QString());
    } else {
        header->setText(Lang::pick(QStringLiteral("Record more"), QStringLiteral("Ghi thêm")));
        header->setToolTip(Lang::pick(QStringLiteral("Keeps these steps and records new ones after them"),
            QStringLiteral("Giữ các bước này và ghi tiếp phía sau")));
    }
    header->updateGeometry();
    emptyText->setText(Lang::pick(QStringLiteral("No steps yet. Start recording, then capture each screen."),
        QStringLiteral("Chưa có bước nào. Bật ghi rồi chụp từng màn hình.")));
    showSummary();
    content->setCurrentIndex(steps.isEmpty() ? 0 : 1);
    chips.at(0)->setText(Lang::pick(QStringLiteral("Long image"), QStringLiteral("Xuất ảnh dài")));
    chips.at(1)->setText(QStringLiteral("PDF"));
    chips.at(2)->setText(QStringLiteral("Markdown"));
    chips.at(3)->setText(QStringLiteral("HTML"));
    const QString line = QLatin1Char('"') + StepsExport::footerText() + QLatin1Char('"');
    footer->setText(Lang::pick(
        QStringLiteral("\"Made with Vantle\" footer"), QStringLiteral("Chân trang \"Made with Vantle\"")));
    footer->setToolTip(Lang::pick(
        QStringLiteral(
            "Adds a small %1 line at the bottom of PDF, Markdown and HTML exports. Off by default.")
            .arg(line),
        QStringLiteral("Thêm một dòng nhỏ %1 ở cuối file PDF, Markdown, HTML. Mặc định tắt.").arg(line)));
    footer->updateGeometry();
    hint->setText(
        Lang::pick(QStringLiteral("Drag rows to reorder."), QStringLiteral("Kéo hàng để đổi thứ tự.")));
    // Disabling the bar also disables the chips and the footer box in it, so neither an empty list
    // nor a running export can be exported from here.
    exportBar->setEnabled(!steps.isEmpty() && !exporting);
    hint->setVisible(!exporting);
    progress->setVisible(exporting);
}

void StepsView::setExporting(bool on)
{
    // Set first, because refreshTexts reads the flag to choose between the hint and the progress
    // bar.
    exporting = on;
    refreshTexts();
}

// Only the shot, the click and the id go to the background queue, not the step or the row, which
// belong to the main thread. A rebuild before the result arrives finds no cached image and asks
// for it again.
void StepsView::loadThumbnail(StepRow& row)
{
    const StepSnapshot snapshot { row.step().shot, row.step().click, QString() };
    const QUuid id = row.step().id;
    QPointer<StepsView> self(this);
    GlobalQueue::async([self, snapshot, id] {
        QImage thumb = StepRow::makeThumbnail(snapshot);
        MainQueue::async([self, id, thumb] {
            // The window may have closed while the image was drawn; the pointer is tested on the
            // main thread, where widgets are destroyed.
            if (!self)
                return;
            self->thumbnails.insert(id, thumb);
            // Rows may have been replaced since the request, so the image goes to whichever row
            // now shows this step, or just to the cache if none does.
            for (StepRow* row : std::as_const(self->rowList))
                if (row->step().id == id)
                    row->setThumbnail(thumb);
        });
    });
}

void StepsView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Ed::surfaceAlt().resolve(this));
}
