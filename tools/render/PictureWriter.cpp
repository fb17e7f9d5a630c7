#include "PictureWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <webp/encode.h>

#include "OutputWalk.h"
#include "QuotedName.h"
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
    if (format == RenderOptions::Format::Webp) {
        std::uint8_t* encoded = nullptr;
        const std::size_t size = WebPEncodeLosslessRGB(reinterpret_cast<const std::uint8_t*>(rgb.constData()),
            bitmap.Width(), bitmap.Height(), 3 * bitmap.Width(), &encoded);
        QByteArray data(reinterpret_cast<const char*>(encoded), qsizetype(size));
        WebPFree(encoded);
        return data;
    }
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

// What /proc/self/fd/N names: the file this process holds open as N.
std::string ProcPath(int descriptor)
{
    return "/proc/self/fd/" + std::to_string(descriptor);
}

std::string Reason(int error)
{
    return std::strerror(error);
}

// A socket is written to through a connection, made to the socket that
// was found (through /proc, so that no name is looked up again and no path
// is too long for the socket's address).
Descriptor Connect(const Descriptor& socketFile)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = ProcPath(socketFile.Number());
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    Descriptor connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (connection.IsOpen()
        && connect(connection.Number(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Descriptor();
    return connection;
}

// Where /proc is not mounted, a device or FIFO is opened by its name once
// more, without following a link, and written only if it is the one found.
Descriptor OpenAgainByName(const FoundOutput& found)
{
    Descriptor opened(
        openat(found.folder.Number(), found.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat status { };
    if (opened.IsOpen()
        && (fstat(opened.Number(), &status) != 0 || status.st_dev != found.status.st_dev
            || status.st_ino != found.status.st_ino)) {
        errno = ESTALE;
        return Descriptor();
    }
    return opened;
}

// A device or FIFO is opened for writing only once the picture is there:
// opening a FIFO waits for its reader. What was found is opened, not a
// name.
Descriptor OpenFoundForWriting(const FoundOutput& found)
{
    Descriptor opened(open(ProcPath(found.object.Number()).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!opened.IsOpen() && errno == ENOENT && access("/proc/self/fd", F_OK) != 0)
        return OpenAgainByName(found);
    return opened;
}

// A link in /proc that names one of this process's own descriptors
// (/dev/stdout, /dev/fd/1) is written to through that descriptor, at its
// place in the file, as the shell's redirection does, and `own` is set to
// its number; another process's open file is opened anew.
Descriptor OpenFileOfProc(const FoundOutput& found, int& own)
{
    char* end = nullptr;
    const long number = std::strtol(found.name.c_str(), &end, 10);
    struct stat status { };
    if (!found.name.empty() && *end == '\0' && number >= 0 && number <= 65535
        && fstat(int(number), &status) == 0 && status.st_dev == found.status.st_dev
        && status.st_ino == found.status.st_ino) {
        own = int(number);
        return Descriptor(fcntl(int(number), F_DUPFD_CLOEXEC, 0));
    }
    if (S_ISSOCK(found.status.st_mode))
        return Connect(found.object);
    return Descriptor(open(ProcPath(found.object.Number()).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
}

// Whether a character device that was found is a terminal: asked of it
// opened without waiting and without making it this process's terminal.
bool IsTerminal(const FoundOutput& found)
{
    if (!S_ISCHR(found.status.st_mode))
        return false;
    const Descriptor probe(
        open(ProcPath(found.object.Number()).c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    return probe.IsOpen() && isatty(probe.Number());
}

// The signals whose usual end would leave a named temporary file behind;
// only a folder without unnamed files needs one.
constexpr int kEndingSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR};

int temporaryFolder = -1;
char temporaryName[16];
volatile std::sig_atomic_t haveTemporary = 0;

extern "C" void RemoveTemporaryAndEnd(int signal)
{
    if (haveTemporary)
        unlinkat(temporaryFolder, temporaryName, 0);
    // The signal's usual end, with the status a shell reports for it.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// A name of fixed length, short enough for any folder, not yet taken.
std::string TemporaryName()
{
    unsigned value = 0;
    if (getrandom(&value, sizeof value, 0) != sizeof value)
        value = unsigned(getpid()) * 2654435761u + unsigned(time(nullptr));
    char name[sizeof temporaryName];
    std::snprintf(name, sizeof name, ".sr%06x", value & 0xffffff);
    return name;
}

// Every signal held while a name that must not outlive the process exists
// for a moment.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// A named temporary file, for a folder whose file system makes no unnamed
// ones: removed on every path out, an ending signal included.
class NamedTemporary {
public:
    explicit NamedTemporary(int folder)
    {
        struct sigaction action { };
        action.sa_handler = RemoveTemporaryAndEnd;
        for (const int signal : kEndingSignals) {
            // A signal the caller ignores (nohup, trap '') stays ignored.
            struct sigaction current { };
            sigaction(signal, nullptr, &current);
            if (current.sa_handler == SIG_DFL)
                sigaction(signal, &action, nullptr);
        }
        for (int tries = 0; tries < 100 && descriptor_ < 0; ++tries) {
            // The file and the handler's knowledge of it appear together.
            const SignalsHeld held;
            const std::string name = TemporaryName();
            descriptor_ = openat(folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (descriptor_ < 0 && errno != EEXIST)
                break;
            if (descriptor_ >= 0) {
                temporaryFolder = folder;
                std::memcpy(temporaryName, name.c_str(), name.size() + 1);
                haveTemporary = 1;
            }
        }
    }
    ~NamedTemporary()
    {
        const SignalsHeld held;
        if (descriptor_ >= 0)
            close(descriptor_);
        if (haveTemporary)
            unlinkat(temporaryFolder, temporaryName, 0);
        haveTemporary = 0;
    }
    NamedTemporary(const NamedTemporary&) = delete;
    NamedTemporary& operator=(const NamedTemporary&) = delete;

    int Number() const { return descriptor_; }

    // Renames the file over `target` in the same folder.
    std::string RenameTo(const std::string& target)
    {
        const SignalsHeld held;
        if (renameat(temporaryFolder, temporaryName, temporaryFolder, target.c_str()) != 0)
            return Reason(errno);
        haveTemporary = 0;
        return "";
    }

private:
    int descriptor_ = -1;
};

// Gives an unnamed file a name: directly where the process may (root),
// else through /proc.
bool LinkUnnamed(int file, int folder, const std::string& name)
{
    if (linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno != ENOENT && errno != EPERM)
        return false;
    return linkat(AT_FDCWD, ProcPath(file).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// The unnamed file takes OUTPUT's name, in one step: a new name directly;
// an existing one through a name of its own that lives, with every signal
// held, only until the rename.
std::string Publish(int file, int folder, const std::string& target, bool replacing)
{
    if (!replacing && LinkUnnamed(file, folder, target))
        return "";
    if (!replacing && errno != EEXIST)
        return Reason(errno);
    const SignalsHeld held;
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = TemporaryName();
        if (!LinkUnnamed(file, folder, name)) {
            if (errno == EEXIST)
                continue;
            return Reason(errno);
        }
        if (renameat(folder, name.c_str(), folder, target.c_str()) == 0)
            return "";
        const int error = errno;
        unlinkat(folder, name.c_str(), 0);
        return Reason(error);
    }
    return Reason(EEXIST);
}

// The new file gets the mode of the file it replaces, never with its
// set-user-ID or set-group-ID bits, and its owner and group where this
// process may give them (root always may); a new name gets what the umask
// leaves of 0666.
std::string TakeOverAttributes(int descriptor, const struct stat* replaced)
{
    if (!replaced) {
        const mode_t mask = umask(0);
        umask(mask);
        return fchmod(descriptor, 0666 & ~mask) == 0 ? "" : Reason(errno);
    }
    // Where the owner can't be given the group may still be; where neither
    // can, the file is this process's, as with sed -i.
    [[maybe_unused]] const bool kept = fchown(descriptor, replaced->st_uid, replaced->st_gid) == 0
        || fchown(descriptor, uid_t(-1), replaced->st_gid) == 0;
    return fchmod(descriptor, replaced->st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID)) == 0 ? ""
                                                                                           : Reason(errno);
}

// The new file's attributes and contents, on the disk before it is named.
std::string Fill(int descriptor, const struct stat* replaced, const QByteArray& data)
{
    std::string reason = TakeOverAttributes(descriptor, replaced);
    if (reason.empty())
        reason = WriteAll(descriptor, data);
    // What was reserved beyond the picture goes.
    if (reason.empty() && ftruncate(descriptor, off_t(data.size())) != 0)
        reason = Reason(errno);
    if (reason.empty() && fsync(descriptor) != 0)
        reason = Reason(errno);
    return reason;
}

// Whether a file system refused an unnamed file for want of them, rather
// than for a reason it would give a named file too.
bool LacksUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Binary poured onto a terminal is no use to anyone there.
const char* const kTerminal = "will not write a picture to a terminal";

// Takes `bytes` of the disk for the file, where the file system can say
// so before anything is written; "" or the system's reason.
std::string ReserveRoom(int descriptor, std::size_t bytes)
{
    if (fallocate(descriptor, 0, 0, off_t(bytes)) == 0 || errno == EOPNOTSUPP || errno == ENOSYS)
        return "";
    return Reason(errno);
}

bool InStickyFolder(const FoundOutput& found)
{
    return found.folderStatus.st_mode & S_ISVTX;
}

} // namespace

struct PictureOutput::Held {
    enum class Kind { Standard, Straight, Device, File };
    std::string problem;
    Kind kind = Kind::Standard;
    FoundOutput found;
    // Straight: the descriptor written to. File: the unnamed new file.
    ::Descriptor descriptor;
    bool written = false;
    // The standard descriptor written to, or -1.
    int standard = STDOUT_FILENO;

    explicit Held(const std::string& path);
    void JudgeFile();
    void PrepareNewFile();
    void ReserveFor(std::size_t bytes);
    std::string WriteFile(const QByteArray& data);
};

PictureOutput::Held::Held(const std::string& path)
{
    if (path == "-")
        return;
    standard = -1;
    found = FindOutput(path);
    if (!found.reason.empty()) {
        problem = found.reason;
        return;
    }
    if (found.openFile) {
        kind = Kind::Straight;
        int own = -1;
        descriptor = OpenFileOfProc(found, own);
        if (own >= STDIN_FILENO && own <= STDERR_FILENO)
            standard = own;
        if (!descriptor.IsOpen())
            problem = Reason(errno);
        else if (isatty(descriptor.Number()))
            problem = kTerminal;
        return;
    }
    if (!found.object.IsOpen()) {
        PrepareNewFile();
        return;
    }
    const mode_t type = found.status.st_mode & S_IFMT;
    // A FIFO in a sticky folder is judged as the kernel does under
    // fs.protected_fifos=2, files under fs.protected_regular=2.
    if ((type == S_IFREG || type == S_IFIFO)
        && PlantedInStickyFolder(found.folderStatus, found.status, true)) {
        problem = Reason(EACCES);
        return;
    }
    // Only what the user may write is written, as cp and the shell do.
    if (faccessat(found.folder.Number(), found.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        problem = Reason(errno);
        return;
    }
    if (type == S_IFREG) {
        JudgeFile();
        return;
    }
    if (type == S_IFSOCK) {
        kind = Kind::Straight;
        descriptor = Connect(found.object);
        if (!descriptor.IsOpen())
            problem = Reason(errno);
        return;
    }
    kind = Kind::Device;
    if (IsTerminal(found))
        problem = kTerminal;
}

void PictureOutput::Held::JudgeFile()
{
    // A sticky folder lets only the file's owner, its own owner and root
    // replace a file: the rename would fail after all the drawing.
    const uid_t self = geteuid();
    if (InStickyFolder(found) && self != 0 && self != found.status.st_uid
        && self != found.folderStatus.st_uid) {
        problem = Reason(EPERM) + ": in a sticky folder only the file's owner may replace it";
        return;
    }
    PrepareNewFile();
}

// The new file is made now, without a name, so that a folder that refuses
// it does so before any drawing; where the file system makes no unnamed
// files, a named one is made and removed to find out, and made again to
// be written.
void PictureOutput::Held::PrepareNewFile()
{
    kind = Kind::File;
    descriptor = ::Descriptor(openat(found.folder.Number(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (descriptor.IsOpen() || !LacksUnnamedFiles(errno)) {
        if (!descriptor.IsOpen())
            problem = "cannot create a file in " + QuotedName(found.folderName) + ": " + Reason(errno);
        return;
    }
    const NamedTemporary probe(found.folder.Number());
    if (probe.Number() < 0)
        problem = "cannot create a file in " + QuotedName(found.folderName) + ": " + Reason(errno);
}

// The new file takes the room of the largest picture now, so that a full
// disk is found before any drawing; where the file system makes no unnamed
// files, a named one is made to find out, and removed.
void PictureOutput::Held::ReserveFor(std::size_t bytes)
{
    if (kind != Kind::File || !problem.empty())
        return;
    if (descriptor.IsOpen()) {
        problem = ReserveRoom(descriptor.Number(), bytes);
        return;
    }
    const NamedTemporary probe(found.folder.Number());
    problem = probe.Number() < 0
        ? "cannot create a file in " + QuotedName(found.folderName) + ": " + Reason(errno)
        : ReserveRoom(probe.Number(), bytes);
}

std::string PictureOutput::Held::WriteFile(const QByteArray& data)
{
    const struct stat* replaced = found.object.IsOpen() ? &found.status : nullptr;
    const int folder = found.folder.Number();
    std::string reason;
    if (descriptor.IsOpen()) {
        reason = Fill(descriptor.Number(), replaced, data);
        if (reason.empty())
            reason = Publish(descriptor.Number(), folder, found.name, replaced != nullptr);
        descriptor = ::Descriptor();
    } else {
        NamedTemporary temporary(folder);
        if (temporary.Number() < 0)
            return "cannot create a file in " + QuotedName(found.folderName) + ": " + Reason(errno);
        reason = Fill(temporary.Number(), replaced, data);
        if (reason.empty())
            reason = temporary.RenameTo(found.name);
    }
    if (reason.empty()) {
        // The new name reaches the disk with the folder.
        const ::Descriptor synced(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (synced.IsOpen())
            fsync(synced.Number());
    }
    return reason;
}

PictureOutput::PictureOutput(const std::string& path)
    : held_(std::make_unique<Held>(path))
{
}

PictureOutput::~PictureOutput() = default;

const std::string& PictureOutput::Problem() const
{
    return held_->problem;
}

int PictureOutput::StandardDescriptor() const
{
    return held_->standard;
}

const std::string& PictureOutput::Reserve(int width, int height, RenderOptions::Format format)
{
    const std::size_t pixels = std::size_t(3) * std::size_t(width) * std::size_t(height);
    // A PPM file is its header and the pixels; a PNG file at most the
    // pixels with a filter byte a row, stored as they are, and what zlib,
    // the chunks and the headers add to that.
    // WebP's lossless pictures are no larger than that; an animation's
    // frames keep only what changed, and its first frames hold little.
    const std::size_t largest = format == RenderOptions::Format::Ppm
        ? 32 + pixels
        : pixels + std::size_t(height) + pixels / 100 + 4096;
    held_->ReserveFor(largest);
    return held_->problem;
}

std::string PictureOutput::Write(const TBitmap& bitmap, RenderOptions::Format format)
{
    if (!held_->problem.empty())
        return held_->problem;
    const QByteArray data = Encode(bitmap, format);
    if (data.isEmpty())
        return "the picture could not be encoded";
    return WriteData(data);
}

std::string PictureOutput::WriteData(const QByteArray& data)
{
    Held& held = *held_;
    if (!held.problem.empty())
        return held.problem;
    if (held.written)
        return "the picture has been written already";
    held.written = true;
    switch (held.kind) {
    case Held::Kind::Standard:
        return WriteAll(STDOUT_FILENO, data);
    case Held::Kind::Device:
        held.descriptor = OpenFoundForWriting(held.found);
        if (!held.descriptor.IsOpen())
            return Reason(errno);
        [[fallthrough]];
    case Held::Kind::Straight: {
        std::string reason = WriteAll(held.descriptor.Number(), data);
        if (close(held.descriptor.Release()) != 0 && reason.empty())
            reason = Reason(errno);
        return reason;
    }
    case Held::Kind::File:
        return held.WriteFile(data);
    }
    return "";
}
