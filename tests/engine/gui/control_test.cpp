// The control base: defaults, animations, transforms, paths, copies, mouse defaults, the tooltip
// timer, alignment and the editor properties.
#include "engine/core/param_rows.h"
#include "engine/gui/gui_factory.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace DI20;
using namespace guitest;

namespace {

// GetFullPath joins the IDs from the root with backslashes and ends with one, as in "w\a\b\"
// below.
std::string PathOf(CGUIControl3* c) {
    CGString path;
    c->GetFullPath(path);
    return Narrow(path.GetText());
}

// The control found at the path (or null), the reference dropped: the tree keeps it alive.
CGUIControl3* Find(CGUIControl3* root, const char16_t* path, const char16_t* name) {
    CGUIControl3* found = root->FindByPath(path, name);
    if (found) found->Release();
    return found;
}

} // namespace

TEST(GuiControl, NewControlsStartFromTheirDefaults) {
    TOwned<CTestLeaf> leaf(new CTestLeaf);
    // A leaf starts with the flags 0x1 alone. Adding WANT_UI later gives 0x5, and a finished fade
    // out leaves 0x4, so 0x1 is the visible bit.
    EXPECT_EQ(leaf->GetGUIFlags(), 0x1);
    EXPECT_EQ(leaf->GetStateFlags(), 0);
    EXPECT_EQ(leaf->GetMsgEventFlags(), 0);
    EXPECT_EQ(leaf->GetScale().x, 1.0f);
    EXPECT_EQ(leaf->GetScale().y, 1.0f);
    EXPECT_EQ(leaf->GetScale().z, 1.0f);
    EXPECT_EQ(leaf->GetAlpha(), 1.0f);
    EXPECT_EQ(leaf->GetMinWidth(), -1.0f);
    EXPECT_EQ(leaf->GetMinHeight(), -1.0f);
    EXPECT_EQ(leaf->GetTooltipDelay(), 0.75f);
    // The countdown starts at the full 0.75 s delay.
    EXPECT_EQ(leaf->GetTooltipCountdown(), 0.75f);
    EXPECT_EQ(leaf->GetTooltipPlacement().x, 0.0f);
    EXPECT_EQ(leaf->GetTooltipPlacement().y, 32.0f);
    EXPECT_EQ(leaf->GetFadeFactor(), 1.0f);
    EXPECT_EQ(leaf->GetScaleFactor(), 1.0f);
    EXPECT_FALSE(leaf->HasMessageQueue());
    EXPECT_EQ(leaf->GetParamCount(), 30);

    TOwned<CGUIContainer3> box(new CGUIContainer3);
    EXPECT_EQ(Narrow(box->GetID().GetText()), "container_");
    // A container starts with 0x7, the leaf's default plus 0x6. It also lists three more editor
    // properties: 33 against a leaf's 30.
    EXPECT_EQ(box->GetGUIFlags(), 0x7);
    EXPECT_EQ(box->GetCLSID(), 1);
    EXPECT_EQ(box->GetClassID(), 0x700);
    EXPECT_EQ(box->GetParamCount(), 33);
}

