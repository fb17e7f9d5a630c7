#pragma once

// Qt's connection to the X server, for the folder's own sources.

struct xcb_connection_t;

namespace x11 {

// Null when Qt does not run on an X server.
xcb_connection_t* Connection();

} // namespace x11
