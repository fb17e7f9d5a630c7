#pragma once

// Qt's connection to the X server and its replies, for the folder's own
// sources.

#include <cstdlib>
#include <memory>

struct xcb_connection_t;

namespace x11 {

// Null when Qt does not run on an X server.
xcb_connection_t* Connection();

// An xcb reply, freed when it goes.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

} // namespace x11
