// The screen-access step of the onboarding view, and the notice the practice steps show in its
// place while access is missing.
#include "KivShell/Onboarding/WelcomeView.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/UI/EdButton.h"
#include "KivKit/UI/EdSurface.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Onboarding/PermissionPromise.h"
#include "KivShell/Onboarding/PermissionStepRow.h"
#include "KivShell/Onboarding/WelcomeBanner.h"
#include "KivShell/Onboarding/WelcomeModel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace WelcomeViewPermissionLocal {

// Scales the alpha the colour already has instead of replacing it, so a translucent token stays
// proportionally lighter: alpha 0.5 faded by 0.6 gives 0.3, while an opaque colour simply takes
// the factor. Factors are expected between 0 and 1. The colour is passed by value, so the caller's
// copy is unchanged.
QColor faded(QColor color, double alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// A text link in the accent colour.
class LinkLabel : public QLabel {
public:
    // The text is a plain string with no anchor in it, so QLabel's own link handling has nothing
    // to act on; the hand cursor here and the release handler below make it behave like a link.
    LinkLabel(const QString& text, std::function<void()> open, QWidget* parent)
        : QLabel(text, parent)
        , open(std::move(open))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Lets QLabel finish its own handling first and only then runs the callback, so nothing of
    // this label is touched after code that may change the window. An empty callback makes the
    // click do nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (open)
            open();
    }

private:
    // Set once by the constructor. It is owned by the label, so whatever it captures must either
    // be held by value or outlive the label.
    std::function<void()> open;
};

} // namespace WelcomeViewPermissionLocal

