// Vertex formats, the declaration table and the vertex buffers.
#include "tests/engine/render/test_render_host.h"

namespace rendertest {
namespace {

using DI20::CGERenderer;

using RendererVertices = CRenderTest;

std::string LastCallText() {
    const std::vector<plat::GfxCall>& calls = plat::GetGfxCalls();
    return calls.empty() ? std::string() : calls.back().Text();
}

// The renderer holds one declaration entry per vertex format 0 to 4, in format order.
TEST_P(RendererVertices, FiveDeclarationsDescribeTheFiveLayouts) {
    ASSERT_NE(Create(), nullptr);
    const UINT expectedElements[5] = {4, 5, 5, 6, 4}; // the end element included
    ASSERT_EQ(m_pRenderer->GetVertexDeclCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        const DI20::SGERVertexDecl* entry = m_pRenderer->GetVertexDecl(i);
        ASSERT_NE(entry, nullptr);
        // Each entry's nFmt equals its index, so GetVertexDecl(i) describes format i.
        EXPECT_EQ(entry->nFmt, static_cast<int32_t>(i));
        ASSERT_NE(entry->pDecl, nullptr);
        UINT count = 0;
        // Passing a null element array asks the declaration only for its element count, which is
        // written into count.
        entry->pDecl->GetDeclaration(nullptr, &count);
        EXPECT_EQ(count, expectedElements[i]) << "format " << i;
    }
    // Format numbers outside 0 to 4, checked here at 5 and -1, have no element table.
    EXPECT_EQ(DI20::GetVertexFmtElements(5), nullptr);
    EXPECT_EQ(DI20::GetVertexFmtElements(-1), nullptr);
    // Format 4 is the one whose first element is a pretransformed position.
    EXPECT_EQ(DI20::GetVertexFmtElements(4)[0].Usage, D3DDECLUSAGE_POSITIONT);
}

TEST_P(RendererVertices, AFormatIsSetOnceAndOnlyWhileItsDeclarationExists) {
    ASSERT_NE(Create(), nullptr);
    CGERenderer& r = *m_pRenderer;
    // A freshly created renderer has no current format.
    EXPECT_EQ(r.GetCurrentVertexFmt(), DI20::kGERNoVertexFmt);
    plat::ClearGfxCalls();
    EXPECT_TRUE(r.SetVertexFmt(0));
    // Setting a format that is not current costs exactly one device call.
    EXPECT_EQ(plat::GetGfxCalls().size(), 1u);
    EXPECT_FALSE(r.SetVertexFmt(0)); // already current: no device call
    EXPECT_EQ(plat::GetGfxCalls().size(), 1u);
    EXPECT_TRUE(r.SetVertexFmt(3));

    // Restarting the log leaves only the failure lines produced below for LogLines to compare.
    RestartLog();
    r.ReleaseVertexDeclarations();
    // Releasing the table also clears the current format, so after remaking it, setting format 0
    // counts as a change again.
    EXPECT_EQ(r.GetCurrentVertexFmt(), DI20::kGERNoVertexFmt);
    EXPECT_EQ(r.GetVertexDeclCount(), 0u);
    // Format 0 is a valid number but fails while its declaration is gone; 7 fails as well, and
    // each failure logs its format number.
    EXPECT_FALSE(r.SetVertexFmt(0));
    EXPECT_FALSE(r.SetVertexFmt(7));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"CGERenderer::SetVertexFmt() ->> failed: n_fmt = 0",
                                                    "CGERenderer::SetVertexFmt() ->> failed: n_fmt = 7"}));
    r.CreateVertexDeclarations();
    EXPECT_TRUE(r.SetVertexFmt(0));
}

