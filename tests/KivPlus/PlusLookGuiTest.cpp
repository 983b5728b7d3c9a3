// The extra tools as they look, in both languages and both appearances: the side panel's two tabs,
// the extra-tools menu, a tool window built from the control kit, and each template's card. Each
// must lay out without cutting its texts. With VANTLE_LOOK_DIR set, every state is also written
// there as a PNG to be looked at.
#include "KivEditor/EditorChrome/KivMenu.h"
#include "KivEditor/EditorChrome/MenuRow.h"
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivPlus/Beautify/InlineBeautify.h"
#include "KivPlus/Beautify/InlineBeautifyView.h"
#include "KivPlus/Kit/DashedButton.h"
#include "KivPlus/Kit/DotGrid.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Kit/PlusField.h"
#include "KivPlus/Kit/PlusGroup.h"
#include "KivPlus/Kit/PlusHeader.h"
#include "KivPlus/Kit/PlusSegment.h"
#include "KivPlus/Kit/PlusSwitchRow.h"
#include "KivPlus/Kit/PlusTabs.h"
#include "KivPlus/Kit/PlusTextArea.h"
#include "KivPlus/Kit/PlusTrack.h"
#include "KivPlus/KivPlus.h"
#include "KivPlus/Templates/ShotTemplate.h"
#include "KivPlus/Watermark/WatermarkPanel.h"
#include "KivPlus/Watermark/WatermarkStore.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace PlusLookGuiTestLocal {

struct Variant {
    AppLanguage language;
    Appearance::Scheme scheme;
    QString name;
};

// Each language meets each scheme once. The name appears both in failure traces and in picture
// file names, so it has to be unique.
QList<Variant> variants()
{
    return { { AppLanguage::en, Appearance::Scheme::light, QStringLiteral("en-light") },
        { AppLanguage::en, Appearance::Scheme::dark, QStringLiteral("en-dark") },
        { AppLanguage::vi, Appearance::Scheme::light, QStringLiteral("vi-light") },
        { AppLanguage::vi, Appearance::Scheme::dark, QStringLiteral("vi-dark") } };
}

void keep(const QImage& image, const QString& name)
{
    // Without the variable nothing is written and the checks still run. With it, missing folders
    // are created, and a picture of the same name from an earlier run is replaced.
    const QString folder = qEnvironmentVariable("VANTLE_LOOK_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Every label that shows one line of text fits it.
void expectTextsFit(QWidget* root)
{
    // The search goes down through all levels, so labels nested inside the kit's controls are
    // found too.
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // isVisible() is true only once the parents are shown as well, so the root must be shown
        // before this runs; otherwise every label would be skipped and the check would pass empty.
        // Wrapping labels may be narrower than their text.
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap())
            continue;
        // One pixel is allowed for rounding: a text 81 px wide passes in a label of 80 and fails
        // in one of 79. EXPECT carries on, so one run names each text that is cut.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width() + 1)
            << label->text().toStdString();
    }
}

// The widget in a frame of the editor's surface colour, laid out at `width` and grabbed.
QImage shown(QWidget* content, int width, Appearance::Scheme scheme, QWidget& frame)
{
    // Set before the content is added, so the content joins a frame that already has its scheme.
    Appearance::setScheme(&frame, scheme);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(14, 14, 14, 14);
    // The frame becomes the content's parent and deletes it, so callers create the content with
    // new and keep the frame on the stack.
    layout->addWidget(content);
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, Ed::surfaceAlt().resolve(scheme));
    frame.setPalette(palette);
    // Adds the two 14 px margins back, so the content gets exactly the width asked for: 272 makes
    // a frame of 300.
    frame.setFixedWidth(width + 28);
    // The height follows from the fixed width. A layout whose height doesn't depend on its width
    // answers -1, and the frame's size hint is used in its place.
    frame.show();
    // The panel's full height, as the side panel's scroll area gives it room.
    frame.resize(width + 28,
        layout->heightForWidth(width + 28) > 0 ? layout->heightForWidth(width + 28)
                                               : frame.sizeHint().height());
    // Work queued by showing and resizing has to run before the grab, or the picture could show a
    // state that is not yet finished.
    TestSupport::drainMainQueue();
    return frame.grab().toImage();
}

