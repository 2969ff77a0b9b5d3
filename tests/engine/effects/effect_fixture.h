// What the effect suites share: a renderer test on the null device, trees built in code from
// containers and a small leaf kind that records its draws, a host that records the events sent to
// it, and handlers that report their trigger to the host.
#pragma once

#include "engine/core/mem_file.h"
#include "engine/core/random.h"
#include "engine/effects/effect.h"
#include "engine/effects/effect_container.h"
#include "engine/effects/effect_event.h"
#include "engine/effects/effect_handler.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "platform/files/win_constants.h"
#include "tests/engine/render/render_test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/support/file_write.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace effects_test {

using namespace DI20;

inline std::string Utf8(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}
inline std::string Utf8(const CGString& text) {
    return Utf8(text.GetText());
}

// What every leaf drew: "id@x,y a=alpha".
inline std::vector<std::string>& Draws() {
    static std::vector<std::string> draws;
    return draws;
}

// A leaf kind of the tests: alive while m_blAlive, a fixed bounding rectangle, draws recorded.
class CTestLeaf : public CGEffect {
public:
    CTestLeaf() : CGEffect(EFFECT_STATIC, u"leaf_") {}
    int32_t GetClassID() override { return 9999; }
    CTestLeaf* Clone() override {
        auto* copy = new CTestLeaf;
        copy->CopyFrom(this);
        copy->m_rect = m_rect;
        return copy;
    }
    bool IsAlive() override { return m_blAlive || (m_nFlags & EFF_IMMORTAL); }
    bool IsDrawable() override {
        if (!CGEffect::IsDrawable()) return false;
        CGMatrix w;
        BuildLocalMatrix(w, this);
        w.Multiply(m_pRenderer->GetWorldMatrix());
        char line[128];
        std::snprintf(line, sizeof line, "%s@%g,%g a=%g", Utf8(m_strID).c_str(), w.At(3, 0), w.At(3, 1),
                      GetAlpha());
        Draws().push_back(line);
        return true;
    }
    bool GetBoundingRect(CGRect& out, bool) override {
        out = m_rect;
        return true;
    }
    bool HitTest(float x, float y, float& depth) override {
        if (!m_rect.Contains(x - m_vPos.x, y - m_vPos.y)) return false;
        depth = m_vPos.z;
        return true;
    }
    bool m_blAlive = true;
    CGRect m_rect;
};

// A host recording what reaches it: "effectID:arg1" for command events.
class CTestHost : public IGEffectExternalHandler {
public:
    void OnEffectCleared() override { ++nCleared; }
    void OnEffectEvent(CGEffect* effect, CGEffectEvent* event) override {
        std::string line = Utf8(effect->GetID()) + ":";
        if (event->GetEventID() == EEV_CMD) {
            auto* cmd = static_cast<CGCmdEffectEvent*>(event);
            line += Utf8(cmd->GetArg1());
            if (cmd->GetCmdID() == ECMD_COMPLETE) event->SetProcessed(true);
        }
        arrEvents.push_back(line);
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& e : arrEvents)
            n += e == line;
        return n;
    }
    std::vector<std::string> arrEvents;
    int nCleared = 0;
};

// Owns a tree: Clear breaks the parent links before the release.
class CTree {
public:
    explicit CTree(CGEffect* root = nullptr) : p(root) {}
    ~CTree() { Reset(nullptr); }
    CTree(const CTree&) = delete;
    CTree& operator=(const CTree&) = delete;
    void Reset(CGEffect* root) {
        if (p) {
            p->Clear();
            p->Release();
        }
        p = root;
    }
    CGEffect* operator->() const { return p; }
    CGEffect* Get() const { return p; }
    CGEffect* p = nullptr;
};

inline CGEffectContainer* NewContainer(const char16_t* id, const char16_t* ns = u"") {
    auto* c = new CGEffectContainer;
    c->SetID(id);
    c->SetNamespaceID(ns);
    return c;
}

inline CTestLeaf* NewLeaf(const char16_t* id, const char16_t* ns = u"") {
    auto* l = new CTestLeaf;
    l->SetID(id);
    l->SetNamespaceID(ns);
    return l;
}

// Adds the child (the parent takes its reference over) and answers it.
template <class T>
T* Add(CGEffect* parent, T* child) {
    EXPECT_TRUE(parent->AddChild(child));
    child->Release();
    return child;
}

inline CGCmdEffectEvent* NewCmd(int32_t cmd, int32_t addrType, std::vector<const char16_t*> ids = {},
                                const char16_t* arg = nullptr) {
    auto* e = new CGCmdEffectEvent;
    e->SetCmdID(cmd);
    e->SetAddrType(addrType);
    for (const char16_t* id : ids)
        e->AddAddrID(id);
    if (arg) e->SetArg1(arg);
    return e;
}

