// The level's commands to the game, the achievements, the anti-click penalty and the current
// player profile.
#include "engine/core/engine_log.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/strategy_guide.h"
#include "engine/core/utf_convert.h"
#include "engine/events/event.h"
#include "engine/events/event_kinds.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/snd_manager.h"
#include "engine/objects/level_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "game/host/main_logic.h"
#include "game/profiles/profile_list.h"
#include "game/profiles/user_profile.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Bits 0 to 30: every achievement but the last one.
constexpr uint32_t kAllButLast = 0x7FFFFFFFu;
// Bit 31: the final achievement, granted once bits 0 to 30 are all set.
constexpr uint32_t kAllAchievements = 0x80000000u;
// Class id of the level object whose manual inside hint is recorded in the profile by
// OnInsideHint.
constexpr int32_t kScannerClassId = 47;
// A click whose result flags share any bit with this mask is not counted as an unhandled click by
// OnLevelClick.
constexpr uint32_t kUsedClickFlags = 0x1FAu;

// The decimal value of a command argument; the default when it is not a whole number.
int32_t ParseInt(const DI20::CGString& text, int32_t fallback) {
    // An empty argument gives the fallback without parsing.
    if (!text.HasText()) return fallback;
    const std::string utf8 = DI20::Utf16ToUtf8(text.GetText());
    char* end = nullptr;
    const long value = std::strtol(utf8.c_str(), &end, 10);
    // The whole text must be a base-10 number: "12" gives 12, while "12a" and "" give the
    // fallback. Leading spaces and a sign are accepted by strtol.
    if (end == utf8.c_str() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return fallback;
    return static_cast<int32_t>(value);
}

} // namespace

// False when there is no current profile, and also when the profile's write fails.
bool CMainLogic::WriteProfile() {
    return m_pProfile != nullptr && m_pProfile->WriteToFile();
}

// ---- IUserHandler -----------------------------------------------------------------------------------------

bool CMainLogic::HandleUserEvent(DI20::CGEvent* event) {
    // Only two event kinds are taken. Everything else returns false, so the caller can pass it on.
    if (event == nullptr) return false;
    if (event->GetEventID() == DI20::EGLEID_CmdEvent) {
        // Command events other than level completion are left unprocessed.
        if (static_cast<DI20::CGCmdEvent*>(event)->m_nCmdID != DI20::EGCEC_LevelComplete) return false;
        // Completion is started only in the level state, but the event is marked processed in any
        // state.
        if (m_nGameState == GS_Level) OnLevelComplete(0.75f);
        event->SetProcessed(true);
        return true;
    }
    // String commands need a level, because several handlers and the logic variables below
    // dereference it.
    if (event->GetEventID() != DI20::EGLEID_CmdStringEvent || m_pLevel == nullptr) return false;
    return HandleCommandString(static_cast<DI20::CGCmdStringEvent*>(event));
}

// What a command handler reads: the command's second word and the profile it plays in.
struct CMainLogic::SCommandArgs {
    // A reference into the command event, which HandleCommandString keeps alive for the whole
    // dispatch.
    const DI20::CGString& second;
    CUserProfile* profile;
    DI20::CGLevel* level;
    // 1 while the profile plays the bonus chapter, else 0. It indexes the profile's two-element
    // per-chapter arrays.
    int chapter;
    // The value column of the matched table entry.
    uint32_t value;
};

// One row of the command table: an exact command id, its handler, and a per-row value.
struct CMainLogic::SCommandEntry {
    const char16_t* command;
    void (CMainLogic::*handler)(const SCommandArgs&);
    // The value lets one handler serve several ids, for example CmdDialogCheck with 0 and 1, and
    // CmdNamedAchievement with its masks.
    uint32_t value; // The achievement mask, or the dialog chapter, for the handlers that read one.
};

