#include "Platform/EmbeddedModule.h"

#include "Platform/Log.h"

#include <QHash>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <mutex>

namespace {

struct Loaded {
    void* handle = nullptr;
    bool tried = false;
};

// Neither is ever destroyed: a thread nobody joins may be loading a module while the program's
// static objects go, and would write its handle into a table already freed.
std::mutex& loadMutex()
{
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

QHash<QString, Loaded>& loadedModules()
{
    static QHash<QString, Loaded>* const modules = new QHash<QString, Loaded>;
    return *modules;
}

bool writeAll(int fd, const unsigned char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void* open(const QString& name, const unsigned char* bytes, size_t size)
{
    const QByteArray label = name.toUtf8();
    const int fd = ::memfd_create(label.constData(), MFD_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcPlatform) << "Platform: no in-memory file for the module" << name << strerror(errno);
        return nullptr;
    }
    void* handle = nullptr;
    if (writeAll(fd, bytes, size)) {
        const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
        // Symbols stay local: the module's engines never stand in for anything of the program's.
        handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            qCWarning(lcPlatform) << "Platform: the module" << name << "did not load:" << dlerror();
    } else {
        qCWarning(lcPlatform) << "Platform: the module" << name << "could not be written:" << strerror(errno);
    }
    // The in-memory file stays open while its module is loaded: the loader knows a module by the
    // path it was opened under, and a closed descriptor's number (so its /proc path) is given to
    // the next module's file, which would then be taken for this one.
    if (!handle)
        ::close(fd);
    return handle;
}

} // namespace

namespace EmbeddedModule {

void* load(const QString& name, const unsigned char* bytes, size_t size, const char* symbol)
{
    std::lock_guard lock(loadMutex());
    Loaded& module = loadedModules()[name];
    if (!module.tried) {
        module.tried = true;
        module.handle = bytes && size > 0 ? open(name, bytes, size) : nullptr;
    }
    if (!module.handle)
        return nullptr;
    void* address = ::dlsym(module.handle, symbol);
    if (!address)
        qCWarning(lcPlatform) << "Platform: the module" << name << "lacks" << symbol;
    return address;
}

} // namespace EmbeddedModule
