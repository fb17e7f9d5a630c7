/*
 * Filters Qt's messages by their opening words and passes the others on.
 */
#include "GlyphFailures.h"

#include <QString>
#include <QtGlobal>

namespace {

// One slot for the process: only one guard may live at a time, or the filter would become its own
// predecessor.
QtMessageHandler previousHandler = nullptr;

void DropGlyphFailures(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("load glyph failed")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QuietGlyphFailures::QuietGlyphFailures()
{
    previousHandler = qInstallMessageHandler(DropGlyphFailures);
}

QuietGlyphFailures::~QuietGlyphFailures()
{
    qInstallMessageHandler(previousHandler);
}