// A tool window as the later tools build theirs: a header with its buttons over a dotted preview
// and a column of the kit's controls.
QWidget* toolWindowContent()
{
    // The text is chosen when the widget is built and handed over as a plain string, so the
    // language has to be set before this function is called.
    const auto pick = [](const char* en, const char* vi) {
        return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
    };
    auto* root = new QWidget;
    auto* stack = new QVBoxLayout(root);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new PlusHeader(pick("Device frame", "Khung thiết bị"), QStringLiteral("iPhone 15 Pro"),
        { new PlusButton(pick("Copy", "Chép"), PlusHeaderButtonStyle { false }),
            new PlusButton(pick("Open in editor", "Mở trong trình sửa"), PlusHeaderButtonStyle { true }) }));
    // This layout has no parent yet. The widgets added to it get theirs when it joins the outer
    // stack further down.
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* preview = new DotGrid;
    preview->setMinimumSize(420, 420);
    // The preview takes the spare width: in a window of 760 the side column keeps its 300 and the
    // preview gets 460, above its minimum of 420.
    body->addWidget(preview, 1);
    auto* side = new QWidget;
    // With margins of 16 on both sides, 268 px remain for the controls, and the texts of both
    // languages have to fit in that.
    side->setFixedWidth(300);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(new PlusTabs(
        { { 0, pick("Frame", "Khung") }, { 1, pick("Background", "Nền") }, { 2, pick("Text", "Chữ") } }, 0));
    auto* size = new PlusGroup(pick("Store size", "Cỡ ảnh cho store"), 6);
    size->addWidget(new PlusSegment({ { 0, QStringLiteral("App Store 6.7\"") }, { 1, QStringLiteral("Play") },
                                        { 2, pick("Original", "Gốc") } },
        1, 0));
    column->addWidget(size);
    column->addWidget(new PlusTrack(pick("Corner radius · 24 pt", "Bo góc · 24 pt"), 24, 0, 48, 1));
    column->addWidget(new PlusSwitchRow(pick("Drop shadow", "Đổ bóng"), true, false));
    column->addWidget(new PlusField(pick("Title", "Tiêu đề"), pick("Ship faster", "Phát hành nhanh hơn")));
    column->addWidget(
        new PlusTextArea(pick("Note", "Ghi chú"), pick("Steps to reproduce", "Các bước tái hiện"), 2, 4));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(new PlusButton(pick("Reset", "Đặt lại"), PlusChipStyle { false, 24 }));
    chips->addWidget(new PlusButton(pick("Apply", "Áp dụng"), PlusChipStyle { true, 24 }));
    // Takes up the rest of the row, so the chips keep their own width at the left.
    chips->addStretch(1);
    column->addLayout(chips);
    column->addWidget(new DashedButton(pick("+ Add screen", "+ Thêm màn hình"), 28, 7));
    // Takes up the spare height, so the controls stay together at the top and are not spread over
    // the column.
    column->addStretch(1);
    body->addWidget(side);
    stack->addLayout(body, 1);
    return root;
}

} // namespace PlusLookGuiTestLocal

TEST(PlusLookGuiTest, SidePanelTabsMenuToolWindowAndCards)
{
    using namespace PlusLookGuiTestLocal;
    // The panel and the menu are built from real editors here, so the hooks are filled before the
    // first editor opens.
    KivPlus::fillHooks();
    // On for the whole test, so the watermark tab is drawn in its switched-on state.
    WatermarkStore::shared().setEnabled(true);
    for (const Variant& variant : variants()) {
        SCOPED_TRACE(variant.name.toStdString());
        // Comes before the editor and the widgets are made, because some texts are fixed when a
        // widget is built.
        Lang::shared().setCurrent(variant.language);
        EditorWindowController* editor = PlusEditors::open(320, 200);
        // The model belongs to this editor, and the views below refer to it. They live in inner
        // scopes and are gone before closeAll() runs.
        InlineBeautify& model = InlineBeautify::modelFor(*editor);
        model.setOn(true);
        PlusEditors::settle();
        for (const InlineBeautify::Tab tab :
            { InlineBeautify::Tab::background, InlineBeautify::Tab::watermark }) {
            // Chosen before the view is built, so each pass starts a new view directly on its tab.
            model.setTab(tab);
            QWidget frame;
            auto* view = new InlineBeautifyView(model);
            const QImage image = shown(view, 272, variant.scheme, frame);
            // Runs after shown(), since only visible labels are measured.
            expectTextsFit(&frame);
            // Gives names such as panel-background-en-light.
            keep(image,
                QStringLiteral("panel-%1-%2")
                    .arg(tab == InlineBeautify::Tab::background ? "background" : "watermark", variant.name));
        }
        {
            QWidget frame;
            auto* menu = new KivMenu(editor->model(), [] {});
            const QImage image = shown(menu, 340, variant.scheme, frame);
            // Compared with the list itself and not with a number, so the check holds whichever
            // tools are present.
            EXPECT_EQ(menu->rows().size(), KivPlus::extraMenuItems().size());
            keep(image, QStringLiteral("menu-") + variant.name);
        }
        {
            // Laid out by hand and not through shown(), because a tool window has a size of its
            // own and no margin around its content.
            QWidget window;
            Appearance::setScheme(&window, variant.scheme);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(toolWindowContent());
            window.resize(760, 560);
            window.setAutoFillBackground(true);
            QPalette palette = window.palette();
            // A token gives a different colour for each scheme, so the palette is resolved again
            // for every variant.
            palette.setColor(QPalette::Window, Ed::background().resolve(variant.scheme));
            window.setPalette(palette);
            window.show();
            TestSupport::drainMainQueue();
            expectTextsFit(&window);
            keep(window.grab().toImage(), QStringLiteral("toolwindow-") + variant.name);
        }
        // The card functions take no scheme, so one pass per language is enough; the dark passes
        // would only repeat the same pictures.
        if (variant.scheme == Appearance::Scheme::light) {
            Shot shot(PlusFixtures::solid(480, 300, QColor(230, 236, 245)), 2, QDateTime::currentDateTime());
            // Fixed values, so these texts on a card don't depend on the machine that runs the
            // test.
            shot.context.appName = QStringLiteral("Firefox");
            shot.context.osVersion = QStringLiteral("12.0.0");
            keep(*ShotTemplate::bugReportCard(shot), QStringLiteral("card-bug-") + variant.name);
            keep(*ShotTemplate::howToCard(shot), QStringLiteral("card-howto-") + variant.name);
            // The two pictures differ in size, 300 × 200 against 480 × 300, so the card also has
            // to cope with an unequal pair.
            keep(*ShotTemplate::beforeAfterCard(
                     PlusFixtures::solid(300, 200, QColor(250, 210, 200)), shot.image, 2),
                QStringLiteral("card-beforeafter-") + variant.name);
        }
        PlusEditors::closeAll();
        // The next variant opens a new editor, which needs the hooks in place again.
        KivPlus::fillHooks();
    }
    // The watermark switch and the language are shared by the process, so both are put back for
    // the tests that follow.
    WatermarkStore::shared().setEnabled(false);
    Lang::shared().setCurrent(AppLanguage::en);
}
