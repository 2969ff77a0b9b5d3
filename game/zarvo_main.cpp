// The program. The game host is not part of the program yet: it opens the window and runs the
// loop around a host that keeps only the entry's state, and says so in the log.
#include "engine/core/engine_log.h"
#include "game/host_state.h"
#include "game/main_window.h"

namespace {

class CWindowOnlyHost : public CHostState {
public:
    bool StartupInit(HINSTANCE instance, HWND window) override {
        DI20::WriteLog(u"CMainLogic::StartupInit(): the game host is not built yet; the window and the main "
                       u"loop run without the game (no renderer, sound, GUI, screens or levels)");
        return CHostState::StartupInit(instance, window);
    }
};

IGameHost* MakeHost() {
    return new CWindowOnlyHost;
}

} // namespace

int main() {
    SetGameHostFactory(MakeHost);
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
}
