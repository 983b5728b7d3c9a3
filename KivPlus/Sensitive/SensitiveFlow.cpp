/*
 * Searches an editor's picture for sensitive text and lets the user cover it, keeping at most one
 * session per editor in `flows`. A run takes hits from cached lines at once, or starts a scan
 * whose result returns to finishScan on the main thread; both lead to the bar, to a plain answer
 * of true, or to a toast. The bar's buttons call back into cover, openReview and dismiss, and
 * either dismiss or the review settles the waiting upload. An empty completion marks a run from
 * the menu throughout. Window events move the bar, and a destroyed editor answers false.
 */
#include "KivPlus/Sensitive/SensitiveFlow.h"

#include "KivEditor/AnnotationKind.h"
#include "KivEditor/EditorChrome/ZoomHUD.h"
#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivPlus/PlusTools.h"
#include "KivPlus/Sensitive/SensitiveBar.h"
#include "KivPlus/Sensitive/SensitiveReviewView.h"
#include "KivPlus/Shared/PlusLang.h"
#include "KivPlus/Shared/PlusToast.h"
#include "KivPlus/Steps/PassingToast.h"
#include "Platform/Log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

namespace SensitiveFlowLocal {

using PlusLang::pick;

// An answer that can be given once only, whoever holds a copy.
SensitiveFlow::Completion once(SensitiveFlow::Completion completion)
{
    // Empty stays empty: a wrapper would test as true, and the code below would take a menu run
    // for an upload.
    if (!completion)
        return {};
    // The flag is shared, since the completion is copied into lambdas and sessions; a flag held by
    // value would let each copy answer. It is set before the call, so an answer that leads back
    // here is ignored too.
    auto answered = std::make_shared<bool>(false);
    return [answered, completion = std::move(completion)](bool go) {
        if (std::exchange(*answered, true))
            return;
        completion(go);
    };
}

} // namespace SensitiveFlowLocal

SensitiveFlow::Services SensitiveFlow::Services::standard()
{
    Services s;
    s.hits = &SensitiveScanner::hits;
    s.scan = &SensitiveScanner::scan;
    s.redactStyle = [] { return AppSettings::shared().redactStyle(); };
    s.review
        = [](EditorWindowController& editor, QList<SensitiveHit> hits, QImage image, Completion pending) {
              SensitiveReviewView::open(editor, std::move(hits), std::move(image), std::move(pending),
                  [](const QList<SensitiveHit>& chosen, EditorWindowController& target) {
                      // The review hands its chosen hits to the shared flow, whichever flow opened
                      // it.
                      SensitiveFlow::shared().cover(chosen, target);
                  });
          };
    return s;
}

SensitiveFlow& SensitiveFlow::shared()
{
    // Allocated and not deleted, so its destructor does not run during static teardown, when the
    // application object may be gone.
    static SensitiveFlow* flow = new SensitiveFlow(Services::standard());
    return *flow;
}

SensitiveFlow::SensitiveFlow(Services services, QObject* parent)
    : QObject(parent)
    , services(std::move(services))
{ }

SensitiveFlow::~SensitiveFlow()
{
    // A flow that goes leaves no upload waiting for an answer.
    const auto sessions = std::exchange(flows, {});
    // The table was emptied first, so a completion that calls back into this flow finds no
    // session, and the loop walks a list that nothing else changes.
    for (const Session& session : sessions) {
        if (session.hud)
            delete session.hud.data();
        if (session.pendingUpload)
            session.pendingUpload(false);
    }
}

bool SensitiveFlow::changesText(int annotationKind)
{
    switch (static_cast<AnnotationKind>(annotationKind)) {
    case AnnotationKind::text:
    case AnnotationKind::pixelate:
    case AnnotationKind::erase:
    case AnnotationKind::textMask:
    case AnnotationKind::solid:
    case AnnotationKind::image:
        return true;
    default:
        return false;
    }
}

