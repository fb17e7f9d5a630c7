// Names in the renderer's messages are quoted as coreutils quote them, so
// that a name holding a newline can't forge a line of its own. The
// expected forms are what cp prints for the same names.

#include <gtest/gtest.h>

#include "QuotedName.h"

TEST(QuotedName, AsCoreutilsQuoteThem)
{
    const struct {
        const char* name;
        const char* quoted;
    } cases[] = {
        {"out.png", "'out.png'"},
        {"", "''"},
        {"it's", "\"it's\""},
        {"it's$x", "'it'\\''s$x'"},
        {"it's!", "'it'\\''s!'"},
        {"it's\\", "'it'\\''s\\'"},
        {"a\"b", "'a\"b'"},
        {"a\\b", "'a\\b'"},
        {"a\nb", "'a'$'\\n''b'"},
        {"a\n", "'a'$'\\n'"},
        {"\nb", "''$'\\n''b'"},
        {"a\n\tb", "'a'$'\\n\\t''b'"},
        {"it's\tx", "'it'\\''s'$'\\t''x'"},
        {"a\001b", "'a'$'\\001''b'"},
        {"a\177b", "'a'$'\\177''b'"},
        {"a\033[31mb", "'a'$'\\033''[31mb'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotedName(c.name), c.quoted) << c.name;
}