TEST(GuiControl, AnimationsEndAfterTheirTimeWithTheirFlags) {
    struct SCase {
        const char* name;
        void (CGUIControl3::*start)(float);
        float speed;
        float seconds;
        int32_t kind;
        int32_t flagsAfter;
        float fadeAfter;
        float scaleAfter;
    };
    // The control starts with Visible and WantUI (0x5).
    const SCase cases[] = {
        {"fade in", &CGUIControl3::StartFadeIn, 0.8f, 1.25f, 0, 0x5, 1.0f, 1.0f},
        {"fade out", &CGUIControl3::StartFadeOut, 2.5f, 0.4f, 1, 0x4, 0.0f, 1.0f},
        {"scale in", &CGUIControl3::StartScaleIn, 4.0f, 0.25f, 2, 0x5, 1.0f, 1.0f},
        {"scale out", &CGUIControl3::StartScaleOut, 4.0f, 0.25f, 3, 0x5, 1.0f, 0.0f},
    };
    // Stepping by 0.01 s until the handler hears the end, the elapsed time should equal 1/speed
    // within one and a half steps: 1/0.8 = 1.25, 1/2.5 = 0.4 and 1/4 = 0.25.
    const float step = 0.01f;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOwned<CTestLeaf> leaf(new CTestLeaf);
        // Every case starts from 0x5, so flagsAfter shows what each end does: only the fade out
        // drops the visible bit, leaving 0x4.
        leaf->ModifyGUIFlags(0, GUI_FLAG_WANT_UI);
        CTestHandler handler;
        handler.Attach(leaf.get());
        (leaf.get()->*c.start)(c.speed);
        // A running animation sets GUI_FLAG_WANT_TU and a nonzero fade state. The end clears both
        // again, as flagsAfter and the fade state check show.
        EXPECT_TRUE(leaf->GetGUIFlags() & GUI_FLAG_WANT_TU);
        EXPECT_NE(leaf->GetFadeState(), 0);
        int steps = 0;
        // The 1000-step cap stops the loop if an end is never reported.
        while (handler.m_arrAnimDone.empty() && steps < 1000) {
            leaf->Update(step);
            ++steps;
        }
        EXPECT_NEAR(steps * step, c.seconds, 1.5f * step);
        ASSERT_EQ(handler.m_arrAnimDone.size(), 1u);
        EXPECT_EQ(handler.m_arrAnimDone[0], c.kind);
        EXPECT_EQ(leaf->GetGUIFlags(), c.flagsAfter);
        EXPECT_EQ(leaf->GetFadeState(), 0);
        EXPECT_EQ(leaf->GetFadeFactor(), c.fadeAfter);
        EXPECT_EQ(leaf->GetScaleFactor(), c.scaleAfter);
        handler.Detach();
    }
}

TEST(GuiControl, AFadeInStartedDuringAFadeOutRestoresTheFlagsBeforeBoth) {
    TOwned<CTestLeaf> leaf(new CTestLeaf);
    leaf->ModifyGUIFlags(0, GUI_FLAG_WANT_UI);
    leaf->StartFadeOut(2.5f);
    leaf->Update(0.1f);
    // The fade in starts from a factor of 0, whatever the fade out had reached. At its end the
    // flags are 0x5, those from before the fade out, not the 0x4 that a finished fade out leaves.
    leaf->StartFadeIn(0.8f);
    EXPECT_EQ(leaf->GetFadeFactor(), 0.0f);
    for (int i = 0; i < 200 && leaf->GetFadeState() != 0; ++i)
        leaf->Update(0.05f);
    EXPECT_EQ(leaf->GetFadeState(), 0);
    EXPECT_EQ(leaf->GetGUIFlags(), 0x5);
}

