/*
 * Keeps one running game per user folder through an abstract UNIX socket whose listener lives in a
 * function-local state record. ClaimSingleInstance either binds the name and becomes the listener,
 * or, finding it taken, connects and sends the raise request. PollSingleInstance, run after a
 * successful claim, accepts every waiting connection without blocking, closes those of other
 * users, parks the rest in a fixed table of slots, and Serve reads each one across as many passes
 * as it needs. ReleaseSingleInstance closes the slots and the listener so a later claim can bind
 * again.
 */
#include "platform/win/single_instance.h"

#include "platform/win/win_window.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {
namespace {

// A sender that keeps writing is cut off here; 16 bytes can never equal the six-byte request, so
// it is dropped.
constexpr size_t kMaxRequestBytes = 16;
// Also the listen backlog, so the queue and the slot table have the same size.
constexpr int kMaxPending = 8;
// sizeof counts the terminating NUL, so sizeof(kRaise) - 1 is the six bytes actually sent and
// compared.
constexpr char kRaise[] = "raise\n";

// A slot is free while fd is -1; used counts the bytes read into bytes so far.
struct Pending {
    int fd = -1;
    size_t used = 0;
    char bytes[kMaxRequestBytes] = {};
};

struct InstanceState {
    int listener = -1;
    uint32_t raises = 0;
    bool listening = false; // the first poll after the claim said so
    Pending pending[kMaxPending];
};

InstanceState& State() {
    static InstanceState state;
    return state;
}

// Each byte is XORed in, then the hash multiplied, wrapping modulo 2^64.
uint64_t Fnv1a64(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The leading NUL of sun_path selects the abstract namespace, and the length returned covers only
// the bytes used, since an abstract name is matched on exactly that length. The 33-character name
// gives the offset of sun_path plus 34.
socklen_t MakeAddress(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    const size_t n = std::min(name.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.data(), n); // sun_path[0] = 0: the abstract namespace
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

void LogErrno(const char* step) {
    const std::string line = std::string("ClaimSingleInstance(): ") + step + ": " + std::strerror(errno);
    LogWindowLine(line.c_str());
}

// SO_PEERCRED gives the connecting process's credentials; a connection from another user id is
// closed unread.
bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t size = sizeof(cred);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == getuid();
}

// Resets the slot to its defaults, freeing it with used back to 0.
void Drop(Pending& p) {
    if (p.fd >= 0) close(p.fd);
    p = Pending{};
}

// Reads what a connection has sent; a complete request (or a peer that said all it will) ends it.
void Serve(Pending& p) {
    for (;;) {
        if (p.used >= kMaxRequestBytes) break;
        // MSG_DONTWAIT keeps this pass from blocking on a peer that has not yet written.
        const ssize_t n = recv(p.fd, p.bytes + p.used, kMaxRequestBytes - p.used, MSG_DONTWAIT);
        if (n > 0) {
            p.used += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (p.used < sizeof(kRaise) - 1) return; // more may come on a later pass
        }
        break; // end of stream, an error, or enough bytes to judge
    }
    // Exactly six bytes must match: "raise" without the newline, or "raise\nX", is ignored. The
    // connection is dropped either way.
    if (p.used == sizeof(kRaise) - 1 && std::memcmp(p.bytes, kRaise, p.used) == 0) {
        ++State().raises;
        LogWindowLine("PollSingleInstance(): a second start asked to raise the window");
        RaiseWindow(GetEventWindow());
    }
    Drop(p);
}

} // namespace

// realpath resolves links and "." or ".." parts; a folder that does not exist is hashed as given,
// so two spellings of it give two names.
std::string SingleInstanceName(const std::string& userFolder) {
    std::string resolved = userFolder;
    if (char* real = realpath(userFolder.c_str(), nullptr)) {
        resolved = real;
        std::free(real);
    }
    static const char kHex[] = "0123456789abcdef";
    const uint64_t hash = Fnv1a64(resolved);
    std::string name = "ZARVO_2_WNDCLASS-";
    // Sixteen hex digits, most significant nibble first.
    for (int shift = 60; shift >= 0; shift -= 4)
        name += kHex[(hash >> shift) & 0xF];
    return name;
}

InstanceClaim ClaimSingleInstance(const std::string& userFolder) {
    InstanceState& state = State();
    // A claim while already holding the name keeps the existing listener.
    if (state.listener >= 0) return InstanceClaim::First;
    sockaddr_un address{};
    const socklen_t length = MakeAddress(SingleInstanceName(userFolder), address);
    // Non-blocking, so accept4 in PollSingleInstance returns at once when nobody waits.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        LogErrno("socket");
        return InstanceClaim::Unavailable;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        if (listen(fd, kMaxPending) != 0) {
            LogErrno("listen");
            close(fd);
            return InstanceClaim::Unavailable;
        }
        state.listener = fd;
        state.raises = 0;
        state.listening = false;
        return InstanceClaim::First;
    }
    // bind's error is saved because close may change errno before it is logged.
    const int bindError = errno;
    close(fd);
    if (bindError != EADDRINUSE) {
        errno = bindError;
        LogErrno("bind");
        return InstanceClaim::Unavailable;
    }
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0) {
        LogErrno("socket");
        return InstanceClaim::Unavailable;
    }
    // Only a full connect and a complete six-byte send count as told; MSG_NOSIGNAL keeps a peer
    // that has closed from raising SIGPIPE.
    bool told = connect(client, reinterpret_cast<sockaddr*>(&address), length) == 0;
    if (told)
        told = send(client, kRaise, sizeof(kRaise) - 1, MSG_NOSIGNAL) ==
               static_cast<ssize_t>(sizeof(kRaise) - 1);
    if (!told) LogErrno("the running game cannot be reached");
    close(client);
    return told ? InstanceClaim::Second : InstanceClaim::Unavailable;
}

void PollSingleInstance() {
    InstanceState& state = State();
    if (state.listener < 0) return;
    if (!state.listening) {
        state.listening = true;
        LogWindowLine("PollSingleInstance(): listening for a second start");
    }
    for (;;) {
        // Accepts until accept4 fails, which ends the loop once no connection waits.
        const int fd = accept4(state.listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) break;
        if (!PeerIsUs(fd)) {
            close(fd);
            continue;
        }
        Pending* slot = nullptr;
        for (Pending& p : state.pending) {
            if (p.fd < 0) {
                slot = &p;
                break;
            }
        }
        if (slot == nullptr) { // every slot waits on a silent peer: the oldest gives way
            slot = &state.pending[0];
            Drop(*slot);
        }
        slot->fd = fd;
    }
    // Every occupied slot is served each pass, including ones left waiting by earlier passes.
    for (Pending& p : state.pending) {
        if (p.fd >= 0) Serve(p);
    }
}

uint32_t GetRaiseRequestCount() {
    return State().raises;
}

void ReleaseSingleInstance() {
    InstanceState& state = State();
    for (Pending& p : state.pending)
        Drop(p);
    if (state.listener >= 0) close(state.listener);
    // With the listener at -1, PollSingleInstance does nothing and ClaimSingleInstance binds
    // afresh.
    state.listener = -1;
}

} // namespace plat
