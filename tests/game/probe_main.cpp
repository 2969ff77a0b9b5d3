// zarvo_probe: the real entry around the probe host, for the process tests. ZARVO_PROBE_STARTUP=fail
// makes the host's start-up fail.
#include "game/host/main_window.h"
#include "probe_host.h"

#include <cstdlib>
#include <cstring>

namespace {

IGameHost* MakeProbe() {
    CProbeHost* host = new CProbeHost;
    const char* startup = std::getenv("ZARVO_PROBE_STARTUP");
    if (startup != nullptr && std::strcmp(startup, "fail") == 0) host->m_blStartupResult = false;
    return host;
}

} // namespace

int main() {
    SetGameHostFactory(MakeProbe);
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
}
