// Key-frame sprite animations: a name-sorted palette of renderable geometries and frames of layers
// that draw them, each frame with a delay, an optional marker and sound commands. Stored in their
// own files (".sat", ".fa") and inside the records of their owners, who update, draw and hit-test
// them through the plain functions below.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/param_rows.h"
#include "engine/core/ref_counter.h"
#include "engine/media/snd_manager.h"
#include "engine/media/sound_palette.h"
#include "engine/render/exp_geometry_r.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGFile;

enum ESpriteAnimFlags : int32_t {
    SAF_PlayReversed = 0x2,
    SAF_Paused = 0x4,
    SAF_CycleDone = 0x8,
    SAF_PlayLooping = 0x10,
};

class CGSpriteAnimFrameLayer : public CEditParams {
public:
    CGSpriteAnimFrameLayer() = default;

    int32_t GetClassID() override { return 256; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // "m_strGeomID" fails without a geometry.
    bool GetParam(const char16_t* name, CEditParamValue& value) override;

    CGVec3 m_vPos{};
    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    int32_t m_nVisible = 1;
    float m_fAlpha = 1.0f;
    uint32_t m_dwColor = 0xFFFFFFFFu;
    TRefPtr<CGExpSimpleGeometryR> m_pGeometry; // shared with the palette

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSpriteAnimFrameLayer() override = default;
};

class CGSpriteAnimFrame : public CEditParams {
public:
    CGSpriteAnimFrame() = default;

    int32_t GetClassID() override { return 257; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // Back to the defaults: the command list and the layers released.
    void Clear();
    void SetMarkerID(const char16_t* id);

    float m_fDelay = 0.0f;
    CGVec3 m_vPos{};
    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    bool m_blMarkerDone = false;
    bool m_blHasMarker = false;
    CGString m_strMarkerID;
    CGVec3 m_vMarkerPos{};
    TRefArray<CGSpriteAnimFrameLayer> m_arrLayers;
    TRefPtr<CGSndCmdArray> m_arrSndCmd;
    bool m_blSndCmdDone = false;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSpriteAnimFrame() override;
};

// The palette: geometries kept in name order (unsigned UTF-16 units, a prefix first); a name
// already present keeps the geometry inserted first.
class CGSpriteGeometryPalette : public TSortedRefArray<CGExpSimpleGeometryR> {
public:
    CGSpriteGeometryPalette();
    // Replaces item i in place (no re-sorting), holding p; false out of range or for null.
    bool ReplaceAt(uint32_t i, CGExpSimpleGeometryR* p);
    // The first geometry named exactly so (borrowed), null for none or an empty name.
    CGExpSimpleGeometryR* FindFirstNamed(const CGString& name) const;
};

class CGSpriteAnimation : public CEditParams {
public:
    CGSpriteAnimation() = default;

    static constexpr int32_t kClassID = 258;
    int32_t GetClassID() override { return kClassID; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    const char16_t* GetParamEditorType(const char16_t* name) override;
    int32_t GetArrayElementType(const char16_t* name) override;
    int32_t GetArraySize(const char16_t* name) override;
    bool SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) override;
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override;
    int32_t AddArrayElement(const char16_t* name) override;
    bool RemoveArrayElement(const char16_t* name, int32_t index) override;
    bool ClearArray(const char16_t* name) override;

    // Back to the start of the play: Paused and CycleDone cleared, the first frame (the last when
    // reversed), markers and sounds not yet run, both times 0.
    void Rewind();

    int32_t GetFrameCount() const { return static_cast<int32_t>(m_arrFrames.GetCount()); }
    // Frame i (borrowed), null out of range.
    CGSpriteAnimFrame* PeekFrame(int32_t i) const {
        return i < 0 ? nullptr : m_arrFrames.GetAt(static_cast<uint32_t>(i));
    }

