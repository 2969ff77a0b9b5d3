// The game host's construction, start-up, shutdown, settings, language and render callbacks.
#include "game/host/main_logic.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/folders.h"
#include "engine/core/lang_list.h"
#include "engine/core/random.h"
#include "engine/core/shipped_names.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/strategy_guide.h"
#include "engine/core/utf_convert.h"
#include "engine/effects/effect_event.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/media/snd_manager.h"
#include "engine/media/video_clips.h"
#include "engine/minigames/minigame_registry.h"
#include "engine/movie/movie.h"
#include "engine/objects/level_object.h"
#include "engine/render/host_defaults.h"
#include "engine/render/img_font_r.h"
#include "engine/render/post_effect.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/level.h"
#include "game/host/main_window.h"
#include "game/host/program_folder.h"
#include "game/profiles/user_profile.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/user_folder.h"
#include "platform/files/win_constants.h"
#include "platform/gfx/gfx_hooks.h"
#include "platform/win/shell.h"
#include "platform/win/timing.h"
#include "platform/win/win_user.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

DI20::CGMovie* LoadLogoMovieFile(const char16_t* fileName, DI20::CGERenderer* renderer,
                                 DI20::CGSndManager* sound, DI20::CGUIManager3* gui) {
    // The default loader: it passes null for the last two arguments of LoadMovieFile.
    return DI20::LoadMovieFile(fileName, renderer, sound, gui, nullptr, nullptr);
}

// The loader in use; SetLogoMovieLoader swaps it and GetLogoMovieLoader reports it.
LogoMovieLoader g_logoMovieLoader = LoadLogoMovieFile;

void LogGfxLine(void*, const char* line) {
    // The UTF-8 line goes through "%s", so a '%' in it is printed rather than read as a format;
    // the context pointer is ignored.
    DI20::WriteLog(u"%s", DI20::Utf8ToUtf16(line).c_str());
}

// Why a settings text of n units is damaged, or null. The game writes lines "key=value": a NUL
// (a file zero-filled by a crash, binary bytes) or a text of more than blanks that gives no pair
// at all is no settings file.
const char16_t* SettingsDamage(const char16_t* text, size_t n, uint32_t pairs) {
    const std::u16string_view units(text, n);
    // A NUL anywhere is damage even when pairs were read: "a=1" followed by zero units gives one
    // pair and still fails here.
    if (units.find(u'\0') != std::u16string_view::npos) return u"it holds NUL characters";
    if (pairs == 0 && units.find_first_not_of(u"\uFEFF \t\r\n") != std::u16string_view::npos)
        return u"no setting reads from it";
    return nullptr;
}

// Reads "settings.cfg" of the current folder into the empty table: why it is damaged, or null
// (also when there is none yet).
const char16_t* ReadSettingsFile(DI20::CStrLocTable& settings) {
    // With no file to open there is nothing to read or put aside; the table stays empty, so every
    // setting takes its default.
    if (plat::ResolveFileForOpen("settings.cfg").empty()) return nullptr; // none yet
    DI20::CGDiskFile file(0);
    DI20::CGByteBuffer content;
    // This stays the answer when the open fails, or when ReadAll fails on a file that is not
    // empty.
    const char16_t* damage = u"it cannot be read";
    // An empty file reads nothing and is no fault: the game writes one for an empty table.
    if (file.Open(u"settings.cfg", GENERIC_READ, false) &&
        (file.ReadAll(content) || file.GetSize(true) == 0)) {
        const auto* text = reinterpret_cast<const char16_t*>(content.GetData());
        // The buffer holds bytes, and halving drops an odd last byte, so 11 bytes give 5 units.
        const size_t units = content.GetSize() / 2;
        // The text is parsed first so that the number of pairs it gave can drive the damage check.
        settings.ParseText(text, static_cast<int32_t>(units));
        damage = SettingsDamage(text, units, settings.GetCount());
    }
    file.Close();
    return damage;
}

