// Textures and the texture manager on the device layer: sharing by description, the listing of
// every registered texture, the memory budget, dynamic-texture reuse, masks, device events,
// language reloads, clean-up and the updates that write into textures. Pictures are written by
// the tests into the test's data folder; texels are read back by locking.
#include "tests/engine/render/test_render_host.h"

#include "engine/core/folders.h"
#include "engine/core/shipped_names.h"
#include "engine/core/utf_convert.h"
#include "engine/render/img32.h"
#include "engine/render/texture.h"
#include "engine/render/texture_manager.h"
#include "platform/gfx/d3dx9.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/support/allocation_count.h"
#include "tests/fixtures/support/file_write.h"

#include <filesystem>
#include <string>
#include <vector>

namespace rendertest {
namespace {

using DI20::CGERTexture;
using DI20::CGImg32;
using DI20::CGImg8;
using DI20::CGImgRect;
using DI20::CTextureManager;
using DI20::TRefPtr;
using gfxfix::Picture;
using gfxfix::PngKind;

using TexPtr = TRefPtr<CGERTexture>;

// SetUp creates the renderer and enters its data folder. The pictures written under m_strRoot/data
// are then loaded by their bare names.
class Textures : public CRenderTest {
protected:
    void SetUp() override {
        CRenderTest::SetUp();
        // If the base set-up already failed fatally, this stops before Create runs on a broken
        // host.
        if (HasFatalFailure()) return;
        ASSERT_NE(Create(), nullptr);
        ASSERT_TRUE(m_pRenderer->EnterDataFolder());
    }
    void TearDown() override {
        // Search folders are cleared before the base teardown, which undoes the lang folder that
        // the localisation test adds.
        DI20::ClearSearchFolders();
        CRenderTest::TearDown();
    }

    CTextureManager& Manager() { return *m_pRenderer->GetTextureManager(); }

    // w * h is computed in size_t, so the pixel count never overflows int.
    static Picture Flat(int w, int h, uint32_t argb) {
        Picture p;
        p.width = w;
        p.height = h;
        p.argb.assign(static_cast<size_t>(w) * h, argb);
        return p;
    }
    void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        const std::string path = m_strRoot + "/" + relative;
        // Parent folders are created on demand, so paths such as "lang/loc.png" can be written.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testsupport::WriteFileBytes(path, bytes);
    }
    void WritePicture(const std::string& name, const Picture& p) {
        WriteFile("data/" + name, gfxfix::WritePng(p, PngKind::Rgba8));
    }
    // Every load asks for A8R8G8B8 with no mip filter. The returned reference is adopted, so a
    // failed load gives an empty pointer.
    TexPtr Load(const char16_t* file, bool shared, D3DPOOL pool = D3DPOOL_MANAGED,
                const char16_t* mask = nullptr, DWORD filter = D3DX_FILTER_NONE) {
        return TexPtr::Adopt(
            m_pRenderer->LoadTexture(D3DFMT_A8R8G8B8, file, mask, shared, filter, D3DX_FILTER_NONE, pool));
    }
    // Checks the texture manager's registered list by pointer identity, not by description.
    bool Listed(const CGERTexture* t) {
        for (uint32_t i = 0; i < Manager().GetTextureCount(); ++i) {
            if (Manager().GetTextureAt(i) == t) return true;
        }
        return false;
    }
    // Level 0 as ARGB words, rows top-down.
    static std::vector<uint32_t> Texels(CGERTexture* t) {
        std::vector<uint32_t> out;
        // Returns an empty vector when there is no texture, no level description or a failed lock.
        // Callers check for emptiness before indexing.
        IDirect3DTexture9* d = t ? t->GetD3DTexture() : nullptr;
        D3DSURFACE_DESC desc = {};
        D3DLOCKED_RECT lr = {};
        if (!d || FAILED(d->GetLevelDesc(0, &desc)) ||
            FAILED(d->LockRect(0, &lr, nullptr, D3DLOCK_READONLY))) {
            return out;
        }
        for (UINT y = 0; y < desc.Height; ++y) {
            for (UINT x = 0; x < desc.Width; ++x) {
                // A8 texels are one byte each and are shifted into the alpha byte, so they compare
                // like ARGB words.
                if (desc.Format == D3DFMT_A8) {
                    out.push_back(
                        static_cast<uint32_t>(static_cast<const uint8_t*>(lr.pBits)[y * lr.Pitch + x]) << 24);
                } else {
                    // Rows are stepped by the locked Pitch, not by width x 4, because the pitch
                    // may be wider than the row.
                    out.push_back(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) +
                                                                    y * lr.Pitch)[x]);
                }
            }
        }
        d->UnlockRect(0);
        return out;
    }
    static UINT LevelWidth(CGERTexture* t) {
        D3DSURFACE_DESC desc = {};
        // Reports 0 for a texture whose level description cannot be read, for example one that is
        // unloaded.
        return t->GetLevelDesc(&desc) ? desc.Width : 0;
    }
    // Presents one frame. The budget test steps it between loads, so the textures' uses fall in
    // successive frames.
    void NextFrame() { m_pRenderer->Present(false); }
};