// Linear, case-sensitive search over a static table, so the returned pointer stays valid for the
// run. "msg_box" and "SHOW_HINT_MSG" are not in the table; HandleCommandString treats them after
// the dispatch.
const CMainLogic::SCommandEntry* CMainLogic::FindCommand(std::u16string_view id) {
    static const SCommandEntry kCommands[] = {
        {u"ispy_enable", &CMainLogic::CmdSearchEnable, 0},
        {u"ispy_disable", &CMainLogic::CmdSearchDisable, 0},
        {u"ispy_complete", &CMainLogic::CmdSearchComplete, 0},
        {u"mg_start", &CMainLogic::CmdMiniGameStart, 0},
        {u"mg_complete", &CMainLogic::CmdMiniGameComplete, 0},
        {u"achieve_game_amulet_ckeck", &CMainLogic::CmdAmuletCheck, 0},
        {u"achieve_btn_skip_dialog_pressed", &CMainLogic::CmdDialogSkipped, 0},
        {u"achieve_dialog_check", &CMainLogic::CmdDialogCheck, 0},
        {u"achieve_dialog_check_wz", &CMainLogic::CmdDialogCheck, 1},
        {u"book", &CMainLogic::CmdBook, 0},
        {u"note", &CMainLogic::CmdNote, 0},
        {u"do_fade_out", &CMainLogic::CmdFadeOut, 0},
        {u"do_fade_in", &CMainLogic::CmdFadeIn, 0},
        {u"show_map", &CMainLogic::CmdShowMap, 0},
        {u"play_movie", &CMainLogic::CmdPlayMovie, 0},
        {u"play_movie_skipable", &CMainLogic::CmdPlayMovie, 0},
        {u"achive_tutorial", &CMainLogic::CmdNamedAchievement, 0x1000},
        {u"achive_rescue_fler", &CMainLogic::CmdNamedAchievement, 0x200000},
        {u"achieve_gladriel", &CMainLogic::CmdNamedAchievement, 0x400000},
        {u"achive_gladriel_strong", &CMainLogic::CmdNamedAchievement, 0x800000},
        {u"achieve_who_is_who", &CMainLogic::CmdNamedAchievement, 0x1000000},
        {u"achieve_svidetel", &CMainLogic::CmdNamedAchievement, 0x2000000},
        {u"achieve_fotomim", &CMainLogic::CmdNamedAchievement, 0x4000000},
        {u"achive_music_master", &CMainLogic::CmdNamedAchievement, 0x8000000},
        {u"achieve_handyman", &CMainLogic::CmdNamedAchievement, 0x10000000},
        {u"achive_police", &CMainLogic::CmdNamedAchievement, 0x20000000},
        {u"achive_winner", &CMainLogic::CmdNamedAchievement, 0x40000000}};
    // The ids are distinct, so the first match is the only match.
    for (const SCommandEntry& entry : kCommands) {
        if (id == entry.command) return &entry;
    }
    return nullptr;
}

bool CMainLogic::HandleCommandString(DI20::CGCmdStringEvent* command) {
    // A command with no id is consumed without effect.
    if (!command->m_strCmdID.HasText()) {
        command->SetProcessed(true);
        return true;
    }
    // Held: a modal loop below may release the level and its events.
    DI20::TRefPtr<DI20::CGEvent> hold(command);
    DI20::TRefPtr<DI20::CGLevel> level(m_pLevel);
    const std::u16string_view id(command->m_strCmdID.GetText());
    const DI20::CGString& second = command->m_strSecondCmdID;
    DI20::CGString loid;
    loid.Assign(command->GetLOID().GetText());
    CUserProfile* profile = m_pProfile;
    // Computed once from the profile at dispatch time and handed to the handler.
    const int chapter = profile != nullptr && profile->m_blBonusChapter ? 1 : 0;

    // The table handler runs first. The logic-variable and hint steps below then run for every
    // command, whether it is in the table or not.
    if (const SCommandEntry* entry = FindCommand(id)) {
        (this->*entry->handler)(SCommandArgs{second, profile, level.Get(), chapter, entry->value});
    }

    // A msg_box without text skips the box and falls to the branch that sets the object's variable
    // to true.
    if (id == u"msg_box" && second.HasText()) {
        if (loid.HasText() && std::u16string_view(loid.GetText()) == u"var_tutorial_enable" &&
            profile != nullptr && profile->m_nDifficulty == 2) {
            // On difficulty 2, the tutorial question is not asked and its variable is set to
            // false.
            level->SetRootLogicVariable(loid.GetText(), false);
        } else {
            // Modal yes/no box, with the event's frame id as the caption; the level may change
            // while it runs.
            const int32_t answer =
                ShowMessageBox(second.GetText(), command->GetFrameID().GetText(), kMsgBoxYes | kMsgBoxNo,
                               DI20::GUI_WND_SCREEN_CENTERED | DI20::GUI_WND_MODAL | DI20::GUI_WND_TOPMOST |
                                   DI20::GUI_WND_SHADE_OTHER);
            // The answer is stored only when the command names a logic object: Yes gives true,
            // anything else gives false.
            if (loid.HasText()) level->SetRootLogicVariable(loid.GetText(), answer == kMsgBoxYes);
        }
    } else if (loid.HasText()) {
        // Any other command that names a logic object sets that object's root variable to true.
        level->SetRootLogicVariable(loid.GetText(), true);
    }
    if (id == u"SHOW_HINT_MSG") m_pScreens->ShowNoHintMessage(second.GetText());
    // Every string command that gets here, unknown ids included, is marked processed and reported
    // as handled.
    command->SetProcessed(true);
    return true;
}