// Loads "settings.cfg" of the current folder into the empty table. A damaged file is put aside as
// "settings.cfg.bad" (or, beside one put aside before, "settings.cfg.1.bad", ...) with a log line
// naming it, and the table stays empty (the defaults), so that the next write does not replace
// what the player may want back. A folder, a pipe or a device in the file's place (a link to one
// included) is damaged too: nothing reads from it and every write would be refused; it is put aside
// as it stands, never opened nor followed.
void LoadSettingsFile(DI20::CStrLocTable& settings) {
    const bool notAFile = plat::IsNonFileEntry("settings.cfg");
    // An entry that is not a regular file is never read; ReadSettingsFile runs only for anything
    // else.
    const char16_t* damage = notAFile ? u"it is not a regular file" : ReadSettingsFile(settings);
    if (damage == nullptr) return;
    // Drops whatever pairs a damaged text did yield, so none of them mix with the defaults.
    settings.Clear();
    // Non-file entries and files go aside through separate platform calls; an empty name means the
    // entry stayed where it was.
    const std::string aside =
        notAFile ? plat::PutEntryAside("settings.cfg", ".bad") : plat::PutFileAside("settings.cfg", ".bad");
    // Nothing went aside: the log names only the damage, and the defaults still apply.
    if (aside.empty()) {
        DI20::WriteLog(u"CMainLogic::StartupInit(): \"settings.cfg\" is damaged (%s) and could not be put "
                       u"aside; the settings start from their defaults",
                       damage);
        return;
    }
    DI20::WriteLog(u"CMainLogic::StartupInit(): \"settings.cfg\" is damaged (%s): put aside as \"%s\"; the "
                   u"settings start from their defaults",
                   damage, DI20::Utf8ToUtf16(aside).c_str());
}

// Runs the steps of a device-resource event between its two log lines (the method's name, then
// its time), the lines between them indented.
template <class Steps>
void LogResourceEvent(const char16_t* method, Steps steps) {
    // The start time is taken before the first line, so the logged time covers the steps and the
    // logging around them.
    const double start = GetTimeSeconds();
    DI20::WriteLog(u"%s()", method);
    DI20::LogIndent();
    steps();
    DI20::LogUnindent();
    DI20::WriteLog(u"%s() ended;\t time = %f\n", method, GetTimeSeconds() - start);
}

} // namespace

void SetLogoMovieLoader(LogoMovieLoader loader) {
    // Null restores the default loader, so g_logoMovieLoader is never null.
    g_logoMovieLoader = loader != nullptr ? loader : LoadLogoMovieFile;
}

LogoMovieLoader GetLogoMovieLoader() {
    return g_logoMovieLoader;
}

// ---- CAntiClickeffect ---------------------------------------------------------------------------

CAntiClickeffect::~CAntiClickeffect() {
    // This removes the object as the effect's handler before it goes away.
    SetEffect(nullptr);
}

void CAntiClickeffect::SetEffect(DI20::CGEffect* effect) {
    // The previous effect loses its handler and is cleared before the reference moves on;
    // SetEffect(nullptr) only releases it.
    if (m_pEffect != nullptr) {
        m_pEffect->SetExternalHandler(nullptr);
        m_pEffect->Clear();
    }
    m_pEffect.Reset(effect);
    if (m_pEffect != nullptr) m_pEffect->SetExternalHandler(this);
}

void CAntiClickeffect::OnEffectEvent(DI20::CGEffect* effect, DI20::CGEffectEvent* event) {
    (void)effect;
    // Only a command event carrying ECMD_COMPLETE ends the effect; any other event returns without
    // being marked processed.
    if (event == nullptr || event->GetEventID() != DI20::EEV_CMD) return;
    if (static_cast<DI20::CGCmdEffectEvent*>(event)->GetCmdID() != DI20::ECMD_COMPLETE) return;
    m_blEnded = true;
    event->SetProcessed(true);
}

// ---- Construction -------------------------------------------------------------------------------

CMainLogic::CMainLogic() {
    char16_t company[128] = {};
    // The company name is read from a string resource into a 128-unit buffer, the same way the
    // host state does it.
    LoadStringW(nullptr, IDS_COMPANY, company, 128);
    const plat::UserFolder user =
        plat::GetUserFolder(DI20::Utf16ToUtf8(company).c_str(), "Zarvo_MorrowgateOfAldmere_WZ");
    // The folder counts as usable only with both the platform's verdict and a non-empty path;
    // failing either, nothing is kept for the player.
    m_blUserFolderUsable = user.usable && !user.path.empty();
    if (!m_blUserFolderUsable) {
        // Nothing of the player's may land in the program or data folder instead.
        std::fprintf(stderr,
                     "zarvo: the user folder \"%s\" cannot be used%s%s%s; settings, profiles, saved games "
                     "and the log are not kept\n",
                     user.path.empty() ? "(no application-data folder)" : user.path.c_str(),
                     user.reason.empty() ? "" : " (", user.reason.c_str(), user.reason.empty() ? "" : ")");
        // Logging goes off along with the folder, as the message says; the destructor switches it
        // back on.
        DI20::SetLogEnabled(false);
    }
    SetProfileFolderUsable(m_blUserFolderUsable);
    m_pNoScreens = std::make_unique<CNoGameScreens>();
    // m_pScreens starts at the owned CNoGameScreens, so calls through it need no null check, and
    // SetScreens falls back to the same object.
    m_pScreens = m_pNoScreens.get();
}

