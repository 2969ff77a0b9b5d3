// Disjoint line: selection and arrows, the move rule, walking back, completion, commands, graph
// editing, saved games that keep refusing crossings, and damaged records.
#include "engine/effects/general_particle_system.h"
#include "engine/effects/particle_system.h"
#include "engine/minigames/common/geometry_button.h"
#include "engine/minigames/grid_buttons/game_disjoint_line_level_object.h"
#include "tests/engine/minigames/draw_checks.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>
#include <limits>

using namespace minigametest;
using DL = CGGameDisjointLineLevelObject;

namespace {

constexpr float kX = 300.0f;
constexpr float kY = 300.0f;
constexpr float kReach = 20.0f;
const CGVec2 kArrows[4] = {{-kReach, 0}, {0, -kReach}, {kReach, 0}, {0, kReach}};

// A plus: 0 centre, 1 left, 2 up, 3 right, 4 down. Token "a" walks 1 -> 2 through the centre;
// token "b" stands on its end node 4.
class DisjointLine : public CMiniGameTest {
protected:
    DL* MakeGame() {
        auto* g = Place<DL>(10021, u"line");
        g->m_vPos = CGVec3{kX, kY, 0.0f};
        const CGVec2 at[5] = {{0, 0}, {-60, 0}, {0, -60}, {60, 0}, {0, 60}};
        for (const CGVec2& p : at)
            g->AddNode(p.x, p.y);
        for (int32_t n = 1; n < 5; ++n)
            g->AddEdge(0, n);
        g->UpdateNeighbors();
        AddToken(*g, u"a", 1, 2, 0xFFFF0000u);
        AddToken(*g, u"b", 4, 4, 0xFF0000FFu);
        for (int32_t d = 0; d < 4; ++d) {
            CGExpSimpleGeometryR* arrow =
                turningtest::Square(Renderer(), 6.0f, u"arrow", kArrows[d].x, kArrows[d].y);
            g->PeekButton(d)->SetGeometry(CGButton::State_Normal, arrow);
            arrow->Release();
        }
        g->m_fSpeedMove = 10.0f;
        StartLevel();
        return g;
    }
    void AddToken(DL& g, const char16_t* name, int32_t start, int32_t end, uint32_t colour) {
        DL::CControl& t = *g.Control(g.AddToken(start, end, colour));
        t.m_strID.Assign(name);
        t.m_pGeomNorm =
            TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 10.0f, u"token"));
        t.m_pGeomSel =
            TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 10.0f, u"token_sel"));
    }
    static int32_t Token(DL& g, const char16_t* name) {
        for (int32_t i = 0; i < g.GetControlCount(); ++i)
            if (g.Control(i)->m_strID.Compare(name) == 0) return i;
        return -1;
    }
    static int32_t At(DL& g, const char16_t* name) { return g.Control(Token(g, name))->nCurNode; }
    void ClickToken(DL& g, const char16_t* name) {
        const CGVec2 p = g.Node(At(g, name))->m_vPos;
        Click(kX + p.x, kY + p.y);
    }
    // Clicks the arrow of the selected token and lets the move finish.
    void Arrow(DL& g, int32_t d) {
        const CGVec2 p = g.Node(g.Control(g.GetSelected())->nCurNode)->m_vPos;
        Click(kX + p.x + kArrows[d].x, kY + p.y + kArrows[d].y);
        for (int i = 0; i < 20 && g.IsAnimating() && !g.IsSolved(); ++i)
            Tick(0.05f);
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(DisjointLine, SelectionShowsOnlyAllowedArrowsAndPlayWalksToTheEnd) {
    DL* g = MakeGame();
    ClickToken(*g, u"a");
    ASSERT_EQ(g->GetSelected(), Token(*g, u"a"));
    EXPECT_TRUE(g->AreArrowsShown());
    const bool allowed[4] = {false, false, true, false};
    for (int32_t d = 0; d < 4; ++d)
        EXPECT_EQ(g->IsEnabledDirection(d), allowed[d]) << d;
    Arrow(*g, DL::Dir_Right);
    EXPECT_EQ(At(*g, u"a"), 0);
    EXPECT_TRUE(g->AreArrowsShown());
    EXPECT_FALSE(Done(g));
    // Back along the last edge takes it off again and uncolours the node left behind.
    Arrow(*g, DL::Dir_Left);
    EXPECT_EQ(At(*g, u"a"), 1);
    EXPECT_TRUE(g->Control(Token(*g, u"a"))->trail.empty());
    EXPECT_FALSE(g->FindEdge(0, 1)->blOccupied);
    EXPECT_EQ(g->Node(0)->dwColor, 0u);
    Arrow(*g, DL::Dir_Right);
    Arrow(*g, DL::Dir_Up);
    EXPECT_EQ(At(*g, u"a"), 2);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetSelected(), -1);
    // Clicks are ignored once solved.
    ClickToken(*g, u"b");
    EXPECT_EQ(g->GetSelected(), -1);
}

