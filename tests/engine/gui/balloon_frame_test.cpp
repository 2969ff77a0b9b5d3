// The balloon frame's pieces: tiling of each rectangle, the pieces around a frame (edges, corners,
// appendix, ornaments), texture coordinates before and after a texture, the bounds that stop
// endless tiling, and the batches drawn through the renderer's dynamic buffer.
#include "engine/gui/gui_balloon_container.h"
#include "engine/gui/gui_factory.h"
#include "engine/render/renderer.h"
#include "platform/gfx/gfx_hooks.h"
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/support/log_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace DI20;

namespace {

// One piece as handed to a sink: its screen rectangle, the texture corners (u0, v0) and (u1, v1),
// and its colour. A mirrored piece has u0 > u1 or v0 > v1, which is how the appendix cases below
// read the mirroring.
struct SPiece {
    CGRect rect;
    float u0, v0, u1, v1;
    uint32_t colour;
};

class CPieceLog : public IGUIBalloonPieceSink {
public:
    // Keeps every piece in call order and answers true for each one.
    bool AddPiece(const CGRect& rect, float u0, float v0, float u1, float v1, uint32_t colour) override {
        pieces.push_back(SPiece{rect, u0, v0, u1, v1, colour});
        return true;
    }
    // The pieces whose tile (in units of T on a 1 x 1 texture) is (column, row), mirrors ignored.
    std::vector<SPiece> OfTile(float t, int column, int row) const {
        std::vector<SPiece> out;
        for (const SPiece& p : pieces) {
            // Takes the smaller of each coordinate pair, so a mirrored piece is still found under
            // its tile. For example, u0 64 and u1 32 with T 32 give column 1. The comparison is
            // exact, so a piece that does not start on a tile boundary matches no tile.
            const float u = (p.u0 < p.u1 ? p.u0 : p.u1) / t;
            const float v = (p.v0 < p.v1 ? p.v0 : p.v1) / t;
            if (u == static_cast<float>(column) && v == static_cast<float>(row)) out.push_back(p);
        }
        return out;
    }
    std::vector<SPiece> pieces;
};

} // namespace

// With the default tile of 32, the 70 x 40 middle splits into 32 + 32 + 6 columns and 32 + 8 rows.
// The pieces come row by row, which the i % 3 and i / 3 lookups rely on.
TEST(CBalloonFrameTest, MiddleIsTiledWithWholeTiles) {
    CGUIBalloonFrame frame;
    CPieceLog log;
    ASSERT_TRUE(frame.DrawTiles(CGRect{0, 0, 70, 40, 0}, 1, 1, 0xFF00FF00u, false, false, log));
    ASSERT_EQ(log.pieces.size(), 6u);
    const float widths[3] = {32, 32, 6};
    const float heights[2] = {32, 8};
    for (size_t i = 0; i < 6; ++i) {
        const SPiece& p = log.pieces[i];
        EXPECT_EQ(p.rect.right - p.rect.left, widths[i % 3]) << i;
        EXPECT_EQ(p.rect.bottom - p.rect.top, heights[i / 3]) << i;
        // Before a texture the size is 1 x 1: whole multiples of T, the whole middle tile.
        EXPECT_EQ(p.u0, 32.0f);
        // Even the 6-wide and 8-high pieces carry the whole tile's coordinates 32..64.
        EXPECT_EQ(p.u1, 64.0f);
        EXPECT_EQ(p.v0, 32.0f);
        EXPECT_EQ(p.v1, 64.0f);
        EXPECT_EQ(p.colour, 0xFF00FF00u);
    }
}

