/*
 * Asks a modal question before an upload and returns the lifetime chosen in it. The constructor
 * builds the texts, the lifetime list and the buttons; run shows the dialog and reads days from
 * the list only after it was accepted. The number of days travels as data of the list's entries,
 * so the labels can be translated without touching the result.
 */
#include "Vantle/Share/ShareConsentDialog.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/PromptKeys.h"
#include "Vantle/Share/ShareService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ShareConsentDialog::ShareConsentDialog(const QString& host, QWidget* parent)
    : QDialog(parent)
    , expiry(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Vantle"));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    auto* message = new QLabel(
        Lang::pick(QStringLiteral("Create a share link?"), QStringLiteral("Tạo liên kết chia sẻ?")), this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto* informative = new QLabel(ShareService::consentText(host), this);
    informative->setWordWrap(true);
    // A label that wraps can shrink to a narrow column; the minimum width keeps the lines
    // readable.
    informative->setMinimumWidth(340);

    // The second argument is the entry's data, the number of days that days() returns.
    expiry->addItem(Lang::pick(QStringLiteral("Expires in 1 day"), QStringLiteral("Hết hạn sau 1 ngày")), 1);
    expiry->addItem(Lang::pick(QStringLiteral("Expires in 7 days"), QStringLiteral("Hết hạn sau 7 ngày")), 7);
    expiry->addItem(
        Lang::pick(QStringLiteral("Expires in 30 days"), QStringLiteral("Hết hạn sau 30 ngày")), 30);
    // Index 2 is the 30-day entry, so this must change along with the order of the entries above.
    expiry->setCurrentIndex(2);
    expiry->setFixedSize(220, 26);

    auto* buttons = new QDialogButtonBox(this);
    // "&" marks a keyboard accelerator in button titles; "&&" shows the character itself.
    QPushButton* go = buttons->addButton(
        Lang::pick(QStringLiteral("Upload && Copy Link"), QStringLiteral("Tải lên && chép liên kết")),
        QDialogButtonBox::AcceptRole);
    buttons->addButton(
        Lang::pick(QStringLiteral("Cancel"), QStringLiteral("Huỷ")), QDialogButtonBox::RejectRole);
    PromptKeys::assign(*this, go);
    // The button box only reports which role was pressed; these connections turn that into the
    // result exec returns.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* text = new QVBoxLayout;
    text->setSpacing(8);
    text->addWidget(message);
    text->addWidget(informative);
    text->addWidget(expiry);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

int ShareConsentDialog::days() const
{
    return expiry->currentData().toInt();
}

std::optional<int> ShareConsentDialog::run(const QString& host)
{
    // The dialog lives on the stack without a parent, so its widgets go when run returns and the
    // lifetime has to be read before that.
    ShareConsentDialog dialog(host);
    dialog.raise();
    dialog.activateWindow();
    // exec runs an event loop of its own: timers and network replies are still handled while the
    // question is open.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.days();
}
