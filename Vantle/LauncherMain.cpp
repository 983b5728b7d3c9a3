// The `vantle` command. A launch while Vantle runs (a vantle:// link from a browser, a file from a
// file manager, the menu entry again) hands its arguments to the running instance and ends, before
// a single library of the application is loaded: that costs a process start and one message.
// Everything else (the first launch, no instance answering, arguments only the full program reads
// for certain) goes on in the full program, which does the whole single-instance start itself.
#include "Platform/HandOverClient.h"
#include "Platform/LaunchMessage.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace LauncherMainLocal {

// How long the running instance has to answer, as for the full program's own hand-over.
constexpr int replyTimeoutMs = 5000;

LaunchMessage message;

// Set for the full program when the running instance was reached but did not answer in time:
// the user has waited once already, and the full program only looks again briefly.
constexpr char waitedVariable[] = "VANTLE_HANDOVER_WAITED";

// Hands the arguments over; true when the running instance took them.
bool handOver(int argc, char** argv)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat folder { };
    // Without a usable runtime folder the socket lives where only the full program knows.
    if (!runtime || runtime[0] != '/' || ::stat(runtime, &folder) != 0 || !S_ISDIR(folder.st_mode))
        return false;
    char socketPath[PATH_MAX];
    const std::size_t runtimeLength = std::strlen(runtime);
    if (runtimeLength < 2 || runtime[runtimeLength - 1] == '/' || std::strstr(runtime, "//")
        || std::strstr(runtime, "/./") || std::strstr(runtime, "/../"))
        return false;
    if (std::snprintf(socketPath, sizeof socketPath, "%s/vantle.socket", runtime) >= int(sizeof socketPath))
        return false;

    char workingDirectory[PATH_MAX];
    if (!::getcwd(workingDirectory, sizeof workingDirectory))
        workingDirectory[0] = '\0';
    if (!message.build(argc, argv, workingDirectory))
        return false;
    const HandOverClient::Result result
        = HandOverClient::send(socketPath, message.data(), message.size(), 0, replyTimeoutMs);
    if (result == HandOverClient::Result::noAnswer)
        ::setenv(waitedVariable, "1", 1);
    return result == HandOverClient::Result::taken;
}

// Starts the full program in place of this process, with the same arguments. It is installed
// beside this command (the build tree) or in the package's private program folder.
[[noreturn]] void runFullProgram(char** argv)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        if (char* slash = std::strrchr(self, '/'))
            *slash = '\0';
        const char* const candidates[] = { "/vantle-app", "/../libexec/vantle/vantle-app" };
        for (const char* relative : candidates) {
            char program[PATH_MAX];
            if (std::snprintf(program, sizeof program, "%s%s", self, relative) < int(sizeof program))
                ::execv(program, argv);
        }
    }
    std::fprintf(stderr, "vantle: cannot start the program (vantle-app): %s\n", std::strerror(errno));
    std::_Exit(127);
}

} // namespace LauncherMainLocal

int main(int argc, char** argv)
{
    if (LauncherMainLocal::handOver(argc, argv))
        return 0;
    LauncherMainLocal::runFullProgram(argv);
}
