/*
 * Builds the Automation page: example links that are copied by a click, and a button that installs
 * script commands. The constructor takes the examples from URLSchemeRouter and splits them by
 * featuredLinks(): matches go into the main content, the others into the extra part. Both kinds
 * become LinkRow buttons kept in rows, and the text() of a row is its link, the key by which
 * linkRow() and copy() find it. Only the row copied last carries the "Copied" mark, and
 * installScriptCommands() reports its outcome in the status line.
 */
#include "KivShell/Settings/AutomationSettingsView.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Files/FileViewer.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivShell/Settings/ScriptCommands.h"
#include "KivShell/Settings/SettingsButton.h"
#include "KivShell/Settings/SettingsForm.h"
#include "KivShell/Settings/SettingsNote.h"
#include "KivShell/Settings/SettingsPalette.h"
#include "KivShell/Support/URLSchemeRouter.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace AutomationSettingsLocal {

// One example link: the link in the monospaced face on the left, its title (or "Copied") on the
// right, on a rounded navy/mist panel; the whole row takes clicks.
class LinkRow : public QAbstractButton {
public:
    LinkRow(QString link, QString title, QWidget* parent)
        : QAbstractButton(parent)
        , link(std::move(link))
        , title(std::move(title))
    {
        // text() serves as the row's key; the painting uses the link member. The plain name link
        // would mean the constructor's parameter here, which has already been moved from, hence
        // this->.
        setText(this->link);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // An entry such as "…?then=save" is a pattern and not a whole link. It gets no tooltip and
        // no hand cursor, and copy() ignores a click on it by the same prefix test.
        const bool copyable = this->link.startsWith(QLatin1String("vantle://"));
        setToolTip(copyable ? Lang::pick(QStringLiteral("Click to copy"), QStringLiteral("Bấm để chép"))
                            : QString());
        if (copyable)
            setCursor(Qt::PointingHandCursor);
    }
    // Only the flag changes; the words are chosen in trailingText() at the repaint that update()
    // asks for.
    void setCopied(bool on)
    {
        copiedNow = on;
        update();
    }
    QString trailingText() const
    {
        return copiedNow ? Lang::pick(QStringLiteral("Copied"), QStringLiteral("Đã chép")) : title;
    }
    QSize sizeHint() const override
    {
        // One line of the monospaced font with 7 pixels above and below, so a font 16 high gives a
        // row of 30. The vertical policy is Fixed, which makes this the actual height, while the
        // width of 400 may grow or shrink.
        return { 400, 7 + QFontMetrics(Theme::nsMonoFont(12, Theme::Weight::medium)).height() + 7 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Appearance::isDark(this);
        QPainterPath panel;
        panel.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(panel, SettingsPalette::navyMist(dark));
        // Both texts share this box, drawn from opposite edges without clipping or shortening. The
        // link is drawn second, so in a narrow row it lies over the title.
        const QRectF inner = QRectF(rect()).adjusted(10, 0, -10, 0);
        painter.setFont(Theme::nsUIFont(12, Theme::Weight::regular));
        painter.setPen(SettingsPalette::fogSlate(dark));
        painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, trailingText());
        painter.setFont(Theme::nsMonoFont(12, Theme::Weight::medium));
        painter.setPen(SettingsPalette::snowInk(dark));
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, link);
    }

private:
    QString link;
    QString title;
    bool copiedNow = false;
};

} // namespace AutomationSettingsLocal

// The order here is the order of the rows on the page. An entry must equal the link of an example
// exactly: one without a match produces no row, and the example it was meant for would land in the
// extra part.
const QStringList& AutomationSettingsView::featuredLinks()
{
    static const QStringList links { QStringLiteral("vantle://grab/area"),
        QStringLiteral("vantle://grab/scrolling"), QStringLiteral("vantle://grab/delayed=10"),
        QStringLiteral("vantle://ocr"), QStringLiteral("…?then=save") };
    return links;
}