CMainLogic::~CMainLogic() {
    // The anti-click effect is detached first, before the renderer it was loaded with is released
    // below.
    m_antiClick.SetEffect(nullptr);
    m_pLogoTexture = nullptr;
    m_pLogoMovie = nullptr;
    // The level is cleaned up before the GUI manager, the renderer and the sound manager are
    // released.
    if (m_pLevel != nullptr) {
        m_pLevel->CleanUp();
        m_pLevel = nullptr;
    }
    if (m_pProfile != nullptr) {
        // The profile is a raw pointer owned here: its lists are freed, then it is deleted and the
        // pointer cleared.
        m_pProfile->FreeLists();
        delete m_pProfile;
        m_pProfile = nullptr;
    }
    m_pScenario = nullptr;
    ReleaseGuideDocument();
    m_pFade = nullptr;
    m_pSettings = nullptr;
    m_pAchievementFrames = nullptr;
    // The GUI manager is cleaned up before the renderer and sound manager it was bound to in
    // StartupInit.
    if (m_pGUIManager != nullptr) m_pGUIManager->CleanUp();
    m_pGUIManager = nullptr;
    m_pRenderer = nullptr;
    if (m_pSndManager != nullptr) m_pSndManager->CleanUp();
    m_pSndManager = nullptr;
    if (m_pLanguages != nullptr) m_pLanguages->CleanUp();
    m_pLanguages = nullptr;
    // This undoes both switches the constructor set: profiles always go back to usable, and the
    // log comes back on only if it was turned off.
    SetProfileFolderUsable(true);
    if (!m_blUserFolderUsable) DI20::SetLogEnabled(true);
    m_pScreens->AttachHost(nullptr);
}

void CMainLogic::SetScreens(IGameScreens* screens) {
    // The old screens are detached before the switch, and null selects the owned CNoGameScreens
    // again.
    m_pScreens->AttachHost(nullptr);
    m_pScreens = screens != nullptr ? screens : m_pNoScreens.get();
    m_pScreens->AttachHost(this);
}

int32_t CMainLogic::RunScreenLoop(IModalLoopWindow* window) {
    return RunModalLoop(window);
}

int32_t CMainLogic::PumpScreenMessages() {
    return PumpMessages();
}

void CMainLogic::RestartScreenTimer() {
    RestartFrameTimer();
}

// ---- Folders --------------------------------------------------------------------------------------

bool CMainLogic::EnterUserFolder() {
    // This short-circuits on an unusable folder: the current folder stays unchanged, and settings
    // loading and saving skip their file.
    return m_blUserFolderUsable && DI20::SetCurrentFolder(m_strUserFolder.c_str(), false);
}

bool CMainLogic::EnterProgramFolder() {
    return DI20::SetCurrentFolder(m_strProgramFolder.c_str(), true);
}

bool CMainLogic::EnterAudioFolder() {
    return DI20::SetCurrentFolder(m_strAudioFolder.c_str(), true);
}

// ---- Start-up -------------------------------------------------------------------------------------