TEST(CBalloonFrameTest, PiecesAroundAFrame) {
    struct SCase {
        CGRect rect;
        size_t middle, top, bottom, left, right, corners;
    };
    // Tile (1, 1) is the middle. (1, 0), (1, 2), (0, 1) and (2, 1) are the top, bottom, left and
    // right edges, and the four outer tiles are the corners. A 64-wide side at T 32 gives two edge
    // pieces, and the corners stay even when a side is zero.
    const SCase cases[] = {
        {{0, 0, 64, 64, 0}, 4, 2, 2, 2, 2, 4},
        {{0, 0, 0, 64, 0}, 0, 0, 0, 2, 2, 4}, // zero width: no middle, no top or bottom edge
        {{0, 0, 64, 0, 0}, 0, 2, 2, 0, 0, 4}, // zero height: no middle, no left or right edge
    };
    for (const SCase& c : cases) {
        CGUIBalloonFrame frame;
        CPieceLog log;
        // Every piece must carry 2, the last argument but one, as its colour; the appendix cases
        // check this at their colour expectation.
        frame.ForEachPiece(c.rect, 1, 2, log);
        EXPECT_EQ(log.OfTile(32, 1, 1).size(), c.middle);
        EXPECT_EQ(log.OfTile(32, 1, 0).size(), c.top);
        EXPECT_EQ(log.OfTile(32, 1, 2).size(), c.bottom);
        EXPECT_EQ(log.OfTile(32, 0, 1).size(), c.left);
        EXPECT_EQ(log.OfTile(32, 2, 1).size(), c.right);
        EXPECT_EQ(log.OfTile(32, 0, 0).size() + log.OfTile(32, 2, 0).size() + log.OfTile(32, 2, 2).size() +
                      log.OfTile(32, 0, 2).size(),
                  c.corners);
        // The total equals the sum, so the default frame adds no pieces outside these tiles, such
        // as an appendix.
        EXPECT_EQ(log.pieces.size(), c.middle + c.top + c.bottom + c.left + c.right + c.corners);
    }
}

TEST(CBalloonFrameTest, AppendixOrnamentsAndAdditionalCorners) {
    struct SCase {
        int32_t type;
        float pos;
        float left, top;
        int row;
        bool mirrorX, mirrorY;
    };
    // Frame {0, 0, 128, 96}, T 32.
    const SCase cases[] = {
        {1, 0.0f, -32, 0, 0, true, false},   {2, 1.0f, -32, 64, 0, true, true},
        {3, 0.5f, 128, 32, 0, false, false}, {4, 0.0f, 128, 0, 0, false, true},
        {5, 0.0f, 0, -32, 1, false, true},   {6, 1.0f, 96, -32, 1, true, true},
        {7, 0.5f, 48, 96, 1, false, false},  {8, 1.7f, 96, 96, 1, true, false},
    };
    for (const SCase& c : cases) {
        CGUIBalloonFrame frame;
        frame.m_nAppendixType = c.type;
        frame.m_fAppendixPos = c.pos;
        CPieceLog log;
        frame.ForEachPiece(CGRect{0, 0, 128, 96, 0}, 1, 2, log);
        const std::vector<SPiece> pieces = log.OfTile(32, 3, c.row);
        ASSERT_EQ(pieces.size(), 1u) << c.type;
        EXPECT_EQ(pieces[0].rect.left, c.left) << c.type;
        EXPECT_EQ(pieces[0].rect.top, c.top) << c.type;
        EXPECT_EQ(pieces[0].u0 > pieces[0].u1, c.mirrorX) << c.type;
        EXPECT_EQ(pieces[0].v0 > pieces[0].v1, c.mirrorY) << c.type;
        EXPECT_EQ(pieces[0].colour, 2u);
    }
    // Type 0 and the out-of-range types 9 and -1 draw no appendix in either row.
    for (int32_t type : {0, 9, -1}) {
        CGUIBalloonFrame frame;
        frame.m_nAppendixType = type;
        CPieceLog log;
        frame.ForEachPiece(CGRect{0, 0, 128, 96, 0}, 1, 2, log);
        EXPECT_TRUE(log.OfTile(32, 3, 0).empty() && log.OfTile(32, 3, 1).empty()) << type;
    }

    CGUIBalloonFrame frame;
    frame.m_blEnableTopCenter = true;
    frame.m_blEnableBtmCenter = true;
    frame.m_nCenterDX = 3;
    frame.m_nCenterDY = 5;
    frame.m_blEnableAddCorner = true;
    frame.m_nAddCornerDX = 7;
    frame.m_nAddCornerDY = 11;
    CPieceLog log;
    frame.ForEachPiece(CGRect{0, 0, 128, 96, 0}, 1, 2, log);
    // The top centre comes first and the bottom centre second, both from tile (3, 2). Each is
    // centred on x 64 with half a tile taken off and DX added, which gives 51. The top one stands
    // a tile above the frame and is moved down by DY (-27). The bottom one starts at the bottom
    // edge and is moved up by DY (91), and it is flipped vertically.
    const std::vector<SPiece> centres = log.OfTile(32, 3, 2);
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_EQ(centres[0].rect.left, 64 - 16 + 3.0f);
    EXPECT_EQ(centres[0].rect.top, -32 + 5.0f);
    EXPECT_EQ(centres[1].rect.top, 96 - 5.0f);
    EXPECT_GT(centres[1].v0, centres[1].v1);
    struct SCorner {
        int column;
        float left, top;
    };
    // Row 3 holds the extra corners in the order top left, top right, bottom right, bottom left.
    // Each is pulled inward by DX and DY from a tile outside its corner; the top right one, for
    // example, has left 128 - 7 = 121.
    for (const SCorner& c : {SCorner{0, -32 + 7.0f, -32 + 11.0f}, SCorner{1, 128 - 7.0f, -32 + 11.0f},
                             SCorner{2, 128 - 7.0f, 96 - 11.0f}, SCorner{3, -32 + 7.0f, 96 - 11.0f}}) {
        const std::vector<SPiece> extra = log.OfTile(32, c.column, 3);
        ASSERT_EQ(extra.size(), 1u) << c.column;
        EXPECT_EQ(extra[0].rect.left, c.left) << c.column;
        EXPECT_EQ(extra[0].rect.top, c.top) << c.column;
    }
}