TEST(GuiControl, LocalAndWorldTransforms) {
    TOwned<CGUIContainer3> parent(new CGUIContainer3);
    parent->SetPos(CGVec3{100, 50, 0});
    parent->SetScale(CGVec3{2, 2, 1});
    parent->SetAlpha(0.8f);
    CTestLeaf* leaf = AddLeaf(parent.get(), u"leaf");
    const float a = std::numbers::pi_v<float> / 6;
    leaf->SetPos(CGVec3{10, 20, 3});
    leaf->SetScale(CGVec3{2, 3, 4});
    leaf->SetAngleZ(a);
    leaf->SetAlpha(0.5f);
    leaf->StartScaleIn(1.0f);
    leaf->Update(0.5f); // scale factor 0.5

    CGMatrix m;
    leaf->GetLocalMatrix(m);
    // Rows hold the x, y and z axes and then the translation. The scale factor 0.5 multiplies the
    // x and y scales but not z, which stays 4. For example, 0.5 × 2 × cos 30° ≈ 0.866.
    const float s = 0.5f;
    const float expected[16] = {s * 2 * std::cos(a),
                                s * 2 * std::sin(a),
                                0,
                                0,
                                -s * 3 * std::sin(a),
                                s * 3 * std::cos(a),
                                0,
                                0,
                                0,
                                0,
                                4,
                                0,
                                10,
                                20,
                                3,
                                1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], expected[i], 1e-5f) << i;

    // The world origin of the leaf: the parent's scale and position applied to (10, 20).
    CGMatrix world;
    // The parent's scale of 2 takes (10,20) to (20,40), and its position adds (100,50), giving
    // (120,90).
    leaf->GetWorldTransform(world);
    EXPECT_NEAR(world.At(3, 0), 120.0f, 1e-4f);
    EXPECT_NEAR(world.At(3, 1), 90.0f, 1e-4f);

    // ParentToLocal inverts the local matrix: the local point (1, 1) and back.
    CGVec3 local{1, 1, 0};
    local.TransformCoord(m);
    const CGVec2 back = CGUIControl3::ParentToLocal(leaf, local.x, local.y);
    EXPECT_NEAR(back.x, 1.0f, 1e-4f);
    EXPECT_NEAR(back.y, 1.0f, 1e-4f);
    // A scale of 0 cannot be inverted: the point comes back as given.
    leaf->SetScale(CGVec3{0, 0, 0});
    const CGVec2 same = CGUIControl3::ParentToLocal(leaf, 7, 8);
    EXPECT_EQ(same.x, 7.0f);
    EXPECT_EQ(same.y, 8.0f);
    // A null control also returns the point unchanged.
    EXPECT_EQ(CGUIControl3::ParentToLocal(nullptr, 3, 4).x, 3.0f);

    // Alpha: own x fade factor x the parent's world alpha.
    parent->StartFadeIn(1.0f);
    // A fade in at speed 1 for 0.25 s gives the parent a fade factor of 0.25, so the leaf's world
    // alpha is 0.5 × 0.8 × 0.25 = 0.1.
    parent->Update(0.25f);
    EXPECT_NEAR(leaf->GetWorldAlpha(), 0.5f * 0.8f * 0.25f, 1e-6f);
}

TEST(GuiControl, AlignmentOffsetMovesTheAlignedMatrixOnly) {
    TOwned<CGUIContainer3> parent(new CGUIContainer3);
    // bg makes the parent's rectangle (0,0)-(200,100). box's own rectangle is item's
    // (0,0)-(20,10), placed at (30,40).
    AddLeaf(parent.get(), u"bg", CGRect{0, 0, 200, 100, 0});
    CGUIContainer3* box = AddContainer(parent.get(), u"box");
    AddLeaf(box, u"item", CGRect{0, 0, 20, 10, 0});
    box->SetPos(CGVec3{30, 40, 0});
    // Moving to the right edge with a right shift of 10 puts the right side at 200 - 10 = 190 and
    // the left at 170. That is an offset of 170 - 30 = 140 from box's own x, while y stays put.
    box->SetAlignment(GUI_ALIGN_BY_PARENT, GUI_ALIGN_MOVE_H_RIGHT);
    box->SetAlignmentShifts(0, 10, 0, 0);
    ASSERT_TRUE(box->ApplyAlignment());
    EXPECT_NEAR(box->GetAlignmentOffset().x, 140.0f, 1e-4f);
    EXPECT_NEAR(box->GetAlignmentOffset().y, 0.0f, 1e-4f);
    CGRect r;
    box->GetRect(r);
    EXPECT_NEAR(r.left, 170.0f, 1e-4f);
    EXPECT_NEAR(r.right, 190.0f, 1e-4f);
    EXPECT_NEAR(r.top, 40.0f, 1e-4f);
    EXPECT_NEAR(r.bottom, 50.0f, 1e-4f);

    CGMatrix aligned, unaligned, worldUnaligned;
    // Only the aligned local matrix carries the offset, showing x 170. The unaligned local and
    // world matrices keep box's own x of 30.
    box->GetLocalMatrix(aligned);
    box->GetLocalMatrixUnaligned(unaligned);
    EXPECT_NEAR(aligned.At(3, 0), 170.0f, 1e-4f);
    EXPECT_EQ(unaligned.At(3, 0), 30.0f);
    box->GetWorldTransformUnaligned(worldUnaligned);
    EXPECT_EQ(worldUnaligned.At(3, 0), 30.0f);
}

