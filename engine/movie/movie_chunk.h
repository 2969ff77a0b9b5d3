// DI20::CGMovieChunk, one scene of a movie: its camera (DI20::CGMovieViewport), a tree of layers,
// a flat list of controllers, time markers, the current time and the length (the latest end of a
// controller). It binds its controllers to their targets by ID, runs layers and controllers each
// update, seeks (SetTime: every bound parameter gets the start value of its earliest controller,
// then each controller applies itself at the new time), moves between markers and draws.
//
// Records (version 2): chunk = int32 version, u32 viewport present, [viewport], u32 layer count,
// layers, u32 controller count, controllers, (v2) u32 marker count, f32 markers. Viewport (version
// 2) = int32 version, ID, 3 f32 centre, f32 aspect, f32 width, f32 angle, (v2) 5 f32 visible frame.
//
// Times are equal when they differ by less than 0.0001 s (MovieTimesEqual); markers are kept
// sorted under that comparison.
//
// Ownership: the chunk holds its layers, controllers and viewport; layers hold the chunk back.
// Clear (also run by the destructor's owner, the movie) breaks these cycles.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/load_progress.h"
#include "engine/movie/movie_controller.h"
#include "engine/movie/movie_layer.h"
#include "engine/render/matrix_stack.h"

#include <map>
#include <string>
#include <utility>

namespace DI20 {

class CGMovie;
class CGRecordReader;

// An unsigned 32-bit element count of a movie record: refused (the reader fails) when it exceeds
// INT32_MAX or its elements of bytesPerElement cannot fit in the bytes left.
int32_t ReadMovieCount(CGRecordReader& reader, uint32_t bytesPerElement);

// (a - b) x 10000 truncated toward zero is 0.
bool MovieTimesEqual(float a, float b);
// -1, 0 or 1 under that equality.
int32_t CompareMovieTimes(float a, float b);

class CGMovieViewport : public CGControlable {
public:
    CGMovieViewport();

    CEditParams* GetObjectPtr() override { return this; }
    static constexpr int32_t kClassID = 512;
    int32_t GetClassID() override { return kClassID; }
    CEditParams* QueryInterface(int32_t interfaceId) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    const char16_t* GetControlID() override { return m_strID.GetText(); }
    // Controllers write the centre, aspect ratio, width and angle (radians) directly.
    bool IsControllableParam(const char16_t* name) override;
    void* GetParamPtr(const char16_t* name) override;
    CGParamSetFunc GetParamSetter(const char16_t*) override { return nullptr; }

    bool Save(CGFile& file);
    // Versions 1 and 2; a version-1 record gets the visible frame {-w/2, -h/2, w/2, h/2, 0}.
    bool Load(CGFile& file);

    // The four values the renderer's camera routines read.
    CGMovieViewportView GetView() const;
    // Copies the centre, aspect ratio, width and angle of another viewport (ID and frame kept).
    void CopyCamera(const CGMovieViewport& other);

    CGString m_strID;
    CGVec3 m_vCenterPoint;
    float m_fAspectRatio = 1.0f;
    float m_fWidth = 800.0f;
    float m_fAngleZ = 0.0f; // radians
    CGRect m_rcVisibleFrame = {-400.0f, -400.0f, 400.0f, 400.0f, 0.0f};

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovieViewport() override = default;
};

class CGMovieChunk : public IGMovieLayerCAPI {
public:
    CGMovieChunk();

    // ---- CEditParams / CGControlable ----
    CEditParams* GetObjectPtr() override { return this; }
    int32_t GetClassID() override { return 513; }
    CEditParams* QueryInterface(int32_t interfaceId) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    const char16_t* GetControlID() override { return u"GMovieChunk"; }
    // Only m_pMovieViewport, through the setter that copies the camera of the value given.
    bool IsControllableParam(const char16_t* name) override;
    void* GetParamPtr(const char16_t*) override { return nullptr; }
    CGParamSetFunc GetParamSetter(const char16_t* name) override;
    // "Time markers": float elements, kept sorted.
    int32_t GetArrayElementType(const char16_t* name) override;
    int32_t GetArraySize(const char16_t* name) override;
    bool SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) override;
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override;
    int32_t AddArrayElement(const char16_t* name) override;
    bool InsertArrayElement(const char16_t*, int32_t) override { return false; }
    bool RemoveArrayElement(const char16_t* name, int32_t index) override;
    bool ClearArray(const char16_t* name) override;
    bool SwapArrayElements(const char16_t*, int32_t, int32_t) override { return false; }
    void OnParamsChanged() override;

    // ---- IGMovieLayerCAPI ----
    bool IsContainer() override { return true; }
    IGMovieLayerCAPI* GetParent() override { return nullptr; }
    int32_t GetChildCount() override { return static_cast<int32_t>(m_arrLayers.GetCount()); }
    CGMovieLayer* GetChild(int32_t index) override;
    // Tells the layer its chunk and appends it; false for null.
    bool AddChild(CGMovieLayer* layer) override;
    bool RemoveChildAt(int32_t index) override;
    bool RemoveChild(CGMovieLayer* layer) override;
    int32_t IndexOfChild(CGMovieLayer* layer) override;
    bool SwapChildren(int32_t i, int32_t j) override;
    // The first layer hit, a later one only with a strictly smaller depth.
    CGMovieLayer* PickChildAt(float x, float y, float& depth) override;
    void GetParentTransform(CGMatrix& out) override { out = kIdentityMatrix; }