TEST_F(DisjointLine, OccupiedNodesAndOtherTrailsAreRefused) {
    DL* g = MakeGame();
    ClickToken(*g, u"a");
    Arrow(*g, DL::Dir_Right); // a on the centre
    ClickToken(*g, u"b");
    EXPECT_FALSE(g->CanMove(DL::Dir_Up)) << "a stands on the centre";
    ClickToken(*g, u"a");
    Arrow(*g, DL::Dir_Right); // a on 3, its trail runs through the centre
    ClickToken(*g, u"b");
    EXPECT_FALSE(g->CanMove(DL::Dir_Up)) << "a's trail runs through the centre";
    Arrow(*g, DL::Dir_Up);
    EXPECT_EQ(At(*g, u"b"), 4);
    // Back along a's last edge frees the centre's right side but its left side is still a's.
    ClickToken(*g, u"a");
    Arrow(*g, DL::Dir_Left);
    ClickToken(*g, u"b");
    EXPECT_FALSE(g->CanMove(DL::Dir_Up));
}

TEST_F(DisjointLine, ASavedGameKeepsItsTrailsAndStillRefusesCrossings) {
    DL* g = MakeGame();
    ClickToken(*g, u"a");
    Arrow(*g, DL::Dir_Right);
    Arrow(*g, DL::Dir_Right); // a on 3 with the trail 1-0-3
    auto* back = SaveAndReload<DL>(u"line");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(At(*back, u"a"), 3);
    EXPECT_EQ(back->Control(Token(*back, u"a"))->trail.size(), 2u);
    EXPECT_TRUE(back->FindEdge(0, 1)->blOccupied);
    EXPECT_TRUE(back->FindEdge(0, 3)->blOccupied);
    EXPECT_EQ(back->Node(0)->dwColor, 0xFFFF0000u);
    back->SelectToken(Token(*back, u"b"));
    EXPECT_FALSE(back->CanMove(DL::Dir_Up));
    // a walks home and on to its end in the read level.
    back->SelectToken(Token(*back, u"a"));
    EXPECT_TRUE(back->CanMove(DL::Dir_Left));
    back->MoveSelected(DL::Dir_Left);
    back->MoveSelected(DL::Dir_Up);
    EXPECT_TRUE(back->IsSolved());
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(DisjointLine, Commands) {
    DL* g = MakeGame();
    ClickToken(*g, u"a");
    Arrow(*g, DL::Dir_Right);
    EXPECT_TRUE(SendCmdString(u"line", u"SKIP_BTN"));
    EXPECT_FALSE(g->IsSolved()) << "skip strings are compared exactly";
    EXPECT_TRUE(SendCmdString(u"line", u"ReSeT"));
    EXPECT_EQ(At(*g, u"a"), 1);
    EXPECT_FALSE(g->FindEdge(0, 1)->blOccupied);
    EXPECT_EQ(g->GetSelected(), Token(*g, u"a")) << "reset keeps the selection";
    EXPECT_TRUE(SendCmdString(u"line", u"skip_btn"));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(At(*g, u"a"), 2);
    EXPECT_TRUE(Done(g));
}

TEST_F(DisjointLine, VisibilityByName) {
    DL* g = MakeGame();
    struct Case {
        const char* label;
        const char16_t* command;
        const char16_t* name;
        bool aVisible, bVisible;
    };
    const Case cases[] = {
        {"hide a", u"unvisible", u"a", false, true}, {"hide nobody", u"unvisible", u"nobody", false, true},
        {"show a", u"visible", u"a", true, true},    {"hide B", u"unvisible", u"B", true, true},
        {"hide b", u"unvisible", u"b", true, false},
    };
    for (const Case& c : cases) {
        auto e = MakeEvent<CGCmdStringEvent>(EGLEID_CmdStringEvent, EGEFA_Current);
        e->m_strCmdID.Assign(c.command);
        e->m_strSecondCmdID.Assign(c.name);
        e->SetLOID(u"line");
        vm->SendEvent(e.Get(), cur.Get());
        EXPECT_EQ(g->Control(Token(*g, u"a"))->m_blVisible, c.aVisible) << c.label;
        EXPECT_EQ(g->Control(Token(*g, u"b"))->m_blVisible, c.bVisible) << c.label;
    }
}

TEST_F(DisjointLine, GraphEditing) {
    DL* g = MakeGame();
    EXPECT_EQ(g->AddArrayElement(u"m_arrNodes"), 1);
    EXPECT_EQ(g->Node(5)->m_nID, 5);
    EXPECT_TRUE(g->InsertArrayElement(u"m_arrNodes", 2));
    EXPECT_EQ(g->Node(2)->m_nID, 0);
    EXPECT_EQ(std::u16string(g->Node(2)->GetDisplayText()), u" -> "); // no neighbours
    EXPECT_EQ(g->GetArraySize(u"m_arrNodes"), 7);
    EXPECT_FALSE(g->RemoveArrayElement(u"m_arrControls", 2));
    EXPECT_TRUE(g->RemoveArrayElement(u"m_arrNodes", 2));
    EXPECT_TRUE(g->RemoveArrayElement(u"m_arrNodes", 5));
    EXPECT_EQ(std::u16string(g->Node(0)->GetDisplayText()), u" -> 1 2 3 4 ");

    auto* e = Place<DL>(10021, u"edit");
    // A tie of |dx| and |dy| is vertical.
    e->AddNode(0, 0);
    e->AddNode(10, 10);
    e->AddEdge(0, 1);
    e->UpdateNeighbors();
    EXPECT_EQ(e->Node(0)->m_nVertex[DL::Dir_Down], 1);
    EXPECT_EQ(e->Node(1)->m_nVertex[DL::Dir_Up], 0);
    // Two right neighbours: the last one's own pass wins, whatever the edge order.
    for (bool swapped : {false, true}) {
        e->ClearArray(u"m_arrNodes");
        e->m_arrEdges.clear();
        e->AddNode(0, 0);
        e->AddNode(50, 0);
        e->AddNode(60, 5);
        e->AddEdge(0, swapped ? 2 : 1);
        e->AddEdge(0, swapped ? 1 : 2);
        e->UpdateNeighbors();
        EXPECT_EQ(e->Node(0)->m_nVertex[DL::Dir_Right], 2) << swapped;
    }
    // Mode switches.
    CEditParamValue on, off;
    on.m_nType = off.m_nType = EPT_BOOL;
    on.m_blValue = true;
    ASSERT_TRUE(e->SetParam(u"m_blCreateEdgeMode", on));
    EXPECT_TRUE(e->m_blEditingMode);
    ASSERT_TRUE(e->SetParam(u"m_blEditingMode", off));
    EXPECT_FALSE(e->m_blCreateEdgeMode);
    ASSERT_TRUE(e->SetParam(u"m_blEditingMode", on));
    EXPECT_FALSE(e->m_blCreateEdgeMode);
}

TEST_F(DisjointLine, DamagedRecordsAreRefused) {
    DL* g = MakeGame();
    ClickToken(*g, u"a");
    Arrow(*g, DL::Dir_Right);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameDisjointLineLevelObject::Load");
    // The node count: 5, then the first node's version 1 and ID 0.
    const int32_t pattern[3] = {5, 1, 0};
    const auto* p = reinterpret_cast<const uint8_t*>(pattern);
    auto it = std::search(record.begin(), record.end(), p, p + sizeof(pattern));
    ASSERT_NE(it, record.end());
    const size_t nodes = static_cast<size_t>(it - record.begin());
    ExpectHostileCountsRefused(record, nodes);
    // A token start node outside the graph is refused: the first token's current node follows
    // its name and visibility byte.
    const size_t firstToken = nodes + 4 + 5 * 32 + 4;
    EXPECT_FALSE(Reads(Patched(record, firstToken + 4 + 4 + 2 + 1, 99)));
    EXPECT_TRUE(Reads(Patched(record, firstToken + 4 + 4 + 2 + 1, 3)));
}

} // namespace

