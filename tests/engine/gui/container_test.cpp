// The container: its rectangle, hit tests and the child under a point, mouse and keyboard routing,
// focus, ordering, copies, handlers, drawing through the renderer's world stack, and walks that
// survive handlers changing the tree.
#include "tests/engine/gui/gui_test_util.h"

#include "tests/engine/render/test_render_host.h"

#include <gtest/gtest.h>

using namespace DI20;
using namespace guitest;

namespace {

// A container kind whose children CopyFrom does not clone.
class CWndLike : public CGUIContainer3 {
public:
    // The class id set here is the only difference from the base container, and the CopyFrom test
    // below relies on that id alone to make CopyFrom leave the children out.
    CWndLike() { m_nCLSID = 2; }
};

// Returns the child IDs in index order, narrowed for comparison. GetChild hands back a counted
// reference, so each loop pass releases the child once its ID has been read.
std::vector<std::string> ChildIds(CGUIControl3* c) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < c->GetChildCount(); ++i) {
        CGUIControl3* child = c->GetChild(i);
        out.push_back(Narrow(child->GetID().GetText()));
        child->Release();
    }
    return out;
}

// Returns what FindChildEx finds at (x, y), or null when nothing is there. The reference the
// search added is dropped, so the pointer stays usable only while the container still holds that
// child.
CGUIControl3* Under(CGUIControl3* c, float x, float y) {
    CGUIControl3* found = c->FindChildEx(x, y);
    if (found) found->Release();
    return found;
}

} // namespace

TEST(GuiContainer, RectangleIsTheUnionOfTheChildren) {
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    CGRect r;
    ASSERT_TRUE(box->GetRect(r));
    // Summing all five fields checks that they are all zero at once. A fresh container has no
    // children to unite, and with nothing inside it even the origin is no hit.
    EXPECT_EQ(r.left + r.top + r.right + r.bottom + r.z, 0.0f);
    EXPECT_FALSE(box->HitTest(0, 0, nullptr, false));

    // Leaf a spans (0,0)-(10,10) at depth 4 and b spans (20,-5)-(30,5) at depth 2. The union takes
    // the smallest left and top and the largest right and bottom, giving (0,-5)-(30,10), and its z
    // reads 4.
    CTestLeaf* a = AddLeaf(box.get(), u"a", CGRect{0, 0, 10, 10, 0}, 4);
    AddLeaf(box.get(), u"b", CGRect{20, -5, 30, 5, 0}, 2);
    const CGRect& u = box->GetContainerRect();
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.top, -5);
    EXPECT_EQ(u.right, 30);
    EXPECT_EQ(u.bottom, 10);
    EXPECT_EQ(u.z, 4);
    // Moving the container to x 100 moves its hit tests with it: (105,5) is local (5,5), inside a.
    // The reported depth is the container's own z of 7, not a child's.
    box->SetPos(CGVec3{100, 0, 7});
    float depth = 0;
    EXPECT_TRUE(box->HitTest(105, 5, &depth, true));
    EXPECT_EQ(depth, 7.0f);
    // (115,5) is local (15,5): inside the union, but in the gap between a and b. So the union
    // rectangle alone is not enough for a hit; the test goes down to the children.
    EXPECT_FALSE(box->HitTest(115, 5, &depth, true));
    // Removing a leaves b alone, so the union's left becomes 20. A second removal of a, an index
    // past the end, a null child and the container itself are all refused.
    EXPECT_TRUE(box->RemoveChild(a));
    EXPECT_EQ(box->GetContainerRect().left, 20);
    EXPECT_FALSE(box->RemoveChild(a));
    EXPECT_FALSE(box->RemoveChildAt(5));
    EXPECT_FALSE(box->AddChild(nullptr));
    EXPECT_FALSE(box->AddChild(box.get()));
    // A control never holds its own ancestor.
    CGUIContainer3* inner = AddContainer(box.get(), u"inner");
    // box is the parent of inner, so adding box under inner would close a loop.
    EXPECT_FALSE(inner->AddChild(box.get()));
}

