// DI20::CGLevel: one loaded level: the frame tree under its root (inventory) frame, the templates
// frame, the logic VM, the level targets, the system variables and commands, the text-hint table and
// the ambient sound player, with references to the renderer, the GUI manager and the sound manager
// that serve it. A saved game is the same file as a level.
//
// Level file (version 12; versions 1 to 12 read), little-endian, no magic number:
//   int32 version | int32 presence + root frame | v>=2 int32 presence + templates frame | v>=3
//   int32 n + n targets | int32 presence + active frame path (ends with '\') | v>=4 default text
//   hint | v>=5 int32 n + n system commands | v>=6 int32 presence + text hints | v>=7 int32
//   presence + ambient player | v>=8 u8 system commands on | v=9 int32 presence + effect player
//   (read and dropped) | v>=11 music list name.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/load_progress.h"
#include "engine/core/name_index.h"
#include "engine/events/scene_api.h"
#include "engine/events/sys_command.h"

#include <cstdint>

namespace DI20 {

class CGAmbientSndPlayer;
class CGBasicLogicVariable;
class CGChanelData;
class CGERenderer;
class CGFile;
class CGImgFontR;
class CGLevelFrame;
class CGLogicVM;
class CGSndManager;
class CGSysCommand;
class CGTargetString;
class CStrLocTable;
class CTxtHelpArray;
class IGUIManager3;
class IUserHandler;

// Ids of the three system commands the GUI's buttons are bound to.
inline constexpr const char16_t* kSysCmdBtnHelp = u"SysCmd_BtnHelp";
inline constexpr const char16_t* kSysCmdBtnSkip = u"SysCmd_BtnSkip";
inline constexpr const char16_t* kSysCmdBtnBack = u"SysCmd_BtnBack";
// Flags of system commands.
constexpr uint32_t kSysCmdFlagOneTime = 0x1;
constexpr uint32_t kSysCmdFlagDisabled = 0x80000000;

class CGLevel : public IGLevel {
public:
    // Empty: logic active, system commands enabled, an empty text-hint table.
    CGLevel();

    // ---- Creation and loading ----

    // Opens the file (else its shipped name), loads it; the level with one reference, or null.
    static CGLevel* CreateFromFile(const char16_t* fileName, IGUIManager3* gui, CGERenderer* renderer,
                                   CGSndManager* sound);
    // False without a renderer or for a closed file; binds the GUI manager, sets the client
    // handler, then reads the level.
    bool LoadFromFile(IGUIManager3* gui, CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                      IUserHandler* client, LoadProgressCallback callback, void* data);
    bool ReadLevelDataFromFile(CGFile& file, LoadProgressCallback callback, void* data);
    // Writes version 12 into file. A callback answering -1 stops the write with false.
    bool WriteLevelDataToFile(CGFile& file, LoadProgressCallback callback, void* data);
    void SetGUIManager(IGUIManager3* gui);
    IGUIManager3* PeekGUIManager() const { return m_pGUIManager; }
    // Releases everything the level holds; callback (optional) is called between the steps.
    void CleanUp(void (*callback)(void* data) = nullptr, void* data = nullptr);

    // ---- Frames (new references) ----

    CGLevelFrame* GetRootFrame();
    CGLevelFrame* GetActiveFrame();
    CGLevelFrame* GetTemplatesFrame();
    CGLevelFrame* PeekRootFrame() const { return m_pRootFrame; }
    CGLevelFrame* PeekActiveFrame() const { return m_pActiveFrame; }
    CGLevelFrame* PeekTemplatesFrame() const { return m_pTemplatesFrame; }
    // Resolves the path from the root frame and activates the frame; false for a null path, no
    // root frame or an unknown path.
    bool SetActiveFrame(const char16_t* path);
    // Holds the frame (null allowed) and hands it to the VM as its current frame.
    void SetActiveFrameObject(CGLevelFrame* frame);
    CGLevelFrame* FindFrame(const char16_t* path);
    void SetRootFrame(CGLevelFrame* frame);
    void SetTemplatesFrame(CGLevelFrame* frame);

    // ---- Running ----

    // One update: ambient sound, system variables, the active frame (and its parent when it draws
    // with it), the root frame, the VM while logic is active, then the fading frames.
    void OnTimeUpdate(float dt);
    bool Render(CGERenderer* renderer);
    bool RenderTopLayer(CGERenderer* renderer);
    // Runs the command's events through the VM with the root frame as sender; false without VM,
    // while logic is inactive or commands are disabled, for a missing or disabled command.
    bool ExecSysCommand(const char16_t* id);
    bool ExecSkipCommand();
    bool ExecHelpCommand();
    bool ExecBackCommand();
    // True without VM, or when no object rides the cursor and no handler runs.
    bool CanSave();
    // A channel-data packet addressed to the level goes to the VM.
    bool OnChanelData(CGChanelData* packet, const char16_t* address);

