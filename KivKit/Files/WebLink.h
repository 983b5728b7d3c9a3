#pragma once

#include <QUrl>

// Links from outside (stored lists, services, screen text) open in the browser only when they
// are web addresses: a file: or vantle: link would run a local handler instead.
namespace WebLink {

bool isOpenable(const QUrl& url);
// Opens an http or https link with the desktop's browser; false for any other link or a failure.
bool open(const QUrl& url);

} // namespace WebLink
