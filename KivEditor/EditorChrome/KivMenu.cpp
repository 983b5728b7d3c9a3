/*
 * Builds the family popover's content once, in the constructor, from the items registered in
 * EditorHooks at that moment. Each item becomes a MenuRow whose click goes through
 * ChromeAccess::dispatch with the model, the close callback and the item's action; with no items,
 * a single line of text takes their place. Items registered later appear only in a menu built
 * afterwards.
 */
#include "KivEditor/EditorChrome/KivMenu.h"

#include "KivEditor/EditorChrome/ChromeAccess.h"
#include "KivEditor/EditorChrome/MenuRow.h"
#include "KivEditor/EditorHooks.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace KivMenuLocal {

// A painted star, so the header's icon needs no widget of its own.
class StarLabel : public QWidget {
public:
    explicit StarLabel(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KivMenu::star(14).paint(painter, QRectF(rect()), Theme::lime());
    }
};

// QLabel draws its text in the palette's WindowText colour. The colour is passed in already
// resolved, so it stays fixed for the label's life, unlike the colours resolved in paintEvent().
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace KivMenuLocal

SVGIcon KivMenu::star(double size)
{
    // The path is drawn in a 24-unit box and scaled to size, so its points run from 2 to 22 and
    // leave a small edge free.
    return SVGIcon({ SVGPiece(QStringLiteral("M12 2l2.2 7.8L22 12l-7.8 2.2L12 22l-2.2-7.8L2 12l7.8-2.2z"),
                       true, false) },
        24, size, 1.8);
}

KivMenu::KivMenu(EditorModel& model, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
{
    using KivMenuLocal::label;
    setFixedWidth(340);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(6, 6, 6, 6);
    stack->setSpacing(0);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(10, 6, 10, 6);
    header->setSpacing(6);
    header->addWidget(new KivMenuLocal::StarLabel(this));
    header->addWidget(label(Lang::pick(QStringLiteral("Kiv tools"), QStringLiteral("Công cụ Kiv")),
        Theme::ui(12, Theme::Weight::semibold), Ed::textMuted().resolve(this), this));
    header->addStretch(1);
    stack->addLayout(header);

    const QList<EditorHookItem> items = EditorHooks::shared().kivMenu;
    if (items.isEmpty()) {
        empty = Lang::pick(
            QStringLiteral("No extra tools are installed."), QStringLiteral("Chưa có công cụ bổ sung nào."));
        auto* text = label(empty, Theme::font(Theme::TextStyle::body), Ed::textMuted().resolve(this), this);
        text->setContentsMargins(10, 10, 10, 10);
        text->setWordWrap(true);
        stack->addWidget(text);
    }
    for (const EditorHookItem& item : items) {
        // Title and subtitle are optional functions, called once here; a missing one gives an
        // empty string. MenuRow treats an empty subtitle like none and keeps no space for it.
        const QString subtitle = item.subtitle ? item.subtitle() : QString();
        auto* row
            = new MenuRow(item.icon, item.title ? item.title() : QString(), subtitle, std::nullopt, this);
        row->setObjectName(item.id);
        // close and action are copied because the item list is gone once the constructor returns.
        // The model is held by reference and must outlive the menu. An empty action still goes
        // through dispatch but runs nothing.
        connect(row, &QAbstractButton::clicked, this, [&model, close, action = item.action] {
            ChromeAccess::dispatch(model, close, [action](EditorWindowController& controller) {
                if (action)
                    action(controller);
            });
        });
        stack->addWidget(row);
    }
}

QList<MenuRow*> KivMenu::rows() const
{
    // Works because each row is created with this menu as its direct parent.
    return findChildren<MenuRow*>(Qt::FindDirectChildrenOnly);
}

void KivMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Ed::surface().resolve(this));
}
