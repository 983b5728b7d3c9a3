/*
 * Carries out the window commands that act on one editor: pinning, renaming, copying a colour,
 * pasting, rotating, printing, closing and duplicating. Those that need pixels take a full-size
 * render first and stop with a toast when it is null. Several end the canvas's text editing before
 * they touch the document or the panel. Optional features are reached through handlers in Kiv and
 * EditorHooks, which may be unset, so each is tested before it is called. Pinning and closing also
 * depend on shared state: the delivered tick and the closing flag.
 */
#include "KivEditor/ColorCopyText.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Files/FileClaim.h"
#include "KivKit/Files/FileNamer.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/FileMove.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPropertyAnimation>

void EditorWindowController::pinToScreen()
{
    // Pixels, scale, date and the other details come from one snapshot, so they describe the same
    // state of the document. The new shot keeps the id of the document's shot.
    const RenderSnapshot snapshot = makeRenderSnapshot();
    const QImage image = snapshot.render(ExportPurpose::copy);
    if (reportIfUnrendered(image))
        return;
    auto shot = std::make_shared<Shot>(image, snapshot.scale, snapshot.date, snapshot.context,
        snapshot.sourceRect, snapshot.fileURL, snapshot.hasAlpha, document->shot()->id);
    const auto pin = Kiv::shared().pin;
    if (pin)
        pin(shot->image, shot->scale);
    // The tick tells whether this state has been delivered. With tick 7 and 5 delivered, the pin
    // is recorded and 7 becomes the delivered tick; pinning again without an edit records nothing.
    // A shot that has a file is not recorded here either.
    const bool undelivered = !delivered || *delivered != editorModel->tick();
    if (undelivered && !document->shot()->fileURL) {
        const auto record = Kiv::shared().recordHistory;
        if (record)
            record(shot);
    }
    // Set before closeWindow runs, so the close decision already sees this state as delivered.
    delivered = editorModel->tick();
    if (AppSettings::shared().closeAfterExport()) {
        canvasAccess->endTextEditing();
        closeWindow();
    }
}

void EditorWindowController::rename(const QString& name)
{
    const std::optional<QString> cleaned = FileNamer::sanitize(name);
    // A name with nothing usable left, or one equal to the present name, ends here without
    // touching a file.
    if (!cleaned || *cleaned == editorModel->suggestedName())
        return;
    const ShotPtr& shot = document->shot();
    // Without a package there are two cases. A shot whose file exists is renamed through the hub,
    // and its path changes only if the hub returns a new one; otherwise the name is just kept on
    // the shot as its preferred name.
    if (!document->documentURL()) {
        if (shot->fileURL && QFileInfo::exists(*shot->fileURL)) {
            const auto renameFile = Kiv::shared().renameFile;
            if (renameFile) {
                if (const std::optional<QString> renamed = renameFile(shot, *cleaned))
                    shot->fileURL = *renamed;
            }
        } else {
            shot->preferredName = *cleaned;
        }
        refreshTitle();
        return;
    }
    const QString current = *document->documentURL();
    const QFileInfo info(current);
    const QString folder = info.absolutePath();
    // The suffix is the part after the last dot, and it is put back so that a rename keeps the
    // file's type. A file without one gets no trailing dot.
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString target = folder + QLatin1Char('/') + *cleaned + extension;
    // Only the very same file may be renamed onto its own name in other letters; any other
    // existing name moves on to the first free one, so that a move never replaces anything.
    if (!FileMove::sameFile(target, current)) {
        // With "Plan" and "Plan 2" taken, the file becomes "Plan 3". The link test is needed
        // because exists() follows links and reports false for one whose target is missing, though
        // the name is in use.
        for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
            target = folder + QLatin1Char('/') + *cleaned + QLatin1Char(' ') + QString::number(n) + extension;
    }
    // Zero means the move worked. The document's path changes only then, so after an error it
    // still names the file at its old place.
    if (const int error = FileMove::moveWithoutReplacing(current, target); error == 0) {
        document->setDocumentURL(target);
    } else {
        EditorWindowController::toast(
            Lang::pick(QStringLiteral("Could not rename"), QStringLiteral("Không đổi tên được")),
            FileClaim::errorText(error), KivMood::error);
    }
    refreshTitle();
}

