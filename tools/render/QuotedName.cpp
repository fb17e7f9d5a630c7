/*
 * Quotes a name for use inside a message: one plain pair of quotes where that is enough, otherwise
 * pieces of quoted and escaped text joined together.
 */
#include "QuotedName.h"

#include <algorithm>
#include <cstdio>

namespace {

bool IsControl(char c)
{
    // Without the cast, bytes from 0x80 up could be negative and count as control characters.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

void AppendEscape(std::string& out, char c)
{
    static constexpr char kLetters[] = "abtnvfr"; // \a (7) to \r (13)
    if (c >= '\a' && c <= '\r') {
        out += '\\';
        out += kLetters[c - '\a'];
        return;
    }
    char octal[5];
    std::snprintf(octal, sizeof octal, "\\%03o", unsigned(static_cast<unsigned char>(c)));
    out += octal;
}

} // namespace

std::string QuotedName(const std::string& name)
{
    const bool control = std::any_of(name.begin(), name.end(), IsControl);
    if (!control && name.find('\'') != std::string::npos
        && name.find_first_of("$`\\\"!") == std::string::npos)
        return '"' + name + '"';
    // With a, newline, b, the pieces are 'a' then $'\n' then 'b', giving 'a'$'\n''b'; the last
    // quote closes whichever kind is open.
    std::string out = "'";
    bool escaping = false; // inside $'...'
    for (const char c : name) {
        if (IsControl(c)) {
            if (!escaping)
                out += "'$'";
            escaping = true;
            AppendEscape(out, c);
            continue;
        }
        if (escaping)
            out += "''";
        escaping = false;
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}
