#include "FontDialog.h"

#include <QFontDialog>
#include <QFontInfo>

#include "QtBridge.h"

bool TFontDialog::Execute()
{
    QFontDialog dialog(ToQFont(Font));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dialog.selectedFont();
    Font.Name = FromQString(chosen.family());
    const int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize() : QFontInfo(chosen).pixelSize();
    Font.Height = -pixels;
    Font.Style = TFontStyles((chosen.weight() > QFont::Normal ? fsBold : 0) | (chosen.italic() ? fsItalic : 0)
        | (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0));
    return true;
}