// Starts a hidden-object search. It clears the hint flag, the unhandled-click count and the task
// timer, which SearchAchievements checks when the search completes.
void CMainLogic::CmdSearchEnable(const SCommandArgs& args) {
    if (args.profile == nullptr) return;
    args.profile->m_blHintUsedInSearch = false;
    args.profile->m_nUnhandledClicks = 0;
    args.profile->m_dTaskTimer = 0.0;
    args.profile->m_blSearchActive = true;
    WriteProfile();
}

// The penalty ends even when there is no profile.
void CMainLogic::CmdSearchDisable(const SCommandArgs& args) {
    if (args.profile != nullptr) {
        args.profile->m_blSearchActive = false;
        WriteProfile();
    }
    EndClickPenalty();
}

// Counts the completed search for the current chapter before the achievements read the search's
// flags.
void CMainLogic::CmdSearchComplete(const SCommandArgs& args) {
    if (args.profile != nullptr) {
        ++args.profile->m_nSearchesCompleted[args.chapter];
        args.profile->m_blSearchActive = false;
        WriteProfile();
    }
    EndClickPenalty();
    SearchAchievements();
}

// Clears the skip flag and restarts the task timer, which MiniGameAchievements compares against 60
// s.
void CMainLogic::CmdMiniGameStart(const SCommandArgs& args) {
    if (args.profile == nullptr) return;
    args.profile->m_blSkipUsedInMiniGame = false;
    args.profile->m_dTaskTimer = 0.0;
    WriteProfile();
}

// The count is kept per chapter, like the searches.
void CMainLogic::CmdMiniGameComplete(const SCommandArgs& args) {
    if (args.profile != nullptr) ++args.profile->m_nMiniGamesCompleted[args.chapter];
    MiniGameAchievements();
}

void CMainLogic::CmdAmuletCheck(const SCommandArgs& args) {
    // Earned only if the player never used a manual inside hint on the scanner object.
    if (args.profile != nullptr && !args.profile->m_blInsideHintOnScanner) QueueAchievement(0x80000, 2.0f);
}

void CMainLogic::CmdDialogSkipped(const SCommandArgs& args) {
    if (args.profile == nullptr) return;
    args.profile->m_blDialogSkipped[args.chapter] = true;
    WriteProfile();
}

// The dialogs of the table's chapter were watched unless skipped; all of them up to it earn the achievement.
void CMainLogic::CmdDialogCheck(const SCommandArgs& args) {
    CUserProfile* profile = args.profile;
    if (profile == nullptr) return;
    const uint32_t which = args.value;
    if (!profile->m_blDialogSkipped[which]) {
        profile->m_blDialogsWatched[which] = true;
        WriteProfile();
    }
    const bool earned = which == 0 ? profile->m_blDialogsWatched[0]
                                   : profile->m_blDialogsWatched[0] && profile->m_blDialogsWatched[1];
    if (earned) QueueAchievement(0x100000, 2.0f);
}

void CMainLogic::CmdBook(const SCommandArgs& args) {
    // The second word is the chapter number; a non-number gives -1 and is ignored.
    const int32_t chapterNo = ParseInt(args.second, -1);
    // The profile is written and a sheet added only when UnlockChapter reports true.
    if (args.profile != nullptr && chapterNo >= 0 && args.profile->m_book.UnlockChapter(chapterNo)) {
        WriteProfile();
        m_pScreens->AddBookSheet();
    }
}

