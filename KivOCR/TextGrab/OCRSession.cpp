/*
 * Holds the state of one grab's result and answers the panel's actions. A change of mode, option
 * or table format updates the state and the settings, emits changed() and usually copies the new
 * content at once. The text comes from rebuild(), which also empties the caches that displayTable,
 * tableText and lineCount fill on demand. Pasting is static: it works on the services alone, needs
 * no session, and expects the text to be on the clipboard already.
 */
#include "KivOCR/TextGrab/OCRSession.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/TextGrab/TextGrabServices.h"
#include "KivOCR/TextLayout/TextLayout.h"

#include <QPointer>

OCRSession::OCRSession(TextGrabServices* services, QObject* parent)
    : QObject(parent)
    , ownServices(services)
{ }

TextGrabServices& OCRSession::services() const
{
    return ownServices ? *ownServices : TextGrabServices::shared();
}

std::optional<OCRSession::CopyContent> OCRSession::copyContent() const
{
    CopyContent content;
    // A QR result ignores the mode: its payloads are copied one per line in every view.
    if (isQR) {
        content = { qrPayloads.join(u'\n'), OCRHistoryKind::qr };
    } else {
        switch (mode) {
        case OCRResultMode::table:
            content = { tableText(tableFormat), OCRHistoryKind::table };
            break;
        case OCRResultMode::translate:
            // Until a translation is there, this view copies the source text, with the kind text.
            // setTranslation copies again once the translation arrives.
            content = translation ? CopyContent { *translation, OCRHistoryKind::translate }
                                  : CopyContent { text, OCRHistoryKind::text };
            break;
        case OCRResultMode::text:
        case OCRResultMode::info:
            content = { text, OCRHistoryKind::text };
            break;
        }
    }
    // Returning none makes copy() leave the clipboard as it is instead of putting an empty string
    // there.
    if (content.text.isEmpty())
        return std::nullopt;
    return content;
}

std::optional<QString> OCRSession::copy(bool announce)
{
    const std::optional<CopyContent> content = copyContent();
    if (!content)
        return std::nullopt;
    std::optional<QByteArray> png;
    // Only the first image goes along, even when the grab has several.
    if (keepImage && !images.isEmpty())
        png = ImageCodec::pngData(images.first(), 72.0 * scale);
    TextGrabServices& s = services();
    if (s.putOnClipboard)
        s.putOnClipboard(content->text, png);
    if (announce && onCopied)
        onCopied(content->text, content->kind);
    return content->text;
}

void OCRSession::setMode(OCRResultMode newMode)
{
    // Runs before the early return, so choosing the current mode again still counts as an
    // interaction, though it copies nothing.
    if (onInteraction)
        onInteraction();
    if (newMode == mode)
        return;
    mode = newMode;
    // Tab steps through the views quickly: the file is written as the panel closes.
    AppSettings::shared().rememberOcrLastMode(newMode);
    emit changed();
    // Opening the information view leaves the clipboard alone. The other views copy without
    // announcing, so stepping through them does not call onCopied.
    if (newMode != OCRResultMode::info)
        copy(false);
}

void OCRSession::nextMode()
{
    const auto& cases = allCases<OCRResultMode>();
    qsizetype index = 0;
    for (qsizetype i = 0; i < static_cast<qsizetype>(cases.size()); ++i)
        if (cases[i] == mode)
            index = i;
    // The modulo leads from the last mode back to the first.
    setMode(cases[(index + 1) % cases.size()]);
}

void OCRSession::toggle(Option option)
{
    if (onInteraction)
        onInteraction();
    switch (option) {
    case Option::joinLines:
        joinLines = !joinLines;
        break;
    case Option::keepLayout:
        keepLayout = !keepLayout;
        break;
    case Option::fixVietnamese:
        fixVietnamese = !fixVietnamese;
        break;
    }
    AppSettings& settings = AppSettings::shared();
    settings.setOcrJoinLines(joinLines);
    settings.setOcrKeepLayout(keepLayout);
    settings.setOcrFixVietnamese(fixVietnamese);
    // Has to precede the copy, which reads the text built here. It also emits changed().
    rebuild();
    copy(false);
}

void OCRSession::setTableFormat(const QString& format)
{
    if (onInteraction)
        onInteraction();
    tableFormat = format;
    AppSettings::shared().setTableFormat(format);
    emit changed();
    // Copies what the current mode shows, which is the table only in table mode. The texts cached
    // for other formats stay valid, as they are keyed by format.
    copy(false);
    showFlash(Lang::pick(QStringLiteral("Copied"), QStringLiteral("Đã chép")));
}

void OCRSession::setTranslation(const QString& translated)
{
    translation = translated;
    translationError.reset();
    emit changed();
    // A translation that arrives while another view is open must not replace what that view put on
    // the clipboard.
    if (mode == OCRResultMode::translate)
        copy(false);
}