TEST_P(Textures, SharedLoadsMeetAndPlainLoadsAreAllListed) {
    WritePicture("pic.png", gfxfix::MakePicture(8, 8));
    const int32_t nBase = m_pRenderer->GetTotalTextureBytes();

    TexPtr a = Load(u"pic.png", true);
    TexPtr b = Load(u"pic.png", true);
    ASSERT_NE(a.Get(), nullptr);
    EXPECT_EQ(a.Get(), b.Get());
    // The shared texture is held by a and b and by the manager's list, for a count of 3.
    EXPECT_EQ(a->GetRefCount(), 3); // two callers and the list
    // Filters are no part of the description; names compare without case.
    TexPtr filtered = Load(u"pic.png", true, D3DPOOL_MANAGED, nullptr, D3DX_FILTER_POINT);
    EXPECT_EQ(filtered.Get(), a.Get());
    TexPtr upper = Load(u"Pic.PNG", true);
    EXPECT_EQ(upper.Get(), a.Get());
    // All four shared loads together add a single 8 x 8 texture at 4 bytes a texel: 256 bytes.
    EXPECT_EQ(m_pRenderer->GetTotalTextureBytes() - nBase, 8 * 8 * 4);

    // Not shared: two textures of one description, both listed and counted; a shared lookup
    // never hands them out.
    TexPtr p1 = Load(u"pic.png", false);
    TexPtr p2 = Load(u"pic.png", false);
    ASSERT_NE(p1.Get(), nullptr);
    ASSERT_NE(p2.Get(), nullptr);
    EXPECT_NE(p1.Get(), p2.Get());
    EXPECT_NE(p1.Get(), a.Get());
    EXPECT_TRUE(Listed(p1.Get()));
    EXPECT_TRUE(Listed(p2.Get()));
    // Two plain textures plus the shared one give 3 x 256 bytes.
    EXPECT_EQ(m_pRenderer->GetTotalTextureBytes() - nBase, 3 * 8 * 8 * 4);
    // The shared lookup still returns a, not either plain texture of the same picture.
    EXPECT_EQ(Load(u"pic.png", true).Get(), a.Get());

    // Dropping the last holder of a plain texture leaves it to the list until unused ones go.
    p2 = TexPtr();
    // p2 stays listed and counted until FreeUnusedResources removes it. After that, 2 textures and
    // 2 x 256 bytes remain.
    EXPECT_EQ(Manager().GetTextureCount(), 3u);
    m_pRenderer->FreeUnusedResources();
    EXPECT_EQ(Manager().GetTextureCount(), 2u);
    EXPECT_EQ(m_pRenderer->GetTotalTextureBytes() - nBase, 2 * 8 * 8 * 4);
}

TEST_P(Textures, MissingPicturesFallBackToTheShippedNameOrFail) {
    ASSERT_TRUE(DI20::InitShippedNameTable());
    WritePicture("gone.a", gfxfix::MakePicture(4, 4));
    // Only gone.a exists on disk. Loading gone.png still succeeds, with the 4-pixel width of that
    // file, through the shipped-name table set up above.
    TexPtr shipped = Load(u"gone.png", true);
    EXPECT_NE(shipped.Get(), nullptr);
    EXPECT_EQ(shipped->GetPictureWidth(), 4);

    RestartLog();
    EXPECT_EQ(Load(u"nowhere.png", true).Get(), nullptr);
    // A missing file logs the renderer's error with E_FAIL, then the manager's shared-texture
    // message.
    EXPECT_TRUE(LogHas(
        "CGERenderer::CreateTexture() error: Can't create texture: \"nowhere.png\", D3DFMT_A8R8G8B8, E_FAIL"))
        << testing::PrintToString(LogLines());
    EXPECT_TRUE(LogHas("CTextureManager::CreateSharedTexture() CAN NOT CREATE texture = [nowhere.png]"));
    // Content the decoders refuse.
    WriteFile("data/junk.png", std::vector<uint8_t>(64, 0x5A));
    EXPECT_EQ(Load(u"junk.png", false).Get(), nullptr);
    // A plain, non-shared load that fails logs from CreateTexture rather than CreateSharedTexture.
    EXPECT_TRUE(LogHas("CTextureManager::CreateTexture() CAN NOT CREATE texture = [junk.png]"));
    DI20::ShutdownDataFiles();
}

