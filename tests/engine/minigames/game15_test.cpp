// The family's shared mechanics (on Game 15) and the sliding-tile puzzle itself, played through the
// level: skips and commands, completion, the property protocol, vibration, the factory; shuffles,
// solutions found by a breadth-first search over the board, saved games and damaged records.
#include "engine/minigames/sliding/game15_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/random_draws.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <functional>
#include <map>
#include <queue>

using namespace minigametest;

namespace {

// The board's default position; every cell centre and hit point below is computed from it.
constexpr float kX = 100.0f, kY = 100.0f; // the default position
// Each cell is 30 units square, so the 3 x 3 board in MakeBoard spans 90 units from the position,
// e.g. x from 100 to 190.
constexpr float kCell = 30.0f;

// The moves (cells to click) that bring the board home, shortest first found.
std::vector<int32_t> SolveByBFS(std::vector<int32_t> tiles, int32_t empty, int32_t rows, int32_t cols) {
    using State = std::pair<std::vector<int32_t>, int32_t>;
    // Solved means every cell holds its own index, except the tile id that marks the hole, which
    // may sit anywhere. With hole id 8, [0,1,2,3,4,5,6,8,7] fails because cell 8 holds 7.
    auto solved = [](const std::vector<int32_t>& t, int32_t emptyTile) {
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] != static_cast<int32_t>(i) && t[i] != emptyTile) return false;
        return true;
    };
    // The hole's id is read once from the start cell; swaps carry it along, so the same id marks
    // the hole in every later state.
    const int32_t emptyTile = tiles[static_cast<size_t>(empty)];
    // Maps each reached state to the state it came from and the cell clicked to get there. The
    // start maps to itself with -1, which is where the path walk-back stops.
    std::map<State, std::pair<State, int32_t>> from;
    std::queue<State> open;
    const State start{tiles, empty};
    from[start] = {start, -1};
    open.push(start);
    // States leave the queue in order of move count, so the first solved state popped is reached
    // with the fewest clicks.
    while (!open.empty()) {
        State s = open.front();
        open.pop();
        if (solved(s.first, emptyTile)) {
            std::vector<int32_t> path;
            // Walks back from the solved state, inserting at the front so the path runs from the
            // start. An already solved start yields an empty path.
            for (State at = s; from[at].second >= 0; at = from[at].first)
                path.insert(path.begin(), from[at].second);
            return path;
        }
        // Splits the hole's index into row and column. For e = 5 with 3 columns, r = 1 and c = 2,
        // giving neighbours 4, 2 and 8; (1, 3) is skipped as out of range.
        const int32_t e = s.second, r = e / cols, c = e % cols;
        const int32_t next[4][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c}, {r + 1, c}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[0] >= rows || n[1] < 0 || n[1] >= cols) continue;
            const int32_t cell = n[0] * cols + n[1];
            State t = s;
            // Swapping hole and neighbour models a click on that neighbour; the clicked cell
            // becomes the new hole.
            std::swap(t.first[static_cast<size_t>(cell)], t.first[static_cast<size_t>(e)]);
            t.second = cell;
            // A state already in the map was first reached by a path no longer than this one, so
            // it is not queued again.
            if (from.count(t)) continue;
            from[t] = {s, cell};
            open.push(t);
        }
    }
    // Reached only when no solved state can be reached from the start; the callers assert a
    // non-empty path.
    return {};
}