namespace {

TEST_F(DisjointLine, AnUpdateOrdersTokensByDepthAndASaveKeepsThatOrder) {
    DL* g = MakeGame();
    // b (on the lowest node) was added after a; put it first, then let a tick pass.
    ASSERT_TRUE(g->SwapArrayElements(u"m_arrControls", 0, 1));
    ASSERT_EQ(Token(*g, u"b"), 0);
    ClickToken(*g, u"b");
    Tick(0.01f);
    EXPECT_EQ(Token(*g, u"a"), 0);
    EXPECT_EQ(Token(*g, u"b"), 1);
    EXPECT_EQ(g->GetSelected(), 1) << "the selection follows its token";
    const Bytes once = Record(*g);
    auto* again = static_cast<DL*>(ReadRecord(once));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Token(*again, u"a"), 0);
    EXPECT_EQ(Token(*again, u"b"), 1);
    again->CleanUp();
    again->Release();
}

TEST_F(DisjointLine, DrawingLeavesTheSavedGameTheOrderHoverAndSelectionAsTheyAre) {
    enum EState {
        Fresh,
        OutOfDepthOrder,
        Moving
    };
    RegisterParticleSystemClasses();
    for (const EState state : {Fresh, OutOfDepthOrder, Moving}) {
        SCOPED_TRACE(state);
        DL* g = MakeGame();
        // Coloured nodes, the ring under the selection and the effect of b (on its end node, saved
        // with its colour while the game faded) are drawn as well.
        g->m_pGeomNode = TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 8.0f, u"node"));
        g->m_pGeomCircle =
            TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 25.0f, u"ring"));
        auto effect = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, Renderer()));
        effect->SetSaveDynamicParams(true);
        effect->SetAlpha(0.5f);
        g->Control(Token(*g, u"b"))->m_pTruePosPS = effect;
        if (state == OutOfDepthOrder) {
            // b stands lower than a but comes first; a is hovered, b selected.
            ASSERT_TRUE(g->SwapArrayElements(u"m_arrControls", 0, 1));
            ClickToken(*g, u"b");
            const CGVec2 p = g->Node(At(*g, u"a"))->m_vPos;
            Move(kX + p.x, kY + p.y);
            ASSERT_EQ(g->GetHovered(), Token(*g, u"a"));
        } else if (state == Moving) {
            ClickToken(*g, u"a");
            const CGVec2 p = g->Node(At(*g, u"a"))->m_vPos;
            Click(kX + p.x + kArrows[DL::Dir_Right].x, kY + p.y + kArrows[DL::Dir_Right].y);
            ASSERT_TRUE(g->IsAnimating());
        }
        const int32_t selected = g->GetSelected(), hovered = g->GetHovered(), first = Token(*g, u"a");
        ExpectDrawingKeepsTheRecord([&] { return Record(*g); }, [&] { Draw(); });
        EXPECT_EQ(g->GetSelected(), selected);
        EXPECT_EQ(g->GetHovered(), hovered);
        EXPECT_EQ(Token(*g, u"a"), first);
        // The update gives the effect the object's alpha.
        Tick(0.01f);
        EXPECT_FLOAT_EQ(effect->GetAlpha(), 1.0f);
        g->CleanUp();
        cur->RemoveChild(g);
    }
}

