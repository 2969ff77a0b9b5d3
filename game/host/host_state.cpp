/*
 * Keeps the host's plain state. The constructor fixes the program, data, audio and shader folders
 * beside the program file and asks the platform for the user folder. The start-up, game start,
 * exit and activation calls only store the window, flip flags or restart the frame timer.
 */
#include "game/host/host_state.h"

#include "engine/core/folders.h"
#include "engine/core/utf_convert.h"
#include "game/host/main_window.h"
#include "game/host/program_folder.h"
#include "platform/files/user_folder.h"

CHostState::CHostState() {
    m_strProgramFolder = ProgramFolderOfProcess();
    m_strDataFolder = m_strProgramFolder + u"/Common/data/";
    m_strAudioFolder = m_strProgramFolder + u"/Common/audio/";
    m_strShaderFolder = m_strProgramFolder + u"/Common/csh/";
    char16_t company[128] = {};
    LoadStringW(nullptr, IDS_COMPANY, company, 128);
    const plat::UserFolder user =
        plat::GetUserFolder(DI20::Utf16ToUtf8(company).c_str(), "Zarvo_MorrowgateOfAldmere_WZ");
    m_strUserFolder = DI20::Utf8ToUtf16(user.path);
}

bool CHostState::EnterDataFolder() {
    return DI20::SetCurrentFolder(m_strDataFolder.c_str(), true);
}

bool CHostState::StartupInit(HINSTANCE instance, HWND window) {
    (void)instance;
    m_hWnd = window;
    return true;
}

bool CHostState::OnGameStart() {
    m_blRunning = true;
    return true;
}

void CHostState::OnGameExit() {
    m_blRunning = false;
    // Exit leaves the host busy, and nothing in this file clears the flag again.
    m_blBusy = true;
}

void CHostState::OnActivate(bool active) {
    m_blActive = active;
    RestartFrameTimer();
}
