#pragma once

#include "Platform/OutsideFile.h"

#include <QString>

// The user's words for why a file from outside was not opened, in the interface language.
namespace OutsideFileText {

QString reason(OutsideFile::Refusal refusal);

} // namespace OutsideFileText
