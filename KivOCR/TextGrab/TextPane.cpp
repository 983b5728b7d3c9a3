/*
 * Shows the session's text preview with three option chips above it. The option state lives in the
 * session: a click calls toggle() there, and refresh() copies the flags and the preview back into
 * the chips and the box. Whoever changes the session must therefore see that refresh() runs, or
 * the pane keeps showing the old values.
 */
#include "KivOCR/TextGrab/TextPane.h"

#include "KivKit/Language/Lang.h"
#include "KivOCR/TextGrab/ChipButton.h"
#include "KivOCR/TextGrab/OCRSession.h"
#include "KivOCR/TextGrab/OCRTextBox.h"
#include "KivOCR/TextGrab/QRNote.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TextPane::TextPane(OCRSession* s, int width, double maxHeight, QWidget* parent)
    : QWidget(parent)
    , session(s)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* options = new QHBoxLayout;
    options->setSpacing(6);
    struct Chip {
        QString en, vi, tipEn, tipVi;
        OCRSession::Option option;
    };
    // The order matters: refresh() addresses the chips by index, so joinLines, keepLayout and
    // fixVietnamese must stay at 0, 1 and 2.
    const Chip table[3] = {
        { QStringLiteral("Join broken lines"), QStringLiteral("Nối dòng bị ngắt"),
            QStringLiteral("Re-join lines that were wrapped inside a paragraph"),
            QStringLiteral("Nối các dòng bị ngắt giữa đoạn"), OCRSession::Option::joinLines },
        { QStringLiteral("Keep layout"), QStringLiteral("Giữ bố cục"),
            QStringLiteral("Keep indentation and columns with spaces"),
            QStringLiteral("Giữ thụt lề và cột bằng dấu cách"), OCRSession::Option::keepLayout },
        { QStringLiteral("Fix Vietnamese marks"), QStringLiteral("Sửa dấu tiếng Việt"),
            QStringLiteral("Fix marks the recogniser misread, using Vietnamese syllable rules"),
            QStringLiteral("Sửa dấu bộ nhận dạng đọc sai theo quy tắc âm tiết tiếng Việt"),
            OCRSession::Option::fixVietnamese },
    };
    for (int i = 0; i < 3; ++i) {
        chips[i] = new ChipButton(Lang::pick(table[i].en, table[i].vi), false, false, false, this);
        chips[i]->setToolTip(Lang::pick(table[i].tipEn, table[i].tipVi));
        // Copied out because the table is local to the constructor, while the click handler
        // outlives it.
        const OCRSession::Option option = table[i].option;
        connect(chips[i], &QAbstractButton::clicked, this, [this, option] {
            if (session)
                session->toggle(option);
        });
        options->addWidget(chips[i]);
    }
    options->addStretch(1);
    // Tested once, at construction; refresh() neither adds nor removes the note.
    if (s && !s->qrPayloads.isEmpty()) {
        options->addSpacing(6);
        options->addWidget(new QRNote(s, this));
    }
    column->addLayout(options);
    OCRTextBox::Style style;
    style.accent = true;
    style.maxHeight = maxHeight;
    style.lineSpacing = 4;
    style.fontSize = 13;
    style.padding = 14;
    box = new OCRTextBox(style, width, this);
    column->addWidget(box);
    // Must follow the creation of the box and chips, which refresh() uses unchecked.
    refresh();
}

void TextPane::refresh()
{
    // The QPointer turns null when the session is destroyed; the pane then keeps its last
    // contents.
    if (!session)
        return;
    chips[0]->setOn(session->joinLines);
    chips[1]->setOn(session->keepLayout);
    chips[2]->setOn(session->fixVietnamese);
    box->setText(session->preview.main, session->preview.tableSummary);
}