// Releasing the table and making it again each drop the old entries' declarations.
TEST_P(RendererVertices, DroppedDeclarationEntriesReleaseTheirDeclarations) {
    ASSERT_NE(Create(), nullptr);
    CGERenderer& r = *m_pRenderer;
    struct Case {
        const char* name;
        void (*drop)(CGERenderer& renderer);
    };
    const Case cases[] = {
        {"released", [](CGERenderer& renderer) { renderer.ReleaseVertexDeclarations(); }},
        {"made again", [](CGERenderer& renderer) { renderer.CreateVertexDeclarations(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case remakes the table first, since the previous case's drop may have left it
        // empty.
        r.CreateVertexDeclarations();
        ASSERT_EQ(r.GetVertexDeclCount(), 5u);
        IDirect3DVertexDeclaration9* watched = r.GetVertexDecl(2)->pDecl;
        ASSERT_NE(watched, nullptr);
        watched->AddRef();
        watched->AddRef();
        // Two references were added and one returned, so the count of 2 is the table's reference
        // plus one kept by the test.
        EXPECT_EQ(watched->Release(), 2u); // the table's and ours
        c.drop(r);
        // The test's last reference reaches zero only if dropping the table let go of its own.
        EXPECT_EQ(watched->Release(), 0u);
    }
}

TEST_P(RendererVertices, LocksGrantTheBytesAskedForOrTheWholeBuffer) {
    ASSERT_NE(Create(), nullptr);
    DI20::CGERDynamicVB* vb = m_pRenderer->GetDynamicVB();
    ASSERT_NE(vb, nullptr);
    // GetDynamicVB hands out a reference of its own besides the renderer's.
    EXPECT_EQ(vb->GetRefCount(), 2); // the renderer's and ours
    EXPECT_EQ(vb->m_nCapacity, 131072u);
    // Device buffer id of the most recent CreateVertexBuffer call, as text to match the recorded
    // call lines.
    const std::string id = std::to_string(static_cast<long long>(CreatedIds("CreateVertexBuffer").back()));

    struct Case {
        uint32_t asked;
        uint32_t granted;
        const char* lockSize;
    } cases[] = {{96, 96, "96"}, {0, 131072, "0"}, {200000, 131072, "0"}, {131072, 131072, "131072"}};
    for (const Case& c : cases) {
        ASSERT_NE(vb->Lock(c.asked), nullptr) << c.asked;
        EXPECT_EQ(vb->m_nLockedSize, c.granted);
        EXPECT_EQ(LastCallText(), "VertexBuffer::Lock(" + id + ", 0, " + c.lockSize + ", 8192) = 0x00000000");
        EXPECT_TRUE(vb->Unlock());
        // Unlocking resets the locked size to zero.
        EXPECT_EQ(vb->m_nLockedSize, 0u);
    }
    ASSERT_NE(vb->LockAll(), nullptr);
    EXPECT_EQ(vb->m_nLockedSize, 131072u);
    // LockAll asks for size 0 and passes no flags, unlike Lock.
    EXPECT_EQ(LastCallText(), "VertexBuffer::Lock(" + id + ", 0, 0, 0) = 0x00000000");
    vb->Unlock();

    plat::ClearGfxCalls();
    EXPECT_EQ(m_pRenderer->SetVertexBuffer(vb), D3D_OK);
    // Binding a buffer puts it on stream 0 at offset 0 with a stride of 24.
    EXPECT_EQ(LastCallText(), "SetStreamSource(0, " + id + ", 0, 24) = 0x00000000");
    EXPECT_EQ(m_pRenderer->SetVertexBuffer(nullptr), E_FAIL);
    vb->Release();
    // After the test drops its reference, only the renderer's remains.
    EXPECT_EQ(vb->GetRefCount(), 1);
}

TEST_P(RendererVertices, StaticBuffersAndBuffersWithoutADevice) {
    ASSERT_NE(Create(), nullptr);
    plat::ClearGfxCalls();
    // A zero-byte static buffer is refused before any device call is made.
    EXPECT_EQ(m_pRenderer->CreateStaticVB(0, D3DPOOL_MANAGED), nullptr);
    EXPECT_TRUE(plat::GetGfxCalls().empty());

    DI20::CGERStaticVB* vb = m_pRenderer->CreateStaticVB(240, D3DPOOL_MANAGED);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->m_nCapacity, 240u);
    EXPECT_EQ(plat::GetGfxCalls().front().name, "CreateVertexBuffer");
    EXPECT_EQ(plat::GetGfxCalls().front().args[1], 8.0); // write-only
    EXPECT_EQ(plat::GetGfxCalls().front().args[3], 1.0); // the pool asked for
    vb->Release();

    // A buffer whose creation failed holds nothing: every lock fails, nothing is drawn.
    DI20::CGERStaticVB* empty = new DI20::CGERStaticVB;
    // A default-constructed static buffer has no device buffer behind it.
    EXPECT_EQ(empty->Lock(24), nullptr);
    EXPECT_EQ(empty->LockAll(), nullptr);
    EXPECT_FALSE(empty->Unlock());
    EXPECT_EQ(m_pRenderer->SetVertexBuffer(empty), E_FAIL);
    empty->Release();

    // A renderer built without Create has no device, so every call below that needs one fails
    // instead of reaching a device.
    CGERenderer* bare = new CGERenderer;
    EXPECT_EQ(bare->CreateDynamicVB(), nullptr);
    EXPECT_EQ(bare->CreateStaticVB(240, D3DPOOL_MANAGED), nullptr);
    EXPECT_EQ(bare->GetDynamicVB(), nullptr);
    EXPECT_EQ(bare->Clear(1.0f), E_FAIL);
    EXPECT_EQ(bare->BeginScene(), E_FAIL);
    EXPECT_EQ(bare->EndScene(), E_FAIL);
    EXPECT_FALSE(bare->SetViewport(0, 0, 10, 10, 0, 1));
    bare->Release();
}

// Every test runs once on the Null backend and once on GL, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, RendererVertices,
                         testing::Values(GfxBackendKind::Null, GfxBackendKind::GL), BackendName);

} // namespace
} // namespace rendertest
