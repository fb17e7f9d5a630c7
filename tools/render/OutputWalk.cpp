/*
 * Resolves an output path one name at a time, holding the current folder by descriptor, and
 * returns what the last name holds together with its folder. FindOutput keeps the names still to
 * walk in a queue: a folder moves the Place, a link puts its own names in front of the rest.
 * Outside /proc, a link's text is read from the descriptor already opened for it, after the check
 * on who planted it. A missing last name still succeeds, with a closed object, unless the path
 * ends in a slash; failures come back as text in `reason`.
 */
#include "OutputWalk.h"

#include <sys/vfs.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/magic.h>
#include <utility>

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
    // In front of what is left: with "c" still to come, a link to "a/b" leaves a, b, c.
    names.insert(names.begin(), mine.begin(), mine.end());
}

// "a.png" gives ".", "/a.png" gives "/", "out/a.png" gives "out".
std::string FolderOfName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder the walk is in. The root is not opened for itself but with
// the name below it ("/tmp"): an emulator that runs the renderer over
// another system's root (qemu-user's -L) answers "/" with that root, and
// "/tmp" with this machine's.
class Place {
public:
    static Place Root() { return Place(); }
    static Place Folder(Descriptor folder)
    {
        Place place;
        place.folder_ = std::move(folder);
        place.root_ = false;
        return place;
    }

    bool IsRoot() const { return root_; }
    // Open failed: the place is lost (errno says why).
    bool Lost() const { return !root_ && !folder_.IsOpen(); }

    Descriptor Open(const std::string& name, int flags) const
    {
        if (root_)
            return Descriptor(openat(AT_FDCWD, ("/" + name).c_str(), flags));
        return Descriptor(openat(folder_.Number(), name.c_str(), flags));
    }

    int Status(struct stat& status) const
    {
        return root_ ? stat("/", &status) : fstat(folder_.Number(), &status);
    }

    bool OnProc() const
    {
        struct statfs system { };
        return !root_ && fstatfs(folder_.Number(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
    }

    // The folder itself, open, for the caller to keep.
    Descriptor Take()
    {
        if (root_)
            return Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        return std::move(folder_);
    }

private:
    Descriptor folder_;
    bool root_ = true;
};

// O_PATH needs no read permission on the folder, and O_DIRECTORY makes the open fail on anything
// else.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

FoundOutput Failed(int error)
{
    FoundOutput found;
    found.reason = std::strerror(error);
    return found;
}

} // namespace

// True for an object in a writable sticky folder that belongs to neither the folder's owner nor
// this user. In root's /tmp, run by user 1000, a link of user 1001 is planted; one of user 1000 or
// of root is not.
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
    Place place = path.front() == '/' ? Place::Root() : Place::Folder(Descriptor(open(".", kFolderFlags)));
    std::deque<std::string> names;
    PushNames(names, path);
    int links = 0;
    // The last name is found: `object` is what it holds, if anything.
    const auto finish = [&](const std::string& name, Descriptor object, const struct stat& status) {
        found.object = std::move(object);
        found.status = status;
        found.name = name;
        found.folder = place.Take();
        if (!found.folder.IsOpen() || fstat(found.folder.Number(), &found.folderStatus) != 0)
            return Failed(errno);
        // `found` is captured by reference and holds descriptors, which cannot be copied, so the
        // move must be spelled out.
        return std::move(found);
    };
    while (!names.empty()) {
        if (place.Lost())
            return Failed(errno);
        const std::string name = names.front();
        names.pop_front();
        const bool last = names.empty();
        if (name == "..") {
            // ".." at the root stays at the root.
            if (!place.IsRoot())
                place = Place::Folder(place.Open("..", kFolderFlags));
            continue;
        }
        // With O_PATH, O_NOFOLLOW opens a link itself rather than failing, so the checks below and
        // the caller see the same object.
        Descriptor object = place.Open(name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat status { };
        if (!object.IsOpen() || fstat(object.Number(), &status) != 0) {
            // Only the last name may be missing: that is a file still to be created.
            if (errno != ENOENT || !last)
                return Failed(errno);
            if (mustBeFolder)
                return Failed(EISDIR);
            return finish(name, Descriptor(), status);
        }
        if (S_ISLNK(status.st_mode)) {
            // Counted over the whole walk, so links that name each other end here: the 40th is
            // followed, the 41st fails.
            if (++links > kMaxLinks)
                return Failed(ELOOP);
            if (place.OnProc()) {
                // /proc's links (/proc/self, /proc/self/fd/1) name what a
                // process holds open, which their text does not: the
                // kernel follows them.
                object = place.Open(name, O_PATH | O_CLOEXEC);
                if (!object.IsOpen() || fstat(object.Number(), &status) != 0)
                    return Failed(errno);
                if (S_ISDIR(status.st_mode) && !last) {
                    place = Place::Folder(std::move(object));
                    continue;
                }
                if (S_ISDIR(status.st_mode))
                    return Failed(EISDIR);
                if (!last)
                    return Failed(ENOTDIR);
                found.openFile = true;
                return finish(name, std::move(object), status);
            }
            struct stat folderStatus { };
            if (place.Status(folderStatus) != 0)
                return Failed(errno);
            if (PlantedInStickyFolder(folderStatus, status, false))
                return Failed(EACCES);
            // st_size is the length of the link's text; where it is reported as 0, 4096 bytes are
            // allowed for.
            std::string text(std::size_t(status.st_size > 0 ? status.st_size : 4096) + 1, '\0');
            // The empty name reads the link that `object` holds, the one just checked, even if the
            // name has since been given to another.
            const ssize_t length = readlinkat(object.Number(), "", text.data(), text.size());
            if (length < 0)
                return Failed(errno);
            text.resize(std::size_t(length));
            if (text.empty())
                return Failed(ENOENT);
            // Keeps the name in step with the walk: for "out/p.png", a link to "../a/b.png", it
            // becomes "out/../a".
            if (last)
                found.folderName
                    = text.front() == '/' ? FolderOfName(text) : FolderOfName(found.folderName + "/" + text);
            // A relative target goes on from the folder that holds the link, so the place stays as
            // it is.
            if (text.front() == '/')
                place = Place::Root();
            PushNames(names, text);
            if (names.empty()) // a link to "/" or "."
                return Failed(EISDIR);
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            if (last)
                return Failed(EISDIR);
            place = Place::Folder(std::move(object));
            continue;
        }
        if (!last || mustBeFolder)
            return Failed(ENOTDIR);
        return finish(name, std::move(object), status);
    }
    // The names ran out without a file: the path was "/" or ".", or ended in "..".
    return Failed(EISDIR);
}

// True for an existing device, pipe or the like, and for a file reached through a /proc link. A
// regular file found by its own name, a missing one and a failed walk give false.
bool IsWrittenStraight(const std::string& path)
{
    const FoundOutput found = FindOutput(path);
    return found.reason.empty() && found.object.IsOpen()
        && (found.openFile || (!S_ISREG(found.status.st_mode) && !S_ISDIR(found.status.st_mode)));
}