bool CMainLogic::StartupInit(HINSTANCE instance, HWND window) {
    DI20::WriteLog(u"\n\t-----------------CMainLogic::StartupInit()-----------------\n");
    m_hInstance = instance;
    m_hWnd = window;
    m_nGameState = GS_None;

    DI20::WriteLog(u"CMainLogic::StartupInit(): data files and object classes");
    // Data files and all object classes are registered before anything below loads an object.
    DI20::InitDataFiles();
    DI20::RegisterBaseObjectClasses();
    DI20::RegisterEffectClasses();
    DI20::RegisterMovieClasses();
    DI20::RegisterGUIControlClasses();
    DI20::RegisterMiniGameClasses();
    // Graphics log lines go to the engine log until ExitCleanUp clears the sink.
    plat::SetGfxLogSink(LogGfxLine, nullptr);

    m_fScreenWidth = static_cast<float>(GetSystemMetrics(SM_CXSCREEN));
    m_fScreenHeight = static_cast<float>(GetSystemMetrics(SM_CYSCREEN));
    RECT work = {0, 0, 0, 0};
    // The work area is kept only when the query succeeds; otherwise both sizes keep their earlier
    // values.
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        m_nWorkAreaWidth = work.right - work.left;
        m_nWorkAreaHeight = work.bottom - work.top;
    }

    DI20::WriteLog(u"CMainLogic::StartupInit(): settings");
    m_pSettings = DI20::TRefPtr<DI20::CStrLocTable>::Adopt(new DI20::CStrLocTable);
    // Settings are read only from the user folder; without it the table stays empty and the
    // defaults below apply.
    if (EnterUserFolder()) LoadSettingsFile(*m_pSettings);
    // The play clock is kept as a double but is read from and stored in the table as a float.
    m_dTotalPlayTime = m_pSettings->GetFloat(u"TotalPlayTime", 0.0f);

    DI20::WriteLog(u"CMainLogic::StartupInit(): languages");
    EnterProgramFolder();
    m_pLanguages = DI20::TRefPtr<DI20::CLangXmlParser>::Adopt(new DI20::CLangXmlParser);
    m_pLanguages->Load();

    DI20::WriteLog(u"CMainLogic::StartupInit(): renderer");
    DI20::InstallRendererVideoHook();
    m_pRenderer =
        DI20::TRefPtr<DI20::CGERenderer>::Adopt(DI20::GERender_CreateGERenderer(this, instance, window));
    // A missing renderer gives the only failing return; whatever was built before it is released
    // by ExitCleanUp or the destructor.
    if (m_pRenderer == nullptr) {
        DI20::WriteLog(u"GERender_CreateGERenderer() failed!");
        return false;
    }

    DI20::WriteLog(u"CMainLogic::StartupInit(): mouse cursors");
    EnterDataFolder();
    // Cursors load with the data folder current, and then "default" is selected.
    m_pRenderer->LoadMouseCursors();
    SetCursor(u"default");

    DI20::WriteLog(u"CMainLogic::StartupInit(): sound");
    m_pSndManager = DI20::TRefPtr<DI20::CGSndManager>::Adopt(new DI20::CGSndManager);
    // A failed sound start is not fatal: the manager stays, volumes and aliases are still set, and
    // m_blNoSound records the silence.
    if (!m_pSndManager->Initialize(m_strAudioFolder.c_str(), window)) {
        DI20::WriteLog(u"CMainLogic::StartupInit(): no sound; the game goes on silent");
        m_blNoSound = true;
    }
    // When a key is missing, the defaults are music 0.5, effects 0.5 and voice 0.7.
    m_pSndManager->SetVolume(DI20::SndType_Music, m_pSettings->GetFloat(u"SoundMusic", 0.5f));
    m_pSndManager->SetVolume(DI20::SndType_FX, m_pSettings->GetFloat(u"SoundFX", 0.5f));
    m_pSndManager->SetVolume(DI20::SndType_Voice, m_pSettings->GetFloat(u"SoundVoice", 0.7f));
    EnterAudioFolder();
    m_pSndManager->LoadAliasTable();
    m_pSettings->SetInt(u"NotFirstTimeRun", 1);

    DI20::WriteLog(u"CMainLogic::StartupInit(): GUI");
    EnterDataFolder();
    m_pGUIManager = DI20::TRefPtr<DI20::CGUIManager3>::Adopt(new DI20::CGUIManager3);
    m_pGUIManager->EnableAutoAlignment(true);
    // Both bound parts exist here: the renderer passed the check above, and the sound manager is
    // kept even when silent.
    m_pGUIManager->Bind(m_pRenderer, m_pSndManager, m_strDataFolder.c_str());

    DI20::WriteLog(u"CMainLogic::StartupInit(): language");
    // The stored language folder wins; otherwise the default language's folder is used, or an
    // empty name when there is none. SetLanguage checks the result and may replace it.
    const char16_t* stored = m_pSettings->GetString(u"LocalFolder");
    DI20::CGString language;
    if (stored != nullptr) {
        language.Assign(stored);
    } else {
        DI20::TRefPtr<DI20::CLang> lang =
            DI20::TRefPtr<DI20::CLang>::Adopt(m_pLanguages->GetDefaultLanguage());
        if (lang) language.Assign(lang->m_strFolder.GetText());
    }
    SetLanguage(language.GetText());

    DI20::TRefPtr<DI20::CGImgFontR> font =
        DI20::TRefPtr<DI20::CGImgFontR>::Adopt(m_pGUIManager->GetFont(u"Font_system"));
    m_pRenderer->SetSystemFont(font.Get());
    SetWindowTextW(m_hWnd, m_pGUIManager->GetLocString(u"AppWndTitle"));
    DI20::SeedRandom(plat::GetTickCount());

    m_pFade = DI20::TRefPtr<DI20::CGERFadePostEffect>::Adopt(new DI20::CGERFadePostEffect);
    m_blFadeActive = false;
    m_pFade->SetRenderer(m_pRenderer);

    // Profiles get no folder at all when the user folder is unusable.
    SetProfileFolder(m_blUserFolderUsable ? m_strUserFolder.c_str() : nullptr);

    DI20::WriteLog(u"CMainLogic::StartupInit(): achievement frames");
    m_pAchievementFrames = DI20::TRefPtr<DI20::CStrLocTable>::Adopt(new DI20::CStrLocTable);
    EnterDataFolder();
    m_pAchievementFrames->LoadFile(u"Achievements.loc", false);

    DI20::WriteLog(u"\n\t+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n\n\n");
    return true;
}

