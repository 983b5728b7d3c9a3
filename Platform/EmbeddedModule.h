#pragma once

#include <QString>

#include <cstddef>

// A shared module whose bytes are built into the program, loaded on demand. The program stays one
// file (the move into the applications folder and an installed copy carry it along), and the
// module cannot come from another build: it is loaded from an anonymous in-memory file.
namespace EmbeddedModule {

// Loads the module once per name and returns the address of its exported `symbol`; null when it
// cannot be loaded or lacks the symbol (the reason is logged). Thread-safe.
void* load(const QString& name, const unsigned char* bytes, size_t size, const char* symbol);

} // namespace EmbeddedModule