void CMainLogic::CmdNote(const SCommandArgs& args) {
    const int32_t note = ParseInt(args.second, -1);
    if (args.profile == nullptr || note < 0) return;
    // Note n sets bit n-1, taken modulo 32; note 0 also maps to bit 0. For example, note 5 sets
    // bit 4 and note 40 sets bit 7.
    const uint32_t bit = note == 0 ? 0u : static_cast<uint32_t>(note - 1) & 31u;
    args.profile->m_dwFoundNotes |= 1u << bit;
    // A numeric comparison of the whole mask. With only low notes found, it takes bits 0 to 13 all
    // set, meaning notes 1 to 14.
    if (args.profile->m_dwFoundNotes >= 0x3FFFu) QueueAchievement(0x2000, 2.0f);
    WriteProfile();
}

void CMainLogic::CmdFadeOut(const SCommandArgs& args) {
    // The level logic stops before the screen darkens. The fade in below restores it only after
    // the picture is back, so the logic stays off for the whole dark span.
    args.level->SetLogicActive(false);
    // args.level is never null here, because HandleUserEvent requires a level before dispatching.
    ModalFade(false, true);
}

void CMainLogic::CmdFadeIn(const SCommandArgs& args) {
    ModalFade(true, true);
    args.level->SetLogicActive(true);
}

void CMainLogic::CmdShowMap(const SCommandArgs& args) {
    (void)args;
    m_pScreens->EnableMapButton();
}

void CMainLogic::CmdPlayMovie(const SCommandArgs& args) {
    // "play_movie" and "play_movie_skipable" both come here and are treated alike.
    if (!args.second.HasText() || m_pGUIManager == nullptr) return;
    PlayMovieCommand(args.second.GetText());
    // PlayMovieCommand sets the playing flag; this clears it once the movie has returned.
    m_pScreens->SetMoviePlaying(false);
}

void CMainLogic::CmdNamedAchievement(const SCommandArgs& args) {
    // The mask comes from the command table's value column.
    QueueAchievement(args.value, 2.0f);
}

void CMainLogic::SearchAchievements() {
    CUserProfile* profile = m_pProfile;
    if (profile == nullptr) return;
    const int chapter = profile->m_blBonusChapter ? 1 : 0;
    // The thresholds are a search done within 120 s of its enable and a search with no unhandled
    // clicks.
    if (profile->m_dTaskTimer <= 120.0) QueueAchievement(0x1, 2.0f);
    if (profile->m_nUnhandledClicks == 0) QueueAchievement(0x2, 2.0f);
    // For a hint-free search the mask chain is 0x4, then 0x8 at 5 runs, 0x10 at 10 runs, and 0x20
    // at 13 main-chapter runs.
    if (!profile->m_blHintUsedInSearch) QueueFreeRun(profile->m_nHintFreeSearches, chapter, 0x4, 13);
}

void CMainLogic::MiniGameAchievements() {
    CUserProfile* profile = m_pProfile;
    // A mini-game with a skip earns nothing and adds no skip-free run.
    if (profile == nullptr || profile->m_blSkipUsedInMiniGame) return;
    const int chapter = profile->m_blBonusChapter ? 1 : 0;
    if (profile->m_dTaskTimer <= 60.0) QueueAchievement(0x40, 2.0f);
    // The mask chain is 0x80, 0x100, 0x200 and 0x400, with 20 main-chapter runs for the last.
    QueueFreeRun(profile->m_nSkipFreeMiniGames, chapter, 0x80, 20);
}

void CMainLogic::QueueFreeRun(int32_t (&runs)[2], int chapter, uint32_t firstMask, int32_t mainChapterGoal) {
    // The run is counted before the totals are tested. For example, {3,1} in chapter 0 becomes
    // {4,1}, a total of 5, which queues firstMask << 1.
    ++runs[chapter];
    QueueAchievement(firstMask, 2.0f);
    const int32_t both = runs[0] + runs[1];
    // The equality tests fire only on the run that reaches exactly 5 or 10.
    if (both == 5) QueueAchievement(firstMask << 1, 2.0f);
    if (both == 10) QueueAchievement(firstMask << 2, 2.0f);
    // This stays true on every later run; QueueAchievement drops the mask once it is earned.
    if (runs[0] >= mainChapterGoal) QueueAchievement(firstMask << 3, 2.0f);
}