bool CMainLogic::SetLanguage(const char16_t* name) {
    DI20::CGString chosen;
    // A null name is handled as the empty name throughout.
    chosen.Assign(name != nullptr ? name : u"");
    const std::u16string candidate = m_strProgramFolder + u"/" + (name != nullptr ? name : u"");
    // The choice stands only if it passes IsPlainFolderName and its folder under the program
    // folder can be entered. Otherwise a plain default replaces it; without a plain default, a
    // non-plain name becomes empty and a plain name is kept.
    if (!IsPlainFolderName(name) || !DI20::SetCurrentFolder(candidate.c_str(), false)) {
        DI20::TRefPtr<DI20::CLang> lang;
        if (m_pLanguages != nullptr)
            lang = DI20::TRefPtr<DI20::CLang>::Adopt(m_pLanguages->GetDefaultLanguage());
        if (lang && IsPlainFolderName(lang->m_strFolder.GetText())) {
            DI20::WriteLog(
                u"CMainLogic::SetLanguage(): \"%s\" cannot be entered; the default language is taken",
                chosen.GetText());
            chosen.Assign(lang->m_strFolder.GetText());
        } else if (!IsPlainFolderName(name)) {
            chosen.Assign(u"");
        }
    }
    m_strLanguage.Assign(chosen.GetText());
    // The choice is saved at once, so it is kept even if the tables below fail to load.
    if (m_pSettings != nullptr) {
        m_pSettings->SetString(u"LocalFolder", m_strLanguage.GetText());
        SaveSettings();
    }

    const std::u16string program = m_strProgramFolder + u"/";
    const std::u16string lang = m_strLanguage.GetText();
    const std::u16string audio = m_strAudioFolder;
    m_strLanguageExtras.Assign((program + lang + u"/Extras").c_str());
    // The search list is rebuilt from scratch in this order. With program folder P and language
    // "de": P/de, P/de/Extras, P/Extras, P/StrategyGuide/de, its screens and
    // P/StrategyGuide/CommonScr, then Speech, Ambient and Environmental appended to the audio
    // folder.
    DI20::ClearSearchFolders();
    for (const std::u16string& folder :
         {program + lang, program + lang + u"/Extras", program + u"Extras",
          program + u"StrategyGuide/" + lang, program + u"StrategyGuide/" + lang + u"/screens",
          program + u"StrategyGuide/CommonScr", audio + u"Speech", audio + u"Ambient",
          audio + u"Environmental"}) {
        DI20::AddSearchFolder(folder.c_str());
    }

    if (m_pGUIManager != nullptr) {
        // Without its fonts or its texts the game shows keys or nothing at all: a table that does
        // not read (missing or empty) is said where the player looks, naming where it belongs. The
        // hints' texts are the language's own choice.
        const struct {
            const char16_t* file;
            bool merge;
            const char16_t* held;
        } tables[] = {{u"fonts.loc", false, u"fonts"}, {u"strings.loc", true, u"texts"}};
        for (const auto& table : tables) {
            if (m_pGUIManager->LoadLocTable(table.file, table.merge)) continue;
            // An empty language leaves out its folder, so program folder P gives "P/fonts.loc".
            const std::u16string line = u"the language table \"" + program +
                                        (lang.empty() ? u"" : lang + u"/") + table.file +
                                        u"\" cannot be read; the game goes on without its " + table.held;
            DI20::WriteLog(u"CMainLogic::SetLanguage(): %s", line.c_str());
            // The line also goes to standard error, which still works when logging is off.
            std::fprintf(stderr, "zarvo: %s\n", DI20::Utf16ToUtf8(line).c_str());
        }
        // The hint table is merged in too, and a failure to read it is not reported.
        m_pGUIManager->LoadLocTable(u"txt_hint.loc", true);
        if (m_hWnd != nullptr) SetWindowTextW(m_hWnd, m_pGUIManager->GetLocString(u"AppWndTitle"));
    }
    // Textures, sounds and the level's texts are reloaded after the search folders change.
    if (m_pRenderer != nullptr) m_pRenderer->ReloadTextures();
    if (m_pSndManager != nullptr) m_pSndManager->ReloadSounds();
    if (m_pLevel != nullptr) m_pLevel->RefreshTexts();
    // The result is always true, even when the default language or an empty name was taken.
    return true;
}