AutomationSettingsView::AutomationSettingsView(QWidget* parent)
    : SettingsPage(Lang::pick(QStringLiteral("Automation"), QStringLiteral("Tự động hoá")), true, parent)
{
    const bool dark = Appearance::isDark(parent ? parent : this);
    // The four values go into a single arg() call, which replaces the markers in one pass, so a
    // percent sign inside an inserted text is not taken for a marker.
    auto* intro = new QLabel(
        QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3; font-family:'%4'; "
                       "font-weight:500\">vantle://</span>")
            .arg(SettingsPalette::fogSlate(dark).name(),
                Lang::pick(
                    QStringLiteral("Call from your desktop's launcher, a keyboard-shortcut daemon or a shell "
                                   "script with "),
                    QStringLiteral(
                        "Gọi từ trình khởi chạy của màn hình, trình phím tắt hoặc tập lệnh shell bằng "
                        "link ")),
                SettingsPalette::snowInk(dark).name(),
                Theme::nsMonoFont(12, Theme::Weight::medium).family()));
    intro->setFont(Theme::nsUIFont(12, Theme::Weight::regular));
    intro->setWordWrap(true);
    addContent(intro);

    const QList<URLSchemeRouter::Example> examples = URLSchemeRouter::examples();
    // Both groups of rows are made here, so each row gets the click handler and an entry in rows.
    // The link is captured by value because the example belongs to a list that ends with the
    // constructor.
    const auto makeRow = [this](const URLSchemeRouter::Example& example) {
        auto* row = new AutomationSettingsLocal::LinkRow(example.link, example.title, this);
        connect(row, &QAbstractButton::clicked, this, [this, link = example.link] { copy(link); });
        rows << row;
        return row;
    };
    auto* featured = new QVBoxLayout;
    featured->setSpacing(6);
    for (const QString& key : featuredLinks()) {
        // The outer loop runs over the keys, which gives the order of featuredLinks() and not that
        // of the router. The break keeps it to one row per key.
        for (const URLSchemeRouter::Example& example : examples) {
            if (example.link == key) {
                featured->addWidget(makeRow(example));
                break;
            }
        }
    }
    addContent(featured);

    auto* install = new SettingsButton(Lang::pick(QStringLiteral("Install launcher script commands…"),
        QStringLiteral("Cài tập lệnh cho trình khởi chạy…")));
    install->setObjectName(QStringLiteral("installScripts"));
    install->setToolTip(
        Lang::pick(QStringLiteral("Creates one script per link and shows the folder. Add them to "
                                  "your launcher's menu, bind them to keys in your "
                                  "keyboard-shortcut daemon (sxhkd, xbindkeys), or run them from a "
                                  "shell."),
            QStringLiteral(
                "Tạo một tập lệnh cho mỗi link rồi mở thư mục. Thêm chúng vào menu của trình khởi chạy, gán "
                "phím trong trình phím tắt (sxhkd, xbindkeys), hoặc chạy từ shell.")));
    connect(install, &QAbstractButton::clicked, this, &AutomationSettingsView::installScriptCommands);
    auto* installBox = new QVBoxLayout;
    installBox->setSpacing(6);
    installBox->addWidget(install, 0, Qt::AlignLeft);
    // Kept as a member because installScriptCommands() fills it in after a click.
    status = SettingsForm::statusLine();
    installBox->addWidget(status);
    addContent(installBox);

    auto* others = new QVBoxLayout;
    others->setSpacing(6);
    for (const URLSchemeRouter::Example& example : examples) {
        // The exact complement of the loop above, so an example is shown either among the featured
        // rows or here, not in both.
        if (!featuredLinks().contains(example.link))
            others->addWidget(makeRow(example));
    }
    addExtra(others);
    addExtra(new SettingsNote(
        Lang::pick(QStringLiteral("Click a link to copy it. Add ?then=save, copy, thumbnail, upload or "
                                  "editor to any capture link."),
            QStringLiteral("Bấm vào link để chép. Thêm ?then=save, copy, thumbnail, upload hoặc editor "
                           "vào link chụp bất kỳ.")),
        false));
}

// Compares the whole link, case included, and returns null when no row has it.
QAbstractButton* AutomationSettingsView::linkRow(const QString& link) const
{
    for (QAbstractButton* row : rows) {
        if (row->text() == link)
            return row;
    }
    return nullptr;
}

void AutomationSettingsView::copy(const QString& link)
{
    if (!link.startsWith(QLatin1String("vantle://")))
        return;
    Clipboard::copyString(link);
    copiedLink = link;
    // All rows are told, not just the clicked one, so the mark leaves the row copied before. The
    // cast relies on makeRow putting nothing but LinkRow objects into the list.
    for (QAbstractButton* row : std::as_const(rows))
        static_cast<AutomationSettingsLocal::LinkRow*>(row)->setCopied(row->text() == link);
}

void AutomationSettingsView::installScriptCommands()
{
    const bool dark = Appearance::isDark(this);
    const std::optional<QString> data = AppSettings::appSupportDirectory();
    // Without a support directory nothing is installed, and the code goes on with a Result whose
    // folder is empty. That is why the folder message below can fall back to the name "Script
    // Commands".
    const ScriptCommands::Result result
        = data ? ScriptCommands::install(*data) : ScriptCommands::Result { {}, {}, {}, true };
    QString text;
    // Starts from the neutral colour on each click, so the red of an earlier failure does not stay
    // on after a success.
    QColor color = SettingsPalette::fogSlate(dark);
    if (result.folderFailed) {
        text = Lang::pick(
            QStringLiteral("Could not create the folder %1."), QStringLiteral("Không tạo được thư mục %1."))
                   .arg(result.folder.isEmpty() ? QStringLiteral("Script Commands") : result.folder);
        color = Theme::red();
    } else if (!result.failures.isEmpty()) {
        // If even one script fails, the message names the failures and leaves out those that were
        // written. The folder is revealed only when there are no failures.
        text = Lang::pick(
            QStringLiteral("Could not write %1 in %2."), QStringLiteral("Không ghi được %1 trong %2."))
                   .arg(result.failures.join(QStringLiteral(", ")), result.folder);
        color = Theme::red();
    } else {
        text = Lang::pick(QStringLiteral("%1 written to %2."), QStringLiteral("Đã ghi %1 vào %2."))
                   .arg(Lang::count(result.written.size(), QStringLiteral("script"),
                            QStringLiteral("scripts"), QStringLiteral("tập lệnh")),
                       result.folder);
        FileViewer::reveal(result.folder);
    }
    status->setText(text);
    status->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(color.name()));
    status->show();
}
