// DI20::CGDialogPlayerLevelObject (class id 59): plays a scripted dialog. After a prologue delay it
// shows its strings one by one: each text goes to the GUI through a channel-data event, its voice
// plays from the player's own sound palette, and the string stays for its delay or until its voice
// ends (or a click or "next"); a short margin separates two strings. At the end the player sends
// its end events and sets its logic bit. Command strings start, advance and skip it.
//
// States: -1 idle, 0 prologue, 1 showing a string, 2 margin, 3 finished.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/name_index.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGChanelDataEvent;
class CGSoundPalette;

class CGDialogPlayerLevelObject : public CGLevelObject {
public:
    // One string of the dialog.
    class CGDlgString : public CEditParams {
    public:
        // With two empty event arrays.
        CGDlgString();
        int32_t GetClassID() override { return 0; }
        CEditParams* GetObjectPtr() override { return this; }
        DI20_OWN_PARAM_TABLE;
        // The message, " -> " and the voice ID.
        const char16_t* GetDisplayText() override;

        bool Save(CGFile& file);
        bool Load(CGFile& file);

        float m_fShowDelay = -1.0f;
        CGString m_strMsg;
        CGString m_strVoiceID;
        TRefPtr<CGEventArray> m_pOnStartEvents; // owned
        TRefPtr<CGEventArray> m_pOnEndEvents;   // owned

    protected:
        ~CGDlgString() override;

    private:
        CGString m_strDisplay;
    };

    enum : int32_t {
        StateIdle = -1,
        StatePrologue = 0,
        StateShowing = 1,
        StateMargin = 2,
        StateFinished = 3,
    };

    CGDialogPlayerLevelObject();

    void StartDialog();
    void NextString();
    void FinishDialog();
    // Sends text to the receiver of the channel-data event through the frame's VM.
    void ShowText(const char16_t* text);
    void ClearText() { ShowText(u" "); }
    // Appends a string (held with a reference); false for null.
    bool AddString(CGDlgString* string);

    int32_t GetState() const { return m_nState; }
    int32_t GetCurIndex() const { return m_nCurIndex; }
    float GetElapsed() const { return m_fElapsed; }
    int32_t GetStringCount() const { return static_cast<int32_t>(m_arrStrings.GetCount()); }
    CGSoundPalette* PeekPalette() const { return m_pSndPalette; }
    CGChanelDataEvent* PeekChanelDataEvent() const { return m_pChanelDataEvent; }

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    void CleanUp() override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsInputConsumed() override { return true; }
    CGDialogPlayerLevelObject* Clone() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    void Pause() override;
    void Resume() override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    float GetRealZ() override { return m_rcClick.z; }
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect* out, bool world) override;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    // ---- Property protocol ----
    int32_t GetClassID() override { return 0; }
    DI20_OWN_PARAM_TABLE;
    DI20_EDIT_PARAM_LIST_OVERRIDES;

    CGString m_strID;
    float m_fPrologueDelay = 1.5f;
    float m_fMarginDelay = 0.35f;
    CGRect m_rcClick{0.0f, 0.0f, 1366.0f, 768.0f, -200.0f};
    bool m_blOnClickSendNext = true; // stored and offered; clicks do not consult it
    bool m_blMusicContent = true;
    TRefPtr<CGEventArray> m_pOnStartEvents;        // owned
    TRefPtr<CGEventArray> m_pOnEndEvents;          // owned
    TRefPtr<CGChanelDataEvent> m_pChanelDataEvent; // owned
    TRefPtr<CGSoundPalette> m_pSndPalette;         // owned

protected:
    ~CGDialogPlayerLevelObject() override;

private:
    // The string at the current index (borrowed), or null when the index is out of range.
    CGDlgString* CurrentString() const;
    void ChangeOwnFlags(uint32_t set, uint32_t clear);
    void WriteFields(CGRecordWriter& w, CGFile& file);
    void ReadFields(CGRecordReader& r, CGFile& file, CGSndManager* sound, bool withPrologue);
    void ReleaseOwned();

    TRefArray<CGDlgString> m_arrStrings;
    int32_t m_nState = StateIdle;
    int32_t m_nCurIndex = -1;
    float m_fElapsed = 0.0f;
};

} // namespace DI20
