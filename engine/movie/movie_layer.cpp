/*
 * Keeps a fixed table of layer factories keyed by type and implements the base movie layer: its
 * chunk and parent links, its full ID built up the parent chain, the common record, single-layer
 * ".mdat" files and services forwarded to the chunk. ReadMovieLayer reads the type word, creates
 * the layer through the table and lets the layer's virtual Load read the rest. Save writes that
 * same type word first, and LoadFromFile checks it against the layer's own type before clearing
 * and reloading. Clear drops both upward links and unbinds the layer's drivers before a layer is
 * released.
 */
#include "engine/movie/movie_layer.h"

#include "engine/core/core_log.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/media/snd_manager.h"
#include "engine/movie/movie.h"
#include "engine/movie/movie_chunk.h"
#include "engine/render/renderer.h"
#include "platform/files/win_constants.h"

namespace DI20 {

namespace {

// Load reads the viewport flag only from version 2 on and the static position only from version 3
// on; older records keep the layer's current values.
constexpr int32_t kLayerRecordVersion = 3;
// A new type is refused once 32 are held, but re-registering a type already held still replaces it
// in place.
constexpr int32_t kMaxLayerTypes = 32;

struct SLayerTypeEntry {
    int32_t nType;
    MovieLayerFactory pfnCreate;
    const char16_t* szName;
};

// Filled by the registration calls; plain data, no constructor runs at start-up.
SLayerTypeEntry g_arrLayerTypes[kMaxLayerTypes];
// Only the first g_nLayerTypes entries are searched, so lowering this count hides the rest.
int32_t g_nLayerTypes = 0;

// Registration keeps types unique, so at most one entry can match.
const SLayerTypeEntry* FindLayerType(int32_t type) {
    for (int32_t i = 0; i < g_nLayerTypes; ++i)
        if (g_arrLayerTypes[i].nType == type) return &g_arrLayerTypes[i];
    return nullptr;
}

} // namespace

void BuildLayerMatrix(CGMatrix& out, const CGVec3& pos, const CGVec3& staticPos, const CGVec3& scale,
                      float angle) {
    // The static position is an offset added to the position, e.g. pos (10, 0, 0) with static (2,
    // 3, 0) places the layer at (12, 3, 0).
    const CGVec3 at{pos.x + staticPos.x, pos.y + staticPos.y, pos.z + staticPos.z};
    BuildPosScaleAngleMatrix(out, at, scale, angle);
}

bool RegisterMovieLayerType(int32_t type, MovieLayerFactory factory, const char16_t* typeName) {
    if (!factory) return false;
    for (int32_t i = 0; i < g_nLayerTypes; ++i) {
        if (g_arrLayerTypes[i].nType == type) {
            g_arrLayerTypes[i] = {type, factory, typeName};
            return true;
        }
    }
    // Reached only for a type not yet in the table.
    if (g_nLayerTypes >= kMaxLayerTypes) return false;
    g_arrLayerTypes[g_nLayerTypes++] = {type, factory, typeName};
    return true;
}

void ClearMovieLayerTypes() {
    // Entries stay in the array but become unreachable, because searches stop at the count.
    g_nLayerTypes = 0;
}

CGMovieLayer* CreateMovieLayer(int32_t type) {
    const SLayerTypeEntry* entry = FindLayerType(type);
    return entry ? entry->pfnCreate() : nullptr;
}

const char16_t* GetMovieLayerTypeName(int32_t type) {
    const SLayerTypeEntry* entry = FindLayerType(type);
    return entry ? entry->szName : nullptr;
}

CGMovieLayer* PickLayerAt(const TRefArray<CGMovieLayer>& layers, float x, float y, float& depth) {
    CGMovieLayer* best = nullptr;
    // The first hit is always taken through !best; a later hit replaces it only with a strictly
    // smaller z, so on a tie the earlier layer wins. Hits at z 5, 3 and 3 pick the second layer
    // with depth 3.
    depth = 1e38f;
    for (uint32_t i = 0; i < layers.GetCount(); ++i) {
        CGMovieLayer* layer = layers.GetAt(i);
        float z = 0.0f;
        // z is read only when HitTest reports a hit.
        if (!layer->HitTest(x, y, z)) continue;
        if (!best || z < depth) {
            best = layer;
            depth = z;
        }
    }
    // The caller receives its own reference, or null.
    return NewRef(best);
}

int32_t IndexOfLayer(const TRefArray<CGMovieLayer>& layers, const CGMovieLayer* layer) {
    // A null layer gives -1 without scanning; layers are matched by pointer.
    for (uint32_t i = 0; layer && i < layers.GetCount(); ++i)
        if (layers.GetAt(i) == layer) return static_cast<int32_t>(i);
    return -1;
}

CGMovieLayer* ReadMovieLayer(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer, CGSndManager* sound) {
    CGRecordReader r(file, u"ReadMovieLayer");
    const int32_t type = r.ReadInt32();
    if (!r.Ok()) return nullptr;
    // The layer is adopted so every early return below releases it.
    auto layer = TRefPtr<CGMovieLayer>::Adopt(CreateMovieLayer(type));
    if (!layer) {
        WriteLog(u"ReadMovieLayer: unknown layer type %d\n", type);
        return nullptr;
    }
    if (!layer->Load(file, chunk, renderer, sound)) {
        WriteLog(u"ReadMovieLayer: the record of a layer of type %d could not be read\n", type);
        // Clearing before the release drops the chunk and parent links that would otherwise keep
        // the layer alive.
        layer->Clear();
        return nullptr;
    }
    // The single reference passes to the caller.
    return layer.Detach();
}

// ---- Rows ----

constinit const CGParamRow CGMovieLayer::s_paramRows[] = {
    ParamSection(u"Common MovieLayer properties"),
    ParamRow(u"m_nClassID", EPT_STRING, u"ClassID").Get([](CEditParams* self, void* out) {
        const char16_t* name = GetMovieLayerTypeName(static_cast<CGMovieLayer*>(self)->m_nLayerType);
        // An unregistered type shows as an empty name.
        static_cast<CGString*>(out)->Assign(name ? name : u"");
    }),
    ParamRow(u"Save_to_file", EPT_COMMAND, u"Save to file").Set([](CEditParams* self, const void*) -> bool {
        auto* layer = static_cast<CGMovieLayer*>(self);
        CGString name;
        // Both buttons name the file after the layer type, so every layer of one type uses the
        // same ".mdat" file.
        return layer->GetEditorFileName(name) && layer->SaveToFile(name.GetText());
    }),
    ParamRow(u"Load_from_file", EPT_COMMAND, u"Load from file")
        .Set([](CEditParams* self, const void*) -> bool {
            auto* layer = static_cast<CGMovieLayer*>(self);
            CGString name;
            return layer->GetEditorFileName(name) && layer->LoadFromFile(name.GetText());
        }),
    ParamRow(u"m_strID", EPT_STRING, u"ObjectID").Member<&CGMovieLayer::m_strID>(),
    ParamRow(u"m_blViewportSpace", EPT_BOOL, u"Draw in Viewport space")
        .Member<&CGMovieLayer::m_blViewportSpace>(),
    ParamRow(u"m_vStaticPos", EPT_VEC3, u"Static Pos").Member<&CGMovieLayer::m_vStaticPos>(),
    ParamSectionEnd(u"__Common MovieLayer properties"),
};
constinit const CGParamTable CGMovieLayer::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The layer ----

CGMovieLayer::CGMovieLayer(int32_t layerType) : m_nLayerType(layerType) {}

CGMovieLayer::~CGMovieLayer() = default;

CEditParams* CGMovieLayer::QueryInterface(int32_t) {
    return nullptr;
}

const char16_t* CGMovieLayer::GetControlID() {
    // Rebuilt on every call by recursing up the parents, e.g. parent "menu" and own ID "btn" give
    // "menu\btn"; a parent with an empty full ID adds no separator.
    m_strFullID.Empty();
    if (m_pParentLayer) {
        const char16_t* parentID = m_pParentLayer->GetControlID();
        if (parentID && parentID[0]) {
            m_strFullID.Assign(parentID);
            m_strFullID.AppendChar(u'\\');
        }
    }
    m_strFullID.Append(m_strID);
    return m_strFullID.GetText();
}

IGMovieLayerCAPI* CGMovieLayer::GetParent() {
    // A top-level layer has no parent layer, so its chunk answers as the node above.
    IGMovieLayerCAPI* node = m_pParentLayer;
    if (!node) node = m_pChunk;
    return NewRef(node);
}

void CGMovieLayer::GetParentTransform(CGMatrix& out) {
    TRefPtr<IGMovieLayerCAPI> above = TRefPtr<IGMovieLayerCAPI>::Adopt(GetParent());
    if (above) {
        // The transform comes from the node above; identity when the layer has neither parent nor
        // chunk.
        above->GetParentTransform(out);
    } else {
        out = kIdentityMatrix;
    }
}

void CGMovieLayer::Clear() {
    // This reference keeps the layer alive while its links are dropped and its drivers unbound.
    const TRefPtr<CGMovieLayer> self(this);
    m_pParentLayer = nullptr;
    m_pChunk = nullptr;
    TRefArray<CGControlable> drivers;
    // References to every driver are taken before any unbind, so the indices read from
    // GetController are all read before the first UnbindTarget runs.
    drivers.Reserve(static_cast<uint32_t>(GetControllerCount()));
    for (int32_t i = 0; i < GetControllerCount(); ++i)
        drivers.AppendRef(TRefPtr<CGControlable>::Adopt(GetController(i, nullptr)));
    for (uint32_t i = 0; i < drivers.GetCount(); ++i)
        drivers.GetAt(i)->UnbindTarget(this);
}

bool CGMovieLayer::SetChunk(CGMovieChunk* chunk) {
    // A null chunk still clears the link; the result only tells whether one was given.
    m_pChunk.Reset(chunk);
    return chunk != nullptr;
}

CGMovieChunk* CGMovieLayer::GetChunk() {
    return m_pChunk.NewRef();
}

bool CGMovieLayer::SetParentLayer(CGMovieLayer* parent) {
    m_pParentLayer.Reset(parent);
    return parent != nullptr;
}

CGMovieLayer* CGMovieLayer::GetParentLayer() {
    return m_pParentLayer.NewRef();
}

void CGMovieLayer::GetWorldPos(CGVec3& out) {
    out = m_vStaticPos;
    if (!m_pParentLayer) return;
    CGVec3 above;
    // Recursion sums static positions up the chain, e.g. own (0, 2, 0), parent (5, 0, 0) and
    // grandparent (1, 1, 0) give (6, 3, 0).
    m_pParentLayer->GetWorldPos(above);
    out.x += above.x;
    out.y += above.y;
    out.z += above.z;
}

bool CGMovieLayer::GetEditorFileName(CGString& out) const {
    const char16_t* name = GetMovieLayerTypeName(m_nLayerType);
    if (!name) return false;
    out.Assign(name);
    // A type registered as "Text" gives "Text.mdat"; an unregistered type gives false and leaves
    // out unchanged.
    return out.Append(u".mdat");
}

bool CGMovieLayer::SaveToFile(const char16_t* fileName) {
    if (!fileName) return false;
    // Without a chunk there is no renderer, and the data folder is not entered.
    if (TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(GetRenderer()))
        renderer->EnterDataFolder();
    CGDiskFile file(0);
    if (!file.Create(fileName, GENERIC_WRITE)) {
        WriteLog(u"CGMovieLayer::SaveToFile: cannot create '%s'\n", fileName);
        return false;
    }
    // Save writes the type word first, which is what LoadFromFile checks.
    const bool saved = Save(file);
    file.Close();
    return saved;
}

bool CGMovieLayer::LoadFromFile(const char16_t* fileName) {
    if (!fileName) return false;
    const TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(GetRenderer());
    const TRefPtr<CGSndManager> sound = TRefPtr<CGSndManager>::Adopt(GetSoundManager());
    if (renderer) renderer->EnterDataFolder();
    CGDiskFile file(0);
    // A file that cannot be opened fails without a log line.
    if (!file.Open(fileName, GENERIC_READ, true)) return false;
    CGRecordReader r(file, u"CGMovieLayer::LoadFromFile");
    const int32_t type = r.ReadInt32();
    if (!r.Ok()) return false;
    // A mismatched type is rejected before Clear runs, so the layer stays untouched.
    if (type != m_nLayerType) {
        WriteLog(u"CGMovieLayer::LoadFromFile: '%s' holds a layer of type %d, not %d\n", fileName, type,
                 m_nLayerType);
        return false;
    }
    // Clear drops m_pChunk, so the chunk is held here to pass to Load; the parent link is not
    // restored afterwards.
    const TRefPtr<CGMovieLayer> self(this);
    const TRefPtr<CGMovieChunk> chunk(m_pChunk);
    CGString keptID;
    keptID.Assign(m_strID);
    Clear();
    const bool loaded = Load(file, chunk.Get(), renderer.Get(), sound.Get());
    // The layer keeps its own ID whatever the file held, and keeps it also when loading fails.
    m_strID.Assign(keptID);
    return loaded;
}

bool CGMovieLayer::Save(CGFile& file) {
    // Layout: type, version, ID, viewport flag as an int32, static position.
    CGRecordWriter w(file, u"CGMovieLayer::Save");
    w.WriteInt32(m_nLayerType);
    w.WriteInt32(kLayerRecordVersion);
    w.WriteString(m_strID);
    w.WriteInt32(m_blViewportSpace ? 1 : 0);
    w.WriteVec3(m_vStaticPos);
    return w.Ok();
}

bool CGMovieLayer::Load(CGFile& file, CGMovieChunk*, CGERenderer*, CGSndManager*) {
    CGRecordReader r(file, u"CGMovieLayer::Load");
    // Nothing is assigned before the whole record has been read, so a short record leaves the
    // layer unchanged.
    const int32_t version = r.ReadVersion(kLayerRecordVersion);
    CGString id;
    r.ReadString(id);
    bool viewportSpace = m_blViewportSpace;
    CGVec3 staticPos = m_vStaticPos;
    if (version >= 2) viewportSpace = r.ReadInt32() != 0;
    if (version >= 3) staticPos = r.ReadVec3();
    if (!r.Ok()) return false;
    m_strID.Assign(id);
    m_blViewportSpace = viewportSpace;
    m_vStaticPos = staticPos;
    return true;
}

// ---- Services ----

const char16_t* CGMovieLayer::GetLocString(const char16_t* key) {
    // Without a chunk the key itself serves as the text.
    return m_pChunk ? m_pChunk->GetLocString(key) : key;
}

CGImgFontR* CGMovieLayer::GetFont(const char16_t* alias) {
    return m_pChunk ? m_pChunk->GetFont(alias) : nullptr;
}

CGERenderer* CGMovieLayer::GetRenderer() {
    return m_pChunk ? m_pChunk->GetRenderer() : nullptr;
}

CGSndManager* CGMovieLayer::GetSoundManager() {
    return m_pChunk ? m_pChunk->GetSoundManager() : nullptr;
}

CGMovie* CGMovieLayer::GetMovie() {
    return m_pChunk ? m_pChunk->GetMovie() : nullptr;
}

float CGMovieLayer::GetViewportScale(const CGRect& target) {
    const TRefPtr<CGMovie> movie = TRefPtr<CGMovie>::Adopt(GetMovie());
    // A zero reference height gives 0 rather than a division; a 720-high target over a 1080
    // reference gives 0.667.
    if (!movie || movie->m_ivViewportHeight == 0) return 0.0f;
    return (target.bottom - target.top) / static_cast<float>(movie->m_ivViewportHeight);
}

void CGMovieLayer::CopyFrom(CGMovieLayer& other) {
    // The layer type is not copied, and the copy shares the other layer's parent and chunk
    // objects.
    m_blViewportSpace = other.m_blViewportSpace;
    m_strID.Assign(other.m_strID);
    m_pParentLayer = other.m_pParentLayer;
    m_pChunk = other.m_pChunk;
    m_vStaticPos = other.m_vStaticPos;
}

} // namespace DI20