bool CMainLogic::SaveSettings() {
    if (m_pSettings == nullptr) return false;
    // The play clock enters the table before any check, so the table is current even when nothing
    // is written.
    m_pSettings->SetFloat(u"TotalPlayTime", static_cast<float>(m_dTotalPlayTime));
    if (!m_blUserFolderUsable) return false; // said at the start: nothing of the player's is kept
    if (EnterUserFolder() && m_pSettings->SaveSettingsFile()) return true;
    DI20::WriteLog(u"CMainLogic::SaveSettings(): \"settings.cfg\" could not be written in the user folder; "
                   u"the settings are not kept");
    return false;
}

void CMainLogic::OpenMoreGamesLink() {
    // The link file's first line goes to the browser; nothing is executed.
    EnterProgramFolder();
    DI20::CGDiskFile file(0);
    if (!file.Open(u"MoreGamesURL.txt", GENERIC_READ, true)) {
        DI20::WriteLog(u"CMainLogic::OpenMoreGamesLink(): MoreGamesURL.txt is missing");
        return;
    }
    char16_t units[1024] = {};
    // At most 2046 bytes (1023 units) are read, so the buffer's last unit stays zero.
    const uint32_t bytes = file.Read(units, sizeof(units) - sizeof(char16_t));
    file.Close();
    std::u16string line;
    // A byte-order mark is skipped only before the first kept unit, and the first NUL, CR or LF
    // ends the line.
    for (uint32_t i = 0; i < bytes / 2; ++i) {
        const char16_t c = units[i];
        if (c == 0xFEFF && line.empty()) continue;
        if (c == 0 || c == u'\r' || c == u'\n') break;
        line += c;
    }
    if (!line.empty()) plat::OpenURL(DI20::Utf16ToUtf8(line).c_str());
}

// ---- Game start and exit ----------------------------------------------------------------------------

bool CMainLogic::OnGameStart() {
    DI20::WriteLog(u"\n\t-----------------CMainLogic::OnGameStart()-----------------\n");
    m_fLevelCompleteCountdown = -1.0f;
    m_blScenarioStepDue = false;
    // Render states, the anti-click effect and the cursor all need the renderer, and they are
    // skipped without one.
    if (m_pRenderer != nullptr) {
        SetDefaultRenderStates(m_pRenderer);
        EnterDataFolder();
        DI20::TRefPtr<DI20::CGEffect> effect =
            DI20::TRefPtr<DI20::CGEffect>::Adopt(DI20::LoadClickPenaltyEffect(m_pRenderer));
        if (!effect) DI20::WriteLog(u"CMainLogic::OnGameStart(): no anti-click effect (ClickPenalty.fx)");
        // A null effect still goes through SetEffect, which releases any effect left from an
        // earlier start.
        m_antiClick.SetEffect(effect.Get());
        SetCursor(u"default");
    }
    m_pScenario = DI20::TRefPtr<DI20::CStrLocTable>::Adopt(new DI20::CStrLocTable);
    EnterDataFolder();
    // A missing scenario is only logged; the empty table stays and the start goes on.
    if (!m_pScenario->LoadFile(u"script.map", false))
        DI20::WriteLog(u"CMainLogic::OnGameStart(): no scenario (script.map)");
    SetGameState(GS_Logo1FadeIn);
    DI20::WriteLog(u"\n\t+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n\n\n");
    m_blRunning = true;
    return true;
}

