/*
 * Builds the bug report panel and carries data between its widgets and the model. Edits go
 * straight to the model's setters, and the model's changed() leads back to refresh(), which
 * rewrites the context rows and decides which groups are shown. A save takes a copy of the report
 * on the main thread, writes it on a global queue, then returns to the main queue to record,
 * reveal and announce the result. The saving flag spans that whole trip, so saves from one view do
 * not overlap.
 */
#include "KivPlus/BugReport/BugReportView.h"

#include "KivKit/Files/DialogFolder.h"
#include "KivKit/Files/FileViewer.h"
#include "KivKit/Kiv.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/BugReport/BugReportModel.h"
#include "KivPlus/Kit/DotGrid.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Kit/PlusColors.h"
#include "KivPlus/Kit/PlusGroup.h"
#include "KivPlus/Kit/PlusHeader.h"
#include "KivPlus/Kit/PlusLabel.h"
#include "KivPlus/Kit/PlusSegment.h"
#include "KivPlus/Kit/PlusSplit.h"
#include "KivPlus/Kit/PlusTextArea.h"
#include "KivPlus/PlusTools.h"
#include "KivPlus/Shared/PlusLang.h"
#include "KivPlus/Shared/PlusToast.h"
#include "Platform/MainQueue.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace BugReportViewLocal {

using PlusLang::pick;

// The report's image fitted inside 28-point margins with rounded corners, over the dotted backdrop.
class Preview : public DotGrid {
public:
    Preview(const QImage& image, QWidget* parent)
        : DotGrid(parent)
        , image(image)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    // The base class paints the dots first; the image goes over them with a second painter.
    void paintEvent(QPaintEvent* event) override
    {
        DotGrid::paintEvent(event);
        // A null image has no size to fit, so only the backdrop is left.
        if (image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF area = QRectF(rect()).adjusted(28, 28, -28, -28);
        // Scales up as well as down. In an 856 × 656 widget the area is 800 × 600, so a 1600 ×
        // 1000 image becomes 800 × 500 and, once centred, starts at y = 78, 50 below the margin.
        const QSizeF fitted = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        // Drawing an image has no corner radius of its own, so the rounding comes from clipping to
        // the target's rounded outline.
        QPainterPath clip;
        clip.addRoundedRect(target, 8, 8);
        painter.setClipPath(clip);
        painter.drawImage(target, image);
    }

private:
    QImage image;
};

// The context card: the rows, then the copy buttons.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the centre of the 1-wide pen on pixel middles. On a 200-wide
        // card the path runs from 0.5 to 199.5, and the line covers exactly 0 to 200 without being
        // cut at the edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(shape, Ed::background().resolve(this));
        painter.setPen(QPen(Ed::line().resolve(this), 1));
        painter.drawPath(shape);
    }
};

// The side panel's backdrop.
class Side : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is resolved at each paint, so a new appearance needs only a repaint here,
        // unlike the rows' text.
        QPainter(this).fillRect(rect(), Ed::surfaceAlt().resolve(this));
    }
};

} // namespace BugReportViewLocal

// Runs the dialog modally and returns only when it closes. Cancelling gives none, which
// saveBundle() takes as a request to do nothing.
std::function<std::optional<QString>(QWidget*)> BugReportView::askFolder
    = [](QWidget* parent) -> std::optional<QString> {
    QFileDialog dialog(
        parent, BugReportViewLocal::pick("Save to folder…", "Lưu vào thư mục…"), DialogFolder::saveFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, BugReportViewLocal::pick("Choose", "Chọn"));
    // The empty check guards the first() below, which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
};