void CMainLogic::OnInsideHint(DI20::CGLevelObject* object, bool automatic) {
    // Only manual inside hints on the scanner count; automatic ones and other objects are ignored.
    if (automatic || m_pProfile == nullptr || object == nullptr || object->GetCLSID() != kScannerClassId)
        return;
    // Kept in the profile, so CmdAmuletCheck refuses the amulet achievement for the rest of the
    // game.
    m_pProfile->m_blInsideHintOnScanner = true;
    WriteProfile();
}

void CMainLogic::OnLevelClick(uint32_t resultFlags, float x, float y, uint32_t mouseFlags) {
    (void)x, (void)mouseFlags;
    // Only counted clicks during an active search matter. A click is counted when none of the
    // used-result bits is set and y is below 700.
    if ((resultFlags & kUsedClickFlags) != 0 || y >= 700.0f || m_pProfile == nullptr ||
        !m_pProfile->m_blSearchActive)
        return;
    ++m_pProfile->m_nUnhandledClicks;
    // The timer restarts with each counted click.
    m_fQuickClickTimer = 0.0f;
    // The fifth counted click starts the penalty. StartClickPenalty zeroes the count only when the
    // penalty actually starts.
    if (++m_nQuickClicks >= 5) StartClickPenalty();
}

void CMainLogic::OnExecPredicate(DI20::CGLogicPredicate* predicate) {
    (void)predicate;
}

void CMainLogic::OnCurrentFrameChanged(DI20::CGLevelFrame* frame) {
    // The path is empty when there is no frame. It uses the backslash form that FrameAllowsPopUps
    // looks up.
    m_strCurFramePath.Empty();
    if (frame != nullptr) frame->GetFullPath(m_strCurFramePath, u'\\');
    m_pScreens->UpdateMapButton(frame);
}

void CMainLogic::OnUILogicChanged(DI20::CGLogicVM* vm) {
    (void)vm;
    // The map button follows the level's active frame, even when it is the UI logic that changed.
    if (m_pLevel != nullptr) m_pScreens->UpdateMapButton(m_pLevel->PeekActiveFrame());
}

void CMainLogic::PlayMovieCommand(const char16_t* fileName) {
    if (fileName == nullptr) return;
    // Held so the level outlives the modal movie even if the movie's loop releases it.
    DI20::TRefPtr<DI20::CGLevel> level(m_pLevel);
    SetCursor(u"default");
    m_pScreens->SetMoviePlaying(true);
    if (level) {
        // The logic, the level drawing and the sounds are stopped before the movie and restored in
        // reverse order after it.
        level->SetLogicActive(false);
        level->Pause();
    }
    if (m_pGUIManager != nullptr) {
        m_pGUIManager->EnableLevelDrawing(false);
        m_pGUIManager->EnableLevelTopDrawing(false);
    }
    // The movie's file name is resolved from the data folder.
    EnterDataFolder();
    if (m_pSndManager != nullptr) m_pSndManager->PauseAll();
    m_pScreens->ShowMovie(fileName);
    if (m_pGUIManager != nullptr) {
        m_pGUIManager->EnableLevelDrawing(true);
        m_pGUIManager->EnableLevelTopDrawing(true);
    }
    if (m_pSndManager != nullptr) m_pSndManager->ResumeAll();
    if (level) {
        level->Resume();
        level->SetLogicActive(true);
    }
}

// ---- Achievements
// ------------------------------------------------------------------------------------------

void CMainLogic::QueueAchievement(uint32_t mask, float delay) {
    // Masks already earned are dropped. A mask only queued, not yet earned, can be queued again.
    if (m_pProfile == nullptr || (m_pProfile->m_dwAchievements & mask) != 0) return;
    m_pProfile->m_arrAchievementQueue.push_back(SAchievementQueueEntry{mask, delay});
    // The queue lives in the profile, so each addition is written.
    WriteProfile();
}

