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
        // Bytes that are no character, in a locale of UTF-8, and the C1
        // controls; well-formed characters are printed as they are.
        {"\xff/x.png", "''$'\\377''/x.png'"},
        {"caf\xc3\xa9", "'caf\xc3\xa9'"},
        {"p\xc3\xadsma\xe2\x80\x94\xf0\x9f\x98\x80", "'p\xc3\xadsma\xe2\x80\x94\xf0\x9f\x98\x80'"},
        {"a\xc2\x85"
         "b",
            "'a'$'\\302\\205''b'"},
        {"a\xc3", "'a'$'\\303'"},
        {"\xc0\xaf", "''$'\\300\\257'"},
        {"\xed\xa0\x80", "''$'\\355\\240\\200'"},
        {"it's\xff", "'it'\\''s'$'\\377'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotedName(c.name), c.quoted) << c.name;
}
