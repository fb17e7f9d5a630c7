#pragma once

#include <string>

// A name as coreutils quote it in their messages: in single quotes, or in
// double quotes when it holds a single quote and nothing a shell would
// read inside them; control characters outside the quotes as $'\n', so
// that a crafted name can't forge a line of its own.
std::string QuotedName(const std::string& name);
