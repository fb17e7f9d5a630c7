#include "QuotedName.h"

#include <algorithm>
#include <cstdio>

namespace {

// How many bytes from `at` on make one printable character of UTF-8; 0
// for a control character, a C1 control (U+0080 to U+009F) or a byte that
// is not part of a well-formed character: those are escaped, as coreutils
// escape what their locale can't print.
std::size_t PrintableLength(const std::string& name, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return lead < 0x20 || lead == 0x7f ? 0 : 1;
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2, minimum = 0x80, code = lead & 0x1f;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3, minimum = 0x800, code = lead & 0x0f;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4, minimum = 0x10000, code = lead & 0x07;
    else
        return 0;
    if (at + length > name.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) || code <= 0x9f)
        return 0;
    return length;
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
    bool escaped = false;
    for (std::size_t at = 0, length = 0; at < name.size() && !escaped; at += length)
        escaped = (length = PrintableLength(name, at)) == 0;
    if (!escaped && name.find('\'') != std::string::npos
        && name.find_first_of("$`\\\"!") == std::string::npos)
        return '"' + name + '"';
    std::string out = "'";
    bool escaping = false; // inside $'...'
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = PrintableLength(name, at);
        if (length == 0) {
            if (!escaping)
                out += "'$'";
            escaping = true;
            AppendEscape(out, name[at++]);
            continue;
        }
        if (escaping)
            out += "''";
        escaping = false;
        if (name[at] == '\'')
            out += "'\\''";
        else
            out.append(name, at, length);
        at += length;
    }
    return out + "'";
}