TEST_F(DisjointLine, AVersionOneTokenLoadsUnnamedAndVisible) {
    DL* g = MakeGame();
    g->Control(0)->m_blVisible = false;
    Bytes record = Record(*g);
    const int32_t pattern[3] = {5, 1, 0};
    const auto* p = reinterpret_cast<const uint8_t*>(pattern);
    const size_t nodes = static_cast<size_t>(
        std::search(record.begin(), record.end(), p, p + sizeof(pattern)) - record.begin());
    const size_t firstToken = nodes + 4 + 5 * 32 + 4;
    // Drop the name ("a": count and one unit) and the visibility byte; mark the record version 1.
    record.erase(record.begin() + static_cast<std::ptrdiff_t>(firstToken + 4),
                 record.begin() + static_cast<std::ptrdiff_t>(firstToken + 4 + 6 + 1));
    record = Patched(record, firstToken, 1);
    auto* old = static_cast<DL*>(ReadRecord(record));
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(old->Control(0)->m_strID.HasText());
    EXPECT_TRUE(old->Control(0)->m_blVisible);
    EXPECT_EQ(old->Control(0)->nCurNode, 1);
    EXPECT_TRUE(old->Control(1)->m_strID.Compare(u"b") == 0);
    old->CleanUp();
    old->Release();
}

} // namespace

