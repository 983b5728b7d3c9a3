/*
 * Shows the expand sheet and carries its result to the document. Each control changes the
 * ExpandSheetState and then calls refresh(), which writes the whole state back to the widgets, so
 * one edit can update all four fields, the size line, the chips and the apply button. confirm()
 * passes the margins to the callback, and applyExpand() is the step that resizes the document's
 * canvas and reports a failed attempt.
 */
#include "KivEditor/EditorChrome/ExpandSheetView.h"

#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorIcons.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/KivToggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

ExpandSheetView::ExpandSheetView(
    ExpandSheetState state, std::function<void(ExpandSheetState::Margins)> apply, QWidget* parent)
    : SheetDialog(Lang::pick(QStringLiteral("Expand"), QStringLiteral("Nới khung")), parent)
    , sheet(std::move(state))
    , applyMargins(std::move(apply))
{
    head = new SheetHeader(EditorIcons::expandCanvas(18),
        Lang::pick(QStringLiteral("Expand canvas"), QStringLiteral("Nới khung vẽ")), this);
    body->addWidget(head);

    // Display order differs from the Side order: top and bottom share the first row, left and
    // right the second. The fields array is filled by Side, which lets refresh() walk it with a
    // plain index.
    const std::pair<ExpandSheetState::Side, QString> labels[] = {
        { ExpandSheetState::top, Lang::pick(QStringLiteral("Top"), QStringLiteral("Trên")) },
        { ExpandSheetState::bottom, Lang::pick(QStringLiteral("Bottom"), QStringLiteral("Dưới")) },
        { ExpandSheetState::left, Lang::pick(QStringLiteral("Left"), QStringLiteral("Trái")) },
        { ExpandSheetState::right, Lang::pick(QStringLiteral("Right"), QStringLiteral("Phải")) },
    };
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < 4; ++i) {
        if (i % 2 == 0) {
            row = new QHBoxLayout;
            row->setSpacing(8);
            body->addLayout(row);
        }
        const ExpandSheetState::Side side = labels[i].first;
        auto* f = new UnitField(labels[i].second, this);
        fields[side] = f;
        row->addWidget(f, 1, Qt::AlignVCenter);
        connect(f, &UnitField::edited, this, [this, side](const QString& text) {
            sheet.edit(side, text);
            refresh();
        });
    }

    sameSwitch = toggle(
        Lang::pick(QStringLiteral("Same on every side"), QStringLiteral("Đều các cạnh")), sheet.same());
    body->addWidget(sameSwitch);
    connect(sameSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        sheet.setSame(on);
        refresh();
    });
    body->addWidget(unitRow(sheet.unitPx(), [this](bool px) {
        sheet.setUnit(px);
        refresh();
    }));
    // Chips are added in marginChips() order because refresh() matches the two lists by index.
    for (double n : ExpandSheetState::marginChips()) {
        auto* chip = new PresetChip(ExpandSheetState::marginTitle(n), this);
        connect(chip, &QAbstractButton::clicked, this, [this, n] {
            sheet.applyMargin(n);
            refresh();
        });
        chips << chip;
    }
    body->addWidget(presets({ chips }));
    body->addWidget(note(Lang::pick(
        QStringLiteral("Transparent for shots with transparency, white otherwise. Max %1 pt per side."),
        QStringLiteral("Trong suốt nếu ảnh có nền trong suốt, còn lại là trắng. Tối đa %1 pt mỗi chiều."))
                             .arg(Lang::number(6000))));
    refresh();
    // Comes after refresh() has filled the field, so the starting value is what gets selected and
    // the first key typed replaces it.
    fields[ExpandSheetState::top]->lineEdit()->setFocus();
    fields[ExpandSheetState::top]->lineEdit()->selectAll();
}

void ExpandSheetView::refresh()
{
    head->setSubtitle(sheet.subtitle());
    for (int i = 0; i < 4; ++i) {
        fields[i]->setText(sheet.text(ExpandSheetState::Side(i)));
        fields[i]->setUnit(sheet.unitWord());
    }
    // A chip click turns same on inside the state, so the switch may lag behind. The blocker stops
    // setChecked() from emitting toggled, which would run setSame() and refresh() again from
    // within this one.
    if (sameSwitch->isChecked() != sheet.same()) {
        const QSignalBlocker quiet(sameSwitch);
        sameSwitch->setChecked(sheet.same());
    }
    for (int i = 0; i < chips.size(); ++i)
        chips[i]->setOn(sheet.isMarginLit(ExpandSheetState::marginChips()[i]));
    setApplyEnabled(sheet.canExpand());
}

void ExpandSheetView::confirm()
{
    // With no margin of at least 1 px there is nothing to apply, and the sheet stays open.
    const std::optional<ExpandSheetState::Margins> margins = sheet.commit();
    if (!margins)
        return;
    if (applyMargins)
        applyMargins(*margins);
    accept();
}

ExpandSheetView* ExpandSheetView::present(EditorWindowController& editor)
{
    return presentOn<ExpandSheetView, ExpandSheetState>(editor, &applyExpand);
}

void ExpandSheetView::applyExpand(EditorWindowController& editor, const ExpandSheetState::Margins& m)
{
    const EditorDocumentPtr document = editor.editorDocument();
    // Size and version are read before expandCanvas(), since the check below compares the document
    // with how it was.
    const QSize before = document->base().size();
    const double cap = EditorDocument::maxCanvasSide * document->shot()->scale;
    const int version = document->version();
    document->expandCanvas(m[ExpandSheetState::top], m[ExpandSheetState::left], m[ExpandSheetState::bottom],
        m[ExpandSheetState::right]);
    // At the cap an expand may rightly change nothing; below it, no change means no memory.
    const double wantedWidth
        = std::min(before.width() + m[ExpandSheetState::left] + m[ExpandSheetState::right], cap);
    const double wantedHeight
        = std::min(before.height() + m[ExpandSheetState::top] + m[ExpandSheetState::bottom], cap);
    // Rounding ignores growth too small to add a pixel: 900.3 counts as 900. A 1440 × 900 canvas
    // with 80 px on each side wants 1600 × 1060, if the cap allows, so an unchanged version there
    // counts as a failure. A canvas already at the cap in width, given only left and right
    // margins, wants no more than it has, and no failure is reported.
    const bool grows
        = std::lround(wantedWidth) > before.width() || std::lround(wantedHeight) > before.height();
    finishImageEdit(editor, document->version() == version && grows,
        Lang::pick(QStringLiteral("Couldn't expand the canvas"), QStringLiteral("Không nới được khung vẽ")));
}