// The model must not be null: it is read throughout to fill the widgets with their starting
// values. The text areas get their text only here; refresh() leaves them alone, so typing is never
// overwritten by the changed() it causes.
BugReportView::BugReportView(BugReportModel* model, QWidget* parent)
    : QWidget(parent)
    , reportModel(model)
{
    using namespace BugReportViewLocal;
    // Ownership passes to the view here, so the model is destroyed along with it.
    model->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* toFolder
        = new PlusButton(pick("Save to folder…", "Lưu vào thư mục…"), PlusHeaderButtonStyle { false }, this);
    auto* save = new PlusButton(pick("Save bundle", "Lưu gói"), PlusHeaderButtonStyle { true }, this);
    save->setToolTip(pick("Saves image.png, context.md and context.json into your Screenshots folder",
        "Lưu image.png, context.md và context.json vào thư mục ảnh chụp"));
    // The lambdas fix the choice of folder. Connected directly, clicked would hand its checked
    // flag to saveBundle() as chooseFolder.
    connect(toFolder, &QAbstractButton::clicked, this, [this] { saveBundle(true); });
    connect(save, &QAbstractButton::clicked, this, [this] { saveBundle(false); });
    header = new PlusHeader(
        pick("Bug report bundle", "Gói báo lỗi 1 chạm"), QString(), { toFolder, save }, this);
    column->addWidget(header);

    // The preview gets its own shared copy of the image, and refresh() never replaces it.
    QScrollArea* scroller = PlusSplit::addBody(*column, *this, new Preview(model->shot()->image, this), 380);
    auto* side = new Side(scroller);
    auto* panel = new QVBoxLayout(side);
    panel->setContentsMargins(14, 14, 14, 14);
    panel->setSpacing(14);

    auto* templateGroup = new PlusGroup(pick("Template", "Mẫu"), 6, side);
    // The choices carry the enum's integer values (plain 0, jira 1, github 2), and the handler
    // below casts them back. Each entry must therefore come from BugTemplate itself.
    picker
        = new PlusSegment({ { QVariant::fromValue(int(BugTemplate::plain)), pick("Simple", "Đơn giản") },
                              { QVariant::fromValue(int(BugTemplate::jira)), QStringLiteral("Jira") },
                              { QVariant::fromValue(int(BugTemplate::github)), QStringLiteral("GitHub") } },
            QVariant::fromValue(int(model->bugTemplate())), 0, templateGroup);
    connect(picker, &PlusChoice::selectionChanged, this,
        [this](const QVariant& value) { reportModel->setTemplate(static_cast<BugTemplate>(value.toInt())); });
    templateGroup->addWidget(picker);
    panel->addWidget(templateGroup);

    auto* noteGroup = new PlusGroup(pick("Note", "Ghi chú"), 6, side);
    note = new PlusTextArea(pick("What went wrong?", "Lỗi gì?"), model->note(), 2, 4, noteGroup);
    connect(note, &PlusTextArea::textEdited, model, &BugReportModel::setNote);
    noteGroup->addWidget(note);
    panel->addWidget(noteGroup);

    // Kept as a member, like the actual group, because refresh() hides the whole group with its
    // heading. Hiding does not clear the text, so it is there again when the template changes
    // back.
    expectedGroup = new PlusGroup(pick("Expected", "Kết quả mong đợi"), 6, side);
    expected = new PlusTextArea(QString(), model->expected(), 2, 3, expectedGroup);
    connect(expected, &PlusTextArea::textEdited, model, &BugReportModel::setExpected);
    expectedGroup->addWidget(expected);
    panel->addWidget(expectedGroup);
    actualGroup = new PlusGroup(pick("Actual", "Kết quả thực tế"), 6, side);
    actual = new PlusTextArea(QString(), model->actual(), 2, 3, actualGroup);
    connect(actual, &PlusTextArea::textEdited, model, &BugReportModel::setActual);
    actualGroup->addWidget(actual);
    panel->addWidget(actualGroup);

    auto* card = new Card(side);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(12, 12, 12, 12);
    cardColumn->setSpacing(0);
    rows = new PlusLabel(QString(), Theme::nsMonoFont(12, Theme::Weight::medium), Ed::text(), card);
    rows->setWordWrap(true);
    // Set explicitly so that the label does not guess the format from its content; refresh()
    // escapes the rows' text to match.
    rows->setTextFormat(Qt::RichText);
    rows->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cardColumn->addWidget(rows);
    auto* copies = new QHBoxLayout;
    copies->setContentsMargins(0, 8, 0, 0);
    copies->setSpacing(6);
    auto* copyMarkdown
        = new PlusButton(pick("Copy Markdown", "Chép Markdown"), PlusChipStyle { true, 24 }, card);
    auto* copyImage
        = new PlusButton(pick("Copy with image", "Chép kèm ảnh"), PlusChipStyle { false, 24 }, card);
    connect(copyMarkdown, &QAbstractButton::clicked, model, &BugReportModel::copyMarkdown);
    connect(copyImage, &QAbstractButton::clicked, model, &BugReportModel::copyWithImage);
    copies->addWidget(copyMarkdown);
    copies->addWidget(copyImage);
    copies->addStretch(1);
    cardColumn->addLayout(copies);
    panel->addWidget(card);

    // One parent for the message and the button, so refresh() can hide both in one call.
    urlRow = new QWidget(side);
    auto* urlLine = new QHBoxLayout(urlRow);
    urlLine->setContentsMargins(0, 0, 0, 0);
    urlLine->setSpacing(8);
    auto* noURL
        = new PlusLabel(pick("No browser URL in this capture.", "Lần chụp này chưa có URL trình duyệt."),
            Theme::nsUIFont(12, Theme::Weight::regular), Ed::textMuted(), urlRow);
    noURL->setWordWrap(true);
    urlLine->addWidget(noURL, 1);
    urlLine->addSpacing(4);
    // In a sandboxed build the button is not created and readURL stays null, so callers of
    // readURLButton() must allow for that.
    if (!Distribution::isSandboxed()) {
        readURL = new PlusButton(pick("Read URL", "Lấy URL"), PlusChipStyle { false, 24 }, urlRow);
        connect(readURL, &QAbstractButton::clicked, model, &BugReportModel::readBrowserURL);
        urlLine->addWidget(readURL, 0, Qt::AlignVCenter);
    }
    panel->addWidget(urlRow);
    panel->addStretch(1);
    // Handed over only once its layout is set: a scroll area does not show a widget whose layout
    // is added afterwards.
    scroller->setWidget(side);

    connect(model, &BugReportModel::changed, this, &BugReportView::refresh);
    // The keys' colour is baked into the rows' text, so a change of appearance writes them anew.
    Appearance::follow(this, [this] { refresh(); });
    // Comes last because refresh() uses the header, both answer groups, the rows label and the URL
    // row, which must all exist by then.
    refresh();
}

