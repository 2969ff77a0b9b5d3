// The program: the entry around the one game host.
#include "game/game_screens.h"
#include "game/main_logic.h"
#include "game/main_window.h"
#include "game/test_script.h"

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
