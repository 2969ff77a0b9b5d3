// The five common event kinds: command (0), logic (1), sound (2), animation (3) and command
// string (4). The appear event (12) derives from the logic event.
#pragma once

#include "engine/events/event.h"

#include <cstdint>

namespace DI20 {

// Commands of the command event (m_nCmdID).
enum EGCEC : int32_t {
    EGCEC_None = 0,
    EGCEC_SetActiveFrame = 1,
    EGCEC_SetMouseCursor = 2,
    EGCEC_DeleteObject = 3,
    EGCEC_LevelComplete = 4,
    EGCEC_DropDraggedObjectToInventory = 5,
    EGCEC_AddTarget = 6,
    EGCEC_DelTarget = 7,
    EGCEC_DisableUILogic = 9,
    EGCEC_EnableUILogic = 10,
    EGCEC_SendMouseLBtnDown = 11,
    EGCEC_CloseFrame = 12,
    EGCEC_DoSkip = 13,
    EGCEC_DoHint = 14,
    EGCEC_LockFrame = 15,
    EGCEC_UnlockFrame = 16,
    EGCEC_CloseAllModalDialogs = 17,
    EGCEC_SetTextHint = 18,
    EGCEC_UpdateInventory = 19,
    EGCEC_SetCursorObjectFromInventory = 20,
    EGCEC_SetCursorObjectFromActiveFrame = 21,
    EGCEC_AutoHintDisable = 22,
    EGCEC_AutoHintEnable = 23,
    EGCEC_ArrangeInventoryObjects = 24,
    EGCEC_DoHelp = 25,
    EGCEC_DoBack = 26,
    EGCEC_ForceFirstAutoHintMode = 27,
    EGCEC_DelTextHint = 28,
    EGCEC_DisableSysCmdExec = 29,
    EGCEC_EnableSysCmdExec = 30,
    EGCEC_MoveToTopTextHints = 32,
    EGCEC_LockDiscoverFrame = 33,
    EGCEC_UnlockDiscoverFrame = 34,
};

// Sound commands (CGSoundEvent::m_nCmdID).
enum EGSoundCmd : int32_t {
    GSound_Cmd_Play = 1,
    GSound_Cmd_Stop = 2,
    GSound_Cmd_Pause = 3,
    GSound_Cmd_MusicListPlay = 4,
    GSound_Cmd_MusicListStop = 5,
    GSound_Cmd_SetMusicVolume = 7,
    GSound_Cmd_PlayVoice = 8,
    GSound_Cmd_DelayedPlayFX = 9,
    GSound_Cmd_DelayedPlayVoice = 10,
};

// Animation commands (CGAnimationEvent::m_nCmdID).
enum EGAnimCmd : int32_t {
    GAnim_Cmd_Play = 1,
    GAnim_Cmd_Stop = 2,
    GAnim_Cmd_Pause = 3,
    GAnim_Cmd_Reverse = 4,
    GAnim_Cmd_Forward = 5,
    GAnim_Cmd_Reset = 6,
    GAnim_Cmd_DisableParticleBorn = 7,
    GAnim_Cmd_EnableParticleBorn = 8,
    GAnim_Cmd_ResetAndPlay = 9,
    GAnim_Cmd_PlayAndSetVisible = 10,
    GAnim_Cmd_StopAndSetInvisible = 11,
};

class CGCmdEvent : public CGEvent {
public:
    CGCmdEvent();
    // A "SetActiveFrame" command with every other field at its default.
    static CGCmdEvent* ConstructSetActiveFrame();

    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t m_nCmdID = EGCEC_None;
    CGString m_strArg1;
    CGString m_strArg2;
    float m_fFloatArg = 0.0f;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGCmdEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGLogicEvent : public CGEvent {
public:
    CGLogicEvent() : CGLogicEvent(EGLEID_LogicEvent) {}
    // A new logic event copied from event (its base; its flag sets when it is a logic or appear
    // event); null for null.
    static CGLogicEvent* CreateFrom(CGEvent* event);
    // A stored flag set with bit 31 set is an old form: bits 31, 0x40 and 0x80 cleared, then
    // UILogicClick (0x40) and UILogicDrag (0x80) set. Others stay as read.
    static int32_t ConvertStoredFlags(int32_t flags);

    // Copies the base, then the four flag sets from a logic or appear event.
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t m_nOn = 0;
    int32_t m_nOff = 0;
    int32_t m_nAvailableOn = 0;
    int32_t m_nAvailableOff = 0;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    // For kinds that extend the logic event (the appear event).
    explicit CGLogicEvent(int32_t typeId) : CGEvent(typeId) {}
    ~CGLogicEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
    // Copies the four flag sets of source (a logic or appear event).
    void CopyFlagSets(const CGLogicEvent& source);
};

class CGSoundEvent : public CGEvent {
public:
    CGSoundEvent();
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    const char16_t* GetParamCaption(const char16_t* name) override;

    CGString m_strSoundID;
    int32_t m_nCmdID = GSound_Cmd_DelayedPlayFX;
    float m_fVolume = 1.0f;
    float m_fDelay = 0.0f;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSoundEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGAnimationEvent : public CGEvent {
public:
    CGAnimationEvent() : CGEvent(EGLEID_AnimationEvent) {}
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    CGString m_strAnimID;
    int32_t m_nCmdID = GAnim_Cmd_PlayAndSetVisible;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGAnimationEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGCmdStringEvent : public CGEvent {
public:
    CGCmdStringEvent() : CGEvent(EGLEID_CmdStringEvent) {}
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    CGString m_strCmdID;
    CGString m_strSecondCmdID;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGCmdStringEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

} // namespace DI20