void SensitiveFlow::run(EditorWindowController& editor, Completion completion, std::optional<QImage> image)
{
    using namespace SensitiveFlowLocal;
    completion = once(std::move(completion));
    // Watching starts before the scan, so an editor that closes in the meantime is noticed even if
    // no bar was ever shown.
    watch(editor);
    const EditorDocumentPtr document = editor.editorDocument();
    const int baseVersion = document->baseVersion();
    bool textChanged = false;
    for (const Annotation& annotation : document->annotations()) {
        if (changesText(static_cast<int>(annotation.kind))) {
            textChanged = true;
            break;
        }
    }
    if (!textChanged) {
        // Cached lines are used only while no annotation changes text, as they would miss typed
        // text and still report text already hidden. On this path the completion may be answered
        // before run returns.
        if (const std::optional<QList<RecognizedLine>> cached = editor.cachedRecognition()) {
            const QList<SensitiveHit> hits = services.hits(*cached);
            if (!hits.isEmpty()) {
                showBar(editor, hits, image ? *image : document->renderFlattened(), completion);
            } else if (completion) {
                completion(true);
            } else {
                PlusToast::show(pick("Nothing sensitive found", "Không thấy thông tin nhạy cảm"),
                    std::nullopt, KivMood::saved);
            }
            return;
        }
    }
    if (!completion)
        PlusToast::show(pick("Looking for sensitive info…", "Đang tìm thông tin nhạy cảm…"), std::nullopt,
            KivMood::capturing);
    const bool flattened = !image && textChanged;
    // A passed image wins. Otherwise the base image is enough unless annotations change text; then
    // the flattened render is scanned, so that typed text is found and covered text is not
    // reported again.
    const QImage scanned = image ? *image
        : textChanged            ? document->renderFlattened()
                                 : document->shot()->image;
    QPointer<SensitiveFlow> self(this);
    QPointer<EditorWindowController> target(&editor);
    services.scan(scanned,
        [self, target, completion, image, scanned, flattened, textChanged, baseVersion](
            SensitiveScanner::ScanResult result) {
            // The scan may finish on any thread, so the result is queued to the main one, where
            // the QPointers are tested. The context is qApp rather than this flow: if the flow
            // were the context, its destruction would drop the call and the upload would get no
            // answer. The lambda is mutable so that its copy of the result can be moved out.
            QMetaObject::invokeMethod(
                qApp,
                [=]() mutable {
                    if (!self) {
                        if (completion)
                            completion(false);
                        return;
                    }
                    self->finishScan(target, std::move(result), completion, image, scanned, flattened,
                        textChanged, baseVersion);
                },
                Qt::QueuedConnection);
        });
}

void SensitiveFlow::finishScan(QPointer<EditorWindowController> editor, SensitiveScanner::ScanResult result,
    Completion completion, std::optional<QImage> passed, QImage scanned, bool flattened, bool textChanged,
    int baseVersion)
{
    using namespace SensitiveFlowLocal;
    // The scan is over: its "Looking…" toast goes, whatever comes next.
    if (!completion)
        PassingToast::end(pick("Looking for sensitive info…", "Đang tìm thông tin nhạy cảm…"));
    if (!editor) {
        // The editor closed during the scan: nothing may leave it now.
        if (completion)
            completion(false);
        return;
    }
    const EditorDocumentPtr document = editor->editorDocument();
    // Hits are rectangles in the scanned image. If the document changed size during the scan, say
    // from 1000 × 800 to 600 × 800, covers would land in the wrong places, so this counts as a
    // failed check.
    const bool sizeMatches = QSizeF(scanned.size()) == document->pixelSize();
    if (!result.recognized || !sizeMatches) {
        qCWarning(lcPlus) << "sensitive: the shot could not be checked"
                          << (result.recognized ? "(the scanned image has another size)"
                                                : "(recognition failed)");
        if (completion) {
            showBar(*editor, {}, passed ? *passed : scanned, completion, true);
        } else {
            PlusToast::show(pick("Couldn't check this shot for sensitive info",
                                "Không kiểm tra được thông tin nhạy cảm trong ảnh"),
                std::nullopt, KivMood::error);
        }
        return;
    }
    // Lines read from a flattened render do not describe the base image, so they are not cached.
    // The version is the one taken when the run began, not the current one.
    if (!textChanged)
        editor->storeRecognition(result.lines, baseVersion);
    if (!result.hits.isEmpty()) {
        // The review gets a picture with the annotations in it; a scan that was already flattened
        // is reused instead of rendering again.
        const QImage shown = passed ? *passed : flattened ? scanned : document->renderFlattened();
        showBar(*editor, result.hits, shown, completion);
    } else if (completion) {
        completion(true);
    } else {
        PlusToast::show(
            pick("Nothing sensitive found", "Không thấy thông tin nhạy cảm"), std::nullopt, KivMood::saved);
    }
}

