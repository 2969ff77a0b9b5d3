// DI20::CGGameSoundLevelObject (class id 20, "Game Sound"): listen and repeat. It holds sound
// descriptions (DI20::CGSndDescriptor: a sound file, the events run when it starts and when it
// stops) and a sequence of indexes into them. "replay" plays the sequence entry by entry (the
// playback); each press reaches the object as a command string holding a description's index. A
// press of the next entry moves on and the last one completes the game (0xC1); a wrong press plays
// the wrong sound, runs the error events and, with auto replay on, plays the sequence again after a
// delay. It draws nothing and takes no mouse input: the scene's other objects and the events do.
//
// An entry whose description has no loaded sound (or names no description) counts as ended at the
// next update of the playback, so a silent game walks its sequence with every event.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/events/event.h"
#include "engine/minigames/common/edit_arrays.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_element.h"

#include <vector>

namespace DI20 {

class CGSndDescriptor : public TMiniGameElement<CGSndDescriptor, TEditArrayHost<CEditParams>> {
public:
    static constexpr int32_t kKindID = 1095;
    static constexpr const char16_t* kKindName = u"Sound Description";

    // version 1, the file name, the start and the stop events.
    virtual void Save(CGRecordWriter& w);
    virtual void Load(CGRecordReader& r);
    // A new description with the same file name and clones of every event (one reference).
    CGSndDescriptor* Copy() const;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strSndFilename;
    TRefArray<CGEvent> m_arrStartEvents;
    TRefArray<CGEvent> m_arrStopEvents;

protected:
    ~CGSndDescriptor() override = default;
    SEditArray FindEditArray(const char16_t* name) override;
};

class CGGameSoundLevelObject : public TEditArrayHost<CGMiniGameLevelObject> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 20;

    enum EPlayback : int32_t {
        Playback_Idle = 0,
        Playback_Playing = 1,
        Playback_Waiting = 2
    };

    CGGameSoundLevelObject();

    int32_t GetClassID() override { return 1096; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // "replay", a press, DoSkip (below); every event then goes on to the level-object base.
    bool HandleEvent(CGEvent* event) override;
    // Stops and releases the wrong sound, the loaded sounds and the services.
    void CleanUp() override;
    CGLevelObject* Clone() override;
    // Loads the sounds; position 0, idle.
    void Start() override;
    bool ExecEvents(CGEventArray* events) override;
    bool Render(CGERenderer*) override { return false; }
    bool HitTest(float, float, float*) override { return false; }
    bool GetBoundingRect(CGRect*, bool) override { return false; }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    void OnRecreateResources(CGERenderer*, int32_t) override {}
    void OnFreeResources(CGERenderer*, int32_t) override {}
    void PrecacheResources(CGERenderer*, CGSndManager*) override {}
    // Gets every description's sound and the wrong sound again; true when all were obtained.
    bool LoadSounds() override;

    // Appends a description (one more reference).
    void AddDescriptor(CGSndDescriptor* d) { m_arrSndStates.AppendRef(d); }
    int32_t GetDescriptorCount() const { return static_cast<int32_t>(m_arrSndStates.GetCount()); }
    CGSndDescriptor* PeekDescriptor(int32_t index) const;
    // The loaded sound of a description; null when none.
    CGBassSound* PeekSound(int32_t index) const;
    CGBassSound* PeekWrongSound() const { return m_pWrongSnd; }
    int32_t GetPosition() const { return m_nPosition; }
    int32_t GetPlayback() const { return m_nPlayback; }
    float GetCountdown() const { return m_fCountdown; }
    int32_t GetPending() const { return m_nPending; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefArray<CGSndDescriptor> m_arrSndStates;
    TValueArray<int32_t> m_arrSndIndexes;
    CGString m_strWrongSndFilename;
    TRefArray<CGEvent> m_arrOnErrorEvents;
    TRefArray<CGEvent> m_arrOnStartAutoPlayEvents;
    TRefArray<CGEvent> m_arrOnStopAutoPlayEvents;
    bool m_blAutoReplay = true;
    float m_fDelayBeforeReplay = 0.0f;

protected:
    ~CGGameSoundLevelObject() override;
    SEditArray FindEditArray(const char16_t* name) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    void ReleaseSounds();
    bool PlayOne(int32_t index);
    // The description the sequence entry names; -1 past the sequence.
    int32_t EntryAt(int32_t position) const;
    // Stops every sound; every description but spared runs its stop events and loses its mark.
    void StopAll(int32_t spared);
    void Poll();
    void StartPlayback();
    // The description's start or stop events; nothing for an index that names none.
    void RunStartEvents(int32_t index);
    void RunStopEvents(int32_t index);
    void Press(int32_t index);

    std::vector<TRefPtr<CGBassSound>> m_arrSounds; // null where none loaded
    TValueArray<uint8_t> m_arrPlaying;
    TRefPtr<CGBassSound> m_pWrongSnd;
    int32_t m_nPosition = 0;
    int32_t m_nPlayback = Playback_Idle;
    float m_fCountdown = 0.0f;
    int32_t m_nPending = -1;
};

} // namespace DI20
