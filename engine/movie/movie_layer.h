// DI20::IGMovieLayerCAPI, the interface of a node that holds movie layers (the chunk and every
// layer), and DI20::CGMovieLayer, the base of every movie layer: its type and ID, its chunk and
// parent links, the common record, single-layer ".mdat" files, the services it reaches through its
// chunk and movie, and the default behaviour of every virtual operation.
//
// Ownership: a chunk holds its top-level layers and a container its children; a layer holds its
// chunk and its parent. Clear drops the two upward links and unbinds the controllers that drive
// the layer, which breaks the cycles; chunks and containers clear their layers before releasing
// them.
//
// Layer kinds register their factories by type (RegisterMovieLayerType); CreateMovieLayer and
// ReadMovieLayer know only what was registered. An unregistered type cannot be skipped in a file
// (records carry no lengths), so the record holding it fails to load.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/controlable.h"
#include "engine/core/param_rows.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGFile;
class CGImgFontR;
class CGMovie;
class CGMovieChunk;
class CGMovieLayer;
class CGSndManager;

// Layer types as files store them.
enum EMovieLayerType : int32_t {
    MLT_SIMPLE = 0,
    MLT_TEXT = 1,
    MLT_SOUND = 2,
    MLT_PARTICLES = 3,
    MLT_ANIMATION = 4,
    MLT_PARALLAX = 5,
    MLT_CONTAINER = 6,
    MLT_VIDEO = 7,
    MLT_SUBTITLES = 8,
};

// Interface ids the movie classes answer through QueryInterface.
constexpr int32_t kMovieInterfaceObject = 0;
constexpr int32_t kMovieInterfaceMovie = 1;

class IGMovieLayerCAPI : public CGControlable {
public:
    virtual bool IsContainer() = 0;
    // The node above with a new reference, or null.
    virtual IGMovieLayerCAPI* GetParent() = 0;
    virtual int32_t GetChildCount() = 0;
    // Child index with a new reference, null out of range.
    virtual CGMovieLayer* GetChild(int32_t index) = 0;
    virtual bool AddChild(CGMovieLayer* layer) = 0;
    virtual bool RemoveChildAt(int32_t index) = 0;
    virtual bool RemoveChild(CGMovieLayer* layer) = 0;
    virtual int32_t IndexOfChild(CGMovieLayer* layer) = 0;
    virtual bool SwapChildren(int32_t i, int32_t j) = 0;
    // The child hit at (x, y) with a new reference, or null; depth receives its z (1e38 for none).
    virtual CGMovieLayer* PickChildAt(float x, float y, float& depth) = 0;
    // The transform of everything above the node's children.
    virtual void GetParentTransform(CGMatrix& out) = 0;

protected:
    ~IGMovieLayerCAPI() override = default;
};

// A drawn leaf's local matrix: scale, then rotation about z, then translation to pos + staticPos.
void BuildLayerMatrix(CGMatrix& out, const CGVec3& pos, const CGVec3& staticPos, const CGVec3& scale,
                      float angle);

class CGMovieLayer : public IGMovieLayerCAPI {
public:
    explicit CGMovieLayer(int32_t layerType);

    // ---- CEditParams / CGControlable ----
    CEditParams* GetObjectPtr() override { return this; }
    CEditParams* QueryInterface(int32_t interfaceId) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // The full ID: the parent's full ID + "\" + m_strID when the parent has a non-empty one, else
    // m_strID. The text stays valid until the next call.
    const char16_t* GetControlID() override;

    // ---- IGMovieLayerCAPI: a leaf holds nothing ----
    bool IsContainer() override { return false; }
    IGMovieLayerCAPI* GetParent() override;
    int32_t GetChildCount() override { return 0; }
    CGMovieLayer* GetChild(int32_t) override { return nullptr; }
    bool AddChild(CGMovieLayer*) override { return false; }
    bool RemoveChildAt(int32_t) override { return false; }
    bool RemoveChild(CGMovieLayer*) override { return false; }
    int32_t IndexOfChild(CGMovieLayer*) override { return -1; }
    bool SwapChildren(int32_t, int32_t) override { return false; }
    CGMovieLayer* PickChildAt(float, float, float& depth) override {
        depth = 1e38f;
        return nullptr;
    }
    void GetParentTransform(CGMatrix& out) override;

