// Effect events: commands to effects, the cloning of a template into a container, and sound
// commands for a container's palette. An event carries its own address (by id, by path, itself,
// its parent, its children, every descendant) or goes to the host's external handler.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"

#include <cstdint>

namespace DI20 {

class CGFile;

// The type word: written first in every event record, kept in m_nCLSID, and switched on by
// CreateEffectEvent.
enum EGEffectEventType : int32_t {
    EEV_CMD = 0,
    EEV_CLONE = 1,
    EEV_SOUND = 2,
};

// How an event is addressed; only EAT_BY_ID and EAT_BY_PATH get an editor for the address-ID list.
enum EGEffectAddrType : int32_t {
    EAT_BY_ID = 0,
    EAT_BY_PATH = 1,
    EAT_TO_SELF = 2,
    EAT_TO_PARENT = 3,
    EAT_TO_CHILDS = 4,
    EAT_TO_CHILDS_RECURSIVE = 5,
};

enum EGEffectEventHandlerType : int32_t {
    EEH_TO_OBJECT = 0,
    EEH_TO_EXTERNAL_HANDLER = 1,
};

// Stored in records as these numbers, which need not follow the editor's listing order; ECMD_KILL
// is acted on by a container.
enum EGEffectCmd : int32_t {
    ECMD_COMPLETE = -1,
    ECMD_NONE = 0,
    ECMD_SHOW = 1,
    ECMD_HIDE = 2,
    ECMD_RESET = 3,
    ECMD_PLAY = 4,
    ECMD_PAUSE = 5,
    ECMD_RESET_AND_PLAY = 6,
    ECMD_KILL = 7,
    ECMD_EXEC_HANDLER = 8,
    ECMD_ENABLE_BORN = 9,
    ECMD_DISABLE_BORN = 10,
    ECMD_VISIBLE_ON = 11,
    ECMD_VISIBLE_OFF = 12,
};

// Position source for clone events; the numbering starts at 1, and no value is 0.
enum EGEffectPosSrc : int32_t {
    EPS_FROM_CONTEXT = 1,
    EPS_COORDS = 2,
    EPS_LAST_MOUSE_POS = 3,
    EPS_LAST_MOUSE_CLICK = 4,
    EPS_DEFAULT = 5,
};

// The sound commands a container's palette acts on; any other value leaves the event unhandled
// there.
enum EGEffectSndCmd : int32_t {
    ESND_PLAY = 1,
    ESND_STOP = 2,
};

// Base of every event. Copying is deleted, so duplicates come from Clone or CopyFrom.
class CGEffectEvent : public CEditParams {
public:
    CGEffectEvent(const CGEffectEvent&) = delete;
    CGEffectEvent& operator=(const CGEffectEvent&) = delete;

    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    CEditParams* GetObjectPtr() override { return this; }
    DI20_EDIT_PARAM_ARRAY_OVERRIDES;
    const char16_t* GetParamEditorType(const char16_t* name) override;

    CGEffectEvent* Clone() override = 0;
    // Code that handles events downcasts by this value, so it must match the subclass: a
    // CGCmdEffectEvent reports EEV_CMD.
    virtual int32_t GetEventID() { return m_nCLSID; }
    virtual bool Save(CGFile& file);
    virtual bool Load(CGFile& file);
    // Always reports success.
    virtual bool SetProcessed(bool processed) {
        m_blProcessed = processed;
        return true;
    }
    virtual bool IsProcessed() { return m_blProcessed; }
    virtual void CopyFrom(CGEffectEvent* source);

    int32_t GetAddrType() const { return m_nAddrType; }
    void SetAddrType(int32_t type) { m_nAddrType = type; }
    int32_t GetEventHandler() const { return m_nEventHandler; }
    void SetEventHandler(int32_t handler) { m_nEventHandler = handler; }
    int32_t GetAddrIDCount() const { return static_cast<int32_t>(m_arrAddrID.GetCount()); }
    const CGString* GetAddrID(int32_t index) const;
    void AddAddrID(const char16_t* id);
    const CGString& GetEventName() const { return m_strEventName; }

protected:
    // Only subclasses construct events, passing their type word and default name.
    CGEffectEvent(int32_t type, const char16_t* defaultName);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nCLSID = -1;
    // Set by handlers such as a container's ExecEvent; it is not saved, loaded or copied.
    bool m_blProcessed = false;
    int32_t m_nAddrType = EAT_BY_ID;
    int32_t m_nEventHandler = EEH_TO_OBJECT;
    // Holds the address IDs as heap strings added through AddPointer.
    CGStringArray m_arrAddrID;
    CGString m_strEventName;
};

class CGCmdEffectEvent : public CGEffectEvent {
public:
    CGCmdEffectEvent();
    int32_t GetClassID() override { return 4103; }
    const CGParamTable* GetParamTable() override { return &s_cmdTable; }
    CGCmdEffectEvent* Clone() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;
    void CopyFrom(CGEffectEvent* source) override;

    int32_t GetCmdID() const { return m_nCmdID; }
    void SetCmdID(int32_t cmd) { m_nCmdID = cmd; }
    const CGString& GetArg1() const { return m_strArg1; }
    void SetArg1(const char16_t* arg) { m_strArg1.Assign(arg); }

private:
    static const CGParamRow s_cmdRows[];
    static const CGParamTable s_cmdTable;

    // Stays ECMD_NONE until the editor or a record sets it.
    int32_t m_nCmdID = ECMD_NONE;
    CGString m_strArg1;
};

class CGCloneEffectEvent : public CGEffectEvent {
public:
    CGCloneEffectEvent();
    int32_t GetClassID() override { return 4104; }
    const CGParamTable* GetParamTable() override { return &s_cloneTable; }
    CGCloneEffectEvent* Clone() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;
    void CopyFrom(CGEffectEvent* source) override;

    int32_t m_nTemplateSrcAddrType = EAT_BY_ID;
    CGString m_strTemplateSrcID;
    CGString m_strCreatedObjectID;
    int32_t m_nPosSrc = EPS_COORDS;
    bool m_blSortEffectsByZ = false;
    CGVec3 m_vPos;

private:
    static const CGParamRow s_cloneRows[];
    static const CGParamTable s_cloneTable;
};

class CGSoundEffectEvent : public CGEffectEvent {
public:
    CGSoundEffectEvent();
    int32_t GetClassID() override { return 4105; }
    const CGParamTable* GetParamTable() override { return &s_soundTable; }
    CGSoundEffectEvent* Clone() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;
    void CopyFrom(CGEffectEvent* source) override;

    CGString m_strSoundID;
    int32_t m_nCmdID = ESND_PLAY;

private:
    static const CGParamRow s_soundRows[];
    static const CGParamTable s_soundTable;
};

// A new event of that type word, or null.
CGEffectEvent* CreateEffectEvent(int32_t type);
// "CmdEvent", "CloneEffectEvent", "SoundEvent"; null otherwise.
const char16_t* GetEffectEventTypeName(int32_t type);
// One event record, type word first; null, with a log line, for an unknown word or a record that
// does not read whole.
CGEffectEvent* ReadEffectEvent(CGFile& file);

} // namespace DI20
