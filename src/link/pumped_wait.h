#pragma once

#include <functional>

// Runs blocking work on a thread of its own while the calling thread keeps handling its events, so a
// long wait (a port scan, a reply) never freezes the window. Returns when the work has finished.
void RunWhilePumping(const std::function<void()>& work);

// Waits the given time while handling events (the program's millisecond wait).
void PumpFor(int milliseconds);
