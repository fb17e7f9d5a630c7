#include "PictureWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <utility>

#include "platform/Bitmap.h"
#include "platform/QtBridge.h"

namespace {

// zlib's fastest level. This noisy picture hardly compresses further: the
// default level takes about five times as long for a file 10 % smaller.
// Qt's scale runs 0-100, in steps of ten per zlib level from 10 (stored).
constexpr int kPngCompression = 20;

QByteArray Ppm(const TBitmap& bitmap)
{
    QByteArray data = QByteArray("P6\n") + QByteArray::number(bitmap.Width()) + ' '
        + QByteArray::number(bitmap.Height()) + "\n255\n";
    data.reserve(data.size() + 3 * bitmap.Width() * bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const char rgb[3] = {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
            data.append(rgb, 3);
        }
    }
    return data;
}

// The picture is encoded in memory first, so that writing it is one plain
// step whose failure has the system's reason.
QByteArray Encode(TBitmap& bitmap, RenderOptions::Format format)
{
    if (format == RenderOptions::Format::Ppm)
        return Ppm(std::as_const(bitmap));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    writer.setCompression(kPngCompression);
    writer.write(BitmapView(bitmap));
    return data;
}

std::string WriteAll(int descriptor, const QByteArray& data)
{
    // A reader that went away is reported like any other failure, not by a
    // signal that ends the process.
    std::signal(SIGPIPE, SIG_IGN);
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

std::string WriteWhole(const std::string& path, const QByteArray& data)
{
    // Through a link, the file it names is replaced and the link stays.
    std::error_code error;
    std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (error)
        target = path;
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string temporary = (target.parent_path() / hidden).string();
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return std::strerror(errno);
    // The permissions a new file gets, or those of the file replaced.
    struct stat status { };
    mode_t mode = 0;
    if (stat(target.c_str(), &status) == 0) {
        mode = status.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    std::string reason = fchmod(descriptor, mode) == 0 ? WriteAll(descriptor, data) : std::strerror(errno);
    if (close(descriptor) != 0 && reason.empty())
        reason = std::strerror(errno);
    if (reason.empty() && std::rename(temporary.c_str(), target.c_str()) != 0)
        reason = std::strerror(errno);
    if (!reason.empty())
        unlink(temporary.c_str());
    return reason;
}

} // namespace

std::string CheckOutput(const std::string& path)
{
    if (path == "-")
        return "";
    struct stat status { };
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return std::strerror(EISDIR);
        if (!S_ISREG(status.st_mode))
            return access(path.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
    }
    // A file is made anew beside OUTPUT (beside what a link names).
    std::error_code error;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    std::filesystem::path folder = (error ? std::filesystem::path(path) : target).parent_path();
    if (folder.empty())
        folder = ".";
    if (stat(folder.c_str(), &status) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return std::strerror(ENOTDIR);
    return access(folder.c_str(), W_OK | X_OK) == 0 ? "" : std::strerror(errno);
}

std::string WritePicture(TBitmap& bitmap, const std::string& path, RenderOptions::Format format)
{
    const QByteArray data = Encode(bitmap, format);
    if (data.isEmpty())
        return "the picture could not be encoded";
    if (path == "-")
        return WriteAll(STDOUT_FILENO, data);
    struct stat status { };
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
        return WriteStraight(path, status, data);
    return WriteWhole(path, data);
}
