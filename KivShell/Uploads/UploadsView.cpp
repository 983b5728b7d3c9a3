/*
 * Shows either the list of uploads or an empty state, with an error banner above, and turns clicks
 * and menu choices into actions on a record. Model resets and error changes lead to refresh(),
 * which picks the page and runs the spinner; language and appearance changes lead to
 * retranslate(), which sets texts and colours and ends in refresh(). The row delegate draws the
 * buttons and reports clicks, while its hover state and spinner angle are fed from here. Deletion
 * passes through confirmDelete() before it reaches the model.
 */
#include "KivShell/Uploads/UploadsView.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Files/WebLink.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/PromptKeys.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/History/ThumbnailCache.h"
#include "KivShell/Uploads/S3Config.h"
#include "KivShell/Uploads/UploadRowDelegate.h"
#include "KivShell/Uploads/Uploader.h"
#include "KivShell/Uploads/UploadsModel.h"

#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace UploadsViewLocal {

// Starts from the widget's current palette, so its other colours stay as they were.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// Tracks the button under the pointer for the row delegate.
class HoverTracker : public QObject {
public:
    // The filter sits on the viewport because that is where an item view receives its mouse
    // events. The view is the parent and so owns the tracker.
    HoverTracker(QListView* view, UploadRowDelegate* delegate)
        : QObject(view)
        , view(view)
        , delegate(delegate)
    {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Empty means no button. A Leave event reaches the comparison below with it still empty,
        // which clears the hover.
        std::optional<std::pair<int, UploadRowDelegate::Button>> now;
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex index = view->indexAt(at);
            if (index.isValid()) {
                if (const auto button = UploadRowDelegate::buttonAt(view->visualRect(index), at))
                    now = std::make_pair(index.row(), *button);
            }
        } else if (event->type() != QEvent::Leave) {
            // Events other than a move or a leave say nothing about the pointer's place, so the
            // hover stays as it is.
            return false;
        }
        // Repaints only when the button changes, not on each pixel the pointer moves within one.
        if (now != delegate->hovered) {
            delegate->hovered = now;
            view->viewport()->setCursor(now ? Qt::PointingHandCursor : Qt::ArrowCursor);
            view->viewport()->update();
        }
        // The event is only observed: false lets the view go on to handle it itself.
        return false;
    }

private:
    QListView* view;
    UploadRowDelegate* delegate;
};

QString uploadShortcuts()
{
    return QKeySequence(Qt::CTRL | Qt::Key_E).toString(QKeySequence::NativeText)
        + Lang::pick(QStringLiteral(" or F2"), QStringLiteral(" hoặc F2"));
}

} // namespace UploadsViewLocal

