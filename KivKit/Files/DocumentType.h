#pragma once

#include <QLatin1String>

// The content type of the editor's `.vantle` package.
namespace DocumentType {
inline constexpr QLatin1String shotDocument { "app.olvenna.vantle.document" };
}