    bool m_blReady = true;
    uint32_t m_dwColor = 0xFFFFFFFFu;
    float m_fAlpha = 1.0f;
    CGString m_strID;
    int32_t m_nAnimFlags = SAF_PlayLooping;
    int32_t m_nCurFrame = 0;
    float m_fFrameTime = 0.0f;
    float m_fPlayTime = 0.0f;
    TRefArray<CGSpriteAnimFrame> m_arrFrames;
    CGSpriteGeometryPalette m_arrGeometry;
    TRefPtr<CGSoundPalette> m_pArrSndPalette;
    TRefPtr<CGSndManager> m_pSndManager;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSpriteAnimation() override;
};

void ClearSpriteAnimation(CGSpriteAnimation* animation);
// A new animation (one reference) with the play state, shared geometries and cloned frames; no ID
// and no sound palette.
CGSpriteAnimation* CloneSpriteAnimation(CGSpriteAnimation* animation);
const char16_t* GetSpriteAnimationID(CGSpriteAnimation* animation);
void SetSpriteAnimationID(CGSpriteAnimation* animation, const char16_t* id);
void SetSpriteAnimationAlpha(CGSpriteAnimation* animation, float alpha);
void SetSpriteAnimationColor(CGSpriteAnimation* animation, uint32_t argb);
void PauseSpriteAnimationSounds(CGSpriteAnimation* animation);
void ResumeSpriteAnimationSounds(CGSpriteAnimation* animation);

void SpriteAnimationCreateResources(CGSpriteAnimation* animation, CGERenderer* renderer);
void SpriteAnimationOnRecreateResources(CGSpriteAnimation* animation, CGERenderer* renderer, int32_t kind);
void SpriteAnimationOnFreeResources(CGSpriteAnimation* animation, CGERenderer* renderer, int32_t kind);
void SetSpriteAnimationFiltered(CGSpriteAnimation* animation, bool filtered);

// Opens the name as given through the search folders; a new animation, or null when the name or
// renderer is null, the file does not open or its record does not read.
CGSpriteAnimation* LoadSpriteAnimationFile(const char16_t* name, CGERenderer* renderer);
// Reads the record (versions 1-7) into the animation, appending. A cut record, a count beyond the
// bytes left or a geometry that does not read fails with a log line and leaves the animation
// cleared.
bool LoadSpriteAnimation(CGSpriteAnimation* animation, CGFile& file, CGERenderer* renderer,
                         CGSndManager* sndManager, bool createNow);
bool SaveSpriteAnimation(CGFile& file, CGSpriteAnimation* animation);
// The two-stream form of the animation object's state; either stream may be null.
bool SaveSpriteAnimationSplit(CGSpriteAnimation* animation, CGFile* header, CGFile* data);
bool LoadSpriteAnimationSplit(CGFile* header, CGSpriteAnimation* animation, CGFile* data,
                              CGERenderer* renderer, CGSndManager* sndManager, bool createNow);

using SpriteMarkerFunc = void (*)(void* owner);

// Advances by dt; true when a frame with a marker not yet taken was current during the step.
bool UpdateSpriteAnimation(CGSpriteAnimation* animation, float dt, SpriteMarkerFunc callback, void* owner);
// The current frame's marker id (marked taken), with the frame position plus the marker position
// in pos; null out of range or without marker.
const char16_t* TakeSpriteAnimationMarker(CGSpriteAnimation* animation, CGVec3* pos);
const char16_t* GetSpriteAnimFrameMarkerID(CGSpriteAnimation* animation, int32_t frame);
bool DrawSpriteAnimation(CGSpriteAnimation* animation, CGERenderer* renderer);
bool GetSpriteAnimationRect(CGRect& out, CGSpriteAnimation* animation);
bool GetSpriteAnimationRectTransformed(CGRect& out, CGSpriteAnimation* animation, const CGMatrix& m);
bool HitTestSpriteAnimation(CGSpriteAnimation* animation, float x, float y, float& depth, const CGMatrix& m);

// Free-running animations at positions, each playing a number of cycles.
struct CGRunningSpriteAnim {
    CGVec3 vPos{};
    TRefPtr<CGSpriteAnimation> pAnimation;
    int32_t nPlaysLeft = 0;
};
using CGRunningSpriteAnimList = TObjectArray<CGRunningSpriteAnim>;

bool AddRunningSpriteAnimation(CGSpriteAnimation* animation, CGRunningSpriteAnimList& list, const CGVec3& pos,
                               int32_t plays);
void UpdateRunningSpriteAnimations(CGRunningSpriteAnimList& list, float dt);
void DrawRunningSpriteAnimations(CGRunningSpriteAnimList& list, CGERenderer* renderer);
void CreateRunningSpriteAnimationResources(CGRunningSpriteAnimList& list, CGERenderer* renderer);
void RecreateRunningSpriteAnimationResources(CGRunningSpriteAnimList& list, CGERenderer* renderer,
                                             int32_t kind);
void FreeRunningSpriteAnimationResources(CGRunningSpriteAnimList& list, CGERenderer* renderer, int32_t kind);
bool RemoveRunningSpriteAnimation(int32_t index, CGRunningSpriteAnimList& list);
void ClearRunningSpriteAnimations(CGRunningSpriteAnimList& list);

} // namespace DI20