TEST_P(Textures, BudgetUnloadsTheLeastRecentlyUsed) {
    // 512 x 512 texels at 4 bytes is 1,048,576 bytes. It is counted as one MB in the arithmetic
    // below.
    constexpr int kMb = 512 * 512 * 4;
    // The file is RGB, but each load asks for A8R8G8B8, so each texture still costs one kMb.
    const std::vector<uint8_t> png = gfxfix::WritePng(Flat(512, 512, 0xFF336699u), PngKind::Rgb8);
    for (int i = 0; i < 70; ++i)
        WriteFile("data/flat" + std::to_string(i) + ".png", png);
    Manager().SetBudget(DI20::kTextureBudgetInitial);
    ASSERT_EQ(m_pRenderer->GetTotalTextureBytes(), 0);

    // A copy of an image is the oldest of all, yet never unloaded.
    TRefPtr<CGImg32> img = TRefPtr<CGImg32>::Adopt(new CGImg32());
    ASSERT_TRUE(img->Create(512, 512));
    img->GetName().Assign(u"glyphs");
    TexPtr glyphs = TexPtr::Adopt(m_pRenderer->CreateSharedTextureFromImg32(img.Get()));
    ASSERT_NE(glyphs.Get(), nullptr);
    EXPECT_EQ(glyphs->GetTotalBytes(), kMb); // one level
    NextFrame();

    std::vector<TexPtr> flats;
    for (int i = 0; i < 70; ++i) {
        const std::u16string name = u"flat" + DI20::Utf8ToUtf16(std::to_string(i)) + u".png";
        flats.push_back(Load(name.c_str(), true));
        ASSERT_NE(flats.back().Get(), nullptr);
        NextFrame();
    }
    // The total counts every registered texture, loaded or not, so it stays at 70 flats plus the
    // image copy. Only the in-memory figure is held to the budget.
    EXPECT_EQ(m_pRenderer->GetTotalTextureBytes(), 71 * kMb);
    EXPECT_LE(m_pRenderer->GetInMemoryTextureBytes(), DI20::kTextureBudgetInitial);
    EXPECT_TRUE(glyphs->IsLoaded());
    // The oldest file textures went first: 71 MB less the 64 MB budget leaves 7 unloaded.
    int nUnloaded = 0;
    for (int i = 0; i < 70; ++i) {
        // Only flats 0 to 6, the seven loaded earliest, should be unloaded.
        const bool expectLoaded = i >= 7;
        EXPECT_EQ(flats[i]->IsLoaded(), expectLoaded) << i;
        nUnloaded += flats[i]->IsLoaded() ? 0 : 1;
    }
    EXPECT_EQ(nUnloaded, 7);

    // Used again: reloaded, and now the newest, so the oldest loaded one makes room.
    flats[0]->MarkUsed(m_pRenderer);
    EXPECT_TRUE(flats[0]->IsLoaded());
    EXPECT_FALSE(flats[7]->IsLoaded());
    EXPECT_LE(m_pRenderer->GetInMemoryTextureBytes(), DI20::kTextureBudgetInitial);
    EXPECT_EQ(m_pRenderer->GetTotalTextureBytes(), 71 * kMb);

    m_pRenderer->TrimTextureMemory();
    // Trimming replaces the budget with the trimmed constant.
    EXPECT_EQ(Manager().GetBudget(), DI20::kTextureBudgetTrimmed);
}