void SensitiveFlow::showBar(EditorWindowController& editor, const QList<SensitiveHit>& hits,
    const QImage& image, Completion completion, bool failed)
{
    // A new bar replaces the old one, and an upload still waiting behind the old one is answered
    // false.
    dismiss(editor, false);
    watch(editor);
    flows.insert(&editor, Session { nullptr, completion });
    const bool uploading = static_cast<bool>(completion);
    QPointer<EditorWindowController> target(&editor);
    QPointer<SensitiveFlow> self(this);
    SensitiveBar::Actions actions;
    actions.hideAll = [self, target, hits] {
        if (!self || !target)
            return;
        // Covering comes before the answer: true lets the upload render the document, and the
        // covers must be in it by then.
        self->cover(hits, *target);
        self->dismiss(*target, true);
    };
    actions.review = [self, target, hits, image] {
        if (self && target)
            self->openReview(*target, hits, image);
    };
    actions.skip = [self, target, uploading] {
        if (self && target)
            self->dismiss(*target, uploading ? std::optional<bool>(true) : std::nullopt);
    };
    actions.close = [self, target] {
        if (self && target)
            self->dismiss(*target, false);
    };
    if (!services.review)
        actions.review = {};
    auto* panel
        = new HUDPanel(new SensitiveBar(failed ? -1 : static_cast<int>(hits.size()), uploading, actions),
            HUDPanel::floatingLevel, false);
    placeBar(editor, *panel);
    panel->show();
    panel->raise();
    flows[&editor].hud = panel;
}

void SensitiveFlow::placeBar(EditorWindowController& editor, HUDPanel& panel)
{
    QWidget* window = editor.window();
    if (!window || !window->isVisible()) {
        panel.placeBottomRight(20);
        return;
    }
    const QRect frame = window->frameGeometry();
    // For a frame whose bottom is 899 this gives 875, so a bar 40 high sits at y 835. With a zoom
    // strip starting at 850 the limit becomes 842 and the bar moves up to 802.
    int bottom = frame.bottom() - 24;
    // The zoom strip and its key hints stay readable: the bar stands above them.
    if (const auto* zoom = window->findChild<ZoomHUD*>(); zoom && zoom->isVisible())
        bottom = std::min(bottom, zoom->mapToGlobal(QPoint(0, 0)).y() - 8);
    panel.move(frame.center().x() - panel.width() / 2, bottom - panel.height());
}

void SensitiveFlow::dismiss(EditorWindowController& editor, std::optional<bool> outcome)
{
    const auto found = flows.find(&editor);
    if (found == flows.end())
        return;
    if (found->hud) {
        found->hud->hide();
        // Deletion is deferred because this often runs inside a click of a button on that very
        // bar.
        found->hud->deleteLater();
        found->hud = nullptr;
    }
    // With no outcome the session survives only if it still holds an upload to answer.
    if (!outcome) {
        if (!found->pendingUpload)
            flows.erase(found);
        return;
    }
    // The answer is copied out and the session erased before the call, since the completion may
    // start another run for this editor and change the table, which would leave `found` invalid.
    const Completion pending = found->pendingUpload;
    flows.erase(found);
    if (pending)
        pending(*outcome);
}

