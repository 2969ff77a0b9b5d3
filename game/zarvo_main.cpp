// The program: the entry around the one game host.
#include "game/main_logic.h"
#include "game/main_window.h"

namespace {

IGameHost* MakeHost() {
    return new CMainLogic;
}

} // namespace

int main() {
    SetGameHostFactory(MakeHost);
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
}
