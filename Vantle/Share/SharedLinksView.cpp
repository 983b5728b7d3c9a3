/*
 * Shows the stored links as rows with copy, open and delete buttons, above a picker for the
 * lifetime of new links. The constructor builds the fixed widgets once, without texts; rebuild
 * then fills in texts, colours and rows, and runs again whenever the store or the appearance
 * changes. Nothing is patched in place: code that changes what the rows show sets deletingId or
 * errorText and calls rebuild. A delete click travels through the event loop to deleteLink, on to
 * the service, and back through a callback that rebuilds once more.
 */
#include "Vantle/Share/SharedLinksView.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Files/WebLink.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/Theme.h"
#include "Platform/UserDefaults.h"
#include "Vantle/Share/ShareService.h"
#include "Vantle/Share/ShareStore.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace SharedLinksViewLocal {

// A one-point rule in the colour of the appearance (set by the view).
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("divider"));
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    return line;
}

// Follows the app's own language rather than the system locale, so dates match the texts around
// them. The date is converted to local time first; in English the result starts like "Jul 4,
// 2030", followed by the locale's short time.
QString dateText(const QDateTime& date)
{
    const bool vi = Lang::shared().current() == AppLanguage::vi;
    const QLocale locale(vi ? QStringLiteral("vi_VN") : QStringLiteral("en_US"));
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), vi ? QStringLiteral("d MMM, yyyy") : QStringLiteral("MMM d, yyyy"))
        + QStringLiteral(" ") + locale.toString(local.time(), QLocale::ShortFormat);
}

// The colour is set on the label itself, so it stays slate when rebuild gives the whole view a new
// palette for light or dark.
QLabel* slateLabel(const QString& text, qreal size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::nsUIFont(size, QFont::Normal));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::nsSlate());
    label->setPalette(palette);
    return label;
}

// Native text spells the keys as the platform does, for example "Ctrl+Shift+E" on Windows. It is
// only put into sentences here; no shortcut is registered.
QString shareShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E).toString(QKeySequence::NativeText);
}

} // namespace SharedLinksViewLocal