TEST(GuiControl, AngleShowsInDegrees) {
    TOwned<CTestLeaf> leaf(new CTestLeaf);
    leaf->SetAngleZ(std::numbers::pi_v<float> / 6);
    CEditParamValue v;
    // The editor property shows the angle in degrees although it is stored in radians: π/6 reads
    // as 30, and writing 90 stores π/2.
    ASSERT_TRUE(leaf->GetParam(u"m_fAngleZ", v));
    EXPECT_NEAR(v.m_fValue, 30.0f, 1e-4f);
    testsupport::SFloatValue set(90.0f);
    ASSERT_TRUE(leaf->SetParam(u"m_fAngleZ", set));
    EXPECT_NEAR(leaf->GetAngleZ(), std::numbers::pi_v<float> / 2, 1e-6f);
}

TEST(GuiControl, PathsFindControlsAndNameThem) {
    TOwned<CGUIContainer3> w(new CGUIContainer3);
    w->SetID(u"w");
    CGUIContainer3* a = AddContainer(w.get(), u"a");
    CTestLeaf* b = AddLeaf(a, u"b");
    AddLeaf(w.get(), u"c");

    struct SCase {
        const char16_t* path;
        const char16_t* name;
        CGUIControl3* expected;
    };
    // A path is a chain of backslash-separated IDs starting at the root's own ID, and a trailing
    // backslash is allowed. Matching is case-sensitive, so "W" fails. A name with an empty path
    // matches only the root, and a name after a path is looked up beneath it. c is w's child, so
    // "w\a\b\c" fails, and a null path finds nothing.
    const SCase cases[] = {
        {u"w\\a\\", nullptr, a},     {u"w\\a", nullptr, a},
        {u"W\\a", nullptr, nullptr}, {u"", u"w", w.get()},
        {u"", u"a", nullptr},        {u"w\\a", u"b", b},
        {u"w\\a\\b", nullptr, b},    {u"w\\x", nullptr, nullptr},
        {u"w", nullptr, w.get()},    {u"w\\a\\b\\c", nullptr, nullptr},
        {nullptr, u"w", nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(Narrow(c.path) + " / " + Narrow(c.name));
        EXPECT_EQ(Find(w.get(), c.path, c.name), c.expected);
    }
    EXPECT_EQ(PathOf(b), "w\\a\\b\\");
    EXPECT_EQ(PathOf(w.get()), "w\\");
}

TEST(GuiControl, CopyFromTakesTheLookButNotTheLinks) {
    TOwned<CGUIContainer3> parent(new CGUIContainer3);
    CTestLeaf* ok = AddLeaf(parent.get(), u"ok");
    CTestHandler handler;
    handler.Attach(ok);
    ok->SetHandlerFlags(GUI_HANDLER_ON_UPDATE);
    ok->ModifyGUIFlags(0, GUI_FLAG_CATCH_UI);
    ok->ModifyStateFlags(0, GUI_STATE_CHECKED);
    ok->ModifyMsgEventFlags(0, GUI_MSGEV_NEED_MOUSE_CLICK);
    ok->SetPos(CGVec3{1, 2, 3});
    ok->SetScale(CGVec3{4, 5, 6});
    ok->SetAngleZ(0.5f);
    ok->SetAlpha(0.25f);
    ok->SetMouseCursorID(u"hand");
    ok->StartFadeOut(3.0f);
    ok->CreateMessageQueue();
    ok->SetAlignment(GUI_ALIGN_BY_PARENT, GUI_ALIGN_MOVE_H_LEFT);
    ok->SetAlignmentShifts(1, 2, 3, 4);
    ok->SetMinSize(50, 60);
    ok->EnableTooltip(true);
    // A move over the leaf starts its tooltip timer, and the copy shows that timer running too.
    ok->OnMouseMove(5, 5, 0);

    // Clone copies the flags, the transform, the cursor, the fade state and the tooltip state. The
    // parent, handler, message queue, alignment and minimum size return to their defaults.
    TOwned<CGUIControl3> copy(ok->Clone());
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(Narrow(copy->GetID().GetText()), "ok_clone");
    EXPECT_EQ(copy->GetGUIFlags(), ok->GetGUIFlags());
    EXPECT_EQ(copy->GetStateFlags(), ok->GetStateFlags());
    EXPECT_EQ(copy->GetMsgEventFlags(), GUI_MSGEV_NEED_MOUSE_CLICK);
    EXPECT_EQ(copy->GetHandlerFlags(), GUI_HANDLER_ON_UPDATE);
    EXPECT_EQ(copy->GetPos().z, 3.0f);
    EXPECT_EQ(copy->GetScale().y, 5.0f);
    EXPECT_EQ(copy->GetAngleZ(), 0.5f);
    EXPECT_EQ(copy->GetAlpha(), 0.25f);
    EXPECT_EQ(Narrow(copy->GetMouseCursorID().GetText()), "hand");
    EXPECT_EQ(copy->GetFadeState(), GUI_FADE_OUT);
    EXPECT_TRUE(copy->IsTooltipEnabled());
    EXPECT_TRUE(copy->IsTooltipTimerRunning());
    EXPECT_EQ(copy->PeekParent(), nullptr);
    EXPECT_EQ(copy->PeekHandler(), nullptr);
    EXPECT_FALSE(copy->HasMessageQueue());
    EXPECT_EQ(copy->GetAlignmentType(), 0);
    EXPECT_EQ(copy->GetAlignmentFlags(), 0);
    float l, r, t, b;
    copy->GetAlignmentShifts(l, r, t, b);
    EXPECT_EQ(l + r + t + b, 0.0f);
    EXPECT_EQ(copy->GetMinWidth(), -1.0f);
    handler.Detach();
}

TEST(GuiControl, MouseDefaultsAnswerHitCodes) {
    struct SCase {
        bool wantUI, catchUI, disabled, hit;
        int32_t code;
    };
    // The columns are WANT_UI, CATCH_UI, disabled and hit, then the expected code. A hit with
    // WANT_UI on an enabled leaf adds 1 and a hit with CATCH_UI adds 2, so both give 3. Every miss
    // in the table gives 0.
    const SCase cases[] = {
        {true, false, false, true, 1},  {true, false, false, false, 0}, {true, true, false, true, 3},
        {true, true, false, false, 0},  {true, false, true, true, 0},   {true, true, true, true, 2},
        {true, true, true, false, 0},   {false, false, false, true, 0}, {false, true, false, true, 2},
        {false, true, false, false, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wantUI << c.catchUI << c.disabled << c.hit);
        TOwned<CTestLeaf> leaf(new CTestLeaf(u"x"));
        leaf->ModifyGUIFlags(0, (c.wantUI ? GUI_FLAG_WANT_UI : 0) | (c.catchUI ? GUI_FLAG_CATCH_UI : 0));
        if (c.disabled) leaf->ModifyStateFlags(0, GUI_STATE_DISABLED);
        // (5,5) lies inside the test leaf and (50,50) outside it.
        const float p = c.hit ? 5.0f : 50.0f;
        EXPECT_EQ(leaf->OnMouseLBtnDown(p, p, 0), c.code);
        EXPECT_EQ(leaf->OnMouseLBtnUp(p, p, 0), c.code);
        EXPECT_EQ(leaf->OnMouseRBtnDown(p, p, 0), c.code);
        EXPECT_EQ(leaf->OnMouseRBtnUp(p, p, 0), c.code);
        EXPECT_EQ(leaf->OnMouseMove(p, p, 0), c.code);
        // In every case the tooltip timer runs just when bit 1 of the code is set.
        EXPECT_EQ(leaf->IsTooltipTimerRunning(), (c.code & 1) != 0);
    }
}

TEST(GuiControl, PressPostsTheCommandWhenAsked) {
    TOwned<CTestLeaf> leaf(new CTestLeaf(u"btn"));
    leaf->ModifyGUIFlags(0, GUI_FLAG_WANT_UI | GUI_FLAG_LBTN_POSTS_COMMAND);
    CTestHandler handler;
    handler.Attach(leaf.get());
    // With GUI_FLAG_LBTN_POSTS_COMMAND, a press posts a Command naming the control, with command
    // and flags both 0. Neither the release nor a press that misses posts another.
    EXPECT_EQ(leaf->OnMouseLBtnDown(5, 5, 0), 1);
    ASSERT_EQ(handler.m_arrMessages.size(), 1u);
    EXPECT_EQ(handler.m_arrMessages[0].ctrl, "btn");
    EXPECT_EQ(handler.m_arrMessages[0].msg, c_nGUIMsg3_Command);
    EXPECT_EQ(handler.m_arrMessages[0].cmd, 0);
    EXPECT_EQ(handler.m_arrMessages[0].flags, 0);
    leaf->OnMouseLBtnUp(5, 5, 0);
    leaf->OnMouseLBtnDown(50, 50, 0);
    EXPECT_EQ(handler.m_arrMessages.size(), 1u);
    handler.Detach();
}

TEST(GuiControl, TooltipTimerRunsFromATakenMoveUntilLeaveOrDeactivate) {
    TOwned<CTestLeaf> leaf(new CTestLeaf);
    leaf->ModifyGUIFlags(0, GUI_FLAG_WANT_UI);
    // No balloon class is registered: enabling makes none, yet the timer counts.
    RegisterGUIControlClass(16, nullptr);
    EXPECT_FALSE(leaf->EnableTooltip(true));
    // Registering the classes again restores the factory, but this leaf still has no balloon, so
    // its tooltip text can be neither read nor set.
    RegisterGUIControlClasses();
    EXPECT_TRUE(leaf->IsTooltipEnabled());
    EXPECT_EQ(leaf->PeekTooltipBalloon(), nullptr);
    EXPECT_EQ(leaf->GetTooltipText(), nullptr);
    EXPECT_FALSE(leaf->SetTooltipText(u"key"));

    // A miss starts no timer and a hit does. Then 0.25 s of update takes the countdown from 0.75
    // to 0.5.
    leaf->OnMouseMove(50, 50, 0);
    EXPECT_FALSE(leaf->IsTooltipTimerRunning());
    leaf->OnMouseMove(5, 5, 0);
    EXPECT_TRUE(leaf->IsTooltipTimerRunning());
    leaf->Update(0.25f);
    EXPECT_FLOAT_EQ(leaf->GetTooltipCountdown(), 0.5f);
    leaf->OnMouseMove(6, 6, 0); // a running timer is not restarted
    EXPECT_FLOAT_EQ(leaf->GetTooltipCountdown(), 0.5f);
    // Leaving stops the timer, and a stopped timer does not count down. The next move that is
    // taken restarts it from the full 0.75.
    leaf->OnMouseLeave(0);
    EXPECT_FALSE(leaf->IsTooltipTimerRunning());
    leaf->Update(0.25f);
    EXPECT_FLOAT_EQ(leaf->GetTooltipCountdown(), 0.5f);
    leaf->OnMouseMove(5, 5, 0);
    EXPECT_FLOAT_EQ(leaf->GetTooltipCountdown(), 0.75f);
    leaf->OnDeactivate();
    EXPECT_FALSE(leaf->IsTooltipTimerRunning());

    // Turned off, the timer no longer counts down.
    EXPECT_TRUE(leaf->EnableTooltip(false));
    leaf->OnMouseMove(5, 5, 0);
    leaf->Update(0.25f);
    EXPECT_FLOAT_EQ(leaf->GetTooltipCountdown(), 0.75f);
}

TEST(GuiControl, CursorIsNotChosenWhenDisabledUnnamedOrUnmanaged) {
    TOwned<CTestLeaf> leaf(new CTestLeaf);
    // UpdateMouseCursor gives 0 with no cursor ID. This parentless leaf still gives 0 once a
    // cursor is named, and again when disabled, and it has no screen rectangle.
    EXPECT_EQ(leaf->UpdateMouseCursor(5, 5, 0), 0);
    leaf->SetMouseCursorID(u"hand");
    EXPECT_EQ(leaf->UpdateMouseCursor(5, 5, 0), 0);
    leaf->ModifyStateFlags(0, GUI_STATE_DISABLED);
    EXPECT_EQ(leaf->UpdateMouseCursor(5, 5, 0), 0);
    CGRect screen;
    EXPECT_FALSE(leaf->GetScreenRect(screen));
}

TEST(GuiControl, AlignedRectsByParent) {
    TOwned<CGUIContainer3> parent(new CGUIContainer3);
    AddLeaf(parent.get(), u"bg", CGRect{0, 0, 200, 100, 0});
    CTestLeaf* c = AddLeaf(parent.get(), u"c", CGRect{0, 0, 20, 10, 0});
    c->SetPos(CGVec3{50, 40, 0});
    // The parent's rectangle is bg's (0,0)-(200,100), and c sits at (50,40) with a size of 20 by
    // 10. The shifts are 5 left, 7 right, 3 top and 9 bottom.
    const CGRect in{50, 40, 70, 50, 0};

    struct SCase {
        const char* name;
        int32_t flags;
        float minW, minH;
        CGRect out;
    };
    // Move cases keep the size, so MoveHRight gives right 200 - 7 = 193 and left 173. Size cases
    // move one edge and then enforce the minimum from the other: SizeHLeft with min 100 would give
    // a width of 65, so left becomes 70 - 100 = -30.
    const SCase cases[] = {
        {"MoveHLeft", GUI_ALIGN_MOVE_H_LEFT, -1, -1, {5, 40, 25, 50, 0}},
        {"MoveHRight", GUI_ALIGN_MOVE_H_RIGHT, -1, -1, {173, 40, 193, 50, 0}},
        {"MoveVTop", GUI_ALIGN_MOVE_V_TOP, -1, -1, {50, 3, 70, 13, 0}},
        {"MoveVBottom", GUI_ALIGN_MOVE_V_BOTTOM, -1, -1, {50, 81, 70, 91, 0}},
        {"SizeHLeft", GUI_ALIGN_SIZE_H_LEFT, -1, -1, {5, 40, 70, 50, 0}},
        {"SizeHLeft min", GUI_ALIGN_SIZE_H_LEFT, 100, -1, {-30, 40, 70, 50, 0}},
        {"SizeHRight min", GUI_ALIGN_SIZE_H_RIGHT, 200, -1, {50, 40, 250, 50, 0}},
        {"SizeVTop min", GUI_ALIGN_SIZE_V_TOP, -1, 60, {50, -10, 70, 50, 0}},
        {"SizeVBottom", GUI_ALIGN_SIZE_V_BOTTOM, -1, -1, {50, 40, 70, 91, 0}},
        {"SizeVBottom min", GUI_ALIGN_SIZE_V_BOTTOM, -1, 80, {50, 40, 70, 120, 0}},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.name);
        c->SetAlignment(GUI_ALIGN_BY_PARENT, k.flags);
        c->SetAlignmentShifts(5, 7, 3, 9);
        c->SetMinSize(k.minW, k.minH);
        CGRect out;
        ASSERT_TRUE(c->CalcAlignedRect(out, in));
        EXPECT_FLOAT_EQ(out.left, k.out.left);
        EXPECT_FLOAT_EQ(out.top, k.out.top);
        EXPECT_FLOAT_EQ(out.right, k.out.right);
        EXPECT_FLOAT_EQ(out.bottom, k.out.bottom);
    }
    // With GUI_ALIGN_NONE both the calculation and InitAlignment refuse.
    c->SetAlignment(GUI_ALIGN_NONE, GUI_ALIGN_MOVE_H_LEFT);
    CGRect out;
    EXPECT_FALSE(c->CalcAlignedRect(out, in));
    EXPECT_FALSE(c->InitAlignment());

    c->SetAlignment(GUI_ALIGN_BY_PARENT, 0);
    // InitAlignment measures the shifts from c's current rectangle to the parent's edges: 50 left,
    // 200 - 70 = 130 right, 40 top and 100 - 50 = 50 bottom.
    ASSERT_TRUE(c->InitAlignment());
    float l, r, t, b;
    c->GetAlignmentShifts(l, r, t, b);
    EXPECT_FLOAT_EQ(l, 50);
    EXPECT_FLOAT_EQ(r, 130);
    EXPECT_FLOAT_EQ(t, 40);
    EXPECT_FLOAT_EQ(b, 50);
}