void SensitiveFlow::cover(const QList<SensitiveHit>& hits, EditorWindowController& editor)
{
    if (hits.isEmpty())
        return;
    const EditorDocumentPtr document = editor.editorDocument();
    // The margin follows the shot's scale: at scale 2 it is 4 pixels a side, so an 80 × 20 hit
    // becomes 88 × 28. Covering touches neither the session nor its upload.
    const double grow = 2 * document->shot()->scale;
    QList<QRectF> rects;
    rects.reserve(hits.size());
    for (const SensitiveHit& hit : hits)
        rects << hit.rect.adjusted(-grow, -grow, grow, grow);
    document->addRedactions(rects, services.redactStyle ? services.redactStyle() : RedactStyle::pixelate);
    const int count = static_cast<int>(hits.size());
    PlusToast::show(
        Lang::pick(QStringLiteral("Covered %1 items").arg(count), QStringLiteral("Đã che %1 chỗ").arg(count)),
        std::nullopt, KivMood::saved);
}

void SensitiveFlow::openReview(
    EditorWindowController& editor, const QList<SensitiveHit>& hits, const QImage& image)
{
    Completion pending;
    const auto found = flows.find(&editor);
    // Taking the answer out first leaves the session without an upload, so the dismiss below
    // erases it and later bars cannot answer for the review. With no review to open, the upload is
    // dropped.
    if (found != flows.end())
        pending = std::exchange(found->pendingUpload, {});
    dismiss(editor, std::nullopt);
    if (services.review)
        services.review(editor, hits, image, pending);
    else if (pending)
        pending(false);
}

HUDPanel* SensitiveFlow::barPanel(const EditorWindowController& editor) const
{
    const auto found = flows.find(&editor);
    // Null both without a session and when the panel has been deleted by someone else, as the
    // session holds it weakly.
    return found == flows.end() ? nullptr : found->hud.data();
}

SensitiveBar* SensitiveFlow::bar(const EditorWindowController& editor) const
{
    HUDPanel* panel = barPanel(editor);
    return panel ? qobject_cast<SensitiveBar*>(panel->content()) : nullptr;
}

bool SensitiveFlow::hasSession(const EditorWindowController& editor) const
{
    return flows.contains(&editor);
}

void SensitiveFlow::watch(EditorWindowController& editor)
{
    // The mark on the editor keeps repeated runs from connecting twice, which would call
    // editorGone more than once.
    if (!editor.property("sensitiveFlowWatched").toBool()) {
        editor.setProperty("sensitiveFlowWatched", true);
        connect(&editor, &QObject::destroyed, this,
            [this](QObject* gone) { editorGone(static_cast<EditorWindowController*>(gone)); });
    }
    // Checked apart from the editor's mark, because the window may be missing on the first call or
    // differ later.
    if (QWidget* window = editor.window(); window && !watchedWindows.contains(window)) {
        watchedWindows.insert(window, &editor);
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this](QObject* gone) { watchedWindows.remove(gone); });
    }
}

void SensitiveFlow::editorGone(EditorWindowController* editor)
{
    // The key only: the controller is being destroyed. A stranded bar never sends.
    const auto found = flows.find(editor);
    if (found == flows.end())
        return;
    // Copied before erasing, as the completion below may change the table.
    Session session = *found;
    flows.erase(found);
    if (session.hud) {
        session.hud->hide();
        session.hud->deleteLater();
    }
    if (session.pendingUpload)
        session.pendingUpload(false);
}

bool SensitiveFlow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) {
        if (EditorWindowController* editor = watchedWindows.value(watched)) {
            if (HUDPanel* panel = barPanel(*editor))
                placeBar(*editor, *panel);
        }
    }
    // The event is only observed; the window still receives it.
    return QObject::eventFilter(watched, event);
}

void SensitiveFlow::install()
{
    // Only stores the entry; the shared flow is built when a check is first asked for.
    PlusTools::shared().reviewSensitive
        = [](EditorWindowController& editor, std::optional<QImage> image, std::function<void(bool)> proceed) {
              SensitiveFlow::shared().run(editor, std::move(proceed), std::move(image));
          };
}
