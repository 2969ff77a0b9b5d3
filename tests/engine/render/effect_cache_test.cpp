// The effect cache: one effect per file name, the failure lines, freeing and the device events.
#include "tests/engine/render/test_render_host.h"

#include "engine/render/effect_cache.h"
#include "platform/gfx/d3dx9.h"
#include "tests/fixtures/support/file_write.h"

namespace rendertest {
namespace {

using DI20::CFxManager;

// Fixture: before each test it writes stub effect files, two of them differing only in case,
// enters the shader folder, and restarts the log so log checks see only this test's lines.
class EffectCache : public CRenderTest {
protected:
    void SetUp() override {
        CRenderTest::SetUp();
        ASSERT_NE(Create(), nullptr);
        testsupport::WriteShaderStubs(m_strRoot + "/shaders", {"one_tex_common.fxo", "ONE_TEX_COMMON.fxo",
                                                               "glass.fxo", "spot_light.fxo"});
        ASSERT_TRUE(m_pRenderer->EnterShaderFolder());
        RestartLog();
    }
    IDirect3DDevice9* Device() const { return m_pRenderer->PeekDevice(); }

    // AddRef followed by Release returns the current reference count without changing it.
    static ULONG Count(ID3DXEffect* effect) {
        effect->AddRef();
        return effect->Release();
    }
};

TEST_P(EffectCache, OneEffectPerExactNameSharedByEveryCaller) {
    CFxManager cache;
    ID3DXEffect* first = cache.GetMaterialFx(u"one_tex_common.fxo", Device());
    ID3DXEffect* second = cache.GetMaterialFx(u"one_tex_common.fxo", Device());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // 3 references: the cache's own and one each for first and second.
    EXPECT_EQ(Count(first), 3u);
    // Names are compared exactly, so a change of case makes a separate entry.
    ID3DXEffect* other = cache.GetMaterialFx(u"ONE_TEX_COMMON.fxo", Device());
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(cache.GetCount(), 2u);
    // Sorted by 16-bit units: upper case first.
    EXPECT_EQ(std::u16string(cache.GetEntry(0)->szName), u"ONE_TEX_COMMON.fxo");
    first->Release();
    second->Release();
    other->Release();
}

TEST_P(EffectCache, MissingFilesAndUnknownEffectsAreLoggedAndGiveNull) {
    CFxManager cache;
    // x.fxo has no file, glass.fxo has a file but no built-in effect, and a null name is rejected.
    // None of the three adds an entry.
    EXPECT_EQ(cache.GetMaterialFx(u"x.fxo", Device()), nullptr);
    EXPECT_EQ(cache.GetMaterialFx(u"glass.fxo", Device()), nullptr);
    EXPECT_EQ(cache.GetMaterialFx(nullptr, Device()), nullptr);
    EXPECT_EQ(cache.GetCount(), 0u);
    const int missing = LogFind("CFxManager::GetMaterialFx() ->> FAILED: [x.fxo]");
    EXPECT_GE(missing, 0);
    const int text = LogFind("CFxManager::GetMaterialFx() ->> failed: no built-in effect for glass.fxo");
    ASSERT_GE(text, 0);
    // The glass failure writes three lines in a row: the reason, the named hr, and a line starting
    // with the generic "hr = ".
    EXPECT_EQ(LogFind("CFxManager::GetMaterialFx() ->> failed: hr = D3DXERR_INVALIDDATA"), text + 1);
    const std::vector<std::string> lines = LogLines();
    ASSERT_GT(lines.size(), static_cast<size_t>(text + 2));
    EXPECT_EQ(lines[static_cast<size_t>(text + 2)].rfind("CFxManager::GetMaterialFx() ->> hr = ", 0), 0u);
}

TEST_P(EffectCache, FreeUnusedDropsOnlyWhatNobodyElseHolds) {
    CFxManager cache;
    ID3DXEffect* held = cache.GetMaterialFx(u"one_tex_common.fxo", Device());
    // Releasing spot_light at once leaves only the cache holding it, so FreeUnused drops it and
    // keeps the effect the test still holds.
    cache.GetMaterialFx(u"spot_light.fxo", Device())->Release();
    ASSERT_EQ(cache.GetCount(), 2u);
    cache.FreeUnused();
    ASSERT_EQ(cache.GetCount(), 1u);
    EXPECT_EQ(cache.GetEntry(0)->pEffect, held);
    held->Release();
}

TEST_P(EffectCache, AManagedReleaseKeepsTheCacheAndADeviceLossEmptiesIt) {
    CFxManager cache;
    ID3DXEffect* a = cache.GetMaterialFx(u"one_tex_common.fxo", Device());
    ID3DXEffect* b = cache.GetMaterialFx(u"spot_light.fxo", Device());
    cache.GetMaterialFx(u"ONE_TEX_COMMON.fxo", Device())->Release(); // held by the cache alone
    // With 16 all three entries survive, the one only the cache holds included. OnCreateResources
    // then calls OnResetDevice on the effects, and with 17 the cache empties after calling
    // OnLostDevice on them.
    cache.OnReleaseResources(16);
    EXPECT_EQ(cache.GetCount(), 3u);
    cache.OnCreateResources(17);
    EXPECT_EQ(plat::GetEffectCalls(a).back(), "OnResetDevice");
    cache.OnReleaseResources(17);
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(plat::GetEffectCalls(a).back(), "OnLostDevice");
    EXPECT_EQ(plat::GetEffectCalls(b).back(), "OnLostDevice");
    // Only the test's reference is left once the cache has dropped its own.
    EXPECT_EQ(Count(a), 1u);
    // The cache loads a new effect rather than handing back the old one.
    ID3DXEffect* again = cache.GetMaterialFx(u"one_tex_common.fxo", Device());
    EXPECT_NE(again, a);
    a->Release();
    b->Release();
    again->Release();
    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0u);
}

// Each case drops the cache's only entry one way; the device's count shows the effect is gone.
TEST_P(EffectCache, EveryWayOfDroppingAnEntryReleasesItsEffect) {
    struct Case {
        const char* name;
        // Takes the pointer by reference so the "destroyed" case can null it, which makes the
        // delete at the end of the loop do nothing.
        void (*drop)(CFxManager*& cache);
    };
    const Case cases[] = {
        {"freed unused", [](CFxManager*& cache) { cache->FreeUnused(); }},
        {"device lost", [](CFxManager*& cache) { cache->OnReleaseResources(17); }},
        {"cleared", [](CFxManager*& cache) { cache->Clear(); }},
        {"destroyed",
         [](CFxManager*& cache) {
             delete cache;
             cache = nullptr;
         }},
    };
    IDirect3DDevice9* device = Device();
    // The device count rises while the cache holds an effect and returns to the starting value
    // once the effect is released.
    const auto deviceCount = [device] {
        device->AddRef();
        return device->Release();
    };
    const ULONG before = deviceCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFxManager* cache = new CFxManager();
        cache->GetMaterialFx(u"spot_light.fxo", device)->Release(); // held by the cache alone
        ASSERT_EQ(cache->GetCount(), 1u);
        EXPECT_GT(deviceCount(), before);
        c.drop(cache);
        EXPECT_EQ(deviceCount(), before);
        // Only the cases that leave the cache alive can check that it is empty.
        if (cache != nullptr) {
            EXPECT_EQ(cache->GetCount(), 0u);
        }
        delete cache;
    }
}

INSTANTIATE_TEST_SUITE_P(Null, EffectCache, testing::Values(GfxBackendKind::Null), BackendName);

} // namespace
} // namespace rendertest