// A handler of that name on the effect sending the event (its reference taken over).
inline CGEffectEventHandler* AddHandler(CGEffect* effect, const char16_t* name, uint32_t mask,
                                        std::vector<CGEffectEvent*> events = {}) {
    CGEffectEventHandler* h = effect->GetOrCreateHandler(name);
    h->SetMask(mask);
    for (CGEffectEvent* e : events) {
        h->PeekEvents()->Add(e);
        e->Release();
    }
    h->Release();
    return h;
}

// A handler that reports its trigger to the host: "effectID:name".
inline void ReportTrigger(CGEffect* effect, const char16_t* name) {
    CGCmdEffectEvent* e = NewCmd(ECMD_NONE, EAT_TO_SELF, {}, name);
    e->SetEventHandler(EEH_TO_EXTERNAL_HANDLER);
    AddHandler(effect, name, EHM_SEND_EVENTS, {e});
}

// The effect's record as its own writer makes it.
inline std::vector<uint8_t> SaveBytes(CGEffect* effect) {
    CGMemFile file(1024, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(effect->Save(file));
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize(false));
}

// An effect read from the bytes, null when refused; *pConsumed (optional) gets the read position
// afterwards.
inline CGEffect* ReadBytes(const std::vector<uint8_t>& bytes, CGERenderer* renderer = nullptr,
                           uint32_t* pConsumed = nullptr) {
    CGMemFile file(1024, GENERIC_READ | GENERIC_WRITE);
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Seek(0, SEEK_ORIGIN_BEGIN);
    CGEffect* effect = ReadEffect(file, renderer, nullptr, false);
    if (pConsumed) *pConsumed = file.Tell();
    return effect;
}

// A render geometry of the triangles (x, y, z corners, three per face), without a material.
inline CGExpSimpleGeometryR* MakeGeometry(CGERenderer* renderer, const std::vector<CGVec3>& corners,
                                          CGExpMaterial* material = nullptr) {
    auto* data = new CGExpSimpleGeometry;
    auto* faces = new TVFG;
    if (material) faces->SetMaterial(material);
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        SGFace f;
        for (int k = 0; k < 3; ++k) {
            const CGVec3& c = corners[i + static_cast<size_t>(k)];
            f.v[k] = CVertexCT1{
                c.x, c.y, c.z, 0xFFFFFFFFu, static_cast<float>(k == 1), static_cast<float>(k == 2)};
        }
        faces->Add(f);
    }
    data->SetFaces(faces);
    faces->Release();
    data->SetName(u"geo");
    CGExpSimpleGeometryR* geometry = CreateRenderGeometry(data, renderer, true);
    data->Release();
    return geometry;
}

// A square of side `size` at (x, y), depth z: two faces.
inline CGExpSimpleGeometryR* MakeSquare(CGERenderer* renderer, float x, float y, float size, float z,
                                        CGExpMaterial* material = nullptr) {
    const float r = x + size, b = y + size;
    return MakeGeometry(renderer, {{x, y, z}, {r, y, z}, {x, b, z}, {r, y, z}, {r, b, z}, {x, b, z}},
                        material);
}

class CEffectTest : public rendertest::CRenderTest {
protected:
    void SetUp() override {
        rendertest::CRenderTest::SetUp();
        RegisterEffectClasses();
        Draws().clear();
    }
    // Empty effect files in the shader folder: the materials pick their programs by these names.
    void WriteShaderStubs() const {
        testsupport::WriteShaderStubs(m_strRoot + "/shaders",
                                      {"one_tex_common.fxo", "one_tex_adv.fxo", "particle.fxo"});
    }
    // The back-buffer colour (without alpha) under a client point.
    uint32_t PixelAt(float x, float y) const { return rendertest::ClientPixel(m_pRenderer, x, y); }
    // Log lines holding the text.
    int LogContains(const std::string& part) const {
        int n = 0;
        for (const std::string& line : LogLines())
            n += line.find(part) != std::string::npos;
        return n;
    }
};

// An effect test whose renderer is made before each test; the shader stubs are written and the
// random generator seeded where the test's constructor asks.
class CDrawnEffectTest : public CEffectTest {
protected:
    explicit CDrawnEffectTest(bool shaderStubs = false, int seed = -1)
        : m_blShaderStubs(shaderStubs), m_nSeed(seed) {}
    void SetUp() override {
        CEffectTest::SetUp();
        ASSERT_NE(Create(), nullptr);
        if (m_blShaderStubs) WriteShaderStubs();
        if (m_nSeed >= 0) SeedRandom(static_cast<uint32_t>(m_nSeed));
    }

private:
    bool m_blShaderStubs;
    int m_nSeed;
};

} // namespace effects_test
