#include "QtMessages.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#include "PictureWriter.h"
#include "QuotedName.h"

namespace {

struct Picture {
    TBitmap* bitmap = nullptr;
    PictureOutput* output = nullptr;
    std::string name;
    RenderOptions::Format format = RenderOptions::Format::Png;
};
Picture guarded;
QtMessageHandler previousHandler = nullptr;

// Qt's xcb platform reports a broken connection in this message, and then
// ends the process. The thread that owns the connection, which draws,
// reports it as it reads its events; Xlib's error handler may report it on
// another thread, which must not touch the picture while it is drawn: there
// the report passes on as any other.
void WriteOnLostDisplay()
{
    std::fputs("shaded-lettering-render: --show: the display was lost; the picture as it stood is written\n",
        stderr);
    const std::string error = guarded.output->Write(*guarded.bitmap, guarded.format);
    if (!error.empty())
        std::fprintf(stderr, "shaded-lettering-render: cannot write %s: %s\n",
            QuotedName(guarded.name).c_str(), error.c_str());
    std::exit(1);
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("load glyph failed")))
        return;
    if (guarded.bitmap && message.startsWith(QLatin1String("The X11 connection broke"))
        && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        WriteOnLostDisplay();
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QtMessages::QtMessages()
{
    previousHandler = qInstallMessageHandler(Handle);
}

QtMessages::~QtMessages()
{
    qInstallMessageHandler(previousHandler);
    guarded = {};
}

void QtMessages::GuardPicture(
    TBitmap& bitmap, PictureOutput& output, const std::string& name, RenderOptions::Format format)
{
    guarded = {&bitmap, &output, name, format};
}
