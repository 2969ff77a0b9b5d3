// The program: the entry around the one game host.
#include "game/host/main_logic.h"
#include "game/host/main_window.h"
#include "game/host/test_script.h"
#include "game/screens/game_screens.h"

namespace {

// The screens outlive the host that uses them: they are its first base.
struct CScreensHolder {
    CGameScreens m_screens;
};

class CGameHost : private CScreensHolder, public CMainLogic {
public:
    CGameHost() { SetScreens(&m_screens); }
};

IGameHost* MakeHost() {
    return new CGameHost;
}

} // namespace

int main() {
    SetGameHostFactory(MakeHost);
    CTestScript::InstallFromEnvironment();
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
}
