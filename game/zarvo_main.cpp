// The program: the entry around the one game host.
#include "game/host/main_logic.h"
#include "game/host/main_window.h"
#include "game/host/program_folder.h"
#include "game/host/test_script.h"
#include "game/screens/game_screens.h"

#include <memory>

namespace {

// The screens outlive the host that uses them: they are its first base.
struct CScreensHolder {
    CGameScreens m_screens;
};

class CGameHost : private CScreensHolder, public CMainLogic {
public:
    CGameHost() : m_pScript(CTestScript::InstallFromEnvironment(this)) { SetScreens(&m_screens); }

private:
    // The script of ZARVO_TEST_SCRIPT, run on every loop pass while the host lives (null without it).
    std::unique_ptr<CTestScript> m_pScript;
};

IGameHost* MakeHost() {
    return new CGameHost;
}

} // namespace

int main() {
    // A folder without the game's data would open a window with nothing to show in it.
    if (!CheckProgramFolder()) return 1;
    SetGameHostFactory(MakeHost);
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
}