// `empty` is declared before its two labels in the class and so is built before them, which
// matters because they take it as their parent. The declaration order has to stay that way.
UploadsView::UploadsView(UploadsModel& model, QWidget* parent)
    : QWidget(parent)
    , model(model)
    , delegate(new UploadRowDelegate(this))
    , errorBanner(new QLabel(this))
    , empty(new QWidget(this))
    , emptyTitle(new QLabel(empty))
    , emptyText(new QLabel(empty))
    , rows(new QListView(this))
    , spinner(new QTimer(this))
{
    setMinimumSize(480, 300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    errorBanner->setWordWrap(true);
    errorBanner->setContentsMargins(10, 10, 10, 10);
    errorBanner->setFont(Theme::nsUIFont(12, QFont::Normal));
    errorBanner->setAutoFillBackground(true);
    column->addWidget(errorBanner);

    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch();
    auto* mascot = new KivMascotView(KivMood::ready, 56, false, empty);
    emptyColumn->addWidget(mascot, 0, Qt::AlignHCenter);
    emptyTitle->setFont(Theme::nsUIFont(14, QFont::DemiBold));
    emptyColumn->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    emptyText->setFont(Theme::nsUIFont(12, QFont::Normal));
    emptyText->setWordWrap(true);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setFixedWidth(360);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
    // Created without text; retranslate() at the end of the constructor fills it in.
    setUp = new KivButton(QString(), KivButtonKind::primary, std::nullopt, 30, empty);
    connect(setUp, &QAbstractButton::clicked, this, [] {
        // Looked up at the click, so a handler installed after this view was built is the one
        // used.
        const auto show = Kiv::shared().showSettings;
        show(QStringLiteral("upload"));
    });
    emptyColumn->addWidget(setUp, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();

    rows->setModel(&model);
    rows->setItemDelegate(delegate);
    rows->setFrameShape(QFrame::NoFrame);
    // Lets the view take one row's size for all of them, so the delegate must give every row the
    // same height.
    rows->setUniformItemSizes(true);
    rows->setSelectionMode(QAbstractItemView::NoSelection);
    rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without tracking, moves arrive only while a mouse button is held, and HoverTracker would
    // miss plain hovering.
    rows->setMouseTracking(true);
    // This policy makes the list emit customContextMenuRequested, which leads to showMenu().
    rows->setContextMenuPolicy(Qt::CustomContextMenu);
    rows->viewport()->setAutoFillBackground(false);
    new UploadsViewLocal::HoverTracker(rows, delegate);

    auto* stackHost = new QWidget(this);
    stack = new QStackedLayout(stackHost);
    stack->addWidget(empty);
    stack->addWidget(rows);
    column->addWidget(stackHost, 1);

    // The delegate asks through these callbacks while painting, so it follows the current
    // appearance and needs no knowledge of the uploader.
    delegate->dark = [this] { return isDark(); };
    Uploader* uploader = &model.uploader();
    delegate->thumbnail = [uploader](const UploadRecord& record) {
        // Only files of the uploader's own thumbnail folder: the path comes from a file on disk.
        if (!record.thumbPath || !uploader->ownsThumbnail(*record.thumbPath))
            return QImage();
        return ThumbnailCache::shared().image(*record.thumbPath);
    };
    connect(delegate, &UploadRowDelegate::clicked, this,
        [this](const QModelIndex& index, UploadRowDelegate::Button button) {
            // A copy of the record, because the index does not survive a model reset and the
            // deletion below runs later.
            const UploadRecord record = index.data(UploadsModel::RecordRole).value<UploadRecord>();
            switch (button) {
            case UploadRowDelegate::Button::copy:
                copyLink(record, true);
                break;
            case UploadRowDelegate::Button::open:
                openLink(record);
                break;
            case UploadRowDelegate::Button::remove:
                // The alert opens after the click has been handled.
                QPointer<UploadsView> self(this);
                QTimer::singleShot(0, this, [self, record] {
                    if (self)
                        self->confirmDelete(record);
                });
                break;
            }
        });
    connect(rows, &QListView::customContextMenuRequested, this, &UploadsView::showMenu);
    connect(spinner, &QTimer::timeout, this, [this] {
        // 30 degrees every 80 ms makes 12 steps, or 0.96 s, for a full turn; 330 + 30 wraps to 0.
        delegate->spinnerAngle = std::fmod(delegate->spinnerAngle + 30, 360);
        rows->viewport()->update();
    });
    spinner->setInterval(80);
    connect(&model, &QAbstractItemModel::modelReset, this, &UploadsView::refresh);
    connect(&model, &UploadsModel::errorChanged, this, &UploadsView::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &UploadsView::retranslate);
    // Comes last because it touches the labels, the set-up button and the stack, all of which must
    // exist by now.
    retranslate();
}

KivButton* UploadsView::setUpButton() const
{
    // Asks whether the button would show if this view did, so the answer also holds while the
    // window is hidden. With the list page in front the button's parent is hidden, and the result
    // is null.
    return setUp->isVisibleTo(this) ? setUp : nullptr;
}

bool UploadsView::isDark() const
{
    return Appearance::isDark(this);
}

// Sets the colours along with the texts, so one call serves a change of language and a change of
// appearance.
void UploadsView::retranslate()
{
    const bool dark = isDark();
    emptyTitle->setText(
        Lang::pick(QStringLiteral("No uploads yet"), QStringLiteral("Chưa có ảnh nào được tải lên")));
    emptyText->setText(Lang::pick(QStringLiteral("In the editor press ") + UploadsViewLocal::uploadShortcuts()
            + QStringLiteral(" to upload to your own S3 store. The link is copied for you."),
        QStringLiteral("Trong trình chỉnh sửa, nhấn ") + UploadsViewLocal::uploadShortcuts()
            + QStringLiteral(" để tải lên kho S3 của bạn. Liên kết sẽ được chép sẵn cho bạn.")));
    // Wrapped lines need their full height: the centred column would otherwise cut them.
    emptyText->setMinimumHeight(emptyText->heightForWidth(emptyText->width()));
    UploadsViewLocal::setTextColor(emptyTitle, dark ? Theme::snow() : Theme::ink());
    UploadsViewLocal::setTextColor(emptyText, dark ? Theme::fog() : Theme::slate());
    // Ink on the sun-tinted band; over the dark ground the band is dark too, so the text is light.
    UploadsViewLocal::setTextColor(errorBanner, dark ? Theme::snow() : Theme::ink());
    // Read back after the text colour was set, so that storing the palette with the new background
    // keeps that colour.
    QPalette banner = errorBanner->palette();
    QColor sun = Theme::sun();
    sun.setAlphaF(0.3);
    banner.setColor(QPalette::Window, sun);
    errorBanner->setPalette(banner);
    setUp->setText(Lang::pick(QStringLiteral("Set up upload…"), QStringLiteral("Thiết lập tải lên…")));
    refresh();
    update();
}

// Brings the widgets in line with the model and can be called at any time, as it keeps no state of
// its own.
void UploadsView::refresh()
{
    errorBanner->setText(model.error().value_or(QString()));
    errorBanner->setVisible(model.error().has_value());
    const bool none = model.records().isEmpty();
    stack->setCurrentWidget(none ? empty : static_cast<QWidget*>(rows));
    // The set-up button shows only while the store is not configured, checked when drawn.
    setUp->setVisible(none && !model.uploader().isConfigured());
    // The timer runs only while some deletion is in flight. A running one is not started again,
    // since that would restart its interval and delay the next step.
    if (model.busy().isEmpty())
        spinner->stop();
    else if (!spinner->isActive())
        spinner->start();
    rows->viewport()->update();
}

void UploadsView::changeEvent(QEvent* event)
{
    // retranslate() sets palettes on the child labels, not on this view, so it does not trigger
    // this event again.
    if (event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

void UploadsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Paints the ground for the whole view; the list's viewport does not fill its own background,
    // so this shows behind the rows.
    painter.fillRect(rect(), isDark() ? Theme::night() : Theme::nsPaper());
}

void UploadsView::copyLink(const UploadRecord& record, bool announce)
{
    // The percent-encoded form, so a link with spaces or accented letters can be pasted as a valid
    // URL.
    const QString link = QString::fromUtf8(record.link.toEncoded());
    Clipboard::copyString(link);
    // The row button asks for a toast; the menu copies silently.
    if (!announce)
        return;
    // Copied from the shared object at the time of the call, so the current handler is used.
    const auto toast = Kiv::shared().toast;
    toast(
        Lang::pick(QStringLiteral("Link copied"), QStringLiteral("Đã chép liên kết")), link, KivMood::saved);
}

void UploadsView::openLink(const UploadRecord& record)
{
    WebLink::open(record.link);
}

void UploadsView::confirmDelete(const UploadRecord& record)
{
    bool confirmed = false;
    // Takes the place of the alert altogether: its answer alone decides.
    if (ask) {
        confirmed = ask(record);
    } else {
        QMessageBox alert(QMessageBox::Warning, QStringLiteral("Vantle"),
            Lang::pick(QStringLiteral("Delete this image from your store?"),
                QStringLiteral("Xoá ảnh này khỏi kho lưu trữ của bạn?")),
            QMessageBox::NoButton, window());
        alert.setInformativeText(Lang::pick(QStringLiteral("The link will stop working."),
                                     QStringLiteral("Liên kết sẽ không còn hoạt động."))
            + QLatin1Char('\n') + QString::fromUtf8(record.link.toEncoded()));
        QPushButton* remove = alert.addButton(
            Lang::pick(QStringLiteral("Delete"), QStringLiteral("Xoá")), QMessageBox::DestructiveRole);
        QPushButton* cancel = alert.addButton(
            Lang::pick(QStringLiteral("Cancel"), QStringLiteral("Huỷ")), QMessageBox::RejectRole);
        PromptKeys::assign(alert, cancel, cancel);
        // Only the Delete button counts as a yes; any other result leaves the image alone.
        confirmed = PromptKeys::exec(alert) == remove;
    }
    if (confirmed)
        model.deleteRecord(record);
}

// `position` is in the viewport's coordinates, which is what indexAt() expects and why
// mapToGlobal() is called on the viewport. A click below the last row hits no index and opens no
// menu.
void UploadsView::showMenu(const QPoint& position)
{
    const QModelIndex index = rows->indexAt(position);
    if (!index.isValid())
        return;
    // Copied out because events go on being handled while the menu is open: a model reset in that
    // time would make the index useless, but the actions still hold their record.
    const UploadRecord record = index.data(UploadsModel::RecordRole).value<UploadRecord>();
    QMenu menu(this);
    menu.addAction(Lang::pick(QStringLiteral("Copy link"), QStringLiteral("Chép liên kết")),
        [this, record] { copyLink(record, false); });
    menu.addAction(Lang::pick(QStringLiteral("Open in browser"), QStringLiteral("Mở trong trình duyệt")),
        [this, record] { openLink(record); });
    menu.addSeparator();
    UploadsModel* target = &model;
    menu.addAction(
        Lang::pick(QStringLiteral("Remove from list only"), QStringLiteral("Chỉ xoá khỏi danh sách")),
        [target, record] { target->removeFromList(record); });
    menu.exec(rows->viewport()->mapToGlobal(position));
}