void OCRSession::setTranslationError(const std::optional<QString>& message)
{
    translationError = message;
    emit changed();
}

void OCRSession::setTargetLanguage(const QString& language)
{
    // From here until the next setTranslation, the translate view copies the source text again.
    translation.reset();
    translationError.reset();
    targetLanguage = language;
    emit changed();
}

void OCRSession::setInfo(QList<InfoItem> items)
{
    info = std::move(items);
    infoPending = false;
    emit changed();
}

void OCRSession::showFlash(const QString& message)
{
    flash = message;
    emit changed();
    // The timer may fire after the session is gone, hence the guarded pointer. Comparing the
    // message keeps a callback from an earlier flash from clearing a later one with other words.
    QPointer<OCRSession> self(this);
    flashTask = services().timer().after(flashSeconds, [self, message] {
        if (self && self->flash == message) {
            self->flash.reset();
            emit self->changed();
        }
    });
}

void OCRSession::rebuild()
{
    // The cached table depends on fixVietnamese, and the exported texts on that table, so an
    // option change makes them stale. Code that changes regions, detectedTable or languages must
    // call rebuild() as well, or the old values stay.
    shownTable.reset();
    rowCount.reset();
    tableTexts.clear();
    const Composed composed
        = composeText(regions, detectedTable, languages, joinLines, keepLayout, fixVietnamese);
    text = composed.text;
    preview = composed.preview;
    emit changed();
}

OCRTable OCRSession::displayTable() const
{
    // The two-argument call picks the static overload, which chooses the rows; the repairs are
    // applied on top, and the result is kept until rebuild().
    if (!shownTable)
        shownTable = repairedTable(displayTable(detectedTable, regions), languages, fixVietnamese);
    return *shownTable;
}

QString OCRSession::tableText(const QString& format) const
{
    auto found = tableTexts.constFind(format);
    if (found == tableTexts.constEnd())
        found = tableTexts.insert(format, displayTable().exportText(format, true));
    return *found;
}

int OCRSession::lineCount() const
{
    if (!rowCount) {
        int count = 0;
        // Counts rows, not recognised segments: two segments standing side by side in one row add
        // 1.
        for (const auto& region : regions)
            count += static_cast<int>(TextLayout::lines(region).size());
        rowCount = count;
    }
    return *rowCount;
}

void OCRSession::copyItem(const QString& itemText, OCRHistoryKind kind)
{
    TextGrabServices& s = services();
    // Passes no image even when the session keeps one, because the item is only a part of the
    // grab.
    if (s.putOnClipboard)
        s.putOnClipboard(itemText, std::nullopt);
    if (onCopied)
        onCopied(itemText, kind);
    showFlash(Lang::pick(QStringLiteral("Copied"), QStringLiteral("Đã chép")));
}

void OCRSession::pasteIntoFrontApp(TextGrabServices& services)
{
    if (services.isSandboxed && services.isSandboxed())
        return;
    // The delayed call keeps this pointer, so the services must outlive the delay.
    TextGrabServices* s = &services;
    // Without permission there is no point in switching windows: postPasteKeys is called at once
    // and shows the request.
    if (services.canPaste && !services.canPaste()) {
        postPasteKeys(services, false);
        return;
    }
    const bool reactivated = services.reactivatePreviousWindow && services.reactivatePreviousWindow();
    services.timer().after(pasteDelaySeconds, [s, reactivated] { postPasteKeys(*s, reactivated); });
}

void OCRSession::postPasteKeys(TextGrabServices& services, bool reactivated)
{
    // Checked again because permission may have changed during the delay, and because the direct
    // call above relies on this branch.
    const bool sandboxed = services.isSandboxed && services.isSandboxed();
    if (sandboxed || (services.canPaste && !services.canPaste())) {
        // Copied by value, since the toast's button can be pressed long after this function has
        // returned.
        const auto prompt = services.promptPastePermission;
        if (services.showToast)
            services.showToast(Lang::pick(QStringLiteral("Copied. Allow input control to paste directly"),
                                   QStringLiteral("Đã chép. Cần quyền điều khiển nhập liệu để dán thẳng")),
                std::nullopt, KivMood::error, 5.0,
                Lang::pick(QStringLiteral("Allow"), QStringLiteral("Cho phép")), [prompt] {
                    if (prompt)
                        prompt();
                });
        return;
    }
    // Keys sent to any other window would paste the text wherever the focus happens to be.
    if (reactivated && services.previousWindowIsActive && services.previousWindowIsActive()
        && services.sendPasteKeys) {
        services.sendPasteKeys();
        return;
    }
    services.toast(Lang::pick(QStringLiteral("Copied. Could not paste into the previous window"),
        QStringLiteral("Đã chép. Không dán được vào cửa sổ trước")));
}
