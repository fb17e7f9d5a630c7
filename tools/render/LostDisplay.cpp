#include "LostDisplay.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#include "PictureWriter.h"

namespace {

struct Picture {
    TBitmap* bitmap = nullptr;
    std::string output;
    RenderOptions::Format format = RenderOptions::Format::Png;
};
Picture guarded;
QtMessageHandler previousHandler = nullptr;

// Qt's xcb platform reports a broken connection in this message, on the
// thread that draws, and then ends the process; the picture is written
// before it does.
void WriteOnLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!guarded.bitmap || !message.startsWith(QLatin1String("The X11 connection broke"))) {
        if (previousHandler)
            previousHandler(type, context, message);
        return;
    }
    std::fputs("shaded-lettering-render: --show: the display was lost; the picture as it stood is written\n",
        stderr);
    const std::string error = WritePicture(*guarded.bitmap, guarded.output, guarded.format);
    if (!error.empty())
        std::fprintf(stderr, "shaded-lettering-render: cannot write '%s': %s\n", guarded.output.c_str(),
            error.c_str());
    std::exit(1);
}

} // namespace

LostDisplayGuard::LostDisplayGuard(TBitmap& bitmap, const std::string& output, RenderOptions::Format format)
{
    guarded = {&bitmap, output, format};
    previousHandler = qInstallMessageHandler(WriteOnLostDisplay);
}

LostDisplayGuard::~LostDisplayGuard()
{
    qInstallMessageHandler(previousHandler);
    guarded = {};
}