namespace {

TEST_F(DisjointLine, NodesAndTokensAreEditedAsPropertyObjects) {
    DL* g = MakeGame();
    // The array hands out the elements themselves, each with a reference of its own.
    CEditParamValue element;
    ASSERT_TRUE(g->GetArrayElement(u"m_arrNodes", 3, element));
    auto* node = static_cast<DL::CGGraphNode*>(element.GetObject());
    ASSERT_EQ(node, g->Node(3));
    node->Release();
    EXPECT_FALSE(g->GetArrayElement(u"m_arrNodes", 5, element));
    EXPECT_EQ(node->GetParamCount(), 6);
    EXPECT_EQ(std::u16string(node->GetParamCaption(u"m_nLeftVertex")), u"Left Neighbour");
    CEditParamValue v;
    ASSERT_TRUE(node->GetParam(u"m_nLeftVertex", v));
    EXPECT_EQ(v.m_nValue, 0);
    v.m_nValue = 4;
    EXPECT_TRUE(node->SetParam(u"m_nBottomVertex", v));
    EXPECT_EQ(node->m_nVertex[DL::Dir_Down], 4);
    EXPECT_EQ(std::u16string(node->GetDisplayText()), u" -> 0 4 ");
    v.m_nType = EPT_FLOAT;
    EXPECT_FALSE(node->SetParam(u"m_nID", v));
    // The node last picked in editing is shown, never set (a saved level would not keep it).
    EXPECT_FALSE(SetInt(*g, u"m_nClickedNodeID", 0));
    EXPECT_EQ(g->m_nClickedNodeID, -1);
    ASSERT_TRUE(g->GetParam(u"m_nClickedNodeID", v));
    EXPECT_EQ(v.m_nValue, -1);

    ASSERT_TRUE(g->GetArrayElement(u"m_arrControls", Token(*g, u"a"), element));
    auto* token = static_cast<DL::CControl*>(element.GetObject());
    ASSERT_EQ(token, g->Control(Token(*g, u"a")));
    token->Release();
    EXPECT_EQ(token->GetParamCount(), 9);
    EXPECT_EQ(token->GetParamObjectClassID(u"m_pTruePosPS"), 1);
    EXPECT_EQ(token->GetParamObjectClassID(u"m_pGeomOver"), 768);
    // The node row sets the start and the current node and reads the current one.
    const struct {
        const char16_t* name;
        int32_t type;
        bool taken;
    } wrongTypes[] = {
        {u"m_strID", EPT_INT, true},      {u"m_nCurNode", EPT_FLOAT, true},   {u"m_dwColor", EPT_INT, true},
        {u"m_pGeomNorm", EPT_INT, false}, {u"m_pTruePosPS", EPT_BOOL, false}, {u"m_nowhere", EPT_INT, false},
    };
    for (const auto& c : wrongTypes) {
        CEditParamValue w;
        w.m_nType = c.type;
        w.m_nValue = 3;
        EXPECT_EQ(token->SetParam(c.name, w), c.taken) << Utf16ToUtf8(c.name);
    }
    EXPECT_EQ(token->nCurNode, 1) << "a value of another type changes nothing";
    testsupport::SIntValue node4(4);
    ASSERT_TRUE(token->SetParam(u"m_nCurNode", node4));
    EXPECT_EQ(token->nStartNode, 4);
    EXPECT_EQ(token->nCurNode, 4);
    // A new normal look is also the current one; an effect must be a particle system.
    CEditParamValue look;
    look.SetObject(token->m_pGeomSel);
    ASSERT_TRUE(token->SetParam(u"m_pGeomNorm", look));
    EXPECT_EQ(token->pCurGeom, token->m_pGeomSel);
    CEditParamValue effect;
    effect.SetObject(token->m_pGeomSel);
    EXPECT_FALSE(token->SetParam(u"m_pTruePosPS", effect));
    RegisterParticleSystemClasses();
    auto ps = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, Renderer()));
    effect.SetObject(ps.Get());
    EXPECT_TRUE(token->SetParam(u"m_pTruePosPS", effect));
    EXPECT_EQ(token->m_pTruePosPS, ps.Get());
    // Adding a token answers 1 and makes a token object.
    EXPECT_EQ(g->AddArrayElement(u"m_arrControls"), 1);
    EXPECT_EQ(g->GetControlCount(), 3);
    EXPECT_TRUE(g->InsertArrayElement(u"m_arrControls", 0));
    EXPECT_FALSE(g->InsertArrayElement(u"m_arrControls", 9));
    EXPECT_EQ(g->Control(0)->nCurNode, 0);
}

