/*
 * Lays out a glyph in a tinted disc beside wrapped text that takes up the remaining width. The
 * disc is a fixed-size widget of its own, and text() reads from the label, so the string is kept
 * in one place.
 */
#include "KivShell/Onboarding/PermissionPromise.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace PermissionPromiseLocal {

// The 32 × 32 circle behind the picture.
class IconDisc : public QWidget {
public:
    explicit IconDisc(WelcomeGlyph::Kind kind, QWidget* parent = nullptr)
        : QWidget(parent)
        , kind(kind)
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor disc = Theme::accent();
        disc.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(QRectF(rect()));
        // 7.5 + 17 + 7.5 = 32, which centres the glyph in the disc.
        WelcomeGlyph::paint(painter, kind, QRectF(7.5, 7.5, 17, 17), Theme::accent(), 1.2);
    }

private:
    WelcomeGlyph::Kind kind;
};

} // namespace PermissionPromiseLocal

PermissionPromise::PermissionPromise(WelcomeGlyph::Kind icon, const QString& text, QWidget* parent)
    : QWidget(parent)
    , label(new QLabel(text, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new PermissionPromiseLocal::IconDisc(icon, this), 0, Qt::AlignTop);
    label->setFont(Theme::nsUIFont(14, Theme::Weight::regular));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Both parts are aligned to the top, so this margin lowers the first line towards the middle
    // of the 32 high disc.
    label->setContentsMargins(0, 6, 0, 0);
    QPalette palette = label->palette();
    // Resolved once, against the parent if there is one, and stored in the label's palette as a
    // fixed colour.
    palette.setColor(QPalette::WindowText, Ed::text().resolve(parent ? parent : this));
    label->setPalette(palette);
    row->addWidget(label, 1);
}

QString PermissionPromise::text() const
{
    return label->text();
}