void EditorWindowController::copyColor()
{
    // The colour under the pointer wins; without one, the colour of the current style is copied.
    QColor color = editorModel->readouts().hoverColor().value_or(editorModel->currentStyle().color.color());
    const QString text = colorCopyText(color, AppSettings::shared().colorCopyFormat());
    Clipboard::copyString(text);
    EditorWindowController::toast(
        Lang::pick(QStringLiteral("Colour copied"), QStringLiteral("Đã chép mã màu")), text, KivMood::saved);
}

void EditorWindowController::mergeIntoImage()
{
    canvasAccess->endTextEditing();
    document->mergeIntoImage();
    // Emptied after the merge, so the selection holds no ids from before it.
    editorModel->setSelection({});
}

void EditorWindowController::toggleBeautify()
{
    canvasAccess->endTextEditing();
    const EditorHooks& hooks = EditorHooks::shared();
    // The order of the tests matters: an open panel is closed first, even when a beautify handler
    // is set. With both set, the handler answers the opening and this branch the closing.
    if (hooks.beautifyPanel && editorModel->beautifyOpen()) {
        editorModel->setBeautifyOpen(false);
        return;
    }
    if (hooks.beautify) {
        // A copy, so the handler survives its own replacement in the hooks while it runs.
        const auto beautify = hooks.beautify;
        beautify(*this);
        return;
    }
    if (hooks.beautifyPanel) {
        editorModel->setBeautifyOpen(true);
        return;
    }
    EditorWindowController::toast(
        Lang::pick(QStringLiteral("Beautify is not available"), QStringLiteral("Chưa có tính năng Làm đẹp")),
        std::nullopt, KivMood::error);
}

void EditorWindowController::pasteImageOnTop()
{
    const std::optional<QImage> image = Clipboard::readImage();
    if (!image || image->isNull()) {
        EditorWindowController::toast(
            Lang::pick(QStringLiteral("No image on the clipboard"), QStringLiteral("Clipboard không có ảnh")),
            std::nullopt, KivMood::error);
        return;
    }
    const QUuid id = document->pasteImage(*image);
    // A null id means that nothing was pasted; the tool and the selection stay as they were.
    if (id.isNull())
        return;
    editorModel->setTool(EditorTool::select);
    editorModel->setSelection({ id });
}

void EditorWindowController::openPreviousShot()
{
    const ShotPtr current = document->shot();
    ShotPtr candidate;
    // The sources are asked in turn: the hook, the shots recently shown in editors, and last the
    // history, which opens the shot itself and returns true if it did. The toast appears when all
    // three have nothing.
    if (const auto previous = EditorHooks::shared().previousShot)
        candidate = previous(current);
    if (!candidate)
        candidate = recentShot(current);
    if (!candidate) {
        const auto fromHistory = EditorHooks::shared().openPreviousFromHistory;
        if (fromHistory && fromHistory(current))
            return;
        EditorWindowController::toast(
            Lang::pick(QStringLiteral("No previous shot"), QStringLiteral("Không có ảnh trước đó")),
            std::nullopt, KivMood::ready);
        return;
    }
    for (EditorWindowController* editor : openEditors()) {
        // Compares the shot handles, whereas openShot compares ids: another Shot object with the
        // same id gets a window of its own here.
        if (editor->document->shot() == candidate) {
            editor->bringToFront();
            return;
        }
    }
    present(EditorDocument::create(candidate), KitClock::system().now());
}

void EditorWindowController::rotateClockwise()
{
    canvasAccess->endTextEditing();
    document->rotate90(true);
    // A region marked before the turn would lie in the old coordinates, so it is dropped. The view
    // is fitted again because a quarter turn swaps width and height.
    editorModel->setRegion(std::nullopt);
    canvasAccess->fitToWindow();
}

QRectF EditorWindowController::printRect(const QSizeF& imagePoints, const QSizeF& page)
{
    // The factor is capped at 1, so a small image is not enlarged, and the divisor is at least 1,
    // so an empty image does not divide by zero. On a page 500 wide, 1000 × 800 becomes 500 × 400
    // at x 0, while 300 × 200 keeps its size at x 100.
    const double fit = std::min(1.0, page.width() / std::max(imagePoints.width(), 1.0));
    const QSizeF shown = imagePoints * fit;
    return { QPointF((page.width() - shown.width()) / 2, 0), shown };
}

bool EditorWindowController::printTo(const QString& pdfFile, const QPageSize& pageSize)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
    printer.setPageSize(pageSize);
    const QImage image = renderedImage(ExportPurpose::save);
    // False covers both failures: a render that could not be made, which is reported, and a PDF
    // that could not be painted, which is left to the caller.
    return !reportIfUnrendered(image) && paintPages(printer, image, document->shot()->scale);
}

