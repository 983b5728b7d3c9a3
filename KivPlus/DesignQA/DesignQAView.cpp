/*
 * Assembles the comparison window's widgets around one model and keeps them in step with it.
 * Clicks and shortcuts are forwarded to the model, whose changed signal leads back to refresh, the
 * single place that sets the subtitle, the enabled states and the visible page. The canvas and the
 * side panel work on the same model directly. Putting the findings on the shot also ends the
 * session through the close callback, but only if the model reports success.
 */
#include "KivPlus/DesignQA/DesignQAView.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/DesignQA/DesignQAModel.h"
#include "KivPlus/DesignQA/QACanvas.h"
#include "KivPlus/DesignQA/QAPanel.h"
#include "KivPlus/Kit/DotGrid.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Kit/PlusHeader.h"
#include "KivPlus/Kit/PlusLabel.h"
#include "KivPlus/Kit/PlusSplit.h"
#include "KivPlus/PlusTools.h"
#include "KivPlus/Shared/PlusFiles.h"
#include "KivPlus/Shared/PlusLang.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace DesignQAViewLocal {

using PlusLang::pick;

} // namespace DesignQAViewLocal

// Stores a factory rather than a view, so a new view with its own model is made on each call. The
// view has no parent at that point; the caller has to place it.
void DesignQAView::registerTool()
{
    PlusTools::shared().designQA
        = [](EditorWindowController& editor, std::function<void()> close) -> QWidget* {
        return new DesignQAView(editor, std::move(close));
    };
}

// The model is a child of this view and goes away with it. The pieces are built in dependency
// order: the buttons before the header that receives them, and everything refresh touches before
// its first call.
DesignQAView::DesignQAView(EditorWindowController& editor, std::function<void()> closeWindow, QWidget* parent)
    : QWidget(parent)
    , qa(new DesignQAModel(editor, this))
    , close(std::move(closeWindow))
{
    using DesignQAViewLocal::pick;
    exportButton
        = new PlusButton(pick("Export report", "Xuất báo cáo"), PlusHeaderButtonStyle { false }, this);
    putButton = new PlusButton(pick("Put on the shot ", "Đưa vào ảnh ")
            + QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText),
        PlusHeaderButtonStyle { true }, this);
    connect(exportButton, &QAbstractButton::clicked, this, [this] { qa->exportReport(); });
    connect(putButton, &QAbstractButton::clicked, this, &DesignQAView::putOnShot);
    header
        = new PlusHeader(pick("Design QA", "So khớp thiết kế"), QString(), { exportButton, putButton }, this);

    auto* backdrop = new DotGrid(this);
    // Two stacked pages share this area, the empty state and the canvas box; refresh picks which
    // one shows.
    area = new QStackedLayout(backdrop);
    empty = emptyState();
    area->addWidget(empty);
    canvasBox = new QWidget(backdrop);
    auto* inset = new QVBoxLayout(canvasBox);
    inset->setContentsMargins(28, 28, 28, 28);
    inset->addWidget(new QACanvas(*qa, canvasBox));
    area->addWidget(canvasBox);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    PlusSplit::addBody(*column, *this, backdrop, 300)->setWidget(new QAPanel(*qa, [this] { chooseFile(); }));

    auto* putKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    putKey->setContext(Qt::WindowShortcut);
    // A shortcut fires whatever the button's state, so the button is asked first; otherwise the
    // key could act without a design or during a comparison.
    connect(putKey, &QShortcut::activated, this, [this] {
        if (putButton->isEnabled())
            putOnShot();
    });
    auto* putEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    putEnter->setContext(Qt::WindowShortcut);
    // Return and the keypad's Enter are different keys in Qt. Chaining to the first shortcut's
    // signal passes this one through the same enabled check.
    connect(putEnter, &QShortcut::activated, putKey, &QShortcut::activated);
    pasteKey = new QShortcut(QKeySequence::Paste, this);
    pasteKey->setContext(Qt::WindowShortcut);
    connect(pasteKey, &QShortcut::activated, this, [this] { qa->useClipboard(); });

    connect(qa, &DesignQAModel::changed, this, &DesignQAView::refresh);
    // Sets the starting state, since no changed signal has been received yet.
    refresh();
}

// Builds the page shown without a design. Its buttons take the same routes as the paste shortcut
// and the panel's file choice, and the stretches at both ends keep the content centred.
QWidget* DesignQAView::emptyState()
{
    using DesignQAViewLocal::pick;
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new KivMascotView(KivMood::ready, 40, false, box), 0, Qt::AlignHCenter);
    column->addWidget(new PlusLabel(pick("Paste or choose the design export (Figma, Sketch…)",
                                        "Dán hoặc chọn ảnh export từ Figma, Sketch…"),
                          Theme::nsUIFont(14, Theme::Weight::semibold), Ed::text(), box),
        0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    auto* paste = new PlusButton(
        pick("Paste ", "Dán ") + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText),
        PlusChipStyle { true, 26 }, box);
    auto* choose = new PlusButton(pick("Choose a file…", "Chọn tệp…"), PlusChipStyle { false, 26 }, box);
    connect(paste, &QAbstractButton::clicked, this, [this] { qa->useClipboard(); });
    connect(choose, &QAbstractButton::clicked, this, &DesignQAView::chooseFile);
    buttons->addWidget(paste);
    buttons->addWidget(choose);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    return box;
}

void DesignQAView::refresh()
{
    const bool hasDesign = !qa->design().isNull();
    header->setSubtitle(hasDesign ? qa->designName() : QString());
    // Both actions write out the found regions, so they stay off while a comparison is still
    // running.
    exportButton->setEnabled(hasDesign && !qa->busy());
    putButton->setEnabled(hasDesign && !qa->busy());
    area->setCurrentWidget(hasDesign ? canvasBox : empty);
    // Ctrl+V belongs to the empty state's Paste: with a design it replaces nothing.
    pasteKey->setEnabled(!hasDesign);
}

// When the model returns false the window stays open. The callback may be empty, and calling an
// empty std::function would throw, hence the test.
void DesignQAView::putOnShot()
{
    if (qa->putOnShot() && close)
        close();
}

void DesignQAView::chooseFile()
{
    using DesignQAViewLocal::pick;
    // An undecodable file changes nothing and says nothing.
    if (const auto path
        = PlusFiles::chooseImage(window(), pick("Choose the design export", "Chọn ảnh thiết kế")))
        qa->useDesignFile(*path);
}
