// Preloaded into the renderer: a file system without unnamed files
// (O_TMPFILE), as some network file systems are.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);

int Open(int folder, const char* name, int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, "openat"))(folder, name, flags, mode);
}

mode_t Mode(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" int openat(int folder, const char* name, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = Mode(flags, arguments);
    va_end(arguments);
    return Open(folder, name, flags, mode);
}

// The same, under the name a build with 64-bit file offsets calls.
extern "C" int openat64(int folder, const char* name, int flags, ...) __attribute__((alias("openat")));