    // ---- The layer's own operations ----
    // Drops the parent and chunk links and unbinds every controller that drives the layer.
    virtual void Clear();
    CGMovieLayer* Clone() override { return nullptr; }
    virtual bool SetChunk(CGMovieChunk* chunk);
    virtual CGMovieChunk* GetChunk();
    virtual bool SetParentLayer(CGMovieLayer* parent);
    virtual CGMovieLayer* GetParentLayer();
    virtual void SetPos(float, float, float) {}
    // The parent's world position plus m_vStaticPos (drawn kinds add their position).
    virtual void GetWorldPos(CGVec3& out);
    virtual void SetAngleZ(float) {}
    virtual float GetAngleZ() { return 0.0f; }
    virtual float GetAlpha() { return 1.0f; }
    virtual void RefreshTexts() {}
    virtual void SetContentAlpha(float) {}
    virtual void SetContentColor(uint32_t) {}
    virtual bool SeekTime(float) { return false; }
    virtual bool Render(CGERenderer*) { return true; }
    virtual bool RenderInRect(CGERenderer* renderer, const CGRect&) { return Render(renderer); }
    virtual void Update(float) {}
    // ".mdat" files: one layer as Save writes it, not scrambled. Both answer the real outcome.
    virtual bool SaveToFile(const char16_t* fileName);
    virtual bool LoadFromFile(const char16_t* fileName);
    // The common record (type word first); kinds write theirs after it.
    virtual bool Save(CGFile& file);
    // The common record after the type word; kinds read theirs after it. False when the file is
    // not open or the record is short or of an unknown version.
    virtual bool Load(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer, CGSndManager* sound);
    virtual void SetID(const char16_t* id) { m_strID.Assign(id); }
    virtual bool HitTest(float, float, float&) { return false; }
    virtual bool GetBoundingRect(CGRect&) { return false; }
    virtual bool CreateResources(CGERenderer*) { return true; }
    virtual void OnRecreateResources(CGERenderer*, int32_t) {}
    virtual void OnFreeResources(CGERenderer*, int32_t) {}

    // ---- Services through the chunk and its movie ----
    // The text of the key, or the key itself without chunk or movie.
    const char16_t* GetLocString(const char16_t* key);
    // New references, or null.
    CGImgFontR* GetFont(const char16_t* alias);
    CGERenderer* GetRenderer();
    CGSndManager* GetSoundManager();
    CGMovie* GetMovie();
    // Target height over the movie's reference height; 0 without a movie.
    float GetViewportScale(const CGRect& target);
    // What the base holds: viewport-space flag, ID, parent and chunk links, static position.
    void CopyFrom(CGMovieLayer& other);

    int32_t GetLayerType() const { return m_nLayerType; }
    const CGString& GetID() const { return m_strID; }
    CGMovieChunk* PeekChunk() const { return m_pChunk; }
    CGMovieLayer* PeekParentLayer() const { return m_pParentLayer; }
    // The file name the editor's buttons use: the type name followed by ".mdat".
    bool GetEditorFileName(CGString& out) const;

    CGVec3 m_vStaticPos;
    bool m_blViewportSpace = false;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovieLayer() override;

    int32_t m_nLayerType;
    CGString m_strID;

private:
    TRefPtr<CGMovieChunk> m_pChunk;
    TRefPtr<CGMovieLayer> m_pParentLayer;
    CGString m_strFullID; // GetControlID's text
};

// ---- Layer lists (the chunk's and a container's children) ----
// The first layer hit at (x, y), a later one only with a strictly smaller depth, with a new
// reference; depth receives its z, 1e38 when nothing is hit.
CGMovieLayer* PickLayerAt(const TRefArray<CGMovieLayer>& layers, float x, float y, float& depth);
// The index of the layer in the list, or -1.
int32_t IndexOfLayer(const TRefArray<CGMovieLayer>& layers, const CGMovieLayer* layer);

// ---- The factory ----
using MovieLayerFactory = CGMovieLayer* (*)();
// Registers (or replaces) the factory and type name of a layer type; false when the table is full
// or the factory is null.
bool RegisterMovieLayerType(int32_t type, MovieLayerFactory factory, const char16_t* typeName);
// Drops every registration (tests).
void ClearMovieLayerTypes();
// A new layer of the type (one reference), or null for a type nobody registered.
CGMovieLayer* CreateMovieLayer(int32_t type);
// The registered type name, or null.
const char16_t* GetMovieLayerTypeName(int32_t type);
// The type word and the layer's record: the new layer (one reference), or null with a log line
// when the file is not open, the type is unknown or the layer's record cannot be read (the layer
// read so far is cleared and released).
CGMovieLayer* ReadMovieLayer(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer, CGSndManager* sound);

// Override groups a layer class declares in one line of its class body; the class defines each
// function of the group.
// The draw (on its own and into a target rectangle), the hit test and the bounding rectangle.
#define DI20_MOVIE_LAYER_DRAW_OVERRIDES                                                                      \
    bool Render(CGERenderer* renderer) override;                                                             \
    bool RenderInRect(CGERenderer* renderer, const CGRect& target) override;                                 \
    bool HitTest(float x, float y, float& depth) override;                                                   \
    bool GetBoundingRect(CGRect& out) override
// The copy, and the record written and read.
#define DI20_MOVIE_LAYER_RECORD_OVERRIDES                                                                    \
    CGMovieLayer* Clone() override;                                                                          \
    bool Save(CGFile& file) override;                                                                        \
    bool Load(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer, CGSndManager* sound) override
// Device resources: made at load, made again after a device change, freed.
#define DI20_MOVIE_LAYER_RESOURCE_OVERRIDES                                                                  \
    bool CreateResources(CGERenderer* renderer) override;                                                    \
    void OnRecreateResources(CGERenderer* renderer, int32_t kind) override;                                  \
    void OnFreeResources(CGERenderer* renderer, int32_t kind) override

} // namespace DI20