// Builds 3 x 3 boards through the level and reads them back. Centres, Misplaced and Solution all
// assume three columns.
class Game15 : public CMiniGameTest {
protected:
    // Adds the done bits to the available flags so completing can raise them. The empty cell
    // starts at row 2, column 2, cell 8.
    CGGame15LevelObject* MakeBoard(const char16_t* id = u"g15") {
        auto* g = Place<CGGame15LevelObject>(9, id);
        g->m_nAvailableFlags |= kMiniGameDoneFlags;
        g->m_rcGame = CGRect{0, 0, 3 * kCell, 3 * kCell, 0};
        g->m_nRows = 3;
        g->m_nCols = 3;
        g->m_nEmptyRow = 2;
        g->m_nEmptyCol = 2;
        return g;
    }
    // Reads the tile ids cell by cell in row-major order, the layout SolveByBFS expects.
    static std::vector<int32_t> Tiles(CGGame15LevelObject* g) {
        std::vector<int32_t> t;
        for (int32_t i = 0; i < g->GetCellCount(); ++i)
            t.push_back(g->GetTileAt(i));
        return t;
    }
    // For example, cell 5 lies in column 2, so its centre x is 100 + 2.5 * 30 = 175.
    static float CentreX(int32_t cell) { return kX + (static_cast<float>(cell % 3) + 0.5f) * kCell; }
    static float CentreY(int32_t cell) { return kY + (static_cast<float>(cell / 3) + 0.5f) * kCell; }
    // The unsolved count the rule defines, counted from the board.
    static int32_t Misplaced(CGGame15LevelObject* g) {
        // Skips id 8, the hole on this 3 x 3 board whose empty cell starts at cell 8.
        int32_t n = 0;
        for (int32_t i = 0; i < g->GetCellCount(); ++i)
            n += g->GetTileAt(i) != i && g->GetTileAt(i) != 8 ? 1 : 0;
        return n;
    }
    // The moves that solve the game as it stands.
    static std::vector<int32_t> Solution(CGGame15LevelObject* g) {
        // Starts the search from the live board and its current empty cell.
        return SolveByBFS(Tiles(g), g->GetEmptyCell(), 3, 3);
    }
};

} // namespace

TEST_F(Game15, FamilyCommandsSolveAndMarkEveryEventProcessed) {
    struct Case {
        const char* name;
        std::function<bool()> send;
        bool solves;
    };
    // The three skip forms (command, "skip_btn", no text) solve the board. Unknown text and
    // command 12 leave it alone, yet every send still returns true.
    const Case cases[] = {
        {"DoSkip", [this] { return SendCmd(u"g15", kMiniGameCmdDoSkip); }, true},
        {"skip_btn", [this] { return SendCmdString(u"g15", u"skip_btn"); }, true},
        {"no text", [this] { return SendCmdString(u"g15", nullptr); }, true},
        {"foo", [this] { return SendCmdString(u"g15", u"foo"); }, false},
        {"command 12", [this] { return SendCmd(u"g15", 12); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh board per case; it is removed at the end of the loop so the next one can take
        // the same id.
        CGGame15LevelObject* g = MakeBoard();
        StartLevel();
        const std::vector<int32_t> before = Tiles(g);
        ASSERT_GT(g->GetUnsolvedCount(), 0);
        EXPECT_TRUE(c.send());
        if (c.solves) {
            EXPECT_EQ(g->GetUnsolvedCount(), 0);
            EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
            // A solved board reports no empty cell at all.
            EXPECT_EQ(g->GetEmptyCell(), -1);
            // Once solved, the board stops consuming input.
            EXPECT_FALSE(g->IsInputConsumed());
            // A second completion reports no newly set bits.
            EXPECT_EQ(g->CompleteGame(), 0u);
            // Start after completion deals again and keeps the flags.
            StartLevel();
            EXPECT_GT(g->GetUnsolvedCount(), 0);
            EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
        } else {
            EXPECT_EQ(Tiles(g), before);
            EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, 0u);
        }
        cur->RemoveChild(g);
    }
}

TEST_F(Game15, WithoutTheDoneBitsAvailableASkipSolvesButRaisesNoFlag) {
    CGGame15LevelObject* g = MakeBoard();
    // A mask without the done bits: the skip still solves, but completion sets no flag, so
    // CompleteGame reports 0 newly set bits.
    g->m_nAvailableFlags = 0x5B000006;
    StartLevel();
    EXPECT_TRUE(SendCmdString(u"g15", u"skip_btn"));
    EXPECT_EQ(g->GetUnsolvedCount(), 0);
    EXPECT_FALSE(g->IsInputConsumed());
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, 0u);
    EXPECT_EQ(g->CompleteGame(), 0u);
}