TEST(CBalloonFrameTest, BadTileSizesAndHugeRectanglesEnd) {
    // A zero or negative tile size yields no pieces at all.
    for (int32_t size : {0, -32}) {
        CGUIBalloonFrame frame;
        frame.m_nTileSize = size;
        CPieceLog log;
        frame.ForEachPiece(CGRect{0, 0, 100, 100, 0}, 1, 2, log);
        EXPECT_TRUE(log.pieces.empty()) << size;
    }
    CGUIBalloonFrame frame;
    CPieceLog log;
    testsupport::CLogCapture capture;
    // A 1e30-square rectangle stops at exactly kGUIMaxBalloonPieces pieces and logs one line.
    frame.DrawTiles(CGRect{0, 0, 1e30f, 1e30f, 0}, 1, 1, 1, false, false, log);
    EXPECT_EQ(log.pieces.size(), static_cast<size_t>(kGUIMaxBalloonPieces));
    EXPECT_EQ(capture.lines.size(), 1u);
    log.pieces.clear();
    // An infinite or NaN width yields no pieces and does not stop at the cap.
    frame.DrawTiles(CGRect{0, 0, std::numeric_limits<float>::infinity(), 10, 0}, 1, 1, 1, false, false, log);
    frame.DrawTiles(CGRect{0, 0, std::numeric_limits<float>::quiet_NaN(), 10, 0}, 1, 1, 1, false, false, log);
    EXPECT_TRUE(log.pieces.empty());
}

namespace {

class CBalloonFrameDrawTest : public guitest::CGuiDeviceTest {};

} // namespace

TEST_P(CBalloonFrameDrawTest, ManyPiecesAreDrawnInSeveralBatches) {
    guitest::TOwned<CGUIBalonContainer3> box(new CGUIBalonContainer3);
    box->m_frame.m_nTileSize = 16;
    box->m_fMinWidth = 1600;
    box->m_fMinHeight = 800;
    // With tiles of 16, the 1600 x 800 minimum gives 100 x 50 middle tiles.
    box->RecalcLayout();
    // 100 x 50 middle pieces, 2 x (100 + 50) edges and 4 corners.
    const uint32_t total = 100 * 50 + 300 + 4;
    // Recording is cleared just before the render, so only this render's calls are counted.
    plat::SetGfxRecording(true);
    plat::ClearGfxCalls();
    EXPECT_TRUE(box->Render(m_pRenderer));
    uint32_t triangles = 0;
    int draws = 0;
    for (const plat::GfxCall& call : plat::GetGfxCalls()) {
        if (call.name != "DrawPrimitive" || call.args.size() < 3) continue;
        // The third argument of DrawPrimitive is summed as the triangle count. Each piece is two
        // triangles, hence 2 * total below.
        triangles += static_cast<uint32_t>(call.args[2]);
        ++draws;
    }
    plat::SetGfxRecording(false);
    EXPECT_EQ(triangles, 2 * total);
    // The expected number of draw calls is the piece total divided by this per-batch capacity,
    // rounded up.
    const uint32_t capacity = kGERDynamicVBBytes / 144 - 2;
    EXPECT_EQ(draws, static_cast<int>((total + capacity - 1) / capacity));
    // Rendering without a renderer answers false.
    EXPECT_FALSE(box->Render(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Null, CBalloonFrameDrawTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