SharedLinksView::SharedLinksView(ShareStore& store, ShareService& service, QWidget* parent)
    : QWidget(parent)
    , store(store)
    , service(service)
    , expiryDays(service.expiryDays())
    , errorText(store.unreadNotice())
{
    setMinimumSize(480, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header = SharedLinksViewLocal::slateLabel(QString(), 12, this);
    header->setWordWrap(true);
    header->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(header);
    layout->addWidget(SharedLinksViewLocal::divider(this));

    // The placeholder and the scroll area below it take the same stretch, and rebuild shows
    // exactly one of the two, so whichever is visible fills the middle of the window.
    empty = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setSpacing(8);
    emptyLayout->addStretch();
    emptyTitle = new QLabel(empty);
    emptyTitle->setFont(Theme::nsUIFont(14, QFont::DemiBold));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyText = SharedLinksViewLocal::slateLabel(QString(), 12, empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyLayout->addWidget(emptyTitle);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch();
    layout->addWidget(empty, 1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list = new QWidget(scroll);
    rows = new QVBoxLayout(list);
    rows->setContentsMargins(14, 6, 14, 6);
    rows->setSpacing(0);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    // Rebuild needs the scroll area to hide it, but setWidget has moved the list under the area's
    // viewport, so parentWidget would not give it. The pointer is kept as a property on the list
    // instead.
    list->setProperty("scroll", QVariant::fromValue<QObject*>(scroll));
    layout->addWidget(SharedLinksViewLocal::divider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    footer->setSpacing(10);
    footerTitle = new QLabel(this);
    footerTitle->setFont(Theme::nsUIFont(12, QFont::Normal));
    picker = new QComboBox(this);
    picker->setFixedWidth(170);
    errorLabel = new QLabel(this);
    errorLabel->setFont(Theme::nsUIFont(11, QFont::Normal));
    errorLabel->setWordWrap(true);
    // Leaves room for two lines of error text: with a line spacing of 15 the limit is 32 pixels,
    // so a long message cannot push the footer up over the list.
    errorLabel->setMaximumHeight(2 * errorLabel->fontMetrics().lineSpacing() + 2);
    QPalette accent = errorLabel->palette();
    accent.setColor(QPalette::WindowText, Theme::nsAccent());
    errorLabel->setPalette(accent);
    footer->addWidget(footerTitle);
    footer->addWidget(picker);
    footer->addWidget(errorLabel);
    footer->addStretch(1);
    layout->addLayout(footer);

    // Activated fires only for a choice made by the user. Rebuild empties and refills the picker,
    // and with currentIndexChanged each refill would write to the settings.
    connect(picker, &QComboBox::activated, this,
        [this](int index) { setExpiry(picker->itemData(index).toInt()); });
    // Every add or remove in the store arrives here, so no caller has to refresh the view after
    // changing the list.
    connect(&store, &ShareStore::changed, this, &SharedLinksView::rebuild);
    connect(&Appearance::shared(), &Appearance::changed, this, &SharedLinksView::rebuild);
    rebuild();
}

void SharedLinksView::setExpiry(int days)
{
    expiryDays = days;
    // The next link is created with it.
    service.d.setInteger(ShareService::expiryKey, days);
    // Brings the picker in line when the call came from code rather than from the picker itself. A
    // number of days that is not offered gives -1 and leaves the shown choice alone.
    const int index = picker->findData(days);
    if (index >= 0 && picker->currentIndex() != index)
        picker->setCurrentIndex(index);
}

void SharedLinksView::deleteLink(const SharedLink& link)
{
    // One deletion at a time: deletingId holds a single id, and a second request is dropped until
    // the callback has cleared it. The rows disable their buttons as well, but this also covers
    // direct calls and clicks that were already queued.
    if (deletingId)
        return;
    // Past its end of life the service has dropped the link already: it only leaves the list.
    if (link.isExpired()) {
        // No rebuild is needed on this path, since the store's changed signal triggers it.
        store.remove(link.id);
        return;
    }
    // Set before the rebuild, because the new rows read it to show "Deleting…" and to disable
    // their buttons. An earlier error, including the notice about unreadable links, is cleared at
    // the same time.
    deletingId = link.id;
    errorText.reset();
    rebuild();
    // The answer may come after the view has been destroyed; the guarded pointer is then null and
    // the callback does nothing.
    QPointer<SharedLinksView> self(this);
    service.deleteLink(link, [self](bool deleted) {
        if (!self)
            return;
        // Cleared for success and failure alike, otherwise every delete button would stay
        // disabled. The rebuild at the end enables them again and shows the error, if there is
        // one.
        self->deletingId.reset();
        if (!deleted)
            self->errorText
                = Lang::pick(QStringLiteral("Couldn't delete. Check the connection and try again."),
                    QStringLiteral("Không xoá được. Hãy kiểm tra kết nối rồi thử lại."));
        self->rebuild();
    });
}

void SharedLinksView::rebuild()
{
    // The window follows the app's appearance like the other windows, not only the system palette.
    const bool dark = Appearance::isDark(this);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, dark ? Theme::night() : Theme::nsPaper());
    colors.setColor(QPalette::Base, dark ? Theme::night() : Theme::nsPaper());
    colors.setColor(QPalette::WindowText, dark ? Theme::snow() : Theme::ink());
    colors.setColor(QPalette::Text, dark ? Theme::snow() : Theme::ink());
    colors.setColor(QPalette::Button, dark ? Theme::navy() : Theme::mist());
    colors.setColor(QPalette::ButtonText, dark ? Theme::snow() : Theme::ink());
    setPalette(colors);
    setAutoFillBackground(true);
    // Finds both rules by the object name that divider gave them, so a renamed divider would no
    // longer change colour with the appearance.
    for (QFrame* line : findChildren<QFrame*>(QStringLiteral("divider"))) {
        QPalette rule = line->palette();
        rule.setColor(QPalette::Window, dark ? Theme::steel() : Theme::cloud());
        line->setPalette(rule);
    }
    header->setText(
        Lang::pick(QStringLiteral("Links you shared with ") + SharedLinksViewLocal::shareShortcut()
                + QStringLiteral(". Anyone with a link can view the image until it expires or you "
                                 "delete it."),
            QStringLiteral("Các liên kết bạn đã chia sẻ bằng ") + SharedLinksViewLocal::shareShortcut()
                + QStringLiteral(". Ai có liên kết đều xem được ảnh cho đến khi nó hết hạn hoặc bạn "
                                 "xoá nó.")));
    emptyTitle->setText(
        Lang::pick(QStringLiteral("No shared links yet"), QStringLiteral("Chưa có liên kết chia sẻ nào")));
    emptyText->setText(Lang::pick(QStringLiteral("In the editor, press ")
            + SharedLinksViewLocal::shareShortcut() + QStringLiteral(" or the link button to share a shot."),
        QStringLiteral("Trong trình chỉnh sửa, nhấn ") + SharedLinksViewLocal::shareShortcut()
            + QStringLiteral(" hoặc nút liên kết để chia sẻ ảnh.")));
    footerTitle->setText(
        Lang::pick(QStringLiteral("New links expire after"), QStringLiteral("Liên kết mới hết hạn sau")));
    // The entries are refilled because their texts depend on the language. The data beside each
    // text is the lifetime in days, with 0 for a link that does not expire.
    picker->clear();
    picker->addItem(Lang::pick(QStringLiteral("1 day"), QStringLiteral("1 ngày")), 1);
    picker->addItem(Lang::pick(QStringLiteral("7 days"), QStringLiteral("7 ngày")), 7);
    picker->addItem(Lang::pick(QStringLiteral("30 days"), QStringLiteral("30 ngày")), 30);
    picker->addItem(Lang::pick(QStringLiteral("Never"), QStringLiteral("Không bao giờ")), 0);
    // Clearing the picker lost its choice, so it is looked up again by value: 7 days is index 1. A
    // value that is not offered gives -1, which becomes index 0, as -1 would leave the picker
    // blank; expiryDays itself is untouched.
    picker->setCurrentIndex(std::max(0, picker->findData(expiryDays)));
    errorLabel->setText(errorText.value_or(QString()));
    errorLabel->setVisible(errorText.has_value());

    // Taking an item out of a layout hands over its ownership, so both the widget and the item are
    // deleted here. For the stretch at the end widget() is null, and deleting null does nothing.
    // The rows go at once, not later, so this must not run inside a signal from one of their
    // buttons.
    while (QLayoutItem* item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool none = store.links().isEmpty();
    empty->setVisible(none);
    qobject_cast<QWidget*>(list->property("scroll").value<QObject*>())->setVisible(!none);
    for (const SharedLink& link : store.links())
        rows->addWidget(makeRow(link));
    // Pushes the rows to the top when they are fewer than the area can hold.
    rows->addStretch();
}

QWidget* SharedLinksView::makeRow(const SharedLink& link)
{
    // Decided once for the whole row, so caption, colour and buttons agree. A link that expires
    // while the window is open changes its look at the next rebuild.
    const bool expired = link.isExpired();
    auto* row = new QWidget(list);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 3, 0, 3);
    line->setSpacing(10);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* url = new QLabel(row);
    url->setFont(Theme::nsMonoFont(12, QFont::Medium));
    // Cut in the middle at 300 pixels, which keeps the host and the end of the address readable.
    // The tooltip carries the full link.
    url->setText(url->fontMetrics().elidedText(link.url, Qt::ElideMiddle, 300));
    url->setToolTip(link.url);
    if (expired) {
        QPalette slate = url->palette();
        slate.setColor(QPalette::WindowText, Theme::nsSlate());
        url->setPalette(slate);
    }
    QString caption = SharedLinksViewLocal::dateText(link.createdAt) + QStringLiteral("  ·  ");
    if (!link.expiresAt)
        caption += Lang::pick(QStringLiteral("kept until deleted"), QStringLiteral("giữ đến khi bị xoá"));
    else
        caption += (expired ? Lang::pick(QStringLiteral("expired "), QStringLiteral("đã hết hạn "))
                            : Lang::pick(QStringLiteral("expires "), QStringLiteral("hết hạn ")))
            + SharedLinksViewLocal::dateText(*link.expiresAt);
    texts->addWidget(url);
    texts->addWidget(SharedLinksViewLocal::slateLabel(caption, 11, row));
    line->addLayout(texts);
    line->addStretch();

    // An expired link can't be viewed any more, so its row offers only the delete button. The
    // handlers capture a copy of the address, since the reference into the store's list may not
    // outlive later changes.
    if (!expired) {
        auto* copy = new QPushButton(Lang::pick(QStringLiteral("Copy"), QStringLiteral("Chép")), row);
        const QString text = link.url;
        connect(copy, &QPushButton::clicked, row, [text] {
            Clipboard::copyString(text);
            const auto toast = Kiv::shared().toast;
            toast(Lang::pick(QStringLiteral("Link copied"), QStringLiteral("Đã chép liên kết")), std::nullopt,
                KivMood::saved);
        });
        auto* open = new QPushButton(Lang::pick(QStringLiteral("Open"), QStringLiteral("Mở")), row);
        // Strict parsing gives an invalid URL for a malformed address instead of quietly repairing
        // it.
        connect(open, &QPushButton::clicked, row, [text] { WebLink::open(QUrl(text, QUrl::StrictMode)); });
        line->addWidget(copy);
        line->addWidget(open);
    }
    const bool mine = deletingId == link.id;
    auto* remove = new QPushButton(mine ? Lang::pick(QStringLiteral("Deleting…"), QStringLiteral("Đang xoá…"))
                                        : Lang::pick(QStringLiteral("Delete"), QStringLiteral("Xoá")),
        row);
    // Disabled in every row while any deletion runs, not only in the row being deleted.
    remove->setEnabled(!deletingId);
    remove->setObjectName(QStringLiteral("delete"));
    // Runs after the click has been handled: the row is rebuilt by what it starts.
    const SharedLink target = link;
    QPointer<SharedLinksView> self(this);
    // Deleting leads to a rebuild, which destroys this button. Called directly, that would happen
    // while the button is still emitting clicked, so the call is queued and the view is checked
    // again when it runs.
    connect(remove, &QPushButton::clicked, this, [self, target] {
        QMetaObject::invokeMethod(
            self,
            [self, target] {
                if (self)
                    self->deleteLink(target);
            },
            Qt::QueuedConnection);
    });
    line->addWidget(remove);
    return row;
}