TEST_F(Game15, PropertyProtocolOfTheFamily) {
    CGGame15LevelObject* g = MakeBoard();
    StartLevel();
    // 39 inherited parameters plus 16 of this class. Index 39 opens the section, 54 closes it, and
    // 55 is out of range, so its name is null.
    EXPECT_EQ(g->GetParamCount(), 39 + 16);
    EXPECT_EQ(std::u16string(g->GetParamName(39)), u"Game15 Level Object");
    EXPECT_EQ(std::u16string(g->GetParamName(54)), u"__Game15 Level Object");
    EXPECT_EQ(g->GetParamName(55), nullptr);
    EXPECT_EQ(g->GetParamType(u"Game15 Level Object"), EPT_SECTION_BEGIN);
    EXPECT_EQ(g->GetParamType(u"__Game15 Level Object"), EPT_SECTION_END);

    // A float for an int row goes to the base, which changes nothing.
    const std::vector<int32_t> dealt = Tiles(g);
    // A float sent to an int field is refused; the rows and the deal stay as they were.
    testsupport::SFloatValue f(4.0f);
    EXPECT_FALSE(g->SetParam(u"m_nRows", f));
    EXPECT_EQ(g->m_nRows, 3);
    EXPECT_EQ(Tiles(g), dealt);

    // The button reads true and deals again whatever the value.
    CEditParamValue button;
    ASSERT_TRUE(g->GetParam(u"m_btnReset", button));
    EXPECT_EQ(button.m_nType, EPT_BOOL);
    EXPECT_TRUE(button.m_blValue);
    // Seeding fixes the new deal, so it differs from the first one the same way on every run.
    SeedRandom(99);
    CEditParamValue any;
    any.m_nType = EPT_INT;
    // The value's type and contents are ignored; any set of the button redeals.
    EXPECT_TRUE(g->SetParam(u"m_btnReset", any));
    EXPECT_NE(Tiles(g), dealt);
    EXPECT_GT(g->GetUnsolvedCount(), 0);

    // Setting a picture or a sound name loads it at once.
    EXPECT_EQ(Draw(), 0);
    CEditParamValue name;
    name.SetFileName(Picture("set.png", 96, 96).c_str(), nullptr, 0);
    EXPECT_TRUE(g->SetParam(u"m_strStateTexFilename", name));
    // Nothing was drawn before the picture existed; setting the name loads it at once, so draw
    // calls appear immediately.
    EXPECT_EQ(Draw(), 8);
    name.SetFileName(SoundFile("set.wav").c_str(), nullptr, 0);
    EXPECT_TRUE(g->SetParam(u"m_strSndFilename", name));
    EXPECT_NE(g->PeekSound(), nullptr);

    // The picture and sound filters.
    // Description and pattern pairs, each ended by a NUL, closed by an empty text.
    static constexpr char16_t kImage[] = u"Image files (*.jpg, *.png)\0*.jpg;*.png\0All files *.*\0*.*\0";
    static constexpr char16_t kSound[] =
        u"Sound files (*.ogg, *.mp3, *.wav)\0*.ogg;*.mp3;*.wav\0All files *.*\0*.*\0";
    // std::size counts the literal's own terminating NUL, so the string ends with two NULs: the
    // last pattern's and the closing empty text.
    const std::u16string image(kImage, std::size(kImage));
    const std::u16string sound(kSound, std::size(kSound));
    EXPECT_EQ(std::u16string(kMiniGameImageFilter, std::size(kMiniGameImageFilter)), image);
    EXPECT_EQ(std::u16string(kMiniGameSoundFilter, std::size(kMiniGameSoundFilter)), sound);
    // All three file parameters report EPT_FILE_NAME, and each carries the filter for its kind.
    for (const auto& [name, filter] :
         {std::pair{u"m_strStateTexFilename", image}, std::pair{u"m_strOverTexFilename", image},
          std::pair{u"m_strSndFilename", sound}}) {
        CEditParamValue v;
        ASSERT_TRUE(g->GetParam(name, v));
        EXPECT_EQ(v.m_nType, EPT_FILE_NAME);
        EXPECT_EQ(std::u16string(v.m_strFilter.GetText(), static_cast<size_t>(v.m_strFilter.GetLength())),
                  filter);
    }
}

