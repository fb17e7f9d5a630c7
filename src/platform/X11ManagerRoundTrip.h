#pragma once

// A round trip through the window manager's own connection to the X server.
// Only the layer's own sources include this header.

#include <chrono>

// Asks the window manager, the owner of the selection WM_S<screen>, for
// that selection's timestamp, and waits up to `timeout` for its answer.
// A manager answers from its event loop, after it has flushed every request
// it made before it read ours, so what it had asked of the server by then
// has been done when the answer arrives. False when there is no X server,
// or no answer came in time. Some managers never answer (jwm does not); one
// that has let a question time out is not asked again, so the wait is paid
// once.
bool RoundTripWithWindowManager(std::chrono::milliseconds timeout);