void CMainLogic::AdvanceAchievements(bool flush, float dt) {
    CUserProfile* profile = m_pProfile;
    if (profile == nullptr) return;
    auto& queue = profile->m_arrAchievementQueue;
    // A flush grants every pending mask at once, shows nothing, and then adds bit 31 if bits 0 to
    // 30 are all set.
    if (flush) {
        for (auto it = queue.rbegin(); it != queue.rend(); ++it)
            profile->m_dwAchievements |= it->m_dwMask;
        queue.clear();
        if ((profile->m_dwAchievements & kAllButLast) == kAllButLast)
            profile->m_dwAchievements |= kAllAchievements;
        WriteProfile();
        return;
    }
    // While pop-ups are not allowed, the queue's delays do not run down.
    if (!CanShowAchievementNow()) return;
    if (!queue.empty()) {
        // Only the front entry counts down, so at most one achievement is shown per call. For
        // example, a delay of 2.0 with dt 0.5 is shown on the fourth call.
        queue.front().m_fDelay -= dt;
        if (queue.front().m_fDelay <= 0.0f) {
            const uint32_t mask = queue.front().m_dwMask;
            queue.erase(queue.begin());
            // A mask that was earned while it waited is removed without being shown.
            if ((profile->m_dwAchievements & mask) == 0) {
                profile->m_dwAchievements |= mask;
                WriteProfile();
                m_pScreens->ShowAchievement(mask);
            }
        }
    }
    // Once bits 0 to 30 are all earned, the final achievement is queued with a 0.1 s delay, unless
    // it is already waiting.
    if ((profile->m_dwAchievements & kAllButLast) == kAllButLast &&
        (profile->m_dwAchievements & kAllAchievements) == 0) {
        bool queued = false;
        for (const SAchievementQueueEntry& entry : queue)
            queued = queued || entry.m_dwMask == kAllAchievements;
        if (!queued) QueueAchievement(kAllAchievements, 0.1f);
    }
}

bool CMainLogic::FrameAllowsPopUps(DI20::CGLevelFrame* frame) {
    // A null frame allows no pop-ups.
    if (frame == nullptr) return false;
    if ((frame->m_nFlags & DI20::EGFrameFlags_ShowAchievement) != 0) return true;
    if (m_pAchievementFrames == nullptr) return false;
    DI20::CGString path;
    frame->GetFullPath(path, u'\\');
    std::u16string key(path.GetText() != nullptr ? path.GetText() : u"");
    // A frame without a path is never looked up in the table.
    if (key.empty()) return false;
    if (m_pAchievementFrames->GetString(key.c_str()) != nullptr) return true;
    // Listed with or without the closing separator.
    if (key.back() == u'\\')
        key.pop_back();
    else
        key.push_back(u'\\');
    // "A\B" is tried as it is and then as "A\B\"; "A\B\" is tried as it is and then as "A\B". The
    // empty test covers a path that was only "\".
    return !key.empty() && m_pAchievementFrames->GetString(key.c_str()) != nullptr;
}

bool CMainLogic::CanShowAchievementNow() {
    // It takes a level, the screens' consent and an active frame that allows pop-ups.
    return m_pLevel != nullptr && m_pScreens->CanShowAchievement() &&
           FrameAllowsPopUps(m_pLevel->PeekActiveFrame());
}

// ---- Anti-click penalty
// ---------------------------------------------------------------------------------------

void CMainLogic::StartClickPenalty() {
    // Only one penalty runs at a time.
    if (m_pProfile == nullptr || m_blPenaltyActive) return;
    // The penalty applies only on difficulty 1 or 2; on other difficulties quick clicks go
    // unpunished.
    if (m_pProfile->m_nDifficulty != 1 && m_pProfile->m_nDifficulty != 2) return;
    if (m_pGUIManager != nullptr) m_pGUIManager->EnableLevelInput(false);
    if (m_pSndManager != nullptr) m_pSndManager->PlayFx(u"click_penalty_begin");
    // Without an effect, the handler reads as already ended. With one, the effect restarts and its
    // completion event sets the flag again.
    m_antiClick.m_blEnded = true;
    if (DI20::CGEffect* effect = m_antiClick.PeekEffect()) {
        effect->Reset();
        m_antiClick.m_blEnded = false;
    }
    m_blPenaltyActive = true;
    m_nQuickClicks = 0;
    SetCursor(u"penalty");
    // Cursor switching is turned off after the penalty cursor is set, so the renderer keeps that
    // cursor until EndClickPenalty.
    if (m_pRenderer != nullptr) m_pRenderer->AllowCursorSwitching(false);
}

void CMainLogic::EndClickPenalty() {
    // Calling it with no penalty running does nothing, so search disable and search complete can
    // call it freely.
    if (!m_blPenaltyActive) return;
    if (m_pGUIManager != nullptr) m_pGUIManager->EnableLevelInput(true);
    m_blPenaltyActive = false;
    if (m_pSndManager != nullptr) m_pSndManager->PlayFx(u"click_penalty_end");
    // Cursor switching is allowed again before the default cursor is set.
    if (m_pRenderer != nullptr) m_pRenderer->AllowCursorSwitching(true);
    SetCursor(u"default");
}

