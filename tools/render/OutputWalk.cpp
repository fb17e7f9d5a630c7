#include "OutputWalk.h"

#include <sys/vfs.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/magic.h>

namespace {

constexpr int kMaxLinks = 40; // as the kernel allows in one path

// The names of a path, in order; "" and "." are no names.
void PushNames(std::deque<std::string>& names, const std::string& path)
{
    std::deque<std::string> mine;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        if (!name.empty() && name != ".")
            mine.push_back(name);
        start = end + 1;
    }
    names.insert(names.begin(), mine.begin(), mine.end());
}

std::string FolderOfName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

Descriptor OpenFolder(int at, const char* name)
{
    return Descriptor(openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool OnProc(int folder)
{
    struct statfs system { };
    return fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

FoundOutput Failed(int error)
{
    FoundOutput found;
    found.reason = std::strerror(error);
    return found;
}

} // namespace

bool PlantedInStickyFolder(const struct stat& folderStatus, const struct stat& status, bool groupWritableToo)
{
    const bool shared = (folderStatus.st_mode & S_ISVTX)
        && ((folderStatus.st_mode & S_IWOTH) || (groupWritableToo && (folderStatus.st_mode & S_IWGRP)));
    return shared && status.st_uid != folderStatus.st_uid && status.st_uid != geteuid();
}

FoundOutput FindOutput(const std::string& path)
{
    if (path.empty())
        return Failed(ENOENT);
    // "out.png/" names a folder, as the system reads it.
    const bool mustBeFolder = path.back() == '/';
    FoundOutput found;
    found.folderName = FolderOfName(path);
    Descriptor folder = OpenFolder(AT_FDCWD, path.front() == '/' ? "/" : ".");
    std::deque<std::string> names;
    PushNames(names, path);
    int links = 0;
    while (!names.empty()) {
        if (!folder.IsOpen())
            return Failed(errno);
        const std::string name = names.front();
        names.pop_front();
        const bool last = names.empty();
        if (name == "..") {
            folder = OpenFolder(folder.Number(), "..");
            continue;
        }
        Descriptor object(openat(folder.Number(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status { };
        if (!object.IsOpen() || fstat(object.Number(), &status) != 0) {
            if (errno != ENOENT || !last)
                return Failed(errno);
            if (mustBeFolder)
                return Failed(EISDIR);
            found.folder = std::move(folder);
            found.name = name;
            if (fstat(found.folder.Number(), &found.folderStatus) != 0)
                return Failed(errno);
            return found;
        }
        if (S_ISLNK(status.st_mode)) {
            if (++links > kMaxLinks)
                return Failed(ELOOP);
            if (OnProc(folder.Number())) {
                // /proc's links (/proc/self, /proc/self/fd/1) name what a
                // process holds open, which their text does not: the
                // kernel follows them.
                object = Descriptor(openat(folder.Number(), name.c_str(), O_PATH | O_CLOEXEC));
                if (!object.IsOpen() || fstat(object.Number(), &status) != 0)
                    return Failed(errno);
                if (S_ISDIR(status.st_mode) && !last) {
                    folder = std::move(object);
                    continue;
                }
                if (S_ISDIR(status.st_mode))
                    return Failed(EISDIR);
                if (!last)
                    return Failed(ENOTDIR);
                found.object = std::move(object);
                found.status = status;
                found.openFile = true;
                found.name = name;
                found.folder = std::move(folder);
                return found;
            }
            struct stat folderStatus { };
            if (fstat(folder.Number(), &folderStatus) != 0)
                return Failed(errno);
            if (PlantedInStickyFolder(folderStatus, status, false))
                return Failed(EACCES);
            std::string text(std::size_t(status.st_size > 0 ? status.st_size : 4096) + 1, '\0');
            const ssize_t length = readlinkat(object.Number(), "", text.data(), text.size());
            if (length < 0)
                return Failed(errno);
            text.resize(std::size_t(length));
            if (text.empty())
                return Failed(ENOENT);
            if (last)
                found.folderName
                    = text.front() == '/' ? FolderOfName(text) : FolderOfName(found.folderName + "/" + text);
            if (text.front() == '/')
                folder = OpenFolder(AT_FDCWD, "/");
            PushNames(names, text);
            if (names.empty()) // a link to "/" or "."
                return Failed(EISDIR);
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            if (last)
                return Failed(EISDIR);
            folder = std::move(object);
            continue;
        }
        if (!last)
            return Failed(ENOTDIR);
        if (mustBeFolder)
            return Failed(ENOTDIR);
        found.object = std::move(object);
        found.status = status;
        found.name = name;
        found.folder = std::move(folder);
        if (fstat(found.folder.Number(), &found.folderStatus) != 0)
            return Failed(errno);
        return found;
    }
    return Failed(EISDIR);
}

bool IsWrittenStraight(const std::string& path)
{
    const FoundOutput found = FindOutput(path);
    return found.reason.empty() && found.object.IsOpen()
        && (found.openFile || (!S_ISREG(found.status.st_mode) && !S_ISDIR(found.status.st_mode)));
}
