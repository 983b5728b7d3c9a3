#pragma once

#include "KivPlus/Steps/StepSnapshot.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <optional>

// The shareable forms of a guide: a Markdown folder ("steps.md" beside "images"), one
// self-contained HTML page, a PDF with a page per step and one long image. Each takes only
// snapshots, renders one step at a time and may run on any thread. A file appears under its name
// only when it is complete.
namespace StepsExport {

// The product's web site behind the optional footer (a build setting); set once at start.
void setProductSite(const QString& address);
// "Made with Vantle · " and the site's host name; without a site "Made with Vantle".
QString footerText();
// The site's root address with the footer's tracking query; empty without a site.
QString footerLinkURL();
// The user's footer choice ("plus.steps.madeWithFooter", off when absent).
bool footerEnabled();
void setFooterEnabled(bool on);

// "3. Caption", or "Step 4" / "Bước 4" for an empty caption.
QString heading(int position, const QString& text);
// The shot's image with the red click ring (radius 18 × scale, line 3 × scale), or the image itself.
QImage renderStep(const StepSnapshot& step);
// "&", "<" and ">" written as entities; quotes are left alone.
QString htmlEscape(const QString& text);

// The written "steps.md", or none.
std::optional<QString> markdown(const StepSnapshots& steps, const QString& folder, bool footer);
bool html(const StepSnapshots& steps, const QString& destination, bool footer);
bool pdf(const StepSnapshots& steps, const QString& destination, bool footer);

struct LongImageSize {
    int width = 0;
    int height = 0;
};
// The canvas the steps need (heading heights included); none beyond the limits (height 60,000,
// area 100,000,000 pixels).
std::optional<LongImageSize> longImageSize(const StepSnapshots& steps);
std::optional<QImage> longImage(const StepSnapshots& steps);

} // namespace StepsExport