TEST_P(Textures, DroppedDynamicTexturesAreReusedByFormatAndPool) {
    TexPtr big =
        TexPtr::Adopt(m_pRenderer->CreateDynamicTexture(512, 512, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM));
    TexPtr mid =
        TexPtr::Adopt(m_pRenderer->CreateDynamicTexture(300, 300, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM));
    ASSERT_NE(big.Get(), nullptr);
    ASSERT_NE(mid.Get(), nullptr);
    // The fill marks mid, so the reuse checks below can show that its old texels were cleared.
    ASSERT_TRUE(m_pRenderer->FillTexture(mid.Get(), 0xFF00FF00u));
    // Held, so never a candidate.
    TexPtr held =
        TexPtr::Adopt(m_pRenderer->CreateDynamicTexture(290, 290, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM));
    CGERTexture* pMid = mid.Get();
    // Dropping big and mid leaves only the list's reference on each, which makes both candidates
    // for reuse.
    big = TexPtr();
    mid = TexPtr();

    // A 256 x 256 request fits inside the 512, 300 and 290 textures. The 290 one is held, and the
    // 300 one is picked over the 512.
    TexPtr again =
        TexPtr::Adopt(m_pRenderer->CreateDynamicTexture(256, 256, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM));
    ASSERT_EQ(again.Get(), pMid);       // the smaller one that fits
    EXPECT_EQ(again->GetRefCount(), 2); // the list's and ours
    // The reused texture reports the requested picture size of 256, while its surface level stays
    // 300 wide.
    EXPECT_EQ(again->GetPictureWidth(), 256);
    EXPECT_EQ(again->GetPictureHeight(), 256);
    EXPECT_EQ(LevelWidth(again.Get()), 300u);
    // It moved to its new place in the list: plain textures of one format and pool by size.
    uint32_t nLastWidth = 0;
    for (uint32_t i = 0; i < Manager().GetTextureCount(); ++i) {
        const CGERTexture* t = Manager().GetTextureAt(i);
        if (t->GetKind() != DI20::EGTK_Plain || t->GetPool() != D3DPOOL_SYSTEMMEM) continue;
        // Plain system-memory textures must appear in the list by non-decreasing plain width.
        EXPECT_LE(nLastWidth, t->GetPlainWidth());
        nLastWidth = t->GetPlainWidth();
    }
    const std::vector<uint32_t> texels = Texels(again.Get());
    ASSERT_FALSE(texels.empty());
    // The green fill is gone: the first and last texels are zero after reuse.
    EXPECT_EQ(texels[0], 0x00000000u);
    EXPECT_EQ(texels.back(), 0x00000000u);

    // A managed-pool request never takes the dropped system-memory texture and gets its own
    // 256-wide level.
    TexPtr other =
        TexPtr::Adopt(m_pRenderer->CreateDynamicTexture(256, 256, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ASSERT_NE(other.Get(), nullptr);
    EXPECT_NE(other.Get(), pMid);
    EXPECT_EQ(LevelWidth(other.Get()), 256u);
}

TEST_P(Textures, PaddedPicturesReportTheirShare) {
    WritePicture("wide.png", gfxfix::MakePicture(300, 200));
    TexPtr t = Load(u"wide.png", true);
    ASSERT_NE(t.Get(), nullptr);
    D3DSURFACE_DESC desc = {};
    ASSERT_TRUE(t->GetLevelDesc(&desc));
    // A 300 x 200 picture sits in a 512 x 256 surface. Its UV share is 300 / 512 = 0.5859375 by
    // 200 / 256 = 0.78125.
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_FALSE(t->GetLevelDesc(nullptr));
    const DI20::CGVec2 uv = t->GetUVScale();
    EXPECT_FLOAT_EQ(uv.x, 0.5859375f);
    EXPECT_FLOAT_EQ(uv.y, 0.78125f);
    t->Unload();
    // Once unloaded, the level description fails and the UV scale reads 0, 0. MarkUsed then loads
    // the texture again.
    EXPECT_FALSE(t->GetLevelDesc(&desc));
    EXPECT_EQ(t->GetUVScale().x, 0.0f);
    EXPECT_EQ(t->GetUVScale().y, 0.0f);
    t->MarkUsed(m_pRenderer);
    EXPECT_TRUE(t->IsLoaded());
}

TEST_P(Textures, MasksPutTheirRedIntoAlpha) {
    WritePicture("pic.png", Flat(8, 8, 0xFF102030u));
    Picture mask = Flat(8, 8, 0xFF000000u);
    // Only the mask's first row has grey levels x * 30, from 0 to 210. Every other mask texel is
    // black.
    for (int x = 0; x < 8; ++x)
        mask.argb[x] = 0xFF000000u | (static_cast<uint32_t>(x * 30) * 0x010101u);
    WritePicture("mask.png", mask);
    WritePicture("small_mask.png", Flat(4, 4, 0xFF808080u));

    TexPtr masked = Load(u"pic.png", true, D3DPOOL_MANAGED, u"mask.png");
    ASSERT_NE(masked.Get(), nullptr);
    std::vector<uint32_t> texels = Texels(masked.Get());
    ASSERT_EQ(texels.size(), 64u);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(texels[x], (static_cast<uint32_t>(x * 30) << 24) | 0x102030u) << x;
    EXPECT_EQ(texels[8], 0x00102030u);
    // A plain load of the same picture is another description.
    TexPtr plain = Load(u"pic.png", true);
    EXPECT_NE(plain.Get(), masked.Get());

    TexPtr other = Load(u"pic.png", true, D3DPOOL_MANAGED, u"small_mask.png");
    ASSERT_NE(other.Get(), nullptr);
    // With the 4 x 4 mask on the 8 x 8 picture, the first texel keeps full alpha rather than the
    // mask's 0x80.
    EXPECT_EQ(Texels(other.Get())[0], 0xFF102030u);

    RestartLog();
    EXPECT_EQ(Load(u"pic.png", true, D3DPOOL_MANAGED, u"no_mask.png").Get(), nullptr);
    // A missing mask logs the renderer's error naming both files. The next two log lines are S_OK,
    // then E_FAIL, and then the manager's line naming both files.
    const int first = LogFind("CGERenderer::CreateTexture() error: Can't create texture: [\"pic.png\", "
                              "\"no_mask.png\"] D3DFMT_A8R8G8B8");
    ASSERT_GE(first, 0) << testing::PrintToString(LogLines());
    const std::vector<std::string> lines = LogLines();
    ASSERT_GT(lines.size(), static_cast<size_t>(first + 3));
    EXPECT_EQ(lines[first + 1], "S_OK");
    EXPECT_EQ(lines[first + 2], "E_FAIL");
    EXPECT_EQ(lines[first + 3],
              "CTextureManager::CreateSharedTexture() CAN NOT CREATE texture = [pic.png, no_mask.png]");
}

TEST_P(Textures, DeviceEventsDropAndRelistTextures) {
    WritePicture("a.png", gfxfix::MakePicture(8, 8));
    WritePicture("b.png", gfxfix::MakePicture(4, 4));
    TexPtr pure = Load(u"a.png", true, D3DPOOL_DEFAULT);
    TexPtr pure2 = Load(u"b.png", false, D3DPOOL_DEFAULT);
    TexPtr pure3 = Load(u"b.png", false, D3DPOOL_DEFAULT);
    TexPtr managed = Load(u"a.png", true, D3DPOOL_MANAGED);
    ASSERT_NE(pure.Get(), nullptr);
    ASSERT_NE(pure3.Get(), nullptr);
    const int32_t nTotal = m_pRenderer->GetTotalTextureBytes();

    // A reset drops every default-pool texture from the list, so the device can be reset.
    ASSERT_EQ(m_pRenderer->ResetDevice(), D3D_OK);
    EXPECT_FALSE(Listed(pure.Get()));
    EXPECT_FALSE(Listed(pure2.Get()));
    EXPECT_FALSE(Listed(pure3.Get()));
    EXPECT_FALSE(pure->IsLoaded());
    EXPECT_TRUE(Listed(managed.Get()));
    EXPECT_TRUE(managed->IsLoaded());
    // The reset drops the 8 x 8 default-pool a.png and both 4 x 4 b.png copies: (64 + 2 x 16)
    // texels x 4 = 384 bytes. The managed a.png is a separate texture and stays.
    EXPECT_EQ(m_pRenderer->GetTotalTextureBytes(), nTotal - (8 * 8 + 2 * 4 * 4) * 4);

    // Drawn again: reloaded, listed and counted again, and shared again.
    pure->MarkUsed(m_pRenderer);
    EXPECT_TRUE(pure->IsLoaded());
    EXPECT_TRUE(Listed(pure.Get()));
    EXPECT_EQ(Load(u"a.png", true, D3DPOOL_DEFAULT).Get(), pure.Get());
    EXPECT_EQ(m_pRenderer->GetTotalTextureBytes(), nTotal - 2 * 4 * 4 * 4);
    // A second reset works again with the reloaded one alive.
    EXPECT_EQ(m_pRenderer->ResetDevice(), D3D_OK);

    // The managed kind drops managed ones.
    Manager().ReleaseResources(DI20::nEDXRT_Managed);
    EXPECT_FALSE(Listed(managed.Get()));
    EXPECT_FALSE(managed->IsLoaded());
}

TEST_P(Textures, LanguageReloadTouchesOnlyLocalisedTextures) {
    WriteFile("lang/loc.png", gfxfix::WritePng(gfxfix::MakePicture(4, 4), PngKind::Rgba8));
    WritePicture("plain.png", gfxfix::MakePicture(4, 4));
    // loc.png exists only in the lang folder. Being found through this search folder is what
    // should mark it as localised.
    ASSERT_TRUE(DI20::AddSearchFolder(DI20::Utf8ToUtf16(m_strRoot + "/lang").c_str()));
    TexPtr loc = Load(u"loc.png", true);
    TexPtr plain = Load(u"plain.png", true);
    ASSERT_NE(loc.Get(), nullptr);
    ASSERT_NE(plain.Get(), nullptr);
    EXPECT_TRUE(loc->IsLocalised());
    EXPECT_FALSE(plain->IsLocalised());

    RestartLog();
    // Only the localised texture is reloaded, so the count is 1. The expected log strings are
    // matched character for character, spacing included. refs = 2 are the test's pointer and the
    // list.
    EXPECT_EQ(m_pRenderer->ReloadTextures(), 1);
    EXPECT_TRUE(LogHas("CTextureManager::ReloadTextures() started"));
    EXPECT_TRUE(LogHas("CTextureManager::ReloadTextures() ended; total_count=1, failed_count=0\n"))
        << testing::PrintToString(LogLines());
    EXPECT_TRUE(LogHas("CGERTexture::ReloadTexture()) texture [OK] =  loc.png, refs = 2"));
    EXPECT_TRUE(loc->IsLoaded());
}

TEST_P(Textures, CleanUpWarnsOfHeldTexturesAndZeroesTheTotals) {
    WritePicture("held.png", gfxfix::MakePicture(4, 4));
    WritePicture("free.png", gfxfix::MakePicture(4, 4));
    TexPtr held = Load(u"held.png", true);
    // The returned pointer is a temporary that lets go at the end of this statement. From then on
    // only the list holds free.png, so CleanUp gives it no warning.
    Load(u"free.png", true);
    RestartLog();
    Manager().CleanUp();
    EXPECT_TRUE(LogHas("CTextureManager::CleanUp() WARNING texture =  held.png, refs = 2"))
        << testing::PrintToString(LogLines());
    EXPECT_EQ(LogCount("CTextureManager::CleanUp() WARNING texture =  free.png, refs = 2"), 0);
    EXPECT_EQ(Manager().GetTotalBytes(), 0);
    EXPECT_EQ(Manager().GetInMemoryBytes(), 0);
    EXPECT_EQ(Manager().GetTextureCount(), 0u);
    EXPECT_FALSE(held->IsRegistered());
    // After CleanUp the totals and the list are zero, and held is unregistered. Only the test's
    // own reference remains.
    EXPECT_EQ(held->GetRefCount(), 1);
}

TEST_P(Textures, UpdatesWriteTexels) {
    // Fill, then copy from system memory into the default pool.
    TexPtr src = TexPtr::Adopt(m_pRenderer->CreateDynamicTexture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM));
    TexPtr dst = TexPtr::Adopt(m_pRenderer->CreateDynamicTexture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
    ASSERT_NE(src.Get(), nullptr);
    ASSERT_NE(dst.Get(), nullptr);
    ASSERT_TRUE(m_pRenderer->FillTexture(src.Get(), 0x80112233u));
    // Texel 5 lies in the second row, so the check reaches beyond the first row.
    EXPECT_EQ(Texels(src.Get())[5], 0x80112233u);
    // Copies the system-memory texture into the default-pool one. The last texel, 15, shows the
    // whole surface arrived.
    ASSERT_TRUE(m_pRenderer->UpdateTexture(dst.Get(), src.Get()));
    EXPECT_EQ(Texels(dst.Get())[15], 0x80112233u);
    // A null source fails to copy, and a null texture fails to fill.
    EXPECT_FALSE(m_pRenderer->UpdateTexture(dst.Get(), nullptr));
    EXPECT_FALSE(m_pRenderer->FillTexture(nullptr, 0));

    // A 2 x 2 frame of blue, green, red bytes.
    TexPtr video = TexPtr::Adopt(m_pRenderer->CreateDynamicTexture(2, 2, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED));
    const uint8_t frame[12] = {0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33};
    const CGImgRect whole = {0, 0, 2, 2};
    // Pitch 6 is 2 pixels x 3 bytes. The frame's first byte lands lowest: 01 02 03 reads 0x030201
    // and the last pixel reads 0x333231. The X8 alpha byte is masked off.
    ASSERT_TRUE(m_pRenderer->LoadTextureFromMemory(video.Get(), frame, D3DFMT_R8G8B8, 6, &whole, nullptr));
    const std::vector<uint32_t> v = Texels(video.Get());
    EXPECT_EQ(v[0] & 0xFFFFFF, 0x030201u);
    EXPECT_EQ(v[3] & 0xFFFFFF, 0x333231u);
    // A null pixel pointer is refused.
    EXPECT_FALSE(m_pRenderer->LoadTextureFromMemory(video.Get(), nullptr, D3DFMT_R8G8B8, 6, &whole, nullptr));
}

TEST_P(Textures, FramesWithAlphaAreCheckedAgainstFrameAndTexture) {
    // An 8 x 4 frame: colour at the top left 4 x 2, alpha below it or to its right.
    struct Case {
        int bpp;
        bool below;
    };
    for (const Case c : {Case{3, true}, Case{3, false}, Case{4, true}, Case{4, false}}) {
        // The stride is the full 8-pixel row at bpp bytes per pixel.
        const int fw = 8, fh = 4, stride = fw * c.bpp;
        std::vector<uint8_t> px(static_cast<size_t>(stride) * fh);
        for (int y = 0; y < fh; ++y) {
            for (int x = 0; x < fw; ++x) {
                uint8_t* p = &px[static_cast<size_t>(y) * stride + x * c.bpp];
                // Depending on the case, the alpha part is rows 2 and 3 or columns 4 to 7.
                const bool alphaPart = c.below ? y >= 2 : x >= 4;
                for (int k = 0; k < c.bpp; ++k) {
                    // Every byte of an alpha pixel is 0xA0 + 16y + x. Byte k of a colour pixel is
                    // 16y + x + k.
                    p[k] = alphaPart ? static_cast<uint8_t>(0xA0 + 16 * y + x)
                                     : static_cast<uint8_t>(16 * y + x + k);
                }
            }
        }
        TexPtr t = TexPtr::Adopt(m_pRenderer->CreateDynamicTexture(4, 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
        ASSERT_NE(t.Get(), nullptr);
        DI20::SGERFrameWithAlpha f;
        f.pPixels = px.data();
        f.nStride = stride;
        f.nBytesPerPixel = c.bpp;
        f.nWidth = 4;
        f.nHeight = 2;
        f.blAlphaBelow = c.below;
        f.nFrameWidth = fw;
        f.nFrameHeight = fh;
        ASSERT_TRUE(m_pRenderer->LoadTextureFromFrameWithAlpha(f, t.Get())) << c.bpp << c.below;
        const std::vector<uint32_t> texels = Texels(t.Get());
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int ax = c.below ? x : x + 4, ay = c.below ? y + 2 : y;
                const uint32_t alpha = 0xA0u + 16u * ay + ax;
                const uint32_t b = 16u * y + x;
                // The colour comes from the first three bytes, lowest first; a fourth colour byte
                // is dropped. For example, below with x = 1 and y = 1: b = 0x11 and alpha = 0xA0 +
                // 48 + 1 = 0xD1, giving 0xD1131211.
                const uint32_t want = alpha << 24 | (b + 2) << 16 | (b + 1) << 8 | b;
                EXPECT_EQ(texels[y * 4 + x], want) << c.bpp << c.below << " " << x << "," << y;
            }
        }
        // Regions reaching past the frame or the texture: refused, nothing written.
        m_pRenderer->FillTexture(t.Get(), 0x12345678u);
        DI20::SGERFrameWithAlpha past = f;
        // A one-pixel offset pushes the alpha part past the frame: rows 3 to 4 against a height of
        // 4, or columns 5 to 8 against a width of 8.
        past.y = c.below ? 1 : 0;
        past.x = c.below ? 0 : 1;
        EXPECT_FALSE(m_pRenderer->LoadTextureFromFrameWithAlpha(past, t.Get()));
        DI20::SGERFrameWithAlpha wide = f;
        // Below: a width of 5 exceeds the 4-wide texture. To the right: a height of 3 exceeds the
        // texture's 2 rows, though the claimed frame height of 6 would hold it.
        wide.nWidth = c.below ? 5 : 4;
        wide.nHeight = c.below ? 2 : 3;
        wide.nFrameHeight = c.below ? 4 : 6;
        EXPECT_FALSE(m_pRenderer->LoadTextureFromFrameWithAlpha(wide, t.Get()));
        DI20::SGERFrameWithAlpha shortStride = f;
        // A stride one byte short of a full row is refused.
        shortStride.nStride = stride - 1;
        EXPECT_FALSE(m_pRenderer->LoadTextureFromFrameWithAlpha(shortStride, t.Get()));
        for (uint32_t texel : Texels(t.Get()))
            EXPECT_EQ(texel, 0x12345678u);
        // An unloaded texture refuses even the region that succeeded above.
        t->Unload();
        EXPECT_FALSE(m_pRenderer->LoadTextureFromFrameWithAlpha(f, t.Get()));
    }
}

TEST_P(Textures, Img8GoesIntoAlphaClippedToImageAndSurface) {
    TRefPtr<CGImg8> img = TRefPtr<CGImg8>::Adopt(new CGImg8());
    ASSERT_TRUE(img->Create(100, 100));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x)
            *img->GetPixelPtr(x, y) = static_cast<uint8_t>(x + y);
    }
    TexPtr t = TexPtr::Adopt(m_pRenderer->CreateDynamicTexture(128, 128, D3DFMT_A8, D3DPOOL_MANAGED));
    ASSERT_NE(t.Get(), nullptr);
    // The 20 x 20 source at 90, 90 runs off the 100 x 100 image and is clipped to 10 x 10. With no
    // destination rect, it lands at the origin as 180 + x + y, and every other texel stays 0.
    const CGImgRect src = {90, 90, 20, 20};
    ASSERT_TRUE(m_pRenderer->UpdateTextureFromImg8(img.Get(), &src, t.Get(), nullptr));
    const std::vector<uint32_t> texels = Texels(t.Get());
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const uint32_t want = (x < 10 && y < 10) ? static_cast<uint32_t>(180 + x + y) : 0u;
            ASSERT_EQ(texels[y * 128 + x] >> 24, want) << x << "," << y;
        }
    }
    // A destination reaching past the surface lands clipped.
    const CGImgRect dst = {120, 120, 100, 100};
    // The whole image placed at 120, 120 is clipped to the 8 x 8 left on the 128 surface. Texel
    // 127, 127 then takes image pixel 7, 7, which is 14.
    EXPECT_TRUE(m_pRenderer->UpdateTextureFromImg8(img.Get(), nullptr, t.Get(), &dst));
    EXPECT_EQ(Texels(t.Get())[127 * 128 + 127] >> 24, 14u);
    // A null image is refused.
    EXPECT_FALSE(m_pRenderer->UpdateTextureFromImg8(nullptr, nullptr, t.Get(), nullptr));
}

