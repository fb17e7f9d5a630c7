#include "PictureWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <utility>

#include "platform/Bitmap.h"

namespace {

// zlib's fastest level. This noisy picture hardly compresses further: the
// default level takes about five times as long for a file 10 % smaller.
// Qt's scale runs 0-100, in steps of ten per zlib level from 10 (stored).
constexpr int kPngCompression = 20;

// The pixels as red, green, blue bytes, row after row: both files hold
// them so. Done here byte by byte, because Qt's PNG writer gets the
// bitmap's blue-green-red order wrong on big-endian CPUs.
QByteArray RgbRows(const TBitmap& bitmap)
{
    QByteArray rgb(qsizetype(3) * bitmap.Width() * bitmap.Height(), Qt::Uninitialized);
    char* out = rgb.data();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, out += 3) {
            out[0] = char(row[3 * x + 2]);
            out[1] = char(row[3 * x + 1]);
            out[2] = char(row[3 * x]);
        }
    }
    return rgb;
}

// The picture is encoded in memory first, so that writing it is one plain
// step whose failure has the system's reason.
QByteArray Encode(const TBitmap& bitmap, RenderOptions::Format format)
{
    const QByteArray rgb = RgbRows(bitmap);
    if (format == RenderOptions::Format::Ppm)
        return QByteArray("P6\n") + QByteArray::number(bitmap.Width()) + ' '
            + QByteArray::number(bitmap.Height()) + "\n255\n" + rgb;
    const QImage image(reinterpret_cast<const uchar*>(rgb.constData()), bitmap.Width(), bitmap.Height(),
        3 * bitmap.Width(), QImage::Format_RGB888);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    writer.setCompression(kPngCompression);
    writer.write(image);
    return data;
}

std::string WriteAll(int descriptor, const QByteArray& data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t written = write(descriptor, data.constData() + done, std::size_t(data.size() - done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return std::strerror(errno);
        }
        done += written;
    }
    return "";
}

// A socket is written to through a connection; anything else that is not a
// file, by opening it.
int OpenStraight(const std::string& path, const struct stat& status)
{
    if (!S_ISSOCK(status.st_mode))
        return open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection >= 0
        && connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(connection);
        errno = error;
        return -1;
    }
    return connection;
}

std::string WriteStraight(const std::string& path, const struct stat& status, const QByteArray& data)
{
    const int descriptor = OpenStraight(path, status);
    if (descriptor < 0)
        return std::strerror(errno);
    std::string reason = WriteAll(descriptor, data);
    if (close(descriptor) != 0 && reason.empty())
        reason = std::strerror(errno);
    return reason;
}

// The temporary file beside OUTPUT: a short name of fixed length, so that
// any name legal in the folder stays legal while it is written.
constexpr char kTemporaryName[] = ".srXXXXXX";

// The temporary file that exists now, for the signal handler to remove.
char temporaryPath[PATH_MAX + sizeof kTemporaryName];
volatile std::sig_atomic_t haveTemporary = 0;
constexpr int kCleanedUpSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporaryAndEnd(int signal)
{
    if (haveTemporary)
        unlink(temporaryPath);
    // The signal's usual end, with the status a shell reports for it.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// While it lives, a temporary file in `folder`, open for writing; removed
// on every path out, an interrupting signal included.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& folder)
    {
        const std::string path = (folder / kTemporaryName).string();
        if (path.size() >= sizeof temporaryPath) {
            errno = ENAMETOOLONG;
            return;
        }
        struct sigaction action { };
        action.sa_handler = RemoveTemporaryAndEnd;
        sigset_t cleanedUp;
        sigemptyset(&cleanedUp);
        for (const int signal : kCleanedUpSignals) {
            // A signal the caller ignores (nohup, trap '') stays ignored.
            struct sigaction current { };
            sigaction(signal, nullptr, &current);
            if (current.sa_handler == SIG_IGN)
                continue;
            sigaction(signal, &action, nullptr);
            sigaddset(&cleanedUp, signal);
        }
        // The file and the handler's knowledge of it appear together.
        sigset_t before;
        sigprocmask(SIG_BLOCK, &cleanedUp, &before);
        std::memcpy(temporaryPath, path.c_str(), path.size() + 1);
        descriptor_ = mkostemp(temporaryPath, O_CLOEXEC);
        const int error = errno;
        haveTemporary = descriptor_ >= 0;
        sigprocmask(SIG_SETMASK, &before, nullptr);
        errno = error;
    }
    ~TemporaryFile()
    {
        if (descriptor_ >= 0)
            close(descriptor_);
        if (haveTemporary)
            unlink(temporaryPath);
        haveTemporary = 0;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Descriptor() const { return descriptor_; }

    // Closes the file and renames it to `target`; the reason on failure.
    std::string CloseAndRename(const std::string& target)
    {
        const int descriptor = std::exchange(descriptor_, -1);
        if (close(descriptor) != 0)
            return std::strerror(errno);
        if (std::rename(temporaryPath, target.c_str()) != 0)
            return std::strerror(errno);
        haveTemporary = 0;
        return "";
    }

private:
    int descriptor_ = -1;
};

std::filesystem::path FolderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder;
}