void CMainLogic::OnGameExit() {
    const double start = GetTimeSeconds();
    // Running is cleared before anything is torn down, and busy is set before the screens close.
    m_blRunning = false;
    DI20::WriteLog(u"\n\t-----------------CMainLogic::OnGameExit()-----------------\n");
    CleanCurGameState();
    m_blBusy = true;
    m_pScreens->CloseMainMenu();
    m_pScreens->CloseBorder();
    ReleaseLogoMovie();
    PumpMessagesNoAccel();
    if (m_pLevel != nullptr) {
        const double levelStart = GetTimeSeconds();
        // The GUI manager lets go of the level before the level is cleaned up.
        if (m_pGUIManager != nullptr) m_pGUIManager->SetLevel(nullptr);
        m_pLevel->CleanUp();
        m_pLevel = nullptr;
        DI20::WriteLog(u"\n OnGameExit(): Level CleanUp() time = %f\n\n", GetTimeSeconds() - levelStart);
    }
    if (m_pProfile != nullptr) {
        // A record whose file went aside as damaged is not written back: nothing to say then.
        if (!m_pProfile->WriteToFile() && m_blUserFolderUsable && !m_pProfile->WasPutAside()) {
            // This is reached only with a usable folder; with an unusable one, the start-up
            // message has already said that nothing is kept.
            SayNotWritten(u"the player \"" + std::u16string(m_pProfile->m_strName.GetText()) + u"\"",
                          m_strUserFolder + m_pProfile->m_strFileName.GetText());
        }
        m_pProfile->FreeLists();
        delete m_pProfile;
        m_pProfile = nullptr;
    }
    PumpMessagesNoAccel();
    if (m_pScenario != nullptr) m_pScenario->Clear();
    m_pScenario = nullptr;
    PumpMessagesNoAccel();
    m_nGameState = GS_None;
    DI20::WriteLog(u"\n\t\tOnGameExit(): time = %f\n", GetTimeSeconds() - start);
    DI20::WriteLog(u"\n\t+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n\n\n");
}

void CMainLogic::SayNotWritten(const std::u16string& what, const std::u16string& file) {
    const std::u16string line =
        what + u" could not be written to \"" + file + u"\"; the file there stays as it was";
    std::fprintf(stderr, "zarvo: %s\n", DI20::Utf16ToUtf8(line).c_str());
}

void CMainLogic::ExitCleanUp() {
    const double start = GetTimeSeconds();
    DI20::WriteLog(u"\n\t-----------------CMainLogic::ExitCleanUp()-----------------\n");
    // The anti-click effect and the fade let go of the renderer before it is cleaned up below.
    m_antiClick.SetEffect(nullptr);
    ReleaseGuideDocument();
    if (m_pFade != nullptr) m_pFade->ReleaseRenderer();
    m_pFade = nullptr;
    m_blFadeActive = false;
    if (m_pSettings != nullptr) {
        // Settings, play time included, are saved before the table is cleared; a failure is
        // reported only with a usable folder, since SaveSettings refuses otherwise.
        if (!SaveSettings() && m_blUserFolderUsable)
            SayNotWritten(u"the settings", m_strUserFolder + u"settings.cfg");
        m_pSettings->Clear();
    }
    m_pSettings = nullptr;
    if (m_pAchievementFrames != nullptr) m_pAchievementFrames->Clear();
    m_pAchievementFrames = nullptr;
    if (m_pGUIManager != nullptr) m_pGUIManager->CleanUp();
    m_pGUIManager = nullptr;
    PumpMessagesNoAccel();
    if (m_pRenderer != nullptr) {
        const double renderStart = GetTimeSeconds();
        m_pRenderer->CleanUp();
        m_pRenderer = nullptr;
        DI20::WriteLog(u"\t\t\tExitCleanUp(): render_time = %f\n", GetTimeSeconds() - renderStart);
    }
    PumpMessagesNoAccel();
    if (m_pSndManager != nullptr) m_pSndManager->CleanUp();
    m_pSndManager = nullptr;
    PumpMessagesNoAccel();
    if (m_pLanguages != nullptr) m_pLanguages->CleanUp();
    m_pLanguages = nullptr;
    m_nGameState = GS_None;
    // Data files shut down after their users are released, and the graphics log sink is cleared
    // last, so renderer cleanup can still log.
    DI20::ShutdownDataFiles();
    plat::SetGfxLogSink(nullptr, nullptr);
    DI20::WriteLog(u"\n\t\tExitCleanUp(): time = %f\n", GetTimeSeconds() - start);
    DI20::WriteLog(u"\n\t+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n\n\n");
}

