#pragma once

#include <cstddef>

// The hand-over message of a later launch, made from its arguments without Qt, so that the
// launcher can hand over before any library of the application is loaded. It reads the arguments
// exactly as SingleInstance::urlsFromArguments does (links as they stand, paths as absolute file
// links), and declines what it cannot read that way for certain (odd links, control characters,
// invalid UTF-8, paths above the root): the full program then reads them itself.
class LaunchMessage {
public:
    // Room for the message; a launch with more goes through the full program.
    static constexpr std::size_t capacity = 64 * 1024;

    // False when the arguments need the full program. `workingDirectory` resolves relative paths.
    [[nodiscard]] bool build(int argc, const char* const* argv, const char* workingDirectory);

    const char* data() const { return text; }
    std::size_t size() const { return length; }

private:
    bool append(const char* bytes, std::size_t count);
    bool appendLink(const char* argument);
    bool appendFile(const char* argument, const char* workingDirectory);

    char text[capacity];
    std::size_t length = 0;
};
