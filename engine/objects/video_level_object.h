// DI20::CGVideoLevelObject (class id 56): an Ogg Theora video drawn as a textured rectangle with
// the object's position, scale, rotation, colour and alpha. Each tick the newest decoded frame is
// copied into a staging texture and from there into the drawing texture; a frame may carry its own
// alpha as a grey picture beside or below the colour picture. Animation events play, pause, stop
// and reset it; the end of a non-looping video sets "<ID>.OnVideoEnd" in the owning frame.
//
// Every live object is a user of the shared video system (acquired at construction, released at
// destruction). Every clip call is guarded by the registry of open clips.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/name_index.h"
#include "engine/media/video_clips.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGERTexture;

class CGVideoLevelObject : public CGLevelObject {
public:
    CGVideoLevelObject();

    virtual void CloseVideo();
    virtual void ApplyPlaybackSettings();
    virtual bool CreateTextures();
    virtual void ReleaseTextures();
    virtual bool OpenVideo(bool createTextures);
    virtual void PauseVideo();
    virtual void PlayVideo();
    virtual void ResetVideo();
    virtual void StopVideo();
    virtual void ResetAndPlayVideo();
    virtual void PlayAndShow();
    virtual void HideVideo();
    virtual bool UpdateTexCoords();

    // The clip (null without one) and whether the registry still knows it.
    TheoraVideoClip* PeekClip() const { return m_info.pClip; }
    bool HasKnownClip() const;
    const CGVideoClipInfo& GetClipInfo() const { return m_info; }
    CGERTexture* PeekStagingTexture() const { return m_pStaging; }
    CGERTexture* PeekTexture() const { return m_pTexture; }
    // uMin, vMin, uMax, vMax.
    CGRect GetTexCoords() const { return CGRect{m_fUMin, m_fVMin, m_fUMax, m_fVMax, 0.0f}; }

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    bool GetOutputVarNames(CGStringArray& names) override;
    void GetWorldPos(CGVec3& out) override;
    void CleanUp() override;
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void GetPos(CGVec3& out) override { out = m_vPos; }
    CGVideoLevelObject* Clone() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    float GetRealZ() override { return m_vPos.z; }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1051; }
    DI20_OWN_PARAM_TABLE;

    CGString m_strID;
    CGVec3 m_vPos;
    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    uint32_t m_dwColor = 0xFFFFFFFFu;
    bool m_blSeparateAlpha = false;
    bool m_blBottomAlphaPlace = false;
    CGIntRect m_rcFrameRGB; // x, y, width, height
    bool m_blVideoAlpha = false;
    bool m_blLooped = true;
    float m_fPlaybackSpeed = 1.0f;
    CGRect m_rcOutput{-128.0f, -200.0f, 128.0f, 200.0f, 0.0f};
    CGString m_strVideoFile;

protected:
    ~CGVideoLevelObject() override;

private:
    void UploadFrame();
    void ReportEnd();
    void WriteFields(CGRecordWriter& w);
    // Reads the fields; the paused byte only when withPaused (else paused).
    bool ReadFields(CGRecordReader& r, bool withPaused);
    // Opens the video and plays it unless paused.
    void Reopen(bool createTextures, bool paused);

    TRefPtr<CGERenderer> m_pRenderer;
    TRefPtr<CGSndManager> m_pSndManager;
    CGVideoClipInfo m_info;
    TRefPtr<CGERTexture> m_pStaging; // system memory
    TRefPtr<CGERTexture> m_pTexture; // default pool
    float m_fUMin = 0.0f;
    float m_fVMin = 0.0f;
    float m_fUMax = 0.0f;
    float m_fVMax = 0.0f;
    bool m_blEndReported = false;
};

} // namespace DI20