TEST(GuiContainer, ChildListOperations) {
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    AddLeaf(box.get(), u"a");
    AddLeaf(box.get(), u"b");
    // c is made here rather than through AddLeaf, so the test holds its own reference and releases
    // it after the last removal.
    auto* c = new CTestLeaf(u"c");
    // With two children, the valid insert positions are 0 to 2, where 2 appends. Positions 3 and
    // -1 are refused and c stays unattached.
    EXPECT_FALSE(box->InsertChild(3, c));
    EXPECT_FALSE(box->InsertChild(-1, c));
    EXPECT_TRUE(box->InsertChild(2, c));
    EXPECT_EQ(c->PeekParent(), box.get());
    // Swapping 0 and 2 turns a, b, c into c, b, a. Index 3 is past the end and is refused.
    EXPECT_TRUE(box->SwapChildren(0, 2));
    EXPECT_FALSE(box->SwapChildren(0, 3));
    EXPECT_EQ(ChildIds(box.get()), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(box->IndexOfChild(c), 0);
    EXPECT_EQ(box->IndexOfChild(nullptr), -1);
    EXPECT_EQ(box->GetChild(3), nullptr);
    EXPECT_EQ(box->GetChild(-1), nullptr);
    // These helpers find a child by its ID. An unknown ID gives false, 0 or null, and nothing
    // changes.
    EXPECT_TRUE(box->ShowChild(u"b", false));
    EXPECT_FALSE(box->IsChildVisible(u"b"));
    EXPECT_FALSE(box->ShowChild(u"zz", true));
    EXPECT_EQ(box->ModifyChildGUIFlags(u"b", GUI_FLAG_VISIBLE, 0) & GUI_FLAG_VISIBLE, GUI_FLAG_VISIBLE);
    EXPECT_EQ(box->ModifyChildGUIFlags(u"zz", 1, 0), 0);
    EXPECT_TRUE(box->SetChildText(u"a", u"hi"));
    EXPECT_EQ(Narrow(box->GetChildText(u"a")), "hi");
    EXPECT_EQ(box->GetChildText(u"zz"), nullptr);
    // Removing index 0 detaches c and clears its parent link. The test's own reference keeps c
    // alive until the Release.
    EXPECT_TRUE(box->RemoveChildAt(0));
    EXPECT_EQ(c->PeekParent(), nullptr);
    c->Release();
}

TEST(GuiContainer, NearestChildTakesThePress) {
    struct SCase {
        const char* name;
        float firstZ, secondZ;
        const char16_t* winner;
    };
    // Each case places two leaves over the same rectangle. The lower z wins, as in "nearer second"
    // where 3 beats 5, and on equal depths the child added later takes the press.
    const SCase cases[] = {
        {"nearer second", 5, 3, u"second"},
        {"nearer first", 3, 5, u"first"},
        {"equal depths: the later child", 4, 4, u"second"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOwned<CGUIContainer3> box(new CGUIContainer3);
        CTestLeaf* first = AddLeaf(box.get(), u"first", CGRect{0, 0, 10, 10, 0}, c.firstZ);
        CTestLeaf* second = AddLeaf(box.get(), u"second", CGRect{0, 0, 10, 10, 0}, c.secondZ);
        // The press reports 1, and the winning leaf also becomes the container's mouse child.
        EXPECT_EQ(box->OnMouseLBtnDown(5, 5, 0), 1);
        // The cases name the winner by its ID, so the narrowed text picks the pointer.
        CTestLeaf* winner = Narrow(c.winner) == "first" ? first : second;
        CTestLeaf* loser = winner == first ? second : first;
        EXPECT_EQ(winner->m_nPressed, 1);
        EXPECT_EQ(loser->m_nPressed, 0);
        EXPECT_EQ(box->PeekMouseChild(), winner);
    }
}

TEST(GuiContainer, MousePassesOverHiddenAndDeafChildren) {
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    // back is the farthest leaf, at z 9. hidden and deaf sit nearer but lose the visible and
    // WANT_UI flags, so the move falls through to back.
    CTestLeaf* back = AddLeaf(box.get(), u"back", CGRect{0, 0, 10, 10, 0}, 9);
    CTestLeaf* hidden = AddLeaf(box.get(), u"hidden", CGRect{0, 0, 10, 10, 0}, 1);
    CTestLeaf* deaf = AddLeaf(box.get(), u"deaf", CGRect{0, 0, 10, 10, 0}, 2);
    hidden->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    deaf->ModifyGUIFlags(GUI_FLAG_WANT_UI, 0);
    box->OnMouseMove(5, 5, 0);
    EXPECT_EQ(box->PeekMouseChild(), back);
    // FindChildEx works apart from mouse routing. At (105,5), local (5,5), it returns hidden, the
    // nearest at z 1, even though it is hidden. Once the container has moved, (5,5) lies outside
    // and nothing is found.
    box->SetPos(CGVec3{100, 0, 0});
    EXPECT_EQ(Under(box.get(), 105, 5), hidden);
    EXPECT_EQ(Under(box.get(), 5, 5), nullptr);
}

TEST(GuiContainer, ThePreviousMouseChildIsLeft) {
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    CTestLeaf* a = AddLeaf(box.get(), u"a", CGRect{0, 0, 10, 10, 0});
    CTestLeaf* b = AddLeaf(box.get(), u"b", CGRect{20, 0, 30, 10, 0});
    // The second move stays over a, so no leave fires. Moving to b then leaves a once and makes b
    // the mouse child.
    box->OnMouseMove(5, 5, 0);
    box->OnMouseMove(6, 5, 0);
    EXPECT_EQ(a->m_nLeft, 0);
    box->OnMouseMove(25, 5, 0);
    EXPECT_EQ(a->m_nLeft, 1);
    EXPECT_EQ(box->PeekMouseChild(), b);
    // (50,5) lies over neither leaf, so b gets its leave and the mouse child is cleared.
    box->OnMouseMove(50, 5, 0);
    EXPECT_EQ(b->m_nLeft, 1);
    EXPECT_EQ(box->PeekMouseChild(), nullptr);
    // Entering b again and then leaving the container passes the leave on to the current mouse
    // child, so b's count reaches 2.
    box->OnMouseMove(25, 5, 0);
    box->OnMouseLeave(0);
    EXPECT_EQ(b->m_nLeft, 2);
}

TEST(GuiContainer, ReleasesPostClicksWhenAsked) {
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    box->SetID(u"box");
    AddLeaf(box.get(), u"a", CGRect{0, 0, 10, 10, 0});
    CTestHandler h;
    h.Attach(box.get());
    // Without GUI_MSGEV_NEED_MOUSE_CLICK a release posts nothing to the handler.
    box->OnMouseLBtnUp(5, 5, 0);
    EXPECT_TRUE(h.m_arrMessages.empty());
    box->ModifyMsgEventFlags(0, GUI_MSGEV_NEED_MOUSE_CLICK);
    // With the flag, three messages come from four events. A left release off every child posts
    // MouseClicked with a null control, one over a posts it naming a, a right release posts
    // MouseRClicked, and the right press posts nothing.
    box->OnMouseLBtnUp(50, 50, 0);
    box->OnMouseLBtnUp(5, 5, 0);
    box->OnMouseRBtnUp(5, 5, 0);
    box->OnMouseRBtnDown(5, 5, 0);
    ASSERT_EQ(h.m_arrMessages.size(), 3u);
    EXPECT_EQ(h.m_arrMessages[0].msg, c_nGUIMsg3_MouseClicked);
    EXPECT_TRUE(h.m_arrMessages[0].nullCtrl);
    EXPECT_EQ(h.m_arrMessages[1].msg, c_nGUIMsg3_MouseClicked);
    EXPECT_EQ(h.m_arrMessages[1].ctrl, "a");
    EXPECT_EQ(h.m_arrMessages[2].msg, c_nGUIMsg3_MouseRClicked);
    EXPECT_EQ(h.m_arrMessages[2].ctrl, "a");
    h.Detach();
}

TEST(GuiContainer, KeyboardFocusFollowsPressesThatWantIt) {
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    CTestHandler h;
    h.Attach(box.get());
    CTestLeaf* f1 = AddLeaf(box.get(), u"f1", CGRect{0, 0, 10, 10, 0});
    CTestLeaf* f2 = AddLeaf(box.get(), u"f2", CGRect{20, 0, 30, 10, 0});
    CTestLeaf* n = AddLeaf(box.get(), u"n", CGRect{40, 0, 50, 10, 0});
    // Only f1 and f2 ask for focus; n takes presses but never focus.
    f1->m_blWantsFocus = f2->m_blWantsFocus = true;

    // Escape posts KeyEsc even without a focus child.
    EXPECT_FALSE(box->OnKeyDown(27, 0, 0));
    ASSERT_EQ(h.m_arrMessages.size(), 1u);
    EXPECT_EQ(h.m_arrMessages[0].msg, c_nGUIMsg3_KeyEsc);

    // Pressing f1 gives it focus. Pressing f2 then kills f1's focus before f2's is set.
    box->OnMouseLBtnDown(5, 5, 0);
    EXPECT_EQ(box->PeekFocusChild(), f1);
    EXPECT_EQ(f1->m_nFocusSet, 1);
    box->OnMouseLBtnDown(25, 5, 0);
    EXPECT_EQ(f1->m_nFocusKilled, 1);
    EXPECT_EQ(f2->m_nFocusSet, 1);
    // Pressing n, which does not want focus, leaves f2 focused.
    box->OnMouseLBtnDown(45, 5, 0);
    EXPECT_EQ(box->PeekFocusChild(), f2);
    EXPECT_EQ(n->m_nFocusSet, 0);
    // Keys go to the focus child, and the container reports the key as handled.
    EXPECT_TRUE(box->OnKeyDown(65, 0, 0));
    EXPECT_EQ(f2->m_arrKeys, (std::vector<uint32_t>{65}));

    // Activation sets focus on f2 again and also reaches n. Deactivation kills f2's focus, while
    // the container still reports that it wants keyboard focus.
    box->OnActivate();
    EXPECT_EQ(f2->m_nFocusSet, 2);
    EXPECT_EQ(n->m_nActivated, 1);
    box->OnDeactivate();
    EXPECT_EQ(f2->m_nFocusKilled, 1);
    EXPECT_TRUE(box->WantsKeyboardFocus());
    h.Detach();
}

TEST(GuiContainer, LoadedSortsByDepth) {
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    CTestLeaf* a = AddLeaf(box.get(), u"z0", CGRect{}, 0);
    AddLeaf(box.get(), u"z2", CGRect{}, 2);
    AddLeaf(box.get(), u"z1", CGRect{}, 1);
    // OnLoaded(false) orders the children by falling z, 2, 1, 0, and OnLoaded(true) by rising z.
    // Each call is passed on to every child, which shows as a's count of 1 after the first call.
    box->OnLoaded(false);
    EXPECT_EQ(ChildIds(box.get()), (std::vector<std::string>{"z2", "z1", "z0"}));
    EXPECT_EQ(a->m_nLoaded, 1);
    box->OnLoaded(true);
    EXPECT_EQ(ChildIds(box.get()), (std::vector<std::string>{"z0", "z1", "z2"}));
}

TEST(GuiContainer, CopyClonesChildrenOfContainerKindsOnly) {
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    box->SetID(u"box");
    AddLeaf(box.get(), u"a", CGRect{0, 0, 10, 10, 0});
    AddLeaf(box.get(), u"b", CGRect{20, 0, 30, 10, 0});
    // Clone gives the copy its ID with a "_clone" suffix and clones each child the same way. The
    // copy's union therefore matches the source, with a right edge of 30.
    TOwned<CGUIControl3> copy(box->Clone());
    EXPECT_EQ(Narrow(copy->GetID().GetText()), "box_clone");
    EXPECT_EQ(ChildIds(copy.get()), (std::vector<std::string>{"a_clone", "b_clone"}));
    CGRect r;
    copy->GetRect(r);
    EXPECT_EQ(r.right, 30.0f);

    // Copying from a source with class id 2 takes none of its children, so the target stays empty.
    TOwned<CWndLike> wnd(new CWndLike);
    AddLeaf(wnd.get(), u"a");
    TOwned<CGUIContainer3> other(new CGUIContainer3);
    other->CopyFrom(wnd.get());
    EXPECT_EQ(other->GetChildCount(), 0);
}

TEST(GuiContainer, HandlersAttachAndHearDeviceEventsInOrder) {
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    CTestLeaf* leaf = AddLeaf(box.get(), u"a");
    std::vector<std::string> log;
    CTestHandler hb, hl;
    hb.m_strTag = "box";
    hl.m_strTag = "leaf";
    hb.m_pSharedLog = hl.m_pSharedLog = &log;
    ASSERT_TRUE(hb.Attach(box.get()));
    ASSERT_TRUE(hl.Attach(leaf));
    // The shared log shows the order: resource recreation and locale changes reach the leaf's
    // handler before the box's, while freeing reaches the box's handler first.
    box->OnRecreateResources(nullptr, 16);
    EXPECT_EQ(box->OnFreeResources(nullptr, 17), 7);
    box->OnLocTableChanged();
    EXPECT_EQ(log, (std::vector<std::string>{"leaf:recreate16", "box:recreate16", "box:free17", "leaf:free17",
                                             "leaf:loc", "box:loc"}));

    // One control, one handler: attaching elsewhere detaches the previous control, and another
    // handler attaching takes the control over.
    TOwned<CTestLeaf> other(new CTestLeaf(u"o"));
    ASSERT_TRUE(hl.Attach(other.get()));
    EXPECT_EQ(leaf->PeekHandler(), nullptr);
    EXPECT_EQ(other->PeekHandler(), &hl);
    CTestHandler thief;
    ASSERT_TRUE(thief.Attach(other.get()));
    EXPECT_EQ(hl.PeekControl(), nullptr);
    EXPECT_EQ(other->PeekHandler(), &thief);
    EXPECT_FALSE(hl.Attach(nullptr));
    // hl lost its control to thief, so it cannot post. thief's GUISC_Hide command clears the
    // visible flag of other.
    EXPECT_FALSE(hl.PostMessage(nullptr, c_nGUIMsg3_Command, GUISC_Hide, nullptr, 0));
    EXPECT_TRUE(thief.PostMessage(nullptr, c_nGUIMsg3_Command, GUISC_Hide, nullptr, 0));
    EXPECT_FALSE(other->GetGUIFlags() & GUI_FLAG_VISIBLE);
    thief.Detach();
    // Once its handler is detached, OnFreeResources on other returns 0.
    EXPECT_EQ(other->OnFreeResources(nullptr, 16), 0);

    // OnUpdate only with 0x4.
    box->Update(0.1f);
    // The handler hears no updates until GUI_HANDLER_ON_UPDATE is set on the box.
    EXPECT_EQ(hb.m_nUpdates, 0);
    box->SetHandlerFlags(GUI_HANDLER_ON_UPDATE);
    box->Update(0.1f);
    EXPECT_EQ(hb.m_nUpdates, 1);
    hb.Detach();
}

TEST(GuiContainer, WalksSurviveHandlersChangingTheTree) {
    // A child's update removes its sibling: the rest are updated once each, the removed one not.
    {
        TOwned<CGUIContainer3> box(new CGUIContainer3);
        CTestLeaf* a = AddLeaf(box.get(), u"a");
        CTestLeaf* b = AddLeaf(box.get(), u"b");
        CTestLeaf* c = AddLeaf(box.get(), u"c");
        // a is updated first and removes b mid-walk. The walk must not visit b afterwards, and c,
        // now one index lower, must still get exactly one update.
        a->m_fnOnUpdate = [&] { box->RemoveChild(b); };
        box->Update(0.1f);
        EXPECT_EQ(a->m_nUpdated, 1);
        EXPECT_EQ(c->m_nUpdated, 1);
        EXPECT_EQ(box->GetChildCount(), 2);
    }
    // A child's update clears the whole container.
    {
        TOwned<CGUIContainer3> box(new CGUIContainer3);
        CTestLeaf* a = AddLeaf(box.get(), u"a");
        AddLeaf(box.get(), u"b");
        // Clearing during the walk removes every child, including a, whose update is still
        // running. The walk must end without reaching b.
        a->m_fnOnUpdate = [&] { box->Clear(); };
        box->Update(0.1f);
        EXPECT_EQ(box->GetChildCount(), 0);
    }
    // A press whose child clears the container.
    {
        TOwned<CGUIContainer3> box(new CGUIContainer3);
        CTestLeaf* a = AddLeaf(box.get(), u"a");
        a->m_blWantsFocus = true;
        // The press clears the container before focus would be given, so the focus child must end
        // up null rather than pointing at a removed leaf.
        a->m_fnOnPress = [&] { box->Clear(); };
        box->OnMouseLBtnDown(5, 5, 0);
        EXPECT_EQ(box->GetChildCount(), 0);
        EXPECT_EQ(box->PeekFocusChild(), nullptr);
    }
    // A handler that destroys its queue during delivery, and one that clears its control.
    {
        TOwned<CGUIContainer3> box(new CGUIContainer3);
        CTestLeaf* a = AddLeaf(box.get(), u"a");
        // Two messages are queued. The first delivery destroys the queue, so the second message is
        // dropped and the handler hears only one.
        a->CreateMessageQueue();
        CTestHandler h;
        h.Attach(a);
        h.m_fnOnMessage = [&](const CGUIMessageRecord&) { a->DestroyMessageQueue(); };
        a->PostMessage(u"x", c_nGUIMsg3_MouseClicked, 0, u"u", 0);
        a->PostMessage(u"x", c_nGUIMsg3_MouseClicked, 0, u"u", 0);
        a->ProcessPostedMessages();
        EXPECT_EQ(h.m_arrMessages.size(), 1u);
        EXPECT_FALSE(a->HasMessageQueue());
        // A new queue holds one message, delivered during box->Update. The handler clears box,
        // removing a mid-delivery, yet the message still arrives with its user string "u".
        a->CreateMessageQueue();
        a->PostMessage(u"x", c_nGUIMsg3_MouseClicked, 0, u"u", 0);
        h.m_fnOnMessage = [&](const CGUIMessageRecord&) { box->Clear(); };
        box->Update(0.1f);
        EXPECT_EQ(h.m_arrMessages.size(), 2u);
        EXPECT_EQ(h.m_arrMessages[1].user, "u");
        h.Detach();
    }
}

class CGuiRenderTest : public rendertest::CRenderTest {};

TEST_P(CGuiRenderTest, ContainersDrawChildrenInsideTheirMatrix) {
    CGERenderer* renderer = Create();
    ASSERT_NE(renderer, nullptr);
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    box->SetPos(CGVec3{10, 20, 0});
    CTestLeaf* a = AddLeaf(box.get(), u"a");
    CTestLeaf* hidden = AddLeaf(box.get(), u"hidden");
    hidden->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    std::vector<std::string> log;
    CTestHandler h;
    h.m_pSharedLog = &log;
    h.m_strTag = "box";
    h.Attach(box.get());
    // The render hook reads the translation row of the world matrix while a is drawn, which shows
    // whether the container's position was pushed first.
    float seenX = 0, seenY = 0;
    a->m_fnOnRender = [&] {
        seenX = renderer->GetWorldMatrix().At(3, 0);
        seenY = renderer->GetWorldMatrix().At(3, 1);
    };
    const CGMatrix before = renderer->GetWorldMatrix();
    // a sees the matrix moved by (10,20), and hidden is skipped. Afterwards the matrix is back to
    // what it was before. A null renderer makes Render fail.
    EXPECT_TRUE(box->Render(renderer));
    EXPECT_EQ(seenX, before.At(3, 0) + 10);
    EXPECT_EQ(seenY, before.At(3, 1) + 20);
    EXPECT_EQ(a->m_nRendered, 1);
    EXPECT_EQ(hidden->m_nRendered, 0);
    EXPECT_EQ(renderer->GetWorldMatrix().At(3, 0), before.At(3, 0));
    EXPECT_FALSE(box->Render(nullptr));

    // The handler draws after the children's overlays, and only with 0x2.
    CTestHandler hl;
    hl.m_pSharedLog = &log;
    hl.m_strTag = "a";
    hl.Attach(a);
    // a's handler draws only with GUI_HANDLER_ON_RENDER. The box's handler still lacks that flag,
    // so the log gets a single entry.
    a->SetHandlerFlags(GUI_HANDLER_ON_RENDER);
    EXPECT_TRUE(box->RenderOverlay(renderer));
    EXPECT_EQ(log, (std::vector<std::string>{"a:render"}));
    // With the box's flag set as well, a's handler draws again and the box's handler draws last,
    // after the children's overlays.
    box->SetHandlerFlags(GUI_HANDLER_ON_RENDER);
    box->RenderOverlay(renderer);
    EXPECT_EQ(log, (std::vector<std::string>{"a:render", "a:render", "box:render"}));
    EXPECT_FALSE(a->RenderOverlay(nullptr));

    // A child that clears the container while it is drawn.
    a->m_fnOnRender = [&] { box->Clear(); };
    EXPECT_TRUE(box->Render(renderer));
    EXPECT_EQ(renderer->GetWorldMatrix().At(3, 0), before.At(3, 0));
    hl.Detach();
    h.Detach();
}

INSTANTIATE_TEST_SUITE_P(Null, CGuiRenderTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