TEST_F(DisjointLine, GeometrySettersAndTheNodeWidenedBounds) {
    DL* g = MakeGame();
    // The circle's local rectangle places the arrows.
    CEditParamValue circle;
    auto ring = TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 25.0f, u"circle", 5.0f));
    circle.SetObject(ring.Get());
    ASSERT_TRUE(g->SetParam(u"m_pGeomCircle", circle));
    EXPECT_FLOAT_EQ(g->m_rcCircle.left, -20.0f);
    EXPECT_FLOAT_EQ(g->m_rcCircle.right, 30.0f);
    // Setting the node geometry loads the edge texture again: the trails are drawn from then on.
    ClickToken(*g, u"a");
    Arrow(*g, DL::Dir_Right);
    g->m_strTexEdgeFilename.Assign(Picture("edge.png", 8, 8).c_str());
    const int32_t without = Draw();
    CEditParamValue none;
    none.SetObject(nullptr);
    ASSERT_TRUE(g->SetParam(u"m_pGeomNode", none));
    EXPECT_EQ(Draw(), without + 1);
    CEditParamValue wrong;
    wrong.SetObject(g->PeekButton(0));
    EXPECT_FALSE(g->SetParam(u"m_pGeomCircle", wrong));
    // An alpha that is no number (a damaged record's) draws the same calls, transparent.
    for (const float alpha : {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1.0f}) {
        g->m_fAlphaFactor = alpha;
        EXPECT_EQ(Draw(), without + 1) << alpha;
    }
    g->m_fAlphaFactor = 1.0f;

    // Bounds: the game rect widened to every node, then moved by the position.
    g->m_rcGame = CGRect{-10.0f, -10.0f, 10.0f, 10.0f, 0.0f};
    g->Node(1)->m_vPos = CGVec2{-200.0f, 0.0f};
    CGRect rc;
    ASSERT_TRUE(g->GetBoundingRect(&rc, false));
    EXPECT_FLOAT_EQ(rc.left, kX - 200.0f);
    EXPECT_FLOAT_EQ(rc.top, kY - 60.0f);
    EXPECT_FLOAT_EQ(rc.right, kX + 60.0f);
    EXPECT_FLOAT_EQ(rc.bottom, kY + 60.0f);
    float depth = -1.0f;
    EXPECT_TRUE(g->HitTest(kX - 190.0f, kY, &depth));
    EXPECT_EQ(depth, 0.0f);
    EXPECT_FALSE(g->HitTest(kX - 201.0f, kY, &depth));
    EXPECT_FALSE(g->GetBoundingRect(nullptr, false));
}

