// Sprite animations on the null device: records written by the animation's own writer and read
// back (older versions and damaged bytes from the record builder), properties, playback with
// markers, drawing through probe geometries, rectangles, hits and the running list.
#include "effect_fixture.h"

#include "engine/core/disk_file.h"
#include "engine/core/mem_file.h"
#include "engine/core/str_loc_table.h"
#include "engine/effects/sprite_animation.h"
#include "engine/media/sound_palette.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/mouse_cursor.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <cmath>
#include <cstring>

using namespace DI20;
using namespace effects_test;

namespace {

using Bytes = std::vector<uint8_t>;
using AnimPtr = TRefPtr<CGSpriteAnimation>;

// A geometry that records where it is drawn and, when it holds a face list with a material, the
// material's colour then; and the tint given to it, which drawing leaves alone.
class CProbeGeometry : public CGExpSimpleGeometryR {
public:
    // Both overrides only store the values they are given; SetColor returns null, so no material
    // is handed back.
    void SetAlpha(float alpha) override { fAlpha = alpha; }
    CGERMaterial* SetColor(uint32_t color) override {
        dwColor = color;
        return nullptr;
    }
    // Stores the renderer's world matrix at draw time, plus the material colour when the face list
    // has a material; it always reports success.
    bool Render(CGERenderer* renderer) override {
        worlds.push_back(renderer->GetWorldMatrix());
        if (PeekTVFGR() && PeekTVFGR()->GetMaterial())
            drawn.push_back(PeekTVFGR()->GetMaterial()->GetColor());
        return true;
    }
    // -1 and 0 are starting values that a SetAlpha or SetColor call would overwrite, so seeing
    // them unchanged proves drawing never called either.
    float fAlpha = -1.0f;
    uint32_t dwColor = 0;
    std::vector<CGMatrix> worlds;
    std::vector<CGColor> drawn;

protected:
    // The destructor is protected, so instances end only through reference release.
    ~CProbeGeometry() override = default;
};

// Writes with the animation's own writer into a memory file and returns the bytes written;
// GetSize(false) gives the length used.
Bytes SaveBytes(CGSpriteAnimation* animation) {
    CGMemFile file(1024, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(SaveSpriteAnimation(file, animation));
    return Bytes(file.GetData(), file.GetData() + file.GetSize(false));
}

// Writes the bytes, then seeks back to the start so the reader begins at the first word; a failed
// load gives a null pointer, and empty input skips the write.
AnimPtr LoadBytes(const Bytes& bytes, CGERenderer* renderer) {
    CGMemFile file(1024, GENERIC_READ | GENERIC_WRITE);
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Seek(0, SEEK_ORIGIN_BEGIN);
    AnimPtr animation = AnimPtr::Adopt(new CGSpriteAnimation);
    if (!LoadSpriteAnimation(animation.Get(), file, renderer, nullptr, false)) return nullptr;
    return animation;
}

// The frame array keeps the only reference after Release, so the returned pointer is borrowed and
// stays valid only while the animation holds the frame.
CGSpriteAnimFrame* AddFrame(CGSpriteAnimation* animation, float delay, const char16_t* marker = u"") {
    auto* frame = new CGSpriteAnimFrame;
    frame->m_fDelay = delay;
    frame->SetMarkerID(marker);
    animation->m_arrFrames.AppendRef(frame);
    frame->Release();
    return frame;
}

// Same ownership pattern as AddFrame: the frame's layer array keeps the layer, and the returned
// pointer is borrowed.
CGSpriteAnimFrameLayer* AddLayer(CGSpriteAnimFrame* frame, CGExpSimpleGeometryR* geometry) {
    auto* layer = new CGSpriteAnimFrameLayer;
    layer->m_pGeometry.Reset(geometry);
    frame->m_arrLayers.AppendRef(layer);
    layer->Release();
    return layer;
}

// Rewind runs after the flags are set, so a reversed animation starts from its last frame; with no
// frames that start is -1.
AnimPtr Frames(std::vector<float> delays, int32_t flags) {
    AnimPtr animation = AnimPtr::Adopt(new CGSpriteAnimation);
    for (float delay : delays)
        AddFrame(animation.Get(), delay);
    animation->m_nAnimFlags = flags;
    animation->Rewind();
    return animation;
}

// Owner block for TakeMarker: the animation to take from, and the marker IDs and positions taken
// so far, in order.
struct SMarkerLog {
    CGSpriteAnimation* animation = nullptr;
    std::vector<std::string> ids;
    std::vector<CGVec3> positions;
};

// Update calls this with the owner pointer it was given. The position reported is the frame
// position plus the marker position, e.g. (1,2,3) + (10,20,30) gives x 11 and z 33.
void TakeMarker(void* owner) {
    auto* log = static_cast<SMarkerLog*>(owner);
    CGVec3 pos;
    const char16_t* id = TakeSpriteAnimationMarker(log->animation, &pos);
    log->ids.push_back(Utf8(id));
    log->positions.push_back(pos);
}

class CSpriteAnimationTest : public CDrawnEffectTest {
protected:
    // Returns a square of the given size at x and depth z, named for palette lookup; the caller
    // adopts the reference.
    CGExpSimpleGeometryR* Named(const char16_t* name, float x, float size, float z = 0.0f) {
        CGExpSimpleGeometryR* geometry = MakeSquare(m_pRenderer, x, 0, size, z);
        geometry->SetName(name);
        return geometry;
    }
    // Two palette geometries, three frames with markers, marker positions, sound commands and
    // layers of every field, and a sound palette.
    AnimPtr Sample() {
        AnimPtr animation = AnimPtr::Adopt(new CGSpriteAnimation);
        animation->m_strID.Assign(u"spin");
        animation->m_nAnimFlags = SAF_PlayReversed | SAF_PlayLooping;
        // b goes in before a, but the palette sorts by name, so a ends up at index 0 and b at
        // index 1.
        TRefPtr<CGExpSimpleGeometryR> b = TRefPtr<CGExpSimpleGeometryR>::Adopt(Named(u"b", 10, 4));
        TRefPtr<CGExpSimpleGeometryR> a = TRefPtr<CGExpSimpleGeometryR>::Adopt(Named(u"a", 0, 8));
        animation->m_arrGeometry.Insert(b.Get());
        animation->m_arrGeometry.Insert(a.Get());
        // Frame i has delay 0.1·(i+1), marker mi, x position i and marker z i; frames 0 and 1 use
        // geometry a and frame 2 uses b, and layer visibility is i, so frame 0's layer is hidden.
        for (int i = 0; i < 3; ++i) {
            const char16_t* markers[] = {u"m0", u"m1", u"m2"};
            CGSpriteAnimFrame* frame =
                AddFrame(animation.Get(), 0.1f * static_cast<float>(i + 1), markers[i]);
            frame->m_vPos = {1.0f * static_cast<float>(i), 2, 3};
            frame->m_vScale = {2, 2, 1};
            frame->m_fAngleZ = 0.25f;
            frame->m_vMarkerPos = {5, 6, static_cast<float>(i)};
            frame->m_arrSndCmd = TRefPtr<CGSndCmdArray>::Adopt(new CGSndCmdArray);
            auto* cmd = new CGSndCmd;
            cmd->SetCmd(SndCmd_PlayFX);
            cmd->SetSndID(u"boom");
            frame->m_arrSndCmd->Append(cmd);
            cmd->Release();
            CGSpriteAnimFrameLayer* layer = AddLayer(frame, i == 2 ? b.Get() : a.Get());
            layer->m_vPos = {1, 1, 0.5f};
            layer->m_vScale = {0.5f, 2, 1};
            layer->m_fAngleZ = 1.0f;
            layer->m_nVisible = i;
            layer->m_fAlpha = 0.75f;
            layer->m_dwColor = 0x80FF2010u;
        }
        animation->m_pArrSndPalette = TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
        return animation;
    }
};

// The sample must save, read and save again to identical bytes, and each field must come back.
TEST_P(CSpriteAnimationTest, RecordsRoundTripAndKeepDefaultsOfOlderVersions) {
    AnimPtr sample = Sample();
    ASSERT_EQ(Utf8(sample->m_arrGeometry.GetAt(0)->GetName()), "a");
    const Bytes bytes = SaveBytes(sample.Get());
    AnimPtr read = LoadBytes(bytes, m_pRenderer);
    ASSERT_TRUE(read);
    EXPECT_EQ(SaveBytes(read.Get()), bytes);
    EXPECT_EQ(Utf8(read->m_strID), "spin");
    EXPECT_EQ(read->m_nAnimFlags, SAF_PlayReversed | SAF_PlayLooping);
    ASSERT_EQ(read->GetFrameCount(), 3);
    // Layers are bound again by name on reading: frame 2's layer points at palette slot 1, which
    // is b after sorting.
    EXPECT_EQ(read->PeekFrame(2)->m_arrLayers.GetAt(0)->m_pGeometry.Get(), read->m_arrGeometry.GetAt(1));
    EXPECT_EQ(read->PeekFrame(1)->m_arrSndCmd->GetCount(), 1);
    EXPECT_TRUE(read->PeekFrame(1)->m_blHasMarker);
    EXPECT_TRUE(read->m_pArrSndPalette);

    // The palette presence word is written as 1 (the empty palette's record is 8 bytes); 7 also
    // reads as present, 0 as absent.
    int32_t word = 0;
    // The last 12 bytes are the presence word followed by the empty palette's 8-byte record.
    std::memcpy(&word, bytes.data() + bytes.size() - 12, 4);
    EXPECT_EQ(word, 1);
    for (int32_t presence : {7, 0}) {
        // For presence 0 the palette record is dropped; the patch offset (size - 12) still falls
        // inside the shortened buffer.
        Bytes patched(bytes.begin(), bytes.end() - (presence ? 0 : 8));
        std::memcpy(patched.data() + bytes.size() - 12, &presence, 4);
        AnimPtr p = LoadBytes(patched, m_pRenderer);
        ASSERT_TRUE(p) << presence;
        EXPECT_EQ(static_cast<bool>(p->m_pArrSndPalette), presence != 0);
    }

    // Versions 1-6 of one frame with one layer: each later field keeps its default.
    for (int32_t version = 1; version <= 6; ++version) {
        events_test::CRecordBuilder b;
        b.Int32(version).String(u"old").Int32(0);
        if (version >= 3) b.Int32(SAF_Paused);
        b.Int32(1).Float32(0.5f).Float32(1).Float32(2).Float32(3).Float32(1).Float32(1).Float32(1).Float32(0);
        if (version >= 2) b.String(u"mark");
        if (version >= 6) b.Int32(0);
        b.Int32(1).Float32(0).Float32(0).Float32(0).Float32(1).Float32(1).Float32(1).Float32(0).Int32(1);
        if (version >= 4) b.Float32(0.5f);
        if (version >= 5) b.UInt32(0xFF00FF00u);
        b.String(u"");
        if (version >= 6) b.Int32(0);
        AnimPtr old = LoadBytes(b.GetBytes(), m_pRenderer);
        ASSERT_TRUE(old) << version;
        ASSERT_EQ(old->GetFrameCount(), 1);
        const CGSpriteAnimFrame* frame = old->PeekFrame(0);
        const CGSpriteAnimFrameLayer* layer = frame->m_arrLayers.GetAt(0);
        // Before version 3 no flags word is present, so the default SAF_PlayLooping stays; alpha
        // defaults to 1 before version 4 and colour to 0xFFFFFFFF before version 5.
        EXPECT_EQ(old->m_nAnimFlags, version >= 3 ? SAF_Paused : SAF_PlayLooping) << version;
        EXPECT_EQ(frame->m_blHasMarker, version >= 2) << version;
        EXPECT_FALSE(frame->m_arrSndCmd) << version;
        EXPECT_FLOAT_EQ(layer->m_fAlpha, version >= 4 ? 0.5f : 1.0f) << version;
        EXPECT_EQ(layer->m_dwColor, version >= 5 ? 0xFF00FF00u : 0xFFFFFFFFu) << version;
        // The layer's empty geometry name binds nothing, and with no geometries written there is
        // nothing to bind.
        EXPECT_FALSE(layer->m_pGeometry);
        EXPECT_FALSE(old->m_pArrSndPalette);
    }
}

TEST_P(CSpriteAnimationTest, PaletteNamesReleasedGeometriesAndSplitForms) {
    // Two geometries named alike: the first inserted stays and layers bind it.
    AnimPtr animation = AnimPtr::Adopt(new CGSpriteAnimation);
    // first and second share the name ab; only the first is kept. a sorts before ab, so the
    // palette is prefix, then first.
    TRefPtr<CGExpSimpleGeometryR> first = TRefPtr<CGExpSimpleGeometryR>::Adopt(Named(u"ab", 0, 8));
    TRefPtr<CGExpSimpleGeometryR> second = TRefPtr<CGExpSimpleGeometryR>::Adopt(Named(u"ab", 0, 2));
    TRefPtr<CGExpSimpleGeometryR> prefix = TRefPtr<CGExpSimpleGeometryR>::Adopt(Named(u"a", 0, 2));
    for (auto* g : {first.Get(), second.Get(), prefix.Get()})
        animation->m_arrGeometry.Insert(g);
    ASSERT_EQ(animation->m_arrGeometry.GetCount(), 2u);
    EXPECT_EQ(animation->m_arrGeometry.GetAt(0), prefix.Get());
    EXPECT_EQ(animation->m_arrGeometry.GetAt(1), first.Get());

    // A layer whose geometry left the palette saves an empty name; the rest reads on.
    CGSpriteAnimFrame* frame = AddFrame(animation.Get(), 0.1f, u"m");
    // The layer keeps a geometry that was never put in the palette; the creation reference is
    // dropped through the layer's pointer.
    AddLayer(frame, Named(u"gone", 0, 1))->m_pGeometry->Release();
    AddLayer(frame, first.Get());
    AddFrame(animation.Get(), 0.2f);
    // The unlisted geometry saves as an empty name and reads back as none; the next layer and the
    // second frame still read.
    AnimPtr read = LoadBytes(SaveBytes(animation.Get()), m_pRenderer);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetFrameCount(), 2);
    EXPECT_FALSE(read->PeekFrame(0)->m_arrLayers.GetAt(0)->m_pGeometry);
    EXPECT_EQ(Utf8(read->PeekFrame(0)->m_arrLayers.GetAt(1)->m_pGeometry->GetName()), "ab");
    EXPECT_FLOAT_EQ(read->PeekFrame(1)->m_fDelay, 0.2f);

    // The two-stream form: header only, data only, both.
    animation->m_strID.Assign(u"state");
    animation->m_nAnimFlags = SAF_Paused;
    // Bit 1 of mask passes the header stream and bit 2 the data stream; a missing stream is passed
    // as null.
    for (int mask = 1; mask <= 3; ++mask) {
        CGMemFile header(256, GENERIC_READ | GENERIC_WRITE), data(256, GENERIC_READ | GENERIC_WRITE);
        CGFile* h = (mask & 1) ? &header : nullptr;
        CGFile* d = (mask & 2) ? &data : nullptr;
        ASSERT_TRUE(SaveSpriteAnimationSplit(animation.Get(), h, d));
        header.Seek(0, SEEK_ORIGIN_BEGIN);
        data.Seek(0, SEEK_ORIGIN_BEGIN);
        AnimPtr back = AnimPtr::Adopt(new CGSpriteAnimation);
        // Starts not ready so the check shows that only reading a header sets m_blReady.
        back->m_blReady = false;
        ASSERT_TRUE(LoadSpriteAnimationSplit(h, back.Get(), d, m_pRenderer, nullptr, false)) << mask;
        // Without a header the ID stays empty and the flags keep the default SAF_PlayLooping;
        // without data there are no frames.
        EXPECT_EQ(Utf8(back->m_strID), (mask & 1) ? "state" : "") << mask;
        EXPECT_EQ(back->m_nAnimFlags, (mask & 1) ? SAF_Paused : SAF_PlayLooping) << mask;
        EXPECT_EQ(back->m_blReady, (mask & 1) != 0) << mask;
        EXPECT_EQ(back->GetFrameCount(), (mask & 2) ? 2 : 0) << mask;
        if (mask & 2) {
            EXPECT_EQ(Utf8(back->PeekFrame(0)->m_strMarkerID), "m");
        }
    }
}

TEST_P(CSpriteAnimationTest, DamagedRecordsFailAndLeaveTheAnimationEmpty) {
    const Bytes bytes = SaveBytes(Sample().Get());
    // Every strict prefix of a valid record must fail to load.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(LoadBytes(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)), m_pRenderer))
            << cut;

    // G, F and L of 0x7FFFFFFF, and a geometry class word 2.
    std::vector<events_test::CRecordBuilder> cases(4);
    // Cases 0 to 2 each end in a count word of 0x7FFFFFFF at a different nesting; case 3 gives a
    // geometry class word of 2.
    cases[0].Int32(7).String(u"").Int32(0x7FFFFFFF);
    cases[1].Int32(7).String(u"").Int32(0).Int32(0).Int32(0x7FFFFFFF);
    cases[2].Int32(7).String(u"").Int32(0).Int32(0).Int32(1);
    for (int i = 0; i < 8; ++i)
        cases[2].Float32(0);
    cases[2].String(u"").Int32(0).Float32(0).Float32(0).Float32(0).Int32(0x7FFFFFFF);
    cases[3].Int32(7).String(u"").Int32(1).UInt32(2).UInt32(1).Int32(0).Int32(0).Int32(0);
    for (size_t i = 0; i < cases.size(); ++i) {
        CGMemFile& file = cases[i].File();
        AnimPtr animation = AnimPtr::Adopt(new CGSpriteAnimation);
        // A failed load must leave the target animation with no frames and no geometries.
        EXPECT_FALSE(LoadSpriteAnimation(animation.Get(), file, m_pRenderer, nullptr, false)) << i;
        EXPECT_EQ(animation->GetFrameCount(), 0) << i;
        EXPECT_EQ(animation->m_arrGeometry.GetCount(), 0u) << i;
    }
}

TEST_P(CSpriteAnimationTest, PropertyTables) {
    AnimPtr animation = Sample();
    CGSpriteAnimFrame* frame = animation->PeekFrame(0);
    CGSpriteAnimFrameLayer* layer = frame->m_arrLayers.GetAt(0);
    // The animation, frame and layer property tables have 6, 10 and 10 entries.
    EXPECT_EQ(animation->GetParamCount(), 6);
    EXPECT_EQ(frame->GetParamCount(), 10);
    EXPECT_EQ(layer->GetParamCount(), 10);

    CEditParamValue text;
    for (const char16_t* marker : {u"", u"x"}) {
        // Setting the marker ID also sets m_blHasMarker: false for an empty string, true
        // otherwise.
        text.SetString(marker);
        EXPECT_TRUE(frame->SetParam(u"m_strMarkerID", text));
        EXPECT_EQ(frame->m_blHasMarker, *marker != 0);
    }
    testsupport::SFloatValue angle(90.0f);
    EXPECT_TRUE(frame->SetParam(u"m_fAngleZ", angle));
    // The angle is stored in radians (90 · 0.017453292) and read back in degrees.
    EXPECT_EQ(frame->m_fAngleZ, 90.0f * 0.017453292f);
    CEditParamValue out;
    EXPECT_TRUE(frame->GetParam(u"m_fAngleZ", out));
    EXPECT_NEAR(out.m_fValue, 90.0f, 1e-4f);
    text.SetString(u"x");
    // A string value for a float property is refused.
    EXPECT_FALSE(frame->SetParam(u"m_fAngleZ", text));

    EXPECT_TRUE(layer->GetParam(u"m_strGeomID", out));
    EXPECT_EQ(Utf8(out.m_strValue), "a");
    layer->m_pGeometry.Reset();
    // The geometry name is only readable while a geometry is bound; after Reset f_real_z reads
    // 1e38.
    EXPECT_FALSE(layer->GetParam(u"m_strGeomID", out));
    EXPECT_TRUE(layer->GetParam(u"f_real_z", out));
    EXPECT_EQ(out.m_fValue, 1e38f);

    // The new empty geometry sorts first, yet slot 30 answers count - 1.
    EXPECT_EQ(animation->AddArrayElement(u"m_arrGeometry"), 2);
    EXPECT_EQ(Utf8(animation->m_arrGeometry.GetAt(0)->GetName()), "");

    CEditParamValue enable;
    enable.m_nType = EPT_BOOL;
    // A false enable value drops the sound palette, and a true one creates a new one.
    EXPECT_TRUE(animation->SetParam(u"m_pArrSndPalette_ENABLE", enable));
    EXPECT_FALSE(animation->m_pArrSndPalette);
    enable.m_blValue = true;
    EXPECT_TRUE(animation->SetParam(u"m_pArrSndPalette_ENABLE", enable));
    EXPECT_TRUE(animation->m_pArrSndPalette);
}

TEST_P(CSpriteAnimationTest, PlaybackWalksFramesLoopsAndReverses) {
    struct SCase {
        int32_t flags;
        float dt;
        int32_t frame;
        int32_t flagsAfter;
        float frameTime;
    };
    // With three frames of 0.1 and a step of 0.35, three delays pass with 0.05 left over: forward
    // stops on frame 2, looping wraps to frame 0, reversed runs down to frame 0 and pauses.
    const SCase cases[] = {
        {0, 0.35f, 2, SAF_Paused | SAF_CycleDone, 0.05f},
        {SAF_PlayLooping, 0.35f, 0, SAF_PlayLooping | SAF_CycleDone, 0.05f},
        {SAF_PlayReversed, 0.35f, 0, SAF_PlayReversed | SAF_Paused | SAF_CycleDone, 0.05f},
        {0, 0.05f, 0, 0, 0.05f},
    };
    for (const SCase& c : cases) {
        AnimPtr animation = Frames({0.1f, 0.1f, 0.1f}, c.flags);
        UpdateSpriteAnimation(animation.Get(), c.dt, nullptr, nullptr);
        EXPECT_EQ(animation->m_nCurFrame, c.frame) << c.flags;
        EXPECT_EQ(animation->m_nAnimFlags, c.flagsAfter) << c.flags;
        EXPECT_NEAR(animation->m_fFrameTime, c.frameTime, 1e-5f) << c.flags;
        // A wrap sets play time back to 0. Another 0.06 makes 0.11 on frame 0, which moves to
        // frame 1 and clears SAF_CycleDone.
        if (c.flags & SAF_PlayLooping) {
            EXPECT_EQ(animation->m_fPlayTime, 0.0f);
            UpdateSpriteAnimation(animation.Get(), 0.06f, nullptr, nullptr);
            EXPECT_EQ(animation->m_nCurFrame, 1);
            EXPECT_EQ(animation->m_nAnimFlags, SAF_PlayLooping);
        } else if (c.flagsAfter & SAF_Paused) {
            // A paused animation ignores updates: the update returns false and the frame time does
            // not change.
            const float time = animation->m_fFrameTime;
            EXPECT_FALSE(UpdateSpriteAnimation(animation.Get(), 1.0f, nullptr, nullptr));
            EXPECT_EQ(animation->m_fFrameTime, time);
        }
    }

    // dt 0 passes a frame of delay 0; all delays 0 while looping: the update still returns.
    AnimPtr zero = Frames({0.0f, 0.1f}, 0);
    UpdateSpriteAnimation(zero.Get(), 0.0f, nullptr, nullptr);
    EXPECT_EQ(zero->m_nCurFrame, 1);
    // Looping over delays 0, 0 and -1 with a step of 0 must still return, and it leaves the
    // animation on frame 0.
    AnimPtr spin = Frames({0.0f, 0.0f, -1.0f}, SAF_PlayLooping);
    UpdateSpriteAnimation(spin.Get(), 0.0f, nullptr, nullptr);
    EXPECT_EQ(spin->m_nCurFrame, 0);

    // A reversed rewind without frames gives -1, out of range everywhere.
    AnimPtr none = Frames({}, SAF_PlayReversed);
    EXPECT_EQ(none->m_nCurFrame, -1);
    EXPECT_FALSE(UpdateSpriteAnimation(none.Get(), 1.0f, nullptr, nullptr));
    EXPECT_FALSE(DrawSpriteAnimation(none.Get(), m_pRenderer));
    EXPECT_EQ(TakeSpriteAnimationMarker(none.Get(), nullptr), nullptr);
}

TEST_P(CSpriteAnimationTest, MarkersFireOncePerVisit) {
    AnimPtr animation = Frames({0.1f, 0.1f}, SAF_PlayLooping);
    animation->PeekFrame(1)->SetMarkerID(u"hit");
    animation->PeekFrame(1)->m_vPos = {1, 2, 3};
    animation->PeekFrame(1)->m_vMarkerPos = {10, 20, 30};
    // A frame without a marker and an index past the end both give null.
    EXPECT_EQ(GetSpriteAnimFrameMarkerID(animation.Get(), 0), nullptr);
    EXPECT_EQ(Utf8(GetSpriteAnimFrameMarkerID(animation.Get(), 1)), "hit");
    EXPECT_EQ(GetSpriteAnimFrameMarkerID(animation.Get(), 2), nullptr);

    // Without a callback every update on the marker frame answers true.
    UpdateSpriteAnimation(animation.Get(), 0.1f, nullptr, nullptr);
    EXPECT_TRUE(UpdateSpriteAnimation(animation.Get(), 0.01f, nullptr, nullptr));
    EXPECT_TRUE(UpdateSpriteAnimation(animation.Get(), 0.01f, nullptr, nullptr));

    // A callback that takes it: once per visit, again after a wrap.
    animation->Rewind();
    SMarkerLog log;
    log.animation = animation.Get();
    // Eight steps of 0.05 make 0.4 s across two frames of 0.1, so frame 1 is visited twice
    // (0.1-0.2 and 0.3-0.4) and the marker is taken once on each visit.
    for (int step = 0; step < 8; ++step)
        UpdateSpriteAnimation(animation.Get(), 0.05f, &TakeMarker, &log);
    ASSERT_EQ(log.ids.size(), 2u);
    EXPECT_EQ(log.ids[0], "hit");
    EXPECT_FLOAT_EQ(log.positions[1].x, 11.0f);
    EXPECT_FLOAT_EQ(log.positions[1].z, 33.0f);
}

// Layers: white at alpha 0.5 moved up 10, yellow in 0xFFFFFF00, one hidden and one with no
// geometry; the animation adds alpha 0.5 and colour 0xFF00FFFF.
TEST_P(CSpriteAnimationTest, DrawingColoursAlphasAndMatrices) {
    AnimPtr animation = AnimPtr::Adopt(new CGSpriteAnimation);
    TRefPtr<CProbeGeometry> white = TRefPtr<CProbeGeometry>::Adopt(new CProbeGeometry);
    TRefPtr<CProbeGeometry> yellow = TRefPtr<CProbeGeometry>::Adopt(new CProbeGeometry);
    TRefPtr<CProbeGeometry> hidden = TRefPtr<CProbeGeometry>::Adopt(new CProbeGeometry);
    CGSpriteAnimFrame* frame = AddFrame(animation.Get(), 1.0f);
    frame->m_vPos = {100, 0, 0};
    CGSpriteAnimFrameLayer* l0 = AddLayer(frame, white.Get());
    l0->m_fAlpha = 0.5f;
    l0->m_vPos = {0, 10, 0};
    AddLayer(frame, yellow.Get())->m_dwColor = 0xFFFFFF00u;
    AddLayer(frame, hidden.Get())->m_nVisible = 0;
    AddLayer(frame, nullptr);
    animation->m_fAlpha = 0.5f;
    animation->m_dwColor = 0xFF00FFFFu;
    WriteShaderStubs();
    // Both squares share one plain material, so the probes, which borrow their face lists, report
    // that material's colour at draw time.
    CGExpMaterial* plain = CreateExpMaterial(EGEMC_Simple);
    const auto square = TRefPtr<CGExpSimpleGeometryR>::Adopt(MakeSquare(m_pRenderer, 0, 0, 1, 0, plain));
    const auto other = TRefPtr<CGExpSimpleGeometryR>::Adopt(MakeSquare(m_pRenderer, 0, 0, 1, 0, plain));
    plain->Release();
    white->SetTVFGR(square->PeekTVFGR());
    yellow->SetTVFGR(other->PeekTVFGR());

    // A world translation of 5 in x checks that the frame offset of 100 is added to it and that
    // the renderer's world is put back after drawing.
    CGMatrix world = kIdentityMatrix;
    world.m[12] = 5;
    m_pRenderer->SetWorldMatrix(world);
    EXPECT_TRUE(DrawSpriteAnimation(animation.Get(), m_pRenderer));
    // Each layer draws in its colour times the animation's, at its alpha times the animation's.
    const struct {
        CProbeGeometry* probe;
        CGColor colour;
    } drawn[] = {{white.Get(), {0.0f, 1.0f, 1.0f, 0.25f}}, {yellow.Get(), {0.0f, 1.0f, 0.0f, 0.5f}}};
    for (const auto& d : drawn) {
        ASSERT_EQ(d.probe->drawn.size(), 1u);
        EXPECT_FLOAT_EQ(d.probe->drawn[0].r, d.colour.r);
        EXPECT_FLOAT_EQ(d.probe->drawn[0].g, d.colour.g);
        EXPECT_FLOAT_EQ(d.probe->drawn[0].b, d.colour.b);
        EXPECT_FLOAT_EQ(d.probe->drawn[0].a, d.colour.a);
        // Drawing gives no tint: the one a saved geometry keeps stays as it was.
        EXPECT_EQ(d.probe->fAlpha, -1.0f);
        EXPECT_EQ(d.probe->dwColor, 0u);
        EXPECT_EQ(d.probe->PeekTVFGR()->GetAlpha(), 0.0f);
    }
    // The hidden layer is never drawn; white is drawn once at x 5 + 100 = 105 and y 10 from its
    // layer offset.
    EXPECT_TRUE(hidden->worlds.empty());
    ASSERT_EQ(white->worlds.size(), 1u);
    EXPECT_FLOAT_EQ(white->worlds[0].m[12], 105.0f);
    EXPECT_FLOAT_EQ(white->worlds[0].m[13], 10.0f);
    EXPECT_FLOAT_EQ(m_pRenderer->GetWorldMatrix().m[12], 5.0f);

    animation->m_blReady = false;
    // Drawing fails while the animation is not ready, and also when the current frame index is
    // past the single frame.
    EXPECT_FALSE(DrawSpriteAnimation(animation.Get(), m_pRenderer));
    animation->m_blReady = true;
    animation->m_nCurFrame = 1;
    EXPECT_FALSE(DrawSpriteAnimation(animation.Get(), m_pRenderer));
}

TEST_P(CSpriteAnimationTest, RectanglesHitsAndClones) {
    AnimPtr animation = AnimPtr::Adopt(new CGSpriteAnimation);
    // A failed rectangle query leaves the rectangle untouched.
    CGRect rect{-1, -1, -1, -1, -1};
    EXPECT_FALSE(GetSpriteAnimationRect(rect, animation.Get()));
    EXPECT_EQ(rect.left, -1.0f);
    TRefPtr<CGExpSimpleGeometryR> near = TRefPtr<CGExpSimpleGeometryR>::Adopt(Named(u"n", 0, 4, 1));
    TRefPtr<CGExpSimpleGeometryR> far = TRefPtr<CGExpSimpleGeometryR>::Adopt(Named(u"f", 10, 4, 5));
    CGSpriteAnimFrame* f0 = AddFrame(animation.Get(), 0.1f);
    AddLayer(f0, nullptr);
    AddLayer(f0, near.Get())->m_nVisible = 0;
    CGSpriteAnimFrame* f1 = AddFrame(animation.Get(), 0.1f);
    AddLayer(f1, far.Get())->m_vPos = {1000, 0, 0};
    // The rectangle covers both frames' geometries, the hidden near square included, and leaves
    // out the 1000 layer offset: x 0 to 10 + 4 = 14, and z is near's depth, 1.
    ASSERT_TRUE(GetSpriteAnimationRect(rect, animation.Get()));
    EXPECT_FLOAT_EQ(rect.left, 0.0f);
    EXPECT_FLOAT_EQ(rect.right, 14.0f);
    EXPECT_FLOAT_EQ(rect.z, 1.0f);
    CGMatrix shift = kIdentityMatrix;
    shift.m[13] = 100;
    // Shifting y by 100 moves the top from 0 to 100.
    ASSERT_TRUE(GetSpriteAnimationRectTransformed(rect, animation.Get(), shift));
    EXPECT_FLOAT_EQ(rect.top, 100.0f);

    // Hits: only the current frame's visible layers.
    float depth = -1;
    // The hit test looks only at the current frame: at first near is hidden so nothing is hit;
    // once shown, the hit depth is its z of 1.
    EXPECT_FALSE(HitTestSpriteAnimation(animation.Get(), 2, 2, depth, kIdentityMatrix));
    animation->PeekFrame(0)->m_arrLayers.GetAt(1)->m_nVisible = 1;
    EXPECT_TRUE(HitTestSpriteAnimation(animation.Get(), 2, 2, depth, kIdentityMatrix));
    EXPECT_FLOAT_EQ(depth, 1.0f);
    animation->m_nCurFrame = 1;
    // On frame 1, x 12 lies inside far's square (10..14) with the layer offset not applied, and
    // the depth is 5.
    EXPECT_TRUE(HitTestSpriteAnimation(animation.Get(), 12, 2, depth, kIdentityMatrix));
    EXPECT_FLOAT_EQ(depth, 5.0f);

    // A clone: no ID, no sound palette, shared geometries, its own play.
    animation->m_strID.Assign(u"src");
    animation->m_pArrSndPalette = TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
    AnimPtr clone = AnimPtr::Adopt(CloneSpriteAnimation(animation.Get()));
    EXPECT_EQ(Utf8(clone->m_strID), "");
    EXPECT_FALSE(clone->m_pArrSndPalette);
    // The clone keeps the current frame and the geometry pointers; 0.15 from frame 1 wraps it to
    // frame 0, while the source stays on frame 1.
    EXPECT_EQ(clone->m_nCurFrame, 1);
    EXPECT_EQ(clone->PeekFrame(1)->m_arrLayers.GetAt(0)->m_pGeometry.Get(), far.Get());
    UpdateSpriteAnimation(clone.Get(), 0.15f, nullptr, nullptr);
    EXPECT_EQ(clone->m_nCurFrame, 0);
    EXPECT_EQ(animation->m_nCurFrame, 1);
}

TEST_P(CSpriteAnimationTest, RunningListPlaysCountsAndDraws) {
    CGRunningSpriteAnimList list;
    AnimPtr once = Frames({0.1f, 0.1f}, SAF_PlayLooping);
    AnimPtr twice = Frames({0.1f, 0.1f}, SAF_PlayLooping);
    // A null animation is refused.
    EXPECT_FALSE(AddRunningSpriteAnimation(nullptr, list, {}, 1));
    ASSERT_TRUE(AddRunningSpriteAnimation(once.Get(), list, {}, 0));
    ASSERT_TRUE(AddRunningSpriteAnimation(twice.Get(), list, {7, 8, 0}, 2));
    UpdateRunningSpriteAnimations(list, 0.05f);
    // The entry added with a count of 0 is gone after the first update, and once's play time is
    // still 0.
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(once->m_fPlayTime, 0.0f);
    UpdateRunningSpriteAnimations(list, 0.2f); // wraps: one play
    EXPECT_EQ(list.GetCount(), 1u);
    UpdateRunningSpriteAnimations(list, 0.01f); // still CycleDone: the second
    EXPECT_EQ(list.GetCount(), 0u);

    // The probe on twice's first frame reports the world used; the entry's position (7,8,0) shows
    // up as the translation.
    TRefPtr<CProbeGeometry> probe = TRefPtr<CProbeGeometry>::Adopt(new CProbeGeometry);
    AddLayer(twice->PeekFrame(0), probe.Get());
    twice->Rewind();
    ASSERT_TRUE(AddRunningSpriteAnimation(twice.Get(), list, {7, 8, 0}, 1));
    m_pRenderer->SetWorldMatrix(kIdentityMatrix);
    DrawRunningSpriteAnimations(list, m_pRenderer);
    ASSERT_EQ(probe->worlds.size(), 1u);
    EXPECT_FLOAT_EQ(probe->worlds[0].m[12], 7.0f);
    EXPECT_FLOAT_EQ(probe->worlds[0].m[13], 8.0f);
    // Only one entry is left, so index 1 fails and index 0 succeeds; clearing then releases the
    // storage down to a capacity of 0.
    EXPECT_FALSE(RemoveRunningSpriteAnimation(1, list));
    EXPECT_TRUE(RemoveRunningSpriteAnimation(0, list));
    ClearRunningSpriteAnimations(list);
    EXPECT_EQ(list.GetCapacity(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Null, CSpriteAnimationTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);

} // namespace

namespace {

// Fixture for cursors loaded from disk through the renderer's cursor table.
class CSpriteCursorTest : public CEffectTest {
protected:
    // Paths for the table and animation files are built in the host's data folder.
    std::string Data(const std::string& name) const { return m_host.m_strDataFolder + "/" + name; }
    // "MCT.loc" with the line spin=spin, and the animation saved under that name.
    void WriteCursor(const char* fileName) {
        // The table maps the name spin to itself; the table is released once written.
        auto* table = new CStrLocTable;
        table->SetString(u"spin", u"spin");
        CGDiskFile tableFile(FILE_SHARE_READ);
        ASSERT_TRUE(tableFile.CreateA(Data("MCT.loc").c_str(), GENERIC_WRITE));
        ASSERT_TRUE(table->Write(tableFile));
        tableFile.Close();
        table->Release();

        AnimPtr animation = AnimPtr::Adopt(new CGSpriteAnimation);
        // Saved unfiltered: the cursor table turns filtering on.
        TRefPtr<CGSimpleExpMaterial> material = TRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
        material->m_blDrawFiltered = 0;
        TRefPtr<CGExpSimpleGeometryR> g =
            TRefPtr<CGExpSimpleGeometryR>::Adopt(MakeSquare(m_pRenderer, 0, 0, 6, 0, material.Get()));
        animation->m_arrGeometry.Insert(g.Get());
        // Two frames of 0.1, each with one layer using the palette square.
        for (int i = 0; i < 2; ++i)
            AddLayer(AddFrame(animation.Get(), 0.1f), g.Get());
        CGDiskFile file(FILE_SHARE_READ);
        ASSERT_TRUE(file.CreateA(Data(fileName).c_str(), GENERIC_WRITE));
        ASSERT_TRUE(SaveSpriteAnimation(file, animation.Get()));
        file.Close();
    }
    void CheckCursor(const char* fileName);
};

} // namespace

// The cursor of "MCT.loc" from the file: entry, size of the animation's rectangle, updates and
// Present; the cursors' geometries hold the renderer, so its owner cleans up before the release.
void CSpriteCursorTest::CheckCursor(const char* fileName) {
    // The renderer must exist before WriteCursor, which builds its square with m_pRenderer.
    ASSERT_NE(Create(), nullptr);
    WriteCursor(fileName);
    CGERenderer& r = *m_pRenderer;
    ASSERT_TRUE(r.LoadMouseCursors());
    const SGERCursorEntry* entry = r.GetCursorTable().FindByName(u"spin");
    ASSERT_NE(entry, nullptr);
    auto* animation = dynamic_cast<CGSpriteAnimation*>(entry->record.pAnimation.Get());
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetFrameCount(), 2);
    ASSERT_EQ(animation->m_arrGeometry.GetCount(), 1u);
    auto* material =
        dynamic_cast<CGERSimpleMaterial*>(animation->m_arrGeometry.GetAt(0)->PeekTVFGR()->GetMaterial());
    ASSERT_NE(material, nullptr);
    // The geometry is saved unfiltered, so a value of 1 here proves the cursor load turned
    // filtering on.
    EXPECT_EQ(material->GetDesc()->m_blDrawFiltered, 1);

    r.EnableCustomCursor(true);
    r.SetMouseCursor(u"spin");
    // The cursor size is the animation rectangle's size, the 6 by 6 square.
    const CGVec2 size = r.GetCursorSize();
    EXPECT_FLOAT_EQ(size.x, 6.0f);
    EXPECT_FLOAT_EQ(size.y, 6.0f);
    // 0.15 passes frame 0's 0.1, so the cursor is on frame 1.
    r.Update(0.15f);
    EXPECT_EQ(animation->m_nCurFrame, 1);
    EXPECT_EQ(r.Present(false), D3D_OK);

    // A device loss frees the cursor's geometries and the re-creation brings them back; a whole
    // reset leaves a cursor that still draws and advances.
    r.OnReleaseResources(nEDXRT_Pure);
    EXPECT_FALSE(animation->m_blReady);
    r.OnCreateResources(nEDXRT_Pure);
    EXPECT_TRUE(animation->m_blReady);
    EXPECT_EQ(r.ResetDevice(), D3D_OK);
    EXPECT_TRUE(animation->m_blReady);
    // 0.05 into frame 1 plus 0.1 passes the end of the cycle at 0.2 and wraps to frame 0.
    r.Update(0.1f);
    EXPECT_EQ(animation->m_nCurFrame, 0);
    EXPECT_EQ(r.Present(false), D3D_OK);
    // Loading the table again replaces the entries (the old animations let go of the renderer).
    ASSERT_TRUE(r.LoadMouseCursors());
    EXPECT_NE(r.GetCursorTable().FindByName(u"spin"), nullptr);
    r.CleanUp();
}

TEST_P(CSpriteCursorTest, SatCursorLoadsMeasuresAndAdvances) {
    // The animation is written under a .sat name.
    CheckCursor("spin.sat");
}

TEST_P(CSpriteCursorTest, FaCursorLoadsWhenNoSatIsThere) {
    // The animation is written under a .fa name, and loading still finds it.
    CheckCursor("spin.fa");
}

// Cursor tests also run only on the null graphics backend.
INSTANTIATE_TEST_SUITE_P(Null, CSpriteCursorTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