// The picture is made anew beside the file it replaces, so a folder that
// refuses new files refuses the picture, even where the file itself may be
// written: the folder is named, with the system's reason (from errno).
std::string CannotCreateIn(const std::filesystem::path& folder)
{
    return "cannot create a file in '" + folder.string() + "': " + std::strerror(errno);
}

// The new file gets the mode of the file it replaces, and its owner and
// group where this process may give them (root always may); a new name
// gets what the umask leaves of 0666.
std::string TakeOverAttributes(int descriptor, const struct stat* replaced)
{
    if (!replaced) {
        const mode_t mask = umask(0);
        umask(mask);
        return fchmod(descriptor, 0666 & ~mask) == 0 ? "" : std::strerror(errno);
    }
    // Where the owner can't be given the group may still be; where neither
    // can, the file is this process's, as with sed -i.
    [[maybe_unused]] const bool kept = fchown(descriptor, replaced->st_uid, replaced->st_gid) == 0
        || fchown(descriptor, uid_t(-1), replaced->st_gid) == 0;
    // After the owner: a change of owner may clear the set-id bits.
    return fchmod(descriptor, replaced->st_mode & 07777) == 0 ? "" : std::strerror(errno);
}

// Written to a temporary file in the same folder, flushed to the disk and
// renamed over `target` only when all is there: afterwards `target` holds
// the whole picture or is as it was, whatever happens to the process or
// the machine. A file with other hard links is replaced as `sed -i` does:
// `target` gets the new picture, the other names keep the old one.
std::string WriteWhole(const std::string& target, const struct stat* replaced, const QByteArray& data)
{
    TemporaryFile temporary(FolderOf(target));
    if (temporary.Descriptor() < 0)
        return CannotCreateIn(FolderOf(target));
    std::string reason = TakeOverAttributes(temporary.Descriptor(), replaced);
    if (reason.empty())
        reason = WriteAll(temporary.Descriptor(), data);
    if (reason.empty() && fsync(temporary.Descriptor()) != 0)
        reason = std::strerror(errno);
    if (reason.empty())
        reason = temporary.CloseAndRename(target);
    if (reason.empty()) {
        // The rename itself reaches the disk with the folder.
        const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
    }
    return reason;
}

// Whether a link may be followed: not one in a sticky folder that anyone
// may write (such as /tmp) whose owner is neither the folder's owner nor
// this process, as another user may have planted it there to have this
// process write where they may not. This is the kernel's rule with
// fs.protected_symlinks on, kept whatever the machine's setting.
bool MayFollow(const std::string& link, const struct stat& linkStatus)
{
    struct stat folder { };
    if (stat(FolderOf(link).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || linkStatus.st_uid == folder.st_uid || linkStatus.st_uid == geteuid();
}

// What OUTPUT names once its symbolic links are followed: a link names the
// file to write, which need not exist yet (a dangling link is written
// through). A loop, or a chain of more than 40 links, is the system's
// "Too many levels of symbolic links"; a link that may not be followed,
// "Permission denied".
std::string FollowLinks(const std::string& path, std::string& target)
{
    constexpr int kMaxLinks = 40; // as the kernel allows in one path
    target = path;
    for (int links = 0;; ++links) {
        struct stat status { };
        if (lstat(target.c_str(), &status) != 0)
            return errno == ENOENT ? "" : std::strerror(errno);
        if (!S_ISLNK(status.st_mode))
            return "";
        if (links == kMaxLinks)
            return std::strerror(ELOOP);
        if (!MayFollow(target, status))
            return std::strerror(EACCES);
        std::string next(std::size_t(status.st_size > 0 ? status.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = readlink(target.c_str(), next.data(), next.size());
        if (length < 0)
            return std::strerror(errno);
        next.resize(std::size_t(length));
        target = next.front() == '/' ? next : (FolderOf(target) / next).string();
    }
}

} // namespace

std::string CheckOutput(const std::string& path)
{
    if (path == "-")
        return "";
    std::string target;
    if (std::string reason = FollowLinks(path, target); !reason.empty())
        return reason;
    struct stat status { };
    if (stat(target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return std::strerror(EISDIR);
        // Only what the user may write is written, as cp and the shell do.
        if (access(target.c_str(), W_OK) != 0)
            return std::strerror(errno);
        if (!S_ISREG(status.st_mode))
            return "";
    } else if (errno != ENOENT) {
        return std::strerror(errno);
    }
    // A file is made anew beside the target: the folder must take it.
    const std::filesystem::path folder = FolderOf(target);
    if (stat(folder.c_str(), &status) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return std::strerror(ENOTDIR);
    TemporaryFile probe(folder);
    return probe.Descriptor() < 0 ? CannotCreateIn(folder) : "";
}

std::string WritePicture(TBitmap& bitmap, const std::string& path, RenderOptions::Format format)
{
    const QByteArray data = Encode(bitmap, format);
    if (data.isEmpty())
        return "the picture could not be encoded";
    if (path == "-")
        return WriteAll(STDOUT_FILENO, data);
    std::string target;
    if (std::string reason = FollowLinks(path, target); !reason.empty())
        return reason;
    struct stat status { };
    if (stat(target.c_str(), &status) != 0)
        return errno == ENOENT ? WriteWhole(target, nullptr, data) : std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(status.st_mode))
        return WriteStraight(target, status, data);
    return WriteWhole(target, &status, data);
}
