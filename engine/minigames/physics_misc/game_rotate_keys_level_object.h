// DI20::CGGameRotateKeysLevelObject (class id 10031, "Game Rotate Keys"): a lock of key holes and,
// beside them, as many keys; each hole takes one particular key. While placing, a click on a key
// picks it up (it follows the pointer) and a click on a hole puts it in when it is that hole's key
// and sends it home otherwise; the last key in switches the board to turning. A click on a hole then
// turns it by an eighth of a turn, and the holes it is linked to by a ratio of that step (one level
// of links only), animated over m_fRotateTime seconds. The puzzle is solved (0xC1 as available) when
// a turn ends with every hole upright holding its key. InitBoard scrambles an upright board by
// m_nShuffleCount turns the other way, 65536 at the most and stopping once the turns and the links
// they walked reach 2^21 (a board of fewer than two holes or a count of 0 or below is not
// scrambled); a layout set in the editor is kept.
//
// Keys and holes are drawn about m_vPos; the pointer is taken relative to m_vPos plus the centre of
// m_rcGame. Commands: DoSkip and "skip_btn" / "btn_skip" (exact case) show the board solved;
// "reset" (any case) puts the board back to its scrambled layout. A text-less command skips.
//
// The level record carries the angles, the reset layout and the state; a saved board read in the
// turning, turn-running or solved state comes back with every key in its hole, as in play.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/array_game_level_object.h"
#include "engine/minigames/common/geometry_slot_element.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/ref_list_peek.h"

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameRotateKeysLevelObject : public CGArrayGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10031;

    // A link from a hole to a dependent hole, which turns by the step times the ratio.
    class CHoleRatio : public TMiniGameElement<CHoleRatio> {
    public:
        static constexpr int32_t kKindID = 0;

        void SaveRecord(CGRecordWriter& w) const;
        void LoadRecord(CGRecordReader& r);

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nDependentHole = -1;
        float m_fRatio = 1.0f;

    protected:
        ~CHoleRatio() override = default;
    };

    // A key: at home, held by the player, or (not shown) in its hole.
    class CKeys : public TGeometrySlotElement<CKeys> {
    public:
        static constexpr int32_t kKindID = 0;
        enum EDrawKind : int32_t {
            Draw_Normal = 0,
            Draw_Over = 1,
            Draw_Held = 2
        };

        static constexpr const char16_t* kSlotStep = u"geometry";

        void CleanUp();
        void Draw(CGERenderer* renderer, int32_t kind, float alpha);
        // The level record's read also shows the key.
        void LoadRecord(CGRecordReader& r, CGERenderer* renderer, bool build);
        // What both records open with: version, home and held position.
        void WriteFields(CGRecordWriter& w);
        void ReadFields(CGRecordReader& r);

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        TRefPtr<CGExpSimpleGeometryR> m_pGeomNorm; // also the hit shape
        TRefPtr<CGExpSimpleGeometryR> m_pGeomOver;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomMouse;
        CGVec2 m_vPos; // home
        CGVec2 m_vHeldPos;
        bool m_blShown = true;

    protected:
        ~CKeys() override;

    private:
        GameGeometrySlots Slots() override { return {&m_pGeomNorm, &m_pGeomOver, &m_pGeomMouse}; }
    };

    class CKeyHole : public TGeometrySlotElement<CKeyHole, TMiniGameArrayHost<CEditParams>> {
    public:
        static constexpr int32_t kKindID = 0;
        // Other names than the link array have no size (-1).
        int32_t GetArraySize(const char16_t* name) override;

        static constexpr const char16_t* kSlotStep = u"geometry";

        void CleanUp();
        void Draw(CGERenderer* renderer, bool over, float alpha);
        // What both records open with: version, centre, angles, key index and links. A read shows
        // the angle read and leaves the hole empty.
        void WriteFields(CGRecordWriter& w);
        void ReadFields(CGRecordReader& r);
        // Appends a link to the hole of that index.
        void AddLink(int32_t hole, float ratio);
        int32_t GetLinkCount() const { return static_cast<int32_t>(m_arrDependentHoles.GetCount()); }

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        CGVec2 m_vPos;                             // centre
        TRefPtr<CGExpSimpleGeometryR> m_pGeomNorm; // also the hit shape
        TRefPtr<CGExpSimpleGeometryR> m_pGeomOver;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomKey;
        TRefArray<CHoleRatio> m_arrDependentHoles;
        float m_fAngle = 0.0f; // the target of a running turn
        float m_fShownAngle = 0.0f;
        float m_fStartAngle = 0.0f;
        float m_fResetAngle = 0.0f;
        int32_t m_nKeyIndex = -1;
        bool m_blHoldsKey = false;

    protected:
        ~CKeyHole() override;
        // "m_arrDependentHoles": every array call but insert and set.
        std::vector<SMiniGameArray> EditArrays() override {
            return {MiniGameAppendArray(u"m_arrDependentHoles", m_arrDependentHoles)};
        }

    private:
        GameGeometrySlots Slots() override { return {&m_pGeomNorm, &m_pGeomOver, &m_pGeomKey}; }
    };

    enum EState : int32_t {
        State_NotStarted = -1,
        State_Placing = 0,
        State_Turning = 1,
        State_TurnRunning = 2,
        State_Solved = 3
    };
    // An eighth of a turn.
    static constexpr float kTurnStep = 0.7853982f;

    CGGameRotateKeysLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // Releases the services, every key and every hole (the common clean-up is not run).
    void CleanUp() override;
    // m_vPos; the parent's position is not added.
    void GetWorldPos(CGVec3& out) override { out = m_vPos; }
    // m_rcGame moved by m_vPos, and with world also by the parent's world position.
    bool GetBoundingRect(CGRect* out, bool world) override;
    DI20_MINI_GAME_POINTER_OVERRIDES;
    bool OnMouseLBtnUp(float, float, uint32_t) override { return true; }
    bool IsInputConsumed() override { return false; }
    void Start() override { InitBoard(); }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool Render(CGERenderer* renderer) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    void Skip() override { SolveAtOnce(); }

    void InitBoard();
    void ResetBoard();
    // Every hole drawn upright with its key and the completion raised; the state and the angles stay.
    void SolveAtOnce();
    // Turns the hole and its direct dependants by step (times their ratios); nothing for an index
    // outside the holes.
    void TurnHole(int32_t hole, float step);
    bool AreHolesUpright(bool keysRequired) const;
    bool AreAllKeysIn() const;
    // The last shown key (or hole) whose normal geometry holds the point relative to the input origin.
    int32_t PickKey(const CGVec2& p) const;
    int32_t PickHole(const CGVec2& p) const;
    // The editor's mode: on, every hole's shown and start angles become its angle and it holds no
    // key; off, every hole's reset angle becomes its angle.
    void SetEditingMode(bool on);

    // Appends a new hole or key (the object keeps the reference); the element.
    CKeyHole* AddHole();
    CKeys* AddKey();
    CKeyHole* PeekHole(int32_t i) const { return PeekListItem(m_arrHoles, i); }
    CKeys* PeekKey(int32_t i) const { return PeekListItem(m_arrKeys, i); }
    int32_t GetHoleCount() const { return static_cast<int32_t>(m_arrHoles.GetCount()); }
    int32_t GetKeyCount() const { return static_cast<int32_t>(m_arrKeys.GetCount()); }
    int32_t GetState() const { return m_nState; }
    bool IsFinished() const { return m_blFinished; }
    int32_t GetHoveredKey() const { return m_nHoveredKey; }
    int32_t GetHeldKey() const { return m_nHeldKey; }
    int32_t GetHoveredHole() const { return m_nHoveredHole; }
    float GetTurnClock() const { return m_fTurnClock; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nShuffleCount = 7;
    float m_fRotateTime = 1.5f;
    bool m_blEditingMode = false;
    CGString m_strSndTakeKey;
    CGString m_strSndReturnKey;
    CGString m_strSndEnterKey;
    CGString m_strSndRotateKey;

protected:
    ~CGGameRotateKeysLevelObject() override;
    bool OnCommandString(const CGString& command) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    void WriteStateTail(CGRecordWriter& main, CGRecordWriter* second) override;
    void ReadStateTail(CGRecordReader& main, CGRecordReader* second, CGERenderer* renderer,
                       CGSndManager* sound, bool build) override;

private:
    template <class T>
    friend struct TStateProbe;

    // The pointer relative to the input origin.
    CGVec2 InputPoint(float x, float y) const;
    void PlaySound(const CGString& name);
    // After a record was read: ResetBoard, then in the turning, turn-running and solved states every
    // hole holds its key and no key shows at home.
    void RestoreReadBoard();
    void ReleaseElements();
    // Every key shown, or the key the hole names hidden (nothing for an index naming no key).
    void ShowAllKeys();
    void HideKeyOf(const CKeyHole& hole);

    bool m_blFinished = false;
    int32_t m_nState = State_NotStarted;
    int32_t m_nHoveredKey = -1;
    int32_t m_nHeldKey = -1;
    int32_t m_nHoveredHole = -1;
    float m_fTurnClock = 1.5f;
    TRefArray<CKeys> m_arrKeys;
    TRefArray<CKeyHole> m_arrHoles;
    // Every turn so far, counted as one step plus one per link it walked.
    int64_t m_nTurnSteps = 0;
};

} // namespace DI20