    // ---- The chunk ----
    // Empties the start map and the markers, clears and releases every controller and layer,
    // releases the viewport; movie none, length, skip counter and time 0.
    virtual void Clear();
    virtual void OnRecreateResources(CGERenderer* renderer, int32_t resourceKind);
    virtual void OnFreeResources(CGERenderer* renderer, int32_t resourceKind);
    virtual bool CreateResources(CGERenderer* renderer);
    // The owning movie; no reference is held.
    virtual void SetMovie(CGMovie* movie) { m_pMovie = movie; }
    // The movie with a new reference, or null.
    virtual CGMovie* GetMovie();
    virtual float GetTime() { return m_fTime; }
    virtual void SetTime(float t);
    // Time 0 without the seek (controllers and parameters untouched).
    void RewindClock() { m_fTime = 0.0f; }
    virtual bool NextTimeMarker();
    virtual bool PrevTimeMarker();
    virtual bool Save(CGFile& file);
    // False when the file is not open, a record is short, a layer type or controller kind is
    // unknown, a count exceeds the bytes left or the progress callback answers -1. What was read
    // stays in the chunk (the caller clears it).
    virtual bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, CGMovie* movie,
                      LoadProgressCallback progress, void* progressData);
    virtual bool Render(CGERenderer* renderer);
    virtual bool RenderInRect(CGERenderer* renderer, const CGRect& target);
    // 1 while the chunk runs or passes over the update, 0 once its time has reached its length.
    virtual int32_t Update(float dt);
    virtual float ComputeLength();
    virtual bool BindControllers();
    // The chunk, a layer, a controller or the viewport whose control ID is the path (layers below
    // containers by their full IDs), with a new reference; null when none.
    virtual CGControlable* FindByPath(const char16_t* path);
    virtual void SetContentAlpha(float alpha);
    virtual void SetContentColor(uint32_t argb);
    // The top-level layer of that control ID (new reference), or null.
    virtual CGMovieLayer* FindLayer(const char16_t* id);
    // The first top-level layer of type 8 (new reference), or null.
    virtual CGMovieLayer* GetSubtitlesLayer();

    // ---- Services for the layers, through the movie ----
    const char16_t* GetLocString(const char16_t* key);
    CGImgFontR* GetFont(const char16_t* alias);
    CGERenderer* GetRenderer();
    CGSndManager* GetSoundManager();

    // The viewport with a new reference, or null.
    CGMovieViewport* GetViewport();
    CGMovieViewport* PeekViewport() const { return m_pMovieViewport; }
    CGMovie* PeekMovie() const { return m_pMovie; }
    int32_t GetControllerListCount() const { return static_cast<int32_t>(m_arrParamControllers.GetCount()); }
    // Controller index (borrowed), or null.
    CGMovieParamController* PeekControllerAt(int32_t index) const;
    // Appends the controller with a reference; false for null.
    bool AddParamController(CGMovieParamController* controller);
    float GetLength() const { return m_fLength; }
    int32_t GetSkipCounter() const { return m_nSkipCounter; }
    int32_t GetMarkerCount() const { return static_cast<int32_t>(m_arrTimeMarkers.GetCount()); }
    float GetMarker(int32_t index) const { return m_arrTimeMarkers.GetAt(static_cast<uint32_t>(index)); }
    // Adds a marker at its sorted place unless an equal one exists; answers its index.
    int32_t AddTimeMarker(float t);
    // Markers in ascending order (QuickSort under CompareMovieTimes).
    void SortTimeMarkers();
    // Start-map entries (for tests of the seek).
    size_t GetStartMapSize() const { return m_mapStart.size(); }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovieChunk() override;

private:
    // The markers' index of the time, or the number of markers below it.
    int32_t FindMarker(float t) const;
    // Progress through the movie's callback; false when it answered -1.
    bool Progress(CGFile& file, LoadProgressCallback progress, void* progressData);
    CGControlable* FindInContainer(IGMovieLayerCAPI* container, const char16_t* containerID,
                                   const char16_t* path);

    struct SStartEntry {
        TRefPtr<CGControlable> target;
        float fDelay = 0.0f;
    };

    CGMovie* m_pMovie = nullptr; // not held
    TRefPtr<CGMovieViewport> m_pMovieViewport;
    TRefArray<CGMovieLayer> m_arrLayers;
    TRefArray<CGMovieParamController> m_arrParamControllers;
    std::map<std::pair<CGControlable*, std::u16string>, SStartEntry> m_mapStart;
    TValueArray<float> m_arrTimeMarkers;
    int32_t m_nUpdateID = 5;
    int32_t m_nSkipCounter = 0;
    float m_fLength = 0.0f;
    float m_fTime = 0.0f;
};

} // namespace DI20