// Rebuilds everything shown from the model's current state and changes nothing in the model, so it
// can run at any time and as often as needed.
void BugReportView::refresh()
{
    const ShotContext context = reportModel->context();
    header->setSubtitle(context.appName.value_or(QString()));
    const bool answers = reportModel->bugTemplate() != BugTemplate::plain;
    expectedGroup->setVisible(answers);
    actualGroup->setVisible(answers);
    const QString lime = PlusColors::limeText().resolve(this).name();
    QString html;
    for (const BugReportModel::Row& row : reportModel->rows()) {
        // The three values go into a single arg() call, which replaces them in one pass, so a "%1"
        // typed in a note stays as typed. Escaping comes before the line breaks are put in; the
        // other way round, the break tags would be escaped too and show as text.
        html += QStringLiteral(
            "<div style=\"margin:2px 0; line-height:140%\"><span style=\"color:%1\">%2: </span>%3</div>")
                    .arg(lime, row.first.toHtmlEscaped(),
                        row.second.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    }
    rows->setText(html);
    // An empty address counts as none, so the offer to read one stays.
    urlRow->setVisible(!context.url || context.url->isEmpty());
}

// Reads the model and not the label, so the text is free of markup and escapes. A value with line
// breaks of its own spans several lines.
QString BugReportView::contextText() const
{
    QStringList lines;
    for (const BugReportModel::Row& row : reportModel->rows())
        lines << row.first + QStringLiteral(": ") + row.second;
    return lines.join(QLatin1Char('\n'));
}

// isHidden() reports only what refresh() asked for. isVisible() would also be false while the
// window itself is not on screen; showsURLRow() relies on the same difference.
bool BugReportView::showsAnswers() const
{
    return !expectedGroup->isHidden();
}

QString BugReportView::shownSubtitle() const
{
    return header->shownSubtitle();
}

bool BugReportView::showsURLRow() const
{
    return !urlRow->isHidden();
}

// Returns before the files are written; the outcome arrives through saveFinished(). No signal
// comes when a save is already running or the chooser is cancelled.
void BugReportView::saveBundle(bool chooseFolder)
{
    using BugReportViewLocal::pick;
    if (saving)
        return;
    QString base;
    if (chooseFolder) {
        // Called through a copy, so that replacing askFolder during the call does not destroy the
        // function being run. An empty function counts as a cancelled choice.
        const auto chooser = askFolder;
        const std::optional<QString> chosen = chooser ? chooser(this) : std::nullopt;
        if (!chosen)
            return;
        base = *chosen;
    } else {
        base = AppSettings::shared().saveFolderURL() + QStringLiteral("/BugReports");
    }
    // Set only after the last early return; set sooner, a cancelled chooser would block later
    // saves.
    saving = true;
    const BugReportModel::Bundle bundle = reportModel->bundle();
    const ShotPtr shot = reportModel->shot();
    // The view may be closed while the worker writes. The guarded pointer is tested only on the
    // main queue, and the captured shot stays alive without the view.
    QPointer<BugReportView> self(this);
    GlobalQueue::async([self, bundle, base, shot] {
        // Creates missing parent folders as well, and accepts a folder that is already there.
        QDir().mkpath(base);
        const std::optional<QString> folder = BugReportModel::save(bundle, base);
        MainQueue::async([self, folder, shot] {
            if (self)
                self->saving = false;
            if (!folder) {
                PlusToast::show(pick("Could not save the bundle", "Không lưu được gói báo lỗi"), std::nullopt,
                    KivMood::error);
            } else {
                // The path is set before the history hook runs, so the hook finds it on the shot.
                // The file name has to match the one the bundle is written with.
                shot->fileURL = *folder + QStringLiteral("/image.png");
                if (const auto record = Kiv::shared().recordHistory)
                    record(shot);
                FileViewer::reveal(*folder);
                PlusToast::show(pick("Bug report saved", "Đã lưu gói báo lỗi"), QFileInfo(*folder).fileName(),
                    KivMood::saved);
            }
            // Tested again, as the calls above may have led to the view's closing. The signal goes
            // out for both outcomes, with none for a failure.
            if (self)
                emit self->saveFinished(folder);
        });
    });
}

void BugReportView::install()
{
    // The view is created without a parent, so whoever receives it must take ownership; the model
    // goes with the view.
    PlusTools::shared().bugReport = [](EditorWindowController& editor, std::function<void()>) -> QWidget* {
        return new BugReportView(new BugReportModel(editor));
    };
}

void BugReportView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Ed::background().resolve(this));
}