TEST(GuiControl, PropertiesListReadAndRefuse) {
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    EXPECT_EQ(Narrow(box->GetParamName(0)), "Common properties");
    EXPECT_EQ(Narrow(box->GetParamName(29)), "__Common properties");
    EXPECT_EQ(Narrow(box->GetParamName(31)), "m_rcContainerRect");
    EXPECT_EQ(Narrow(box->GetParamCaption(u"m_nGUICtrlFlags")), "GUICtrlFlags");
    EXPECT_EQ(box->GetParamFlagCount(u"m_nCtrlStateFlags"), 5);
    EXPECT_EQ(box->GetParamFlagCount(u"m_nGUICtrlFlags"), 7);
    // Flag names are read back just as they are displayed, trailing space included.
    EXPECT_EQ(Narrow(box->GetParamFlagNames(u"m_nGUICtrlFlags")[5]), "Convert LBtnDown to Post Cmd ");
    EXPECT_EQ(box->GetParamFlagCount(u"m_nCtrlAligmentFlags"), 8);
    EXPECT_EQ(box->GetParamEnumCount(u"m_nAligmentType"), 3);

    CEditParamValue v;
    // m_nCLSID reads as the class name text and cannot be set, not even by name.
    ASSERT_TRUE(box->GetParam(u"m_nCLSID", v));
    EXPECT_EQ(Narrow(v.m_strValue.GetText()), "CGUIContainer3");
    CEditParamValue name;
    name.SetString(u"CGUIWnd3");
    EXPECT_FALSE(box->SetParam(u"m_nCLSID", name));

    // SetParam refuses an integer for the float alpha and a rectangle for the container rectangle.
    testsupport::SIntValue wrong(1);
    EXPECT_FALSE(box->SetParam(u"m_fAlpha", wrong));
    CEditParamValue rect;
    rect.SetRect(CGRect{1, 2, 3, 4, 5});
    EXPECT_FALSE(box->SetParam(u"m_rcContainerRect", rect));

    testsupport::SBoolValue on(true);
    // m_pMsgQueue is set as a bool. True creates the queue and turns WANT_TU back on after it was
    // cleared; false destroys the queue.
    box->ModifyGUIFlags(GUI_FLAG_WANT_TU, 0);
    ASSERT_TRUE(box->SetParam(u"m_pMsgQueue", on));
    EXPECT_TRUE(box->HasMessageQueue());
    EXPECT_TRUE(box->GetGUIFlags() & GUI_FLAG_WANT_TU);
    on.m_blValue = false;
    ASSERT_TRUE(box->SetParam(u"m_pMsgQueue", on));
    EXPECT_FALSE(box->HasMessageQueue());
}

TEST(GuiControl, FactoryCreatesOnlyRegisteredClasses) {
    RegisterGUIControlClasses();
    // Ids 0, 34 and -1 create nothing. Registering null for class 18 stops it from being created
    // until all the classes are registered again.
    EXPECT_EQ(CreateGUIControl(0), nullptr);
    EXPECT_EQ(CreateGUIControl(34), nullptr);
    EXPECT_EQ(CreateGUIControl(-1), nullptr);
    RegisterGUIControlClass(18, nullptr);
    EXPECT_EQ(CreateGUIControl(18), nullptr);
    RegisterGUIControlClasses();
    TOwned<CGUIControl3> box(CreateGUIControl(1));
    ASSERT_NE(box.get(), nullptr);
    EXPECT_EQ(box->GetCLSID(), 1);
    EXPECT_EQ(GetGUIClassName(34), nullptr);
    EXPECT_EQ(GetGUIClassName(23)[0], u'\u0421');
}