TEST_F(Game15, VibrationMovesTheQuadsByTheSeededDraws) {
    CGGame15LevelObject* g = MakeBoard();
    g->m_strStateTexFilename.Assign(Picture("board.png", 96, 96).c_str());
    // Fractional coordinates make the whole-pixel rounding visible in the expected vertices.
    g->m_vPos = CGVec3{100.3f, 100.6f, 0};
    g->PrecacheResources(Renderer(), Sound());
    StartLevel();
    ASSERT_EQ(Draw(), 8);
    const std::vector<CVertexCT1> still = LastQuad();
    ASSERT_EQ(still.size(), 4u);

    g->m_fVibroTime = 5.0f;
    for (uint32_t seed : {1u, 7u, 12345u}) {
        SeedRandom(seed);
        // Repeats the two draws the vibration makes, in the same order, to predict the x and y
        // offsets. A draw of 16384 gives an offset of 0.
        const float dx = static_cast<float>(RandomValue()) / 16384.0f - 1.0f;
        const float dy = static_cast<float>(RandomValue()) / 16384.0f - 1.0f;
        // Reseeding makes Draw consume the same two draws just taken.
        SeedRandom(seed);
        ASSERT_EQ(Draw(), 8);
        const std::vector<CVertexCT1> shaken = LastQuad();
        // The last cell's left edge before the renderer's whole-pixel rounding.
        const float left = g->m_vPos.x + 2 * kCell + dx;
        const float top = g->m_vPos.y + 2 * kCell + dy;
        // Truncated to a whole pixel, then shifted half a pixel. With dx = 0.3, left = 100.3 + 60
        // + 0.3 = 160.6, which gives 159.5.
        EXPECT_FLOAT_EQ(shaken[1].x, static_cast<float>(TruncToInt32(left)) - 0.5f) << seed;
        EXPECT_FLOAT_EQ(shaken[1].y, static_cast<float>(TruncToInt32(top)) - 0.5f) << seed;
    }
    // With no vibration time left, the quad returns to its unshaken place.
    g->m_fVibroTime = 0.0f;
    Draw();
    EXPECT_FLOAT_EQ(LastQuad()[1].x, still[1].x);
}

TEST_F(Game15, TheFactoryMakesEveryClassWithItsTypeName) {
    const std::pair<int32_t, const char16_t*> classes[] = {
        {9, u"Game 15"},     {11, u"Game Catalog"},   {12, u"Game Triplets"},
        {18, u"Game Eight"}, {24, u"Game Simple 15"}, {46, u"Game DirectTriplets"},
    };
    for (const auto& [id, name] : classes) {
        // Each id must build an object reporting the same id, and the id must map to the listed
        // name. The object is cleaned up before its reference is released.
        CGLevelObject* object = CGLevelObject::CreateObject(id);
        ASSERT_NE(object, nullptr) << id;
        EXPECT_EQ(object->GetCLSID(), id);
        EXPECT_EQ(std::u16string(CGLevelObject::GetObjectTypeName(id)), name);
        object->CleanUp();
        object->Release();
    }
}

TEST_F(Game15, ClicksFoundByASearchSolveTheShuffledBoard) {
    CGGame15LevelObject* g = MakeBoard();
    g->m_strSndFilename.Assign(SoundFile("slide.wav").c_str());
    ASSERT_TRUE(g->LoadSounds());
    StartLevel();
    ASSERT_GT(g->GetUnsolvedCount(), 0);
    // Input is consumed only while the board is unsolved.
    EXPECT_TRUE(g->IsInputConsumed());

    // A tile away from the empty cell, and a press without a hover, are refused.
    const int32_t e = g->GetEmptyCell();
    // Cell 0 is used unless it is the hole, in which case cell 8 is used. The check runs only when
    // that cell is not beside the empty one.
    const int32_t far = e == 0 ? 8 : 0;
    if (!g->IsNextToEmpty(far)) {
        Move(CentreX(far), CentreY(far));
        EXPECT_EQ(g->GetHoverCell(), -1);
        EXPECT_FALSE(g->OnMouseLBtnDown(CentreX(far), CentreY(far), 0));
    }
    const std::vector<int32_t> moves = Solution(g);
    ASSERT_FALSE(moves.empty());
    // Leaving clears the hover, so even a legal first move's press is refused.
    g->OnMouseLeave(0, 0, 0);
    EXPECT_FALSE(g->OnMouseLBtnDown(CentreX(moves[0]), CentreY(moves[0]), 0));

    for (size_t i = 0; i < moves.size(); ++i) {
        Click(CentreX(moves[i]), CentreY(moves[i]));
        if (i + 1 < moves.size()) {
            // Each click except the last moves the hole onto the clicked cell, and the unsolved
            // count tracks the recount from the board. The last click solves, so the hole becomes
            // -1.
            EXPECT_EQ(g->GetEmptyCell(), moves[i]);
            EXPECT_EQ(g->GetUnsolvedCount(), Misplaced(g));
            EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, 0u);
        }
    }
    EXPECT_EQ(g->GetUnsolvedCount(), 0);
    EXPECT_EQ(g->GetEmptyCell(), -1);
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_FALSE(g->IsInputConsumed());
}