// ---- Render callbacks --------------------------------------------------------------------------------

bool CMainLogic::EnterShaderFolder(bool blWindowed) {
    bool done = DI20::SetCurrentFolder(m_strShaderFolder.c_str(), true);
    if (!blWindowed) done = DI20::SetCurrentFolder(u".\\full_hd\\", false);
    return done;
}

bool CMainLogic::EnterDataFolder() {
    return DI20::SetCurrentFolder(m_strDataFolder.c_str(), true);
}

void CMainLogic::OnFreeResources(DI20::CGERenderer* pRenderer, int32_t nResType) {
    // Each part that exists is notified in the same order used on recreation: GUI, level, logo
    // movie, then the anti-click effect.
    LogResourceEvent(u"CMainLogic::OnFreeResources", [&] {
        if (m_pGUIManager != nullptr) m_pGUIManager->OnFreeResources(pRenderer, nResType);
        if (m_pLevel != nullptr) m_pLevel->OnReleaseResources(pRenderer, nResType);
        if (m_pLogoMovie != nullptr) m_pLogoMovie->OnFreeResources(pRenderer, nResType);
        if (m_antiClick.PeekEffect() != nullptr) m_antiClick.PeekEffect()->OnFreeResources(nResType);
    });
}

void CMainLogic::OnRecreateResources(DI20::CGERenderer* pRenderer, int32_t nResType) {
    LogResourceEvent(u"CMainLogic::OnRecreateResources", [&] {
        if (m_pGUIManager != nullptr) m_pGUIManager->OnRecreateResources(pRenderer, nResType);
        if (m_pLevel != nullptr) m_pLevel->OnCreateResources(pRenderer, nResType);
        if (m_pLogoMovie != nullptr) m_pLogoMovie->OnRecreateResources(pRenderer, nResType);
        if (m_antiClick.PeekEffect() != nullptr) m_antiClick.PeekEffect()->OnRecreateResources(nResType);
    });
}

void CMainLogic::SetDefaultRenderStates(DI20::CGERenderer* pRenderer) {
    // A null renderer is ignored; texture memory is trimmed after the states and layout are
    // applied.
    if (pRenderer == nullptr) return;
    DI20::ApplyDefaultRenderStates(pRenderer);
    if (m_pGUIManager != nullptr) m_pGUIManager->ApplyRendererLayout(pRenderer);
    pRenderer->TrimTextureMemory();
}

void CMainLogic::FillDisplaySettings(DI20::CGERenderer* pRenderer, DI20::CGERDisplaySettings* pSettings) {
    if (pSettings == nullptr) return;
    // This starts from the desktop's choices, which the settings then override in three places.
    // With none of the keys set: full screen, wide-screen correction on, custom cursor off.
    DI20::SDisplayChoices choices = DI20::DesktopDisplayChoices(pRenderer, m_hWnd);
    if (m_pSettings != nullptr) {
        choices.windowed = m_pSettings->GetInt(u"WindowedScreenMode", 0) != 0;
        choices.wideScreenCorrection = m_pSettings->GetInt(u"WideScreenCorrection", 1) != 0;
        choices.customMouseCursor = m_pSettings->GetInt(u"CustomMouseCursor", 0) != 0;
    }
    DI20::FillDefaultDisplaySettings(*pSettings, choices);
}

int32_t CMainLogic::GetCursorResourceID(const char16_t* szCursorName, const char16_t* szFileName) {
    (void)szFileName;
    return DI20::GetGameCursorResourceID(szCursorName);
}

bool CMainLogic::OverrideClientSize(int32_t* pnWidth, int32_t* pnHeight) {
    (void)pnWidth, (void)pnHeight;
    return false;
}