// Little-endian bytes of the fields a state record carries.
struct SBytes {
    Bytes b;
    SBytes& I(int32_t v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        b.insert(b.end(), p, p + 4);
        return *this;
    }
    SBytes& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    SBytes& Str(const char16_t* text) {
        const std::u16string s(text);
        I(static_cast<int32_t>(s.size()));
        const auto* p = reinterpret_cast<const uint8_t*>(s.data());
        b.insert(b.end(), p, p + s.size() * 2);
        return *this;
    }
    SBytes& Trail(const std::vector<DL::SEdge>& edges) {
        I(static_cast<int32_t>(edges.size()));
        for (const DL::SEdge& e : edges)
            U8(e.blOccupied ? 1 : 0).I(e.nA).I(e.nB);
        return *this;
    }
    SBytes& Geometry(CGExpSimpleGeometryR* g) {
        I(g ? 1 : 0);
        if (g) {
            const Bytes r = turningtest::GeometryRecord(g);
            b.insert(b.end(), r.begin(), r.end());
        }
        return *this;
    }
};

TEST_F(DisjointLine, TheStateRecordEndsWithEachTokensPartInBothStreams) {
    DL* g = MakeGame();
    ClickToken(*g, u"a");
    Arrow(*g, DL::Dir_Right);
    CGMemFile main(256, GENERIC_READ | GENERIC_WRITE), second(64, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(g->SaveState(&main, &second));
    // Main stream, per token: version 1, name, visibility, current, start and end nodes, colour,
    // trail, true trail. Second stream: version 1, the three looks, the effect's presence word.
    SBytes mainTail, secondTail;
    for (int32_t i = 0; i < g->GetControlCount(); ++i) {
        const DL::CControl& t = *g->Control(i);
        mainTail.I(1).Str(t.m_strID.GetText()).U8(t.m_blVisible ? 1 : 0).I(t.nCurNode).I(t.nStartNode);
        mainTail.I(t.m_nEndNode).I(static_cast<int32_t>(t.m_dwColor)).Trail(t.trail).Trail(t.trueTrail);
        secondTail.I(1).Geometry(t.m_pGeomNorm).Geometry(t.m_pGeomSel).Geometry(t.m_pGeomOver).I(0);
    }
    const Bytes m(main.GetData(), main.GetData() + main.GetSize(false));
    const Bytes s(second.GetData(), second.GetData() + second.GetSize(false));
    ASSERT_GT(m.size(), mainTail.b.size());
    ASSERT_GT(s.size(), secondTail.b.size());
    EXPECT_TRUE(std::equal(mainTail.b.begin(), mainTail.b.end(),
                           m.end() - static_cast<std::ptrdiff_t>(mainTail.b.size())));
    EXPECT_TRUE(std::equal(secondTail.b.begin(), secondTail.b.end(),
                           s.end() - static_cast<std::ptrdiff_t>(secondTail.b.size())));
    // Read back: the trail's marks are rebuilt, and a cut token part is refused.
    main.Seek(0, SEEK_ORIGIN_BEGIN);
    second.Seek(0, SEEK_ORIGIN_BEGIN);
    CGLevelObject* copy = CGLevelObject::ReadObjectStateFromFile(&main, &second, Renderer(), Sound(), 0);
    ASSERT_NE(copy, nullptr);
    auto* back = static_cast<DL*>(copy);
    EXPECT_EQ(At(*back, u"a"), 0);
    EXPECT_TRUE(back->FindEdge(0, 1)->blOccupied);
    EXPECT_NE(back->Control(Token(*back, u"a"))->m_pGeomSel, nullptr);
    copy->CleanUp();
    copy->Release();
    CGMemFile cut(256, GENERIC_READ | GENERIC_WRITE), second2(64, GENERIC_READ | GENERIC_WRITE);
    cut.Write(m.data(), static_cast<uint32_t>(m.size() - 3));
    second2.Write(s.data(), static_cast<uint32_t>(s.size()));
    cut.Seek(0, SEEK_ORIGIN_BEGIN);
    second2.Seek(0, SEEK_ORIGIN_BEGIN);
    EXPECT_EQ(CGLevelObject::ReadObjectStateFromFile(&cut, &second2, Renderer(), Sound(), 0), nullptr);
}

} // namespace