    // ---- Tree walks ----

    void Pause();
    void Resume();
    void StartObjects();
    void RefreshTexts();
    void OnCreateResources(CGERenderer* renderer, int32_t kind);
    void OnReleaseResources(CGERenderer* renderer, int32_t kind);

    // ---- Passed to the VM ----

    CGLogicVM* GetLogicVM();
    CGLogicVM* PeekLogicVM() const { return m_pLogicVM; }
    bool SetClientHandler(IUserHandler* client);
    void SetAdvancedMode(bool on);
    void SetInventoryInputFromGUI(bool on);
    // The carried object with a new reference, or null.
    CGLevelObject* GetCursorObject();
    bool DetachCursorObject();
    bool PlaySetToCursorSound(CGLevelObject* object);
    int32_t GetHintFramePaths(CGStringArray& out, const char16_t* separator);
    // Only while logic is active.
    bool DoHint();
    void SetAutoHintPeriod(float seconds);
    void SetGlintPeriod(float seconds);

    // ---- Mouse (the point in GUI coordinates as one value, then the mouse message's key flags;
    // false without VM or while logic is inactive) ----

    bool UpdateMouseCursor(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseMove(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseLBtnDown(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseLBtnUp(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseRBtnDown(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseRBtnUp(const CGVec2& pos, uint32_t mouseFlags);
    // A window took the move or the click: objects under the point are told.
    bool OnMouseMoveUnderGUI(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseLBtnDownUnderGUI(const CGVec2& pos, uint32_t mouseFlags);
    // Before the windows: objects drawn over the GUI.
    bool OnMouseMoveTopLayer(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseLBtnDownTopLayer(const CGVec2& pos, uint32_t mouseFlags);
    bool UpdateMouseCursorTopLayer(const CGVec2& pos, uint32_t mouseFlags);
    void SetInventoryDrawnByGUI(bool on) { m_blInventoryDrawnByGUI = on; }
    bool SendChanelDataToGUI(CGChanelData* packet, const char16_t* address);

    // ---- Text and resource look-ups ----

    const char16_t* GetLocString(const char16_t* key);
    const char16_t* FindLocString(const char16_t* key);
    int32_t GetLocInt(const char16_t* key);
    CGImgFontR* GetFont(const char16_t* name);
    void SetMouseCursor(const char16_t* name);
    void SetMouseCursorStr(const CGString& name);
    bool GetMousePos(CGVec2& out);
    // Borrowed.
    CGERenderer* PeekRenderer() const { return m_pRenderer; }
    CGSndManager* PeekSoundManager() const { return m_pSndManager; }
    // New reference.
    CGSndManager* GetSoundManager();
    CStrLocTable* GetStringTable() const { return m_pStringTable; }
    void SetAmbientSndPlayer(CGAmbientSndPlayer* player);
    CGAmbientSndPlayer* PeekAmbientSndPlayer() const { return m_pAmbientSndPlayer; }

    // ---- System variables ----

    bool SetSystemVariable(const char16_t* name, bool value, bool lock);
    CGBasicLogicVariable* FindSystemVariable(const char16_t* name);
    // Borrowed: the first system variable of that name.
    CGBasicLogicVariable* PeekSystemVariable(const char16_t* name) const;
    // Brings the system variables' name index up to date for PeekPreparedSystemVariable.
    void PrepareLookups();
    // PeekSystemVariable as PrepareLookups left the index: only while nothing has changed the
    // system variables or any name since.
    CGBasicLogicVariable* PeekPreparedSystemVariable(const CGHashedName& name) const {
        const std::vector<CGBasicLogicVariable*>* hits = m_idxSysVariables.FindUpdated(name);
        return hits ? hits->front() : nullptr;
    }
    bool GetSystemVariableValue(const char16_t* name);
    void InitSystemVariables();
    bool SetRootLogicVariable(const char16_t* name, bool value);
    int32_t GetSystemVariableCount() const { return static_cast<int32_t>(m_arrSysVariables.GetCount()); }
    // Borrowed; i in [0, GetSystemVariableCount()).
    CGBasicLogicVariable* PeekSystemVariableAt(int32_t i) const;

    // ---- System commands ----

    CGSysCommand* FindSysCommand(const char16_t* id);
    bool SetSysCommand(CGSysCommand* command);
    bool AddSysCommandEvents(CGSysCommand* command);
    bool DeleteSysCommand(const char16_t* id);
    void EnableSysCommands(bool on) { m_blSysCommandsEnabled = on; }
    bool AreSysCommandsEnabled() const { return m_blSysCommandsEnabled; }
    bool BroadcastSysCommandStates();
    int32_t GetSysCommandCount() const { return static_cast<int32_t>(m_arrSysCommands.GetCount()); }
    CGSysCommand* GetSysCommandAt(int32_t i) const {
        return m_arrSysCommands.GetAt(static_cast<uint32_t>(i));
    }

    // ---- Text hints ----

    const char16_t* GetCurrentTextHint();
    void SetDefaultTextHint(const char16_t* key);
    const CGString& GetDefaultTextHint() const { return m_strDefaultTextHint; }
    bool DeleteTextHint(const char16_t* key);
    bool MoveTextHintToTop(const CGString& key);
    bool MoveTextHintsToTop(const CGStringArray& keys);
    CTxtHelpArray* GetTextHints() const { return m_pTextHints; }

    // ---- Targets ----

    virtual int32_t GetTargetCount();
    virtual CGTargetString* GetTarget(int32_t index);
    virtual bool AddTarget(CGTargetString* target, bool ageOthers);
    virtual bool RemoveTargetAt(int32_t index);
    virtual bool RemoveTarget(CGTargetString* target);
    virtual int32_t IndexOfTarget(CGTargetString* target);
    virtual CGTargetString* FindTarget(const char16_t* id);

    // ---- Name, screen and ticks ----

    // The file the level was loaded from, as the game or the GUI names it.
    void SetName(const char16_t* name) { m_strName.Assign(name); }
    const CGString& GetName() const { return m_strName; }
    // Where dialogs and balloons may be placed, in GUI coordinates.
    void SetScreenRect(const CGRect& rc) { m_rcScreen = rc; }
    const CGRect& GetScreenRect() const { return m_rcScreen; }
    // The update counter: +1 per OnTimeUpdate.
    uint32_t GetTickID() const { return m_nTickID; }
    bool IsInventoryDrawnByGUI() const { return m_blInventoryDrawnByGUI; }
    const CGString& GetMusicListName() const { return m_strMusicListName; }

    // ---- Fading frames ----

    // The frame left behind fades out while the level keeps updating and drawing it; false (no
    // fade started) when it cannot be held.
    bool StartFrameFadeOut(CGLevelFrame* frame);
    int32_t GetFadingFrameCount() const { return static_cast<int32_t>(m_arrFadingFrames.GetCount()); }

    // ---- Services a level made without a file is given ----

    // Each holds the given object (null drops it).
    void SetLogicVM(CGLogicVM* vm);
    void SetRenderer(CGERenderer* renderer);
    void SetSoundManager(CGSndManager* sound);
    void SetTextHints(CTxtHelpArray* hints);

    // ---- IGLevel ----

    int32_t GetGameMode() override { return m_nGameMode; }
    void SetGameMode(int32_t mode) { m_nGameMode = mode; }
    bool IsLogicActive() override { return m_blLogicActive; }
    void SetLogicActive(bool on) { m_blLogicActive = on; }

protected:
    ~CGLevel() override;

private:
    bool ReadLevelData(CGFile& file, LoadProgressCallback callback, void* data);
    // A mouse entry handed to the VM while logic is active.
    bool PassMouse(bool (CGLogicVM::*entry)(const CGVec2&, uint32_t), const CGVec2& pos, uint32_t mouseFlags);

    // Tests list targets and fading frames as a stored level would.
    template <class>
    friend struct TStateProbe;

    uint32_t m_nTickID = 0;
    bool m_blLogicActive = true;
    bool m_blInventoryDrawnByGUI = false;
    TRefPtr<CGLogicVM> m_pLogicVM;
    TRefPtr<CGLevelFrame> m_pRootFrame;
    TRefPtr<CGLevelFrame> m_pActiveFrame;
    TRefPtr<CGLevelFrame> m_pTemplatesFrame;
    TRefPtr<CStrLocTable> m_pStringTable;
    TRefPtr<IGUIManager3> m_pGUIManager;
    TRefPtr<CGERenderer> m_pRenderer;
    TRefPtr<CGSndManager> m_pSndManager;
    TRefPtr<CGAmbientSndPlayer> m_pAmbientSndPlayer;
    TRefArray<CGTargetString> m_arrTargets;
    TRefArray<CGLevelFrame> m_arrFadingFrames;
    CGString m_strName;
    CGString m_strDefaultTextHint;
    TRefPtr<CTxtHelpArray> m_pTextHints;
    TRefArray<CGBasicLogicVariable> m_arrSysVariables;
    mutable TNameIndex<CGBasicLogicVariable> m_idxSysVariables; // system variables by name
    TRefArray<CGSysCommand> m_arrSysCommands;
    bool m_blSysCommandsEnabled = true;
    CGRect m_rcScreen{0.0f, 0.0f, 1024.0f, 768.0f, 0.0f};
    // 1 casual, 2 advanced, 3 hard; set by the game, not stored.
    int32_t m_nGameMode = 1;
    // The music list named by the file (version 11 on).
    CGString m_strMusicListName;
    // The client handler LoadFromFile hands to the VM the read creates.
    IUserHandler* m_pPendingClient = nullptr;
};

} // namespace DI20
