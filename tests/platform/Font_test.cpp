// Qt is only ever asked for installed faces. A name that is not installed,
// or one of fontconfig's aliases, has Qt match it against every installed
// family and then its fallbacks, each against every family again: seconds
// of start-up with a few thousand families.

#include <QApplication>
#include <QFontInfo>
#include <gtest/gtest.h>

#include "platform/Font.h"
#include "platform/QtBridge.h"

TEST(Fonts, QtIsAskedOnlyForInstalledFaces)
{
    struct Case {
        const char* name;
        TFontCharset charset;
    };
    for (const Case& c : {Case{"MS Sans Serif", DEFAULT_CHARSET}, Case{"Small Fonts", EASTEUROPE_CHARSET},
             Case{"Symbol", SYMBOL_CHARSET}, Case{"Lucida Sans", DEFAULT_CHARSET},
             Case{"Sans Serif", DEFAULT_CHARSET}, Case{"dejavu sans", DEFAULT_CHARSET}}) {
        SCOPED_TRACE(c.name);
        const QFont font = ToQFont({.Name = c.name, .Height = -10, .Charset = c.charset});
        ASSERT_EQ(font.families().size(), 1) << font.families().join(", ").toStdString();
        // The face Qt draws in is the one it was asked for.
        EXPECT_EQ(QFontInfo(font).family().toStdString(), font.families().front().toStdString());
    }
    EXPECT_EQ(ResolvedFace("dejavu sans"), "DejaVu Sans");
    EXPECT_EQ(
        QFontInfo(QApplication::font()).family().toStdString(), QApplication::font().family().toStdString());
}