void EditorWindowController::printImage()
{
    // Rendered before the dialog, so a failed render is reported without first asking for a
    // printer, and what is printed is the image as it was when the command was given.
    const QImage image = renderedImage(ExportPurpose::save);
    if (reportIfUnrendered(image))
        return;
    const double scale = document->shot()->scale;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, editorWindow.get());
    // Left to itself the dialog opens at the size of its first, empty layout (about 300 × 200),
    // with its printer and page settings squeezed out of sight.
    dialog.adjustSize();
    // expandedTo takes the larger value in each direction: 300 × 200 opens at 560 × 260, and 600 ×
    // 200 at 600 × 260.
    dialog.resize(dialog.size().expandedTo(printDialogSize));
    if (dialog.exec() != QDialog::Accepted)
        return;
    paintPages(printer, image, scale);
}

bool EditorWindowController::paintPages(QPrinter& printer, const QImage& image, double scale)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Page coordinates in points: the image at its point size, scaled down to the printable width
    // when wider, centred across, running on over as many pages as its height needs.
    const QSizeF points(image.width() / scale, image.height() / scale);
    const QRectF page = printer.pageRect(QPrinter::Point);
    // A point is 1/72 inch, so at 600 dots per inch the painter is scaled by about 8.33 and all
    // drawing below can be given in points.
    const double dotsPerPoint = printer.resolution() / 72.0;
    painter.scale(dotsPerPoint, dotsPerPoint);
    const QRectF shown = printRect(points, page.size());
    double top = 0;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    while (true) {
        // The whole image is drawn for each page, moved up by the height already printed; the page
        // clips the rest. At 1500 points high on pages of 700, the offsets are 0, 700 and 1400,
        // which makes three pages.
        painter.drawImage(shown.translated(0, -top), image);
        top += page.height();
        // Half a point of slack keeps a rounding remainder from costing a page: 700.3 on a page of
        // 700 stays on one. Leaving before newPage avoids a blank sheet at the end.
        if (top >= shown.height() - 0.5)
            break;
        printer.newPage();
    }
    return painter.end();
}

void EditorWindowController::closeWindow()
{
    // The closing flag keeps a second command during the fade from asking again or starting
    // another animation. A window that is not visible is left alone.
    if (!editorWindow || !editorWindow->isVisible() || closing)
        return;
    if (!windowShouldClose())
        return;
    // Set only after windowShouldClose agreed, so a refused close can be tried again.
    closing = true;
    QPointer<EditorWindow> window = editorWindow.get();
    // The animation is a child of the window and goes with it if the window is destroyed during
    // the fade.
    auto* fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(120);
    fade->setEasingCurve(QEasingCurve::InQuad);
    fade->setStartValue(window->windowOpacity());
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, window, [window] {
        if (!window)
            return;
        // Must precede close(), so that the question already settled above is not put a second
        // time.
        window->closeDecided = true;
        window->close();
        window->setWindowOpacity(1.0);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void EditorWindowController::duplicateSelection()
{
    const QList<Annotation> selected = editorModel->selectedAnnotations();
    if (selected.isEmpty())
        return;
    // Ten points expressed in image pixels: 20 at scale 2. As the copies become the selection,
    // repeating the command steps on from them, so the second copy lies 20 points from the
    // original.
    const double offset = 10 * document->shot()->scale;
    const EditorDocument::State before = document->currentState();
    EditorDocument::State next = before;
    QSet<QUuid> copies;
    // The loop variable is a copy, so the originals keep their id and place. Both the points and
    // the rectangle are moved, whichever of them the annotation uses.
    for (Annotation annotation : selected) {
        annotation.id = QUuid::createUuid();
        for (QPointF& point : annotation.points)
            point += QPointF(offset, offset);
        annotation.rect.translate(offset, offset);
        copies.insert(annotation.id);
        next.annotations.append(annotation);
    }
    if (!EditorDocument::State::isSame(next, before)) {
        document->apply(next);
        // Receives the state from before the first copy, so all the copies are committed as one
        // change.
        document->commit(before);
    }
    document->renumberCounters();
    editorModel->setSelection(copies);
}

void EditorWindowController::selectTool(const QString& rawValue)
{
    // An unknown raw value leaves the current tool as it is.
    if (const std::optional<EditorTool> tool = fromRaw<EditorTool>(rawValue))
        editorModel->setTool(*tool);
}
