// One running game per user folder. The first start holds an abstract UNIX socket named from the
// user folder ("\0ZARVO_2_WNDCLASS-" + the 64-bit FNV-1a of the folder's resolved path in 16 hex
// digits); a second start finds the name taken, asks the first to raise its window ("raise\n")
// and ends. Abstract names vanish with their process, so a crashed game leaves nothing behind.
//
// Requests are taken without blocking on every message-pump pass (PeekMessageW): only peers of
// our own user id, at most 16 bytes each, and only "raise\n" restores and raises the window that
// takes SDL's events. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

enum class InstanceClaim {
    First,       // this process holds the name
    Second,      // another process holds it and was asked to raise its window: end with 0
    Unavailable, // the socket could not be made or reached (logged): run without the guard
};

// The socket name's text after the leading NUL, for a folder path (resolved when it exists).
std::string SingleInstanceName(const std::string& userFolder);

InstanceClaim ClaimSingleInstance(const std::string& userFolder);

// Takes waiting requests (PeekMessageW calls it); nothing while no name is held. The first pass
// after the claim logs "PollSingleInstance(): listening for a second start": from then on a second
// start is answered.
void PollSingleInstance();

// Raise requests honoured since the name was claimed.
uint32_t GetRaiseRequestCount();

// Gives the name up (and drops pending connections).
void ReleaseSingleInstance();

} // namespace plat
