// DI20::CGGameScannerLevelObject (class id 47, "Game Scanner"): a search with a scanner. The
// container's children are hidden targets over an active rectangle; a shade plane covers the
// rectangle but for a window that follows the pointer, and an unfound target is drawn only while
// the scanner is within a radius of it, fading in as the scanner nears. A click on a target finds
// it (found animation, sound, particle effect, events). Once every target is found, after a delay
// the targets vanish and "fly" effects glide from them to a collecting point, where a last effect
// starts and the variable "<id>.OnEventTargetPointPS" is set; when every effect has died the game
// raises its flags and sends its end events.
//
// Positions (the scanner's, the targets', the collecting point) are relative to the centre of the
// active rectangle. States: 0 idle, 1 scanning, 2 waiting, 4 flying, 5 ending.
#pragma once

#include "engine/effects/ps_instance_array.h"
#include "engine/objects/container_level_object.h"

namespace DI20 {

class CGBassSound;
class CGEventArray;
class CGExpSimpleGeometryR;
class CGSpriteAnimation;
class CParticleSystem;

class CGGameScannerLevelObject : public CGContainerLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = EGLevObjCLSID_Scanner;

    enum EState : int32_t {
        kIdle = 0,
        kScanning = 1,
        kWaiting = 2,
        kFlying = 4,
        kEnding = 5
    };
    // The found bit of a target's m_nUserExecFlags.
    static constexpr uint32_t kFoundBit = 0x80000000u;

    CGGameScannerLevelObject();

    int32_t GetClassID() override { return 1119; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void GetWorldPos(CGVec3& out) override;
    void GetWorldTransform(CGMatrix& out) override;
    float GetRealZ() override { return m_vPos.z; }
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    bool HasInsideHint() override;
    void GetInsideHintPos(CGVec3& out) override;
    bool GetOutputVarNames(CGStringArray& names) override;
    bool HandleEvent(CGEvent* event) override;
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMoveUnderGUI(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDownUnderGUI(float x, float y, uint32_t flags) override;
    bool IsInputConsumed() override { return true; }
    void Start() override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    void Pause() override;
    void Resume() override;
    CGGameScannerLevelObject* Clone() override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    void CleanUp() override;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    // Every child found at once, then the ending check; only while scanning.
    void Skip();
    // Holds the object in its slot with a new reference (null leaves none).
    enum EEffect : int32_t {
        kFoundPS,
        kCompletePS,
        kPreCompletePS,
        kTargetPointPS,
        kBeepPS,
        kEffectCount
    };
    void SetEffect(EEffect which, CParticleSystem* system);
    enum EAnimation : int32_t {
        kAnimScanner,
        kAnimBeep,
        kAnimFound,
        kAnimDistance,
        kAnimationCount
    };
    void SetAnimation(EAnimation which, CGSpriteAnimation* animation);
    void LoadFoundSound(CGSndManager* sound);

    int32_t GetState() const { return m_nState; }
    float GetTimer() const { return m_fTimer; }
    float GetBeepRate() const { return m_fBeepRate; }
    float GetNearestDistance() const { return m_fNearestDist; }
    bool IsScannerShown() const { return m_blScannerShown; }
    bool IsFoundAnimationPlaying() const { return m_blFoundAnim; }
    CGVec2 GetScannerPos() const { return m_vScannerPos; }
    CGBassSound* PeekFoundSound() const { return m_pFoundSnd; }
    CGPSInstanceArray& GetRunningEffects() { return m_arrPSInstances; }
    CGEventArray* PeekEvents(int32_t which) const;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGRect m_rcActiveRect{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
    float m_fScanRadius = 64.0f;
    float m_fMinBeepRadius = 128.0f;
    TRefPtr<CGSpriteAnimation> m_pAnims[kAnimationCount];
    TRefPtr<CGExpSimpleGeometryR> m_pScannerRectGeom;
    TRefPtr<CParticleSystem> m_pEffects[kEffectCount];
    CGVec2 m_vScannerRectSize{250.0f, 250.0f};
    bool m_blShadePlaneEnable = false;
    uint32_t m_vShadePlaneColor = 0;
    CGString m_strSndFilename;
    float m_fDistanceDivider = 10.0f;
    CGVec2 m_vCompletePos;
    bool m_blShowCompletePos = false;
    float m_fPreCompleteDelay = 1.5f;
    float m_fCompleteFlyingTime = 3.5f;
    TRefPtr<CGEventArray> m_pOnFoundEvents;
    TRefPtr<CGEventArray> m_pOnCompleteEvents;
    TRefPtr<CGEventArray> m_pOnEndEvents;

protected:
    ~CGGameScannerLevelObject() override;

private:
    void ReleaseOwn();
    void SetScannerPoint(float x, float y);
    void MeasureNearest();
    void EndingCheck();
    void SendEvents(CGEventArray* events);
    void AddEffect(CParticleSystem* system, const CGVec3& pos, const char16_t* name);
    void UpdateBeepRate();
    void BeginFlying();
    void EndFlying();
    // The state's timer after a record was read.
    void AfterRead();
    void BuildObjectMatrix(CGMatrix& out, bool withPulse, bool shake);
    void DrawShadePlane(CGERenderer* renderer, const CGMatrix& scanner);
    // A presence word and an animation record into the slot (cleared first).
    void ReadAnimationInto(CGRecordReader& r, EAnimation which, CGERenderer* renderer, CGSndManager* sound,
                           bool build);
    // An effect record into the slot.
    void ReadEffectInto(CGRecordReader& r, EEffect which, CGERenderer* renderer, bool build);
    // The settings both records hold after their version word, from the active rect to the sound name.
    void WriteSettings(CGRecordWriter& w);
    void ReadSettings(CGRecordReader& r);

    TRefPtr<CGBassSound> m_pFoundSnd;
    CGPSInstanceArray m_arrPSInstances;
    bool m_blFoundAnim = false;
    float m_fBeepRate = 1.0f;
    float m_fNearestDist = 1e38f;
    CGVec2 m_vScannerPos;
    int32_t m_nState = kIdle;
    float m_fTimer = -1.0f;
    bool m_blScannerShown = true;
};

} // namespace DI20
