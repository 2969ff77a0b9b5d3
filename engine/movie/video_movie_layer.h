// DI20::CGVideoMovieLayer (layer type 7): an Ogg Theora clip played inside a movie chunk. The
// layer opens its file through the engine's video clips, copies each ready frame (blue, green, red
// bytes) into a system-memory texture and from there into the drawn default-pool texture, and
// draws the picture part of that texture stretched over m_rcOutput. Every layer is a user of the
// video manager for its whole life. The clip opens at load and again whenever the chunk becomes
// current (it starts from its beginning); the media commands of "cmdCtrlInput" play, stop, pause,
// restart and (with a float) seek it.
//
// Record after the common one: int32 1 (not checked), the five leaf values, 5 f32 output rect,
// video file name. The colour and "cmdCtrlInput" are not stored: a loaded layer is white.
#pragma once

#include "engine/media/video_clips.h"
#include "engine/movie/leaf_movie_layer.h"

namespace DI20 {

class CGERTexture;

class CGVideoMovieLayer : public CGLeafMovieLayer {
public:
    CGVideoMovieLayer();

    int32_t GetClassID() override { return 529; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // "m_strVideoFile" takes a file name and opens it again; "cmdCtrlInput" an int (stored, then
    // run; false without a clip) or a float (a seek, true also without a clip).
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    bool IsControllableParam(const char16_t* name) override;

    // ReleaseVideo, then the base's Clear.
    void Clear() override;
    // Clone: a new user with its own clip of the same file.
    // Load: reads the record and opens the clip with the renderer given.
    DI20_MOVIE_LAYER_RECORD_OVERRIDES;
    void SetContentAlpha(float alpha) override { m_fAlpha = alpha; }
    void SetContentColor(uint32_t argb) override { m_dwColor = argb; }
    // Render: false without renderer or display texture, when hidden or nearly transparent; the
    // colour's alpha is scaled by m_fAlpha alone. HitTest: m_rcOutput under the full transform;
    // the depth is not written.
    DI20_MOVIE_LAYER_DRAW_OVERRIDES;
    // Copies the clip's ready frame into the textures (CopyFrame) and hands it back.
    void Update(float dt) override;
    // CreateResources closes and opens the clip again and makes both textures: false without
    // renderer, file or clip, true once the clip is open. Kind 17: OnRecreateResources makes the
    // display texture again when a clip is open and it is missing; OnFreeResources drops it (the
    // clip and the system-memory texture stay).
    DI20_MOVIE_LAYER_RESOURCE_OVERRIDES;

    // The textures released and the clip closed (when the video manager still knows it).
    virtual void ReleaseVideo();
    // CreateResources with the movie's renderer; false without one.
    virtual bool ReopenVideo();
    // A frame of blue, green, red bytes into the system-memory texture and from there into the
    // display texture; false (nothing copied) without both textures or for a frame without pixels,
    // of no size or larger than the textures.
    bool CopyFrame(CGERenderer* renderer, const CGVideoFrameInfo& frame);

    const CGVideoClipInfo& GetClipInfo() const { return m_ClipInfo; }
    CGERTexture* PeekSystemTexture() const { return m_pSysTexture; }
    CGERTexture* PeekDisplayTexture() const { return m_pTexture; }
    float GetUMax() const { return m_fUMax; }
    float GetVMax() const { return m_fVMax; }

    uint32_t m_dwColor = 0xFFFFFFFFu;
    CGRect m_rcOutput{-256.0f, -128.0f, 256.0f, 128.0f, 0.0f};
    CGString m_strVideoFile;
    int32_t m_nCmdCtrlInput = 1;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGVideoMovieLayer() override;

private:
    bool CanDraw(CGERenderer* renderer);
    bool DrawOutput(CGERenderer* renderer);
    // The display texture of the video's size, u max and v max, filled with transparent black.
    void MakeDisplayTexture(CGERenderer* renderer);
    bool RunCommand(int32_t command);
    // The open clip when the registry still knows it, else null.
    TheoraVideoClip* LiveClip() const;

    CGVideoClipInfo m_ClipInfo;
    TRefPtr<CGERTexture> m_pSysTexture;
    TRefPtr<CGERTexture> m_pTexture;
    float m_fUMax = 0.0f;
    float m_fVMax = 0.0f;
};

// Registers layer type 7.
void RegisterVideoMovieLayerType();

} // namespace DI20
