#pragma once

#include <QString>

class UserDefaults;

// The anonymous installation identifier of the usage counts.
namespace Growth {

// The stored "growth.install" value when it reads as a UUID, else a new lower-case UUID that is
// stored first.
QString installID(UserDefaults& defaults);
QString installID();

} // namespace Growth
