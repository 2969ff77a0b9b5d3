// DI20::CGSoundPalette: a named set of sound descriptions (DI20::CGSoundCPI) kept sorted by
// identifier (ordinal, by UTF-16 units, case-sensitive; an identifier already present keeps the
// earlier description), with play, play-solo, stop, pause and resume by identifier. Level objects,
// windows, effects and the sound players embed a palette and save it inside their own records.
//
// DI20::CGSndCmd: a sound identifier and what to do with it ("NOP" 0, "PlayFX" 1, "PlayMusic" 2,
// "Stop" 3); DI20::CGSndCmdArray: a list of commands that sprite animations store and run, against
// a palette or against the sound manager's effect player.
//
// Records (little-endian; the version words are written as 1 and not checked on reading):
//   palette: int32 version, int32 count, count description records (palette order);
//   command: int32 version, int32 command, CGString sound id;
//   command list: int32 version, int32 count, count command records (list order).
// A count or string that cannot fit in the bytes left, or a record that ends early, fails the load
// with a log line and leaves the palette or list as it was before the call.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"
#include "engine/media/sound_cpi.h"

#include <cstdint>

namespace DI20 {

class CGFile;
class CGSndManager;

class CGSoundPalette : public CEditParams {
public:
    // Empty, no manager, one reference.
    CGSoundPalette();

    // The manager (borrowed), or null.
    CGSndManager* GetManager() const { return m_pManager; }
    // Holds manager with a reference (null allowed), releasing the previous one. The descriptions
    // keep the manager they were loaded with.
    void SetManager(CGSndManager* manager);

    int32_t GetCount() const { return static_cast<int32_t>(m_arraySounds.GetCount()); }
    // Description i in identifier order (borrowed), null out of range.
    CGSoundCPI* GetAt(int32_t i) const;

    // The description with this identifier with a new reference, or null (also for a null id).
    CGSoundCPI* FindById(const char16_t* id);
    // Inserts the description at its sorted place with a new reference. False for null, or when
    // its identifier is already present (the earlier description stays).
    bool Add(CGSoundCPI* description);
    // CGSoundCPI::Play of the description; false only when the identifier is unknown (or null).
    bool Play(const char16_t* id);
    // Stops every other description of the same type (with its fade-out where set), then plays
    // this one. False only when the identifier is unknown.
    bool PlaySolo(const char16_t* id);
    // Stops the description (false when unknown); a null id stops every description (true).
    bool Stop(const char16_t* id);
    // False for a null or unknown identifier.
    bool IsPlaying(const char16_t* id);
    // CGSoundCPI::Pause / Resume on every description.
    void PauseAll();
    void ResumeAll();

    // ---- Virtual operations ----
    // Releases the manager and every description; the palette is empty afterwards.
    virtual void CleanUp();
    // Version 1, the count, the descriptions' records; false when the file is not open.
    virtual bool Save(CGFile& file);
    // Binds manager (with a reference) and appends the descriptions read (an identifier already
    // present keeps the earlier description; the dropped one never loads a sound). Only after
    // every record was read are the new descriptions bound, loaded and inserted, and then those
    // kept play when their record asks for it. False, with the palette unchanged, when the file is
    // not open or a record is short or damaged.
    virtual bool Load(CGFile& file, CGSndManager* manager);

    // ---- Property protocol: the array "m_arraySounds" of descriptions ----
    int32_t GetClassID() override { return CLASSID_SOUND_PALETTE; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    int32_t GetArrayElementType(const char16_t* name) override;
    int32_t GetArraySize(const char16_t* name) override;
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override;
    // A new description "snd_" (bound to the palette's manager) at its sorted place; its index,
    // or -1 when "snd_" is already present.
    int32_t AddArrayElement(const char16_t* name) override;
    bool RemoveArrayElement(const char16_t* name, int32_t index) override;
    bool ClearArray(const char16_t* name) override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSoundPalette() override;

private:
    // The description with this identifier (borrowed), or null.
    CGSoundCPI* Lookup(const char16_t* id);

    TRefPtr<CGSndManager> m_pManager;
    TSortedRefArray<CGSoundCPI> m_arraySounds;
    TRefPtr<CGSoundCPI> m_pProbe;
};

// Sound commands.
enum ESndCmd : int32_t {
    SndCmd_NOP = 0,
    SndCmd_PlayFX = 1,    // palette: play; manager: play as an effect
    SndCmd_PlayMusic = 2, // palette: play solo; manager: play as an effect
    SndCmd_Stop = 3,      // palette: stop; manager: stop the effect-player sound
};

class CGSndCmd : public CEditParams {
public:
    // "NOP", empty sound id, one reference.
    CGSndCmd();

    const CGString& GetSndID() const { return m_strSndID; }
    void SetSndID(const char16_t* id);
    int32_t GetCmd() const { return m_nCmd; }
    void SetCmd(int32_t cmd) { m_nCmd = cmd; }

    // A new command (one reference) with the same sound id and command.
    CGSndCmd* Copy() const;

    // The command record; false when the file is not open. Load leaves the command unchanged on
    // failure (a log line).
    bool Save(CGFile& file);
    bool Load(CGFile& file);

    // ---- Property protocol: "m_strSndID" (string) and "m_nCmd" (enumeration) ----
    int32_t GetClassID() override { return CLASSID_SND_CMD; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSndCmd() override;

private:
    CGString m_strSndID;
    int32_t m_nCmd = SndCmd_NOP;
};

class CGSndCmdArray : public CEditParams {
public:
    // Empty (grow step 8), one reference.
    CGSndCmdArray();

    int32_t GetCount() const { return static_cast<int32_t>(m_arrCmd.GetCount()); }
    // Command i (borrowed), null out of range.
    CGSndCmd* GetAt(int32_t i) const;
    // Appends the command with a new reference; false for null.
    bool Append(CGSndCmd* cmd);
    // Releases every command.
    void Clear();

    // The command-list record; false when the file is not open.
    bool Save(CGFile& file);
    // Appends the commands read to those held; false, with the list unchanged, when the file is
    // not open or the record is short or damaged.
    bool Load(CGFile& file);

    // Runs every command in list order against the palette: 1 Play, 2 PlaySolo, 3 Stop (an empty
    // id stops every description). Nothing for a null palette. Answers false.
    bool ExecuteOnPalette(CGSoundPalette* palette);
    // Runs every command in list order against the manager: 1 and 2 PlayFx, 3 StopFx (an empty id
    // stops every effect-player sound). Nothing for a null manager. Answers false.
    bool ExecuteOnManager(CGSndManager* manager);

    // ---- Property protocol: the array "m_arrCmd" of commands ----
    int32_t GetClassID() override { return CLASSID_SND_CMD_ARRAY; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // Adding appends a new "NOP" command and answers its index; a swap is false when an index is
    // out of range.
    DI20_EDIT_PARAM_LIST_OVERRIDES;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSndCmdArray() override;

private:
    TRefArray<CGSndCmd> m_arrCmd;
};

// A new list (one reference) holding copies of the commands of list (null: an empty list).
CGSndCmdArray* CreateSndCmdArrayCopy(CGSndCmdArray* list);

} // namespace DI20