void CMainLogic::RenderClickPenalty() {
    DI20::CGEffect* effect = m_antiClick.PeekEffect();
    if (m_pRenderer == nullptr || effect == nullptr) return;
    // The effect call runs under an identity world matrix; the push/pop pair restores the caller's
    // matrix.
    m_pRenderer->PushWorldMatrix();
    m_pRenderer->SetWorldMatrix(DI20::kIdentityMatrix);
    effect->IsDrawable();
    m_pRenderer->PopWorldMatrix();
}

// ---- Profiles
// ---------------------------------------------------------------------------------------------------

void CMainLogic::SetCurrentProfile(CUserProfile* profile) {
    // The host owns the profile. The old one's lists are freed and the profile is deleted when
    // another one, or null, replaces it.
    if (profile != m_pProfile) {
        if (m_pProfile != nullptr) {
            m_pProfile->FreeLists();
            delete m_pProfile;
        }
        m_pProfile = profile;
    }
    if (m_pSettings != nullptr) {
        // Runs even when the profile is unchanged. The name is saved at once, with "" meaning no
        // current player.
        m_pSettings->SetString(u"CurUserProfile",
                               m_pProfile != nullptr ? m_pProfile->m_strName.GetText() : u"");
        SaveSettings();
    }
    // The main menu's texts follow the current player.
    m_pScreens->UpdateMainMenuTexts();
}

bool CMainLogic::ChooseProfile(bool showPlayers) {
    // Showing the players screen always returns false.
    if (showPlayers) {
        m_pScreens->ShowPlayers();
        // The screen reads the profile folder: a current player whose file it found damaged went
        // aside with his saved games and is no player any more (his record is not written back).
        if (m_pProfile != nullptr && m_pProfile->WasPutAside()) SetCurrentProfile(nullptr);
        return false;
    }
    // An existing current profile is kept, with no failure.
    if (m_pProfile != nullptr) return false;
    bool failed = false;
    const char16_t* name = m_pSettings != nullptr ? m_pSettings->GetString(u"CurUserProfile") : nullptr;
    // An empty name is how the settings remember that no player is current: nothing to load, and
    // no fault to report (a first start goes to the players screen).
    if (name == nullptr || name[0] == 0) {
        SetCurrentProfile(nullptr);
        return false;
    }
    DI20::CGString copy;
    copy.Assign(name);
    // The loader sets failed. Whatever it returns becomes current; if that is null, the settings
    // record no player.
    CUserProfile* profile = LoadProfileByName(copy.GetText(), failed);
    SetCurrentProfile(profile);
    return failed;
}

bool CMainLogic::SetBookProgress(const DI20::CBookProgress& progress) {
    if (m_pProfile == nullptr) return false;
    // True once the profile is updated, whether or not its write succeeds; SetGuidePosition below
    // does the same.
    m_pProfile->m_book.Assign(progress);
    WriteProfile();
    return true;
}

bool CMainLogic::SetGuidePosition(const DI20::CGSGPosition& position) {
    if (m_pProfile == nullptr) return false;
    m_pProfile->m_guide.Assign(position);
    WriteProfile();
    return true;
}

DI20::CGStrategyGuideXML* CMainLogic::GetGuideDocument() {
    if (m_pGuide == nullptr) {
        // The guide loads from the data folder, because Load takes no path.
        EnterDataFolder();
        m_pGuide = DI20::TRefPtr<DI20::CGStrategyGuideXML>::Adopt(new DI20::CGStrategyGuideXML());
        // A guide that fails to load is kept as it is, so loading is not retried during the run.
        if (!m_pGuide->Load())
            DI20::WriteLog(u"CMainLogic::GetGuideDocument(): guide.xml did not load; the guide is empty");
    }
    return m_pGuide;
}

void CMainLogic::ReleaseGuideDocument() {
    if (m_pGuide == nullptr) return;
    // CleanUp runs before the reference is dropped, so the next GetGuideDocument builds a new
    // guide.
    m_pGuide->CleanUp();
    m_pGuide = nullptr;
}