// Draws one of three states: no access, access limited by Wayland, or full access. The state picks
// the mascot, heading, explanation and checklist; the four promises are the same in every state.
// permissionActions() and permissionFooter() then add the status row and the privacy line, so the
// order of the addWidget calls on the column is the order on screen.
void WelcomeView::buildPermissionStep(QBoxLayout* column, QWidget* parent)
{
    using namespace WelcomeViewPermissionLocal;
    // What X11 gives: any client may read the screen, so there is nothing to ask for or switch on.
    // A Wayland session's X server (XWayland) holds only X11 programs; without an X server there is
    // no capture at all.
    const bool granted = model.granted();
    // Matters only without access, where it tells a first visit from one where "Check again" has
    // already been pressed.
    const bool asked = model.asked();
    // True only together with granted. With no access in a Wayland session it is false, so the
    // step reports missing capture, not limited capture. The condition chains below rely on this:
    // they can test either flag first and still land in the right state.
    const bool wayland = granted && model.waylandSession();

    auto* header = new QWidget(parent);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(16);
    // The "saved" mood is kept for full access; limited access shows the same mood as none.
    headerRow->addWidget(
        new KivMascotView(granted && !wayland ? KivMood::saved : KivMood::ready, 68, true, header), 0,
        Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    // From here to the end of the method this local hides the title() method, which is why the
    // heading is made with label() and its own font.
    const QString title = !granted ? Lang::pick(QStringLiteral("Screen capture is unavailable"),
                              QStringLiteral("Chưa chụp được màn hình"))
        : wayland
        ? Lang::pick(QStringLiteral("Screen capture is limited"), QStringLiteral("Chụp màn hình bị giới hạn"))
        : Lang::pick(QStringLiteral("Screen capture is ready"), QStringLiteral("Chụp màn hình đã sẵn sàng"));
    // The colour is resolved once, against this view, and the label keeps it. A change of
    // appearance reaches it only when the view is built again.
    words->addWidget(label(title, Theme::nsUIFont(24, Theme::Weight::bold), Ed::text().resolve(this), true,
        Qt::AlignLeft, 0, header));
    const QString why = !granted
        ? Lang::pick(QStringLiteral("Vantle reads the screen through the X server, and none answers here."),
            QStringLiteral("Vantle đọc màn hình qua máy chủ X, nhưng ở đây chưa có máy chủ X nào trả lời."))
        : wayland
        ? Lang::pick(
            QStringLiteral("This session runs Wayland. Vantle reads the screen through XWayland, which "
                           "holds only X11 programs."),
            QStringLiteral("Phiên này chạy Wayland. Vantle đọc màn hình qua XWayland, nơi chỉ có các chương "
                           "trình X11."))
        : Lang::pick(
            QStringLiteral("On X11 every program may read the screen, so there is nothing to switch on. "
                           "Vantle reads it only when you take a shot and never records it in the "
                           "background."),
            QStringLiteral(
                "Trên X11, chương trình nào cũng được đọc màn hình nên không có gì phải bật. Vantle "
                "chỉ đọc màn hình khi bạn bấm chụp và không bao giờ ghi hình chạy ngầm."));
    QLabel* explanation = label(why, Theme::nsUIFont(14, Theme::Weight::regular),
        Ed::textMuted().resolve(this), true, Qt::AlignLeft, 0, header);
    explanation->setObjectName(QStringLiteral("permissionExplanation"));
    // The line height can only be set through rich text, so the plain text is read back from the
    // label, escaped and wrapped. Escaping has to come before the wrapping: a "<" or "&" in a
    // translation then shows as itself, while the surrounding div still works as markup.
    explanation->setText(
        QStringLiteral("<div style=\"line-height: 120%\">%1</div>").arg(explanation->text().toHtmlEscaped()));
    // Names the format outright, so the display does not depend on QLabel guessing from the string
    // whether it is markup.
    explanation->setTextFormat(Qt::RichText);
    words->addWidget(explanation);
    headerRow->addLayout(words, 1);
    column->addWidget(header);

    auto* promises = new QWidget(parent);
    auto* grid = new QGridLayout(promises);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(14);
    // The order here is the reading order of the grid below, left to right and then down. An entry
    // added or removed also needs the loop's limit of 4 changed.
    const std::pair<WelcomeGlyph::Kind, QString> items[] = {
        { WelcomeGlyph::Kind::cameraViewfinder,
            Lang::pick(QStringLiteral("Reads the screen only when you take a shot"),
                QStringLiteral("Chỉ đọc màn hình khi bạn bấm chụp")) },
        { WelcomeGlyph::Kind::lockLaptop,
            Lang::pick(QStringLiteral("Your images are saved on your computer"),
                QStringLiteral("Ảnh lưu ngay trên máy bạn")) },
        { WelcomeGlyph::Kind::textViewfinder,
            Lang::pick(QStringLiteral("Text recognition runs on your computer, offline"),
                QStringLiteral("Nhận diện chữ chạy trên máy, không gửi đi đâu")) },
        { WelcomeGlyph::Kind::cloudSlash,
            Lang::pick(QStringLiteral("Nothing is uploaded unless you press Share"),
                QStringLiteral("Không tải gì lên trừ khi bạn bấm Chia sẻ")) },
    };
    // Index to cell: 0 and 1 fill the first row, 2 and 3 the second. For i = 3, 3 / 2 = 1 and 3 %
    // 2 = 1, the lower right cell.
    for (int i = 0; i < 4; ++i)
        grid->addWidget(
            new PermissionPromise(items[i].first, items[i].second, promises), i / 2, i % 2, Qt::AlignTop);
    // Equal stretch on both columns shares the spare width evenly, so a longer promise on one side
    // does not claim all of it.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addWidget(promises);

    // One checklist row. done and current are separate flags, and a row may have neither, which is
    // how steps still to come and plain remarks are passed on.
    struct Fact {
        QString text;
        bool done;
        bool current;
    };
    QList<Fact> facts;
    if (!granted) {
        // The asked flag moves the emphasis. Before the first check, row 1 is current and the
        // others are neither; afterwards row 1 is done and rows 2 and 3 are current together, as
        // logging in again and reopening belong to one errand.
        facts = {
            { Lang::pick(QStringLiteral("Check again below"), QStringLiteral("Bấm Kiểm tra lại bên dưới")),
                asked, !asked },
            { Lang::pick(
                  QStringLiteral("Log in to an X11 session"), QStringLiteral("Đăng nhập một phiên X11")),
                false, asked },
            { Lang::pick(
                  QStringLiteral("Come back and reopen Vantle"), QStringLiteral("Quay lại và mở lại Vantle")),
                false, asked },
        };
    } else if (wayland) {
        // Fixed flags, since asked plays no part once access exists: what works is done, and the
        // limit and its remedy are both marked current.
        facts = {
            { Lang::pick(QStringLiteral("X11 programs can be captured"),
                  QStringLiteral("Chụp được các chương trình X11")),
                true, false },
            { Lang::pick(QStringLiteral("Wayland windows come out black in shots"),
                  QStringLiteral("Cửa sổ Wayland sẽ bị đen trong ảnh chụp")),
                false, true },
            { Lang::pick(
                  QStringLiteral("To capture everything, log in to an X11 session (such as “GNOME on Xorg”)"),
                  QStringLiteral("Muốn chụp được tất cả, hãy đăng nhập phiên X11 (ví dụ “GNOME on Xorg”)")),
                false, true },
        };
    } else {
        // Nothing is left to do here, so no row is current. The last one is only a remark about
        // other sessions and therefore is not marked done either.
        facts = {
            { Lang::pick(QStringLiteral("This session runs X11: every window can be captured"),
                  QStringLiteral("Phiên này chạy X11: chụp được mọi cửa sổ")),
                true, false },
            { Lang::pick(QStringLiteral("No switch in system settings, no restart"),
                  QStringLiteral("Không cần bật công tắc nào, không cần mở lại")),
                true, false },
            { Lang::pick(QStringLiteral(
                             "In a Wayland session only X11 programs would show; Wayland windows come out "
                             "black"),
                  QStringLiteral(
                      "Trong phiên Wayland chỉ thấy các chương trình X11; cửa sổ Wayland sẽ bị đen")),
                false, false },
        };
    }
    auto* panelContent = new QWidget;
    auto* checklist = new QVBoxLayout(panelContent);
    checklist->setContentsMargins(16, 16, 16, 16);
    checklist->setSpacing(13);
    // Counts from 1 because n is also the number given to the row and the end of its object name;
    // the list itself is read at n - 1. Three facts give permissionRow1 to permissionRow3.
    for (int n = 1; n <= facts.size(); ++n) {
        const Fact& fact = facts.at(n - 1);
        auto* row = new PermissionStepRow(n, fact.text, fact.done, fact.current, panelContent);
        row->setObjectName(QStringLiteral("permissionRow%1").arg(n));
        checklist->addWidget(row);
    }
    column->addWidget(new EdSurface(14, panelContent, parent));

    column->addWidget(permissionActions(parent));
    column->addWidget(permissionFooter(parent));
}

// Works out the same three states from the model again, so it needs nothing from
// buildPermissionStep() but a parent. The result is a row with the status pill on the left and,
// only without access, a single button on the right.
QWidget* WelcomeView::permissionActions(QWidget* parent)
{
    using namespace WelcomeViewPermissionLocal;
    const bool granted = model.granted();
    const bool asked = model.asked();
    const bool wayland = granted && model.waylandSession();
    auto* actionsRow = new QWidget(parent);
    auto* row = new QHBoxLayout(actionsRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    // Size, font and padding are common to all states; the branches below fill in just the three
    // colours. The glyph and outline are not set, so they keep the defaults of
    // WelcomeBanner::Style.
    WelcomeBanner::Style pill;
    pill.glyphSize = 9;
    pill.font = Theme::nsUIFont(13, Theme::Weight::semibold);
    pill.radius = 8;
    pill.padding = QMargins(12, 8, 12, 8);
    pill.spacing = 7;
    pill.maxWidth = 320;
    // Must be tested before granted: wayland implies granted, so in the other order this branch
    // would never run and limited access would look like full access.
    if (wayland) {
        pill.glyphColor = [](const QWidget* w) { return Ed::warning().resolve(w); };
        pill.textColor = [](const QWidget* w) { return Ed::text().resolve(w); };
        pill.fill = [](const QWidget*) { return faded(Theme::sun(), 0.2); };
    } else if (granted) {
        pill.glyphColor = [](const QWidget*) { return Theme::green(); };
        pill.textColor = [](const QWidget*) { return Theme::green(); };
        pill.fill = [](const QWidget*) { return faded(Theme::green(), 0.12); };
    } else {
        // Both shades come from the same muted token, at 0.6 for the glyph and 0.12 for the fill.
        // They are functions of a widget, so the token is resolved against the widget passed in
        // and not fixed while this row is built.
        pill.glyphColor = [](const QWidget* w) { return faded(Ed::textMuted().resolve(w), 0.6); };
        pill.textColor = [](const QWidget* w) { return Ed::textMuted().resolve(w); };
        pill.fill = [](const QWidget* w) { return faded(Ed::textMuted().resolve(w), 0.12); };
    }
    // Follows the same precedence as the colours, with asked splitting the last case: after a
    // check that found nothing, the pill points to the next move instead of repeating the state.
    const QString status = wayland
        ? Lang::pick(QStringLiteral("Only X11 windows"), QStringLiteral("Chỉ chụp được cửa sổ X11"))
        : granted ? Lang::pick(QStringLiteral("Capture is available"), QStringLiteral("Chụp được ngay"))
        : asked   ? Lang::pick(QStringLiteral("Still none? Reopen in an X11 session"),
                QStringLiteral("Vẫn chưa có? Mở lại trong phiên X11"))
                  : Lang::pick(QStringLiteral("No X server"), QStringLiteral("Chưa có máy chủ X"));
    auto* statusPill = new WelcomeBanner(status, pill, actionsRow);
    statusPill->setObjectName(QStringLiteral("permissionStatus"));
    row->addWidget(statusPill, 0, Qt::AlignVCenter);
    // The stretch pushes the button to the right edge. It can shrink to nothing when the pill is
    // long, so the fixed spacing after it keeps a gap between the two.
    row->addStretch(1);
    row->addSpacing(8);
    if (!granted) {
        // No settings pane grants anything here: looking again, then reopening, is the way.
        auto* button = asked
            ? new EdButton(Lang::pick(QStringLiteral("Quit & reopen"), QStringLiteral("Thoát và mở lại")),
                KivButtonKind::primary, 32, actionsRow)
            : new EdButton(Lang::pick(QStringLiteral("Check again"), QStringLiteral("Kiểm tra lại")),
                KivButtonKind::primary, 32, actionsRow);
        // The name follows the button's role, so a lookup for "allow" finds nothing once asked is
        // set, and one for "relaunch" finds nothing before.
        button->setObjectName(asked ? QStringLiteral("relaunch") : QStringLiteral("allow"));
        // Neither a click nor the Tab key moves keyboard focus to the button.
        button->setFocusPolicy(Qt::NoFocus);
        if (asked) {
            connect(button, &QAbstractButton::clicked, this, [this] {
                if (actions.relaunch)
                    actions.relaunch();
            });
        } else {
            connect(button, &QAbstractButton::clicked, this, [this] {
                // Recorded before the request, so a refused request, or a missing callback, still
                // takes the step on to "Quit & reopen" when it is next built.
                model.setAsked(true);
                // A positive answer is not stored as it is; it only prompts the model to read the
                // state afresh, and that reading is what setGranted() receives. If the callback is
                // empty or returns false, granted keeps its value.
                if (actions.requestScreenCapture && actions.requestScreenCapture())
                    model.setGranted(model.readGranted());
            });
        }
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    return actionsRow;
}

// Ends the step with a line on privacy: a link when there is a page to open, otherwise the same
// words as muted text saying there is none.
QWidget* WelcomeView::permissionFooter(QWidget* parent)
{
    using namespace WelcomeViewPermissionLocal;
    auto* footer = new QWidget(parent);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QFont font = Theme::nsUIFont(13, Theme::Weight::regular);
    const QColor muted = Ed::textMuted().resolve(this);
    // The statement and the dot after it are added together, so outside a sandbox the row starts
    // directly with the privacy text and has no stray separator.
    if (Distribution::isSandboxed()) {
        row->addWidget(label(Lang::pick(QStringLiteral("The only system permission Vantle asks for."),
                                 QStringLiteral("Quyền hệ thống duy nhất Vantle cần.")),
            font, muted, false, Qt::AlignLeft, 0, footer));
        row->addWidget(label(QStringLiteral("·"), font, muted, false, Qt::AlignLeft, 0, footer));
    }
    const QString linkText = Lang::pick(
        QStringLiteral("How Vantle handles your data"), QStringLiteral("Vantle xử lý dữ liệu thế nào"));
    // Asked once per build. A missing callback and a callback with no page both end as an empty
    // optional and take the same branch below. The local hides the member called page.
    const std::optional<QUrl> page = actions.privacyPage ? actions.privacyPage() : std::nullopt;
    if (page) {
        // The URL is copied into the callback because the optional is gone by the time of a click.
        // The openPage callback, in contrast, is looked up at click time through this.
        auto* link = new LinkLabel(
            linkText,
            [this, url = *page] {
                if (actions.openPage)
                    actions.openPage(url);
            },
            footer);
        link->setObjectName(QStringLiteral("privacyLink"));
        link->setFont(font);
        // Works on a copy of the label's palette and replaces only the text colour, leaving its
        // other roles as they were. This link is not made by label(), so font and colour are set
        // by hand.
        QPalette palette = link->palette();
        palette.setColor(QPalette::WindowText, Theme::accent());
        link->setPalette(palette);
        row->addWidget(link);
    } else {
        auto* none = label(linkText
                + Lang::pick(
                    QStringLiteral(": no page in this build"), QStringLiteral(": bản này chưa có trang")),
            font, muted, false, Qt::AlignLeft, 0, footer);
        // Shares the link's object name, so a lookup finds this entry in either case; only one of
        // the two is ever created.
        none->setObjectName(QStringLiteral("privacyLink"));
        row->addWidget(none);
    }
    row->addStretch(1);
    return footer;
}

// Stands in for the exercise when buildCaptureStep() or buildGrabStep() finds no access; both
// return right after adding it. Its button leads back to the screen-access step, where the remedy
// is spelled out.
QWidget* WelcomeView::permissionNotice(QWidget* parent)
{
    auto* notice = new QWidget(parent);
    auto* stack = new QVBoxLayout(notice);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    WelcomeBanner::Style style;
    style.glyph = WelcomeGlyph::Kind::exclamationTriangleFill;
    style.glyphSize = 16;
    style.glyphColor = [](const QWidget* w) { return Ed::warning().resolve(w); };
    style.font = Theme::nsUIFont(14, Theme::Weight::regular);
    style.textColor = [](const QWidget* w) { return Ed::text().resolve(w); };
    // Qualified in full because this method, unlike the others here, has no using directive for
    // the local namespace. One hue serves twice: faint at 0.2 as fill, stronger at 0.7 as outline.
    style.fill = [](const QWidget*) { return WelcomeViewPermissionLocal::faded(Theme::sun(), 0.2); };
    style.outline = [](const QWidget*) { return WelcomeViewPermissionLocal::faded(Theme::sun(), 0.7); };
    style.radius = 10;
    style.padding = QMargins(14, 10, 14, 10);
    style.maxWidth = 420;
    auto* banner = new WelcomeBanner(
        Lang::pick(QStringLiteral("Screen capture needs an X server, and none answers here."),
            QStringLiteral("Chụp màn hình cần máy chủ X, nhưng ở đây chưa có máy chủ X nào trả lời.")),
        style, notice);
    banner->setObjectName(QStringLiteral("permissionNotice"));
    stack->addWidget(banner, 0, Qt::AlignHCenter);
    auto* allow = new EdButton(Lang::pick(QStringLiteral("What to do…"), QStringLiteral("Cách khắc phục…")),
        KivButtonKind::primary, 32, notice);
    allow->setObjectName(QStringLiteral("allowScreenCapture"));
    allow->setFocusPolicy(Qt::NoFocus);
    // Step 1 is the screen-access step. The move goes through the callback, so the view does not
    // change its own step; with no callback the click has no effect.
    connect(allow, &QAbstractButton::clicked, this, [this] {
        if (actions.onSelectStep)
            actions.onSelectStep(1);
    });
    stack->addWidget(allow, 0, Qt::AlignHCenter);
    return notice;
}