TEST_P(Textures, Img8FromAPictureHoldsItsLuminance) {
    Picture rgb = Flat(3, 1, 0);
    rgb.argb = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    WritePicture("rgb.png", rgb);
    TRefPtr<CGImg8> img = TRefPtr<CGImg8>::Adopt(m_pRenderer->LoadImg8FromFile(u"rgb.png"));
    ASSERT_NE(img.Get(), nullptr);
    ASSERT_EQ(img->GetWidth(), 3);
    // The grey levels are 255 times the BT.709 luma weights 0.2126, 0.7152 and 0.0722, rounded
    // down: 54, 182 and 18.
    EXPECT_EQ(*img->GetPixelPtr(0, 0), 54);
    EXPECT_EQ(*img->GetPixelPtr(1, 0), 182);
    EXPECT_EQ(*img->GetPixelPtr(2, 0), 18);
    // A missing file yields null.
    EXPECT_EQ(m_pRenderer->LoadImg8FromFile(u"missing.png"), nullptr);
}

TEST_P(Textures, Img8FromAHeaderOnlyPictureAllocatesNothingLarge) {
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the allocation counter must work, so the size check below is not
    // skipped.
    ASSERT_TRUE(testsupport::CAllocationCount::Available());
#endif
    // Each format's header claims a picture its bytes cannot hold; the last is beyond the texture
    // path's sides (a 36-byte TGA of 9216 x 64447, whose 8-bit copy alone would take 594 MB).
    std::vector<uint8_t> tall = gfxfix::WriteTgaHeaderOnly(9216, 64447);
    // The TGA header is padded with 0x40 bytes to a 36-byte file.
    tall.resize(36, 0x40);
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"head.png", gfxfix::WritePngHeaderOnly(8192, 8192)},
        {"head.jpg", gfxfix::WriteJpegHeaderOnly(8192)},
        {"head.bmp", gfxfix::WriteBmpHeaderOnly(8192, 8192)},
        {"head.tga", gfxfix::WriteTgaHeaderOnly(8192, 8192)},
        {"tall.tga", tall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(std::string("data/") + c.name, c.file);
        size_t allocated = 0;
        CGImg8* img = nullptr;
        {
            const testsupport::CAllocationCount count;
            img = m_pRenderer->LoadImg8FromFile(DI20::Utf8ToUtf16(c.name).c_str());
            allocated = count.Bytes();
        }
        EXPECT_EQ(img, nullptr);
        // Releases an image that was loaded against the expectation, so a failing case does not
        // leak it.
        if (img != nullptr) img->Release();
        if (testsupport::CAllocationCount::Available()) {
            // The check applies only where counting works. Each refused header must cost less than
            // 1 MiB in allocations.
            EXPECT_LT(allocated, size_t{1} << 20);
        }
    }
}

// The texture tests run on both the Null and GL backends.
INSTANTIATE_TEST_SUITE_P(Backends, Textures, testing::Values(GfxBackendKind::Null, GfxBackendKind::GL),
                         BackendName);

} // namespace
} // namespace rendertest