TEST_F(Game15, EdgesClampToTheLastColumnAndRow) {
    CGGame15LevelObject* g = MakeBoard();
    const struct {
        float x, y;
        int32_t cell;
    } cases[] = {{kX + 90, kY + 90, 8}, {kX + 90, kY, 2}, {kX, kY + 90, 6}, {kX + 29.9f, kY, 0},
                 {kX + 30, kY + 30, 4}, {kX - 1, kY, -1}, {kX, kY + 91, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(g->CellAt(c.x, c.y), c.cell) << c.x << ", " << c.y;
    // The hit test takes the edges; its depth adds the rect's z to the position's.
    g->m_rcGame.z = 5;
    float depth = 0;
    EXPECT_TRUE(g->HitTest(kX + 90, kY + 90, &depth));
    // 105 is the rect's z of 5 added to the position's z, which the expected value implies is 100.
    EXPECT_FLOAT_EQ(depth, 105);
    EXPECT_FALSE(g->HitTest(kX + 91, kY, &depth));
}

TEST_F(Game15, BoardsThatCannotBeShuffledStaySolvedAndTheSkipCompletes) {
    // A single cell, a zero count and a negative count each leave Shuffle with nothing moved.
    const struct { int32_t rows, cols, replacing; } cases[] = {{1, 1, 20}, {3, 3, 0}, {2, 2, -5}};
    for (const auto& c : cases) {
        CGGame15LevelObject* g = MakeBoard();
        g->m_nRows = c.rows;
        g->m_nCols = c.cols;
        g->m_nReplacingCount = c.replacing;
        g->Shuffle();
        EXPECT_EQ(g->GetUnsolvedCount(), 0) << c.rows << "x" << c.cols;
        EXPECT_FALSE(g->IsInputConsumed());
        EXPECT_FALSE(g->OnMouseLBtnDown(kX + 1, kY + 1, 0));
        EXPECT_TRUE(SendCmd(u"g15", kMiniGameCmdDoSkip));
        EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
        cur->RemoveChild(g);
    }
    // No cells: the skip does nothing, not even complete.
    CGGame15LevelObject* g = MakeBoard();
    // Zero rows give no cells; the skip is accepted but does not complete.
    g->m_nRows = 0;
    EXPECT_TRUE(SendCmd(u"g15", kMiniGameCmdDoSkip));
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, 0u);
}

TEST_F(Game15, ASavedGameReloadsUnshuffledAndTheRestOfTheMovesSolveIt) {
    CGGame15LevelObject* g = MakeBoard();
    StartLevel();
    const std::vector<int32_t> moves = Solution(g);
    ASSERT_GE(moves.size(), 2u);
    // Half the moves are played before saving, and the rest are played on the reloaded copy.
    const size_t half = moves.size() / 2;
    for (size_t i = 0; i < half; ++i)
        Click(CentreX(moves[i]), CentreY(moves[i]));
    auto* back = SaveAndReload<CGGame15LevelObject>(u"g15");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Tiles(back), Tiles(g));
    EXPECT_EQ(back->GetEmptyCell(), g->GetEmptyCell());
    EXPECT_EQ(back->GetUnsolvedCount(), g->GetUnsolvedCount());
    for (size_t i = half; i < moves.size(); ++i) {
        back->OnMouseOver(CentreX(moves[i]), CentreY(moves[i]), 0);
        // The reload must accept each remaining move after its hover, proving the saved board and
        // hole are the live ones.
        EXPECT_TRUE(back->OnMouseLBtnDown(CentreX(moves[i]), CentreY(moves[i]), 0)) << i;
    }
    EXPECT_EQ(back->GetUnsolvedCount(), 0);
    EXPECT_EQ(back->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(Game15, CutOrHostileRecordsAreRefused) {
    CGGame15LevelObject* g = MakeBoard();
    StartLevel();
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGame15LevelObject::Load");
    // The arrangement's count sits before its nine ids, the empty cell and the unsolved count.
    const size_t countAt = record.size() - 8 - 9 * 4 - 4;
    ExpectHostileCountsRefused(record, countAt);
    // A tile id outside the board, an empty cell outside -1..8.
    EXPECT_FALSE(Reads(Patched(record, countAt + 4, 9)));
    EXPECT_FALSE(Reads(Patched(record, countAt + 4, -1)));
    // record.size() - 8 is the empty cell: 9 and -2 are refused, while -1, the solved value, is
    // read.
    EXPECT_FALSE(Reads(Patched(record, record.size() - 8, 9)));
    EXPECT_FALSE(Reads(Patched(record, record.size() - 8, -2)));
    EXPECT_TRUE(Reads(Patched(record, record.size() - 8, -1)));
}

TEST_F(Game15, AHugeReplacingCountInAnOldArrangementStillDealsInBoundedTime) {
    CGGame15LevelObject* g = MakeBoard();
    g->m_nReplacingCount = 0x7FFFFFFF;
    // The record is saved before any deal, so loading must shuffle with the huge count.
    const Bytes record = Record(*g); // no arrangement yet: the load deals
    CGLevelObject* o = ReadRecord(record);
    ASSERT_NE(o, nullptr);
    EXPECT_GT(static_cast<CGGame15LevelObject*>(o)->GetUnsolvedCount(), 0);
    o->CleanUp();
    o->Release();
    // A shuffle makes one draw a try and at most 64 tries a cell, 4096 on a small board and about a
    // million on the largest; a count below that is kept as it stands.
    const struct {
        // The draws column gives the expected limits. 100 x 100 gives 64 * 10000 = 640000. 256 x
        // 256 would give 4194304 and is held to 1 << 20. On 3 x 3, 4096 rather than 64 * 9 = 576.
        int32_t rows, cols, replacing, draws;
    } cases[] = {
        {3, 3, 0x7FFFFFFF, 4096},
        {3, 3, -1, 0},
        {3, 3, 5000, 4096},
        {3, 3, 20, 20},
        {100, 100, 0x7FFFFFFF, 640000},
        {256, 256, 0x7FFFFFFF, 1 << 20},
    };
    for (const auto& c : cases) {
        g->m_nRows = c.rows;
        g->m_nCols = c.cols;
        g->m_nReplacingCount = c.replacing;
        SeedRandom(11);
        g->Shuffle();
        // Counts draws since seed 11, looking one past the largest expected count.
        EXPECT_EQ(DrawsSince(11, (1 << 20) + 1), c.draws) << c.rows << "x" << c.cols << " " << c.replacing;
    }
}

TEST_F(Game15, OlderRecordsKeepTheDefaultsAndAShortArrangementIsDealtAgain) {
    CGGame15LevelObject* g = MakeBoard();
    // Writes the base object's own save, then the fields every version shares, with the version
    // number passed in.
    const auto BaseThen = [&](events_test::CRecordBuilder& b, int32_t version) {
        g->CGLevelObject::Save(b.File());
        b.Int32(version).String(u"old").Float32(1).Float32(2).Float32(3);
        b.Float32(0).Float32(0).Float32(90).Float32(90).Float32(0);
        b.String(u"").String(u"").Int32(3).Int32(3).Float32(32).Float32(32);
    };
    {
        events_test::CRecordBuilder b;
        BaseThen(b, 1);
        CGLevelObject* o = ReadRecord(b.GetBytes());
        ASSERT_NE(o, nullptr);
        auto* old = static_cast<CGGame15LevelObject*>(o);
        EXPECT_FALSE(old->m_strSndFilename.HasText());
        // Version 1 stops before the later fields, so each keeps its default: no sound, empty cell
        // at 0, 0, a count of 20, and the empty tile shown.
        EXPECT_EQ(old->m_nEmptyRow, 0);
        EXPECT_EQ(old->m_nEmptyCol, 0);
        EXPECT_EQ(old->m_nReplacingCount, 20);
        EXPECT_TRUE(old->m_blShowEmptyTile);
        // No arrangement: dealt again.
        EXPECT_EQ(old->GetArrangement().GetCount(), 9u);
        EXPECT_GT(old->GetUnsolvedCount(), 0);
        o->CleanUp();
        o->Release();
    }
    {
        // Version 4 with an arrangement of two ids: dealt again, never read past.
        events_test::CRecordBuilder b;
        BaseThen(b, 4);
        // An arrangement count of 2 followed by two ids and two more ints. The short arrangement
        // is dropped and a full 9-cell one is dealt instead.
        b.String(u"").Int32(2).Int32(0).Int32(1).Int32(8).Int32(0);
        CGLevelObject* o = ReadRecord(b.GetBytes());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(static_cast<CGGame15LevelObject*>(o)->GetArrangement().GetCount(), 9u);
        o->CleanUp();
        o->Release();
    }
}
