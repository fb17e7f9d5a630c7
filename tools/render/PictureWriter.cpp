#include "PictureWriter.h"

#include <QImage>
#include <QSaveFile>

#include <utility>

#include "platform/Bitmap.h"
#include "platform/QtBridge.h"

namespace {

QByteArray Ppm(TBitmap& bitmap)
{
    QByteArray data = QByteArray("P6\n") + QByteArray::number(bitmap.Width()) + ' '
        + QByteArray::number(bitmap.Height()) + "\n255\n";
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = std::as_const(bitmap).ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const char rgb[3] = {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
            data.append(rgb, 3);
        }
    }
    return data;
}

} // namespace

std::string WritePicture(TBitmap& bitmap, const std::string& path, RenderOptions::Format format)
{
    QSaveFile file(ToQString(path));
    if (!file.open(QIODevice::WriteOnly))
        return FromQString(file.errorString());
    bool written = false;
    if (format == RenderOptions::Format::Ppm) {
        const QByteArray data = Ppm(bitmap);
        written = file.write(data) == data.size();
    } else {
        written = BitmapView(bitmap).save(&file, "PNG");
    }
    if (!written) {
        const std::string reason = FromQString(file.errorString());
        file.cancelWriting();
        return reason.empty() || reason == "Unknown error" ? "the picture could not be encoded" : reason;
    }
    if (!file.commit())
        return FromQString(file.errorString());
    return "";
}
