// Effect trees built in code: ids and look-ups, fades, transforms and drawing, events, handlers,
// the life of containers, bounds and sorting.
#include "effect_fixture.h"
#include "tests/fixtures/support/param_values.h"

#include <cmath>
#include <vector>

using namespace DI20;
using namespace effects_test;

namespace {

class CEffectTreeTest : public CEffectTest {};

std::string FullID(CGEffect* e) {
    return Utf8(e->GetFullID());
}

} // namespace

TEST_P(CEffectTreeTest, FullIdsPathsAndLookups) {
    CTree root(NewContainer(u"r", u"a"));
    auto* mid = Add(root.Get(), NewContainer(u"m"));
    auto* x = Add(mid, NewLeaf(u"x", u"b"));
    root->BuildFullID();
    EXPECT_EQ(FullID(x), "a.b.x");
    x->SetID(u"y");
    EXPECT_EQ(FullID(x), "a.b.y");
    root->SetNamespaceID(u"z");
    EXPECT_EQ(FullID(root.Get()), "z.r");
    EXPECT_EQ(FullID(x), "z.b.y");

    CGString path;
    mid->GetFullPath(path);
    EXPECT_EQ(Utf8(path), "r\\m\\");

    // A clone of "spark" without namespace.
    CTree spark(NewLeaf(u"spark"));
    CTree clone(spark->Clone());
    EXPECT_EQ(Utf8(clone->GetID()), "spark_clone");
    EXPECT_EQ(Utf8(clone->GetNamespaceID()), "_clone");
    EXPECT_EQ(FullID(clone.Get()), "_clone.spark_clone");

    // FindByPath walks ids joined by backslashes.
    CTree tree(NewContainer(u"root"));
    auto* group = Add(tree.Get(), NewContainer(u"group"));
    auto* inGroup = Add(group, NewLeaf(u"spark"));
    Add(tree.Get(), NewLeaf(u"spark"));
    TRefPtr<CGEffect> found = TRefPtr<CGEffect>::Adopt(tree->FindByPath(u"root\\group\\", u"spark"));
    EXPECT_EQ(found.Get(), inGroup);
    EXPECT_EQ(tree->FindByPath(u"other\\group\\", u"spark"), nullptr);

    // A never-built full id matches every id; FindChild never matches a storage-less id.
    CTree fresh(new CGEffectContainer);
    TRefPtr<CGEffect> any = TRefPtr<CGEffect>::Adopt(fresh->FindByFullID(u"whatever"));
    EXPECT_EQ(any.Get(), fresh.Get());
}

TEST_P(CEffectTreeTest, ByIdFindsTheNearestScopeThenTheWholeTree) {
    CTree root(NewContainer(u"root"));
    auto* scope = Add(root.Get(), NewContainer(u"s", u"ns"));
    auto* sender = Add(scope, NewLeaf(u"sender"));
    auto* near = Add(scope, NewLeaf(u"t"));
    auto* far = Add(root.Get(), NewLeaf(u"t", u"ns")); // full id "ns.t" outside the scope
    auto* other = Add(root.Get(), NewLeaf(u"o"));
    root->BuildFullID();
    ASSERT_EQ(FullID(near), "ns.t");
    ASSERT_EQ(FullID(far), "ns.t");

    TRefPtr<CGEffect> hit = TRefPtr<CGEffect>::Adopt(sender->FindEffect(EAT_BY_ID, u"ns.t"));
    EXPECT_EQ(hit.Get(), near);
    hit = TRefPtr<CGEffect>::Adopt(sender->FindEffect(EAT_BY_ID, u"o"));
    EXPECT_EQ(hit.Get(), other);
    EXPECT_EQ(sender->FindEffect(EAT_BY_PATH, u"root\\"), nullptr);

    // "Hide" by id from the sender hides the scope's node; without ids it acts on the sender.
    TRefPtr<CGCmdEffectEvent> hide =
        TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(ECMD_HIDE, EAT_BY_ID, {u"ns.t"}));
    EXPECT_TRUE(sender->ProcessEvent(hide.Get(), nullptr));
    EXPECT_FALSE(near->GetFlags() & EFF_VISIBLE);
    EXPECT_TRUE(far->GetFlags() & EFF_VISIBLE);
    EXPECT_TRUE(sender->GetFlags() & EFF_VISIBLE);
    hide = TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(ECMD_HIDE, EAT_BY_ID));
    sender->ProcessEvent(hide.Get(), nullptr);
    EXPECT_FALSE(sender->GetFlags() & EFF_VISIBLE);
}

TEST_P(CEffectTreeTest, FadesAndTriggers) {
    CTestHost host;
    CTree root(NewContainer(u"r"));
    auto* e = Add(root.Get(), NewLeaf(u"e"));
    root->SetExternalHandler(&host);
    ReportTrigger(e, u"OnVisibleOn");
    ReportTrigger(e, u"OnVisibleOff");

    // Fade-in at 1.5 per second: 0.75 after five updates of 0.1 s, "OnVisibleOn" once at 1.
    e->SetFlags(EFF_ALPHA_FADE_IN);
    e->SetFlags(EFF_ALPHA_FADE_IN | EFF_VISIBLE);
    EXPECT_EQ(e->GetFadeState(), EFS_FADING_IN);
    for (int i = 0; i < 5; ++i)
        e->Update(0.1f);
    EXPECT_NEAR(e->GetFadeAlpha(), 0.75f, 1e-5f);
    EXPECT_EQ(host.Count("e:OnVisibleOn"), 0);
    e->Update(0.1f);
    EXPECT_EQ(host.Count("e:OnVisibleOn"), 0);
    e->Update(0.1f); // 7 x 0.15 reaches 1
    EXPECT_EQ(host.Count("e:OnVisibleOn"), 1);
    EXPECT_EQ(e->GetFadeAlpha(), 1.0f);

    // UpdateTimes replaces a step of at most 0.00001 by 0.02.
    struct {
        float dt;
        float expected;
    } steps[] = {{0.0f, 0.09f}, {0.00001f, 0.09f}, {0.00002f, 0.00009f}};
    for (const auto& s : steps) {
        e->SetFlags(EFF_ALPHA_FADE_IN);
        e->SetFlags(EFF_ALPHA_FADE_IN | EFF_VISIBLE);
        e->UpdateTimes(3, s.dt);
        EXPECT_NEAR(e->GetFadeAlpha(), s.expected, 1e-6f) << s.dt;
    }

    // A fade-out interrupting a fade-in starts from 1.
    e->SetFlags(EFF_ALPHA_FADE_OUT | EFF_ALPHA_FADE_IN);
    EXPECT_EQ(e->GetFadeState(), EFS_FADING_OUT);
    EXPECT_EQ(e->GetFadeAlpha(), 1.0f);

    // Showing during the fade-out without AlphaFadeIn ends it: visible at full alpha, one trigger.
    host.arrEvents.clear();
    e->SetFlags(EFF_ALPHA_FADE_OUT | EFF_VISIBLE);
    EXPECT_EQ(e->GetFadeState(), EFS_NONE);
    EXPECT_EQ(e->GetFadeAlpha(), 1.0f);
    e->UpdateTimes(100, 0.1f);
    EXPECT_EQ(e->GetFadeAlpha(), 1.0f);
    EXPECT_EQ(host.Count("e:OnVisibleOn"), 1);
    EXPECT_EQ(host.Count("e:OnVisibleOff"), 0);
    // With AlphaFadeIn the fade-in restarts.
    e->SetFlags(EFF_ALPHA_FADE_OUT | EFF_ALPHA_FADE_IN);
    e->SetFlags(EFF_ALPHA_FADE_OUT | EFF_ALPHA_FADE_IN | EFF_VISIBLE);
    EXPECT_EQ(e->GetFadeState(), EFS_FADING_IN);
    EXPECT_EQ(e->GetFadeAlpha(), 0.0f);

    // Hiding without AlphaFadeOut: "OnVisibleOff" at once, not drawn any more.
    host.arrEvents.clear();
    e->SetFlags(0);
    EXPECT_EQ(host.Count("e:OnVisibleOff"), 1);
    CGERenderer* renderer = Create();
    ASSERT_NE(renderer, nullptr);
    root->SetContexts(renderer, nullptr);
    e->SetContexts(renderer, nullptr);
    root->IsDrawable();
    EXPECT_TRUE(Draws().empty());
}

TEST_P(CEffectTreeTest, MouseAttachTransformAlphaAndDrawing) {
    CGERenderer* renderer = Create();
    ASSERT_NE(renderer, nullptr);
    CTree root(NewContainer(u"r"));
    root->SetContexts(renderer, nullptr);
    root->SetPos({100.0f, 50.0f, 0.0f});
    root->SetScale({2.0f, 2.0f, 1.0f});
    root->SetForcedAlpha(0.5f);
    auto* a = Add(root.Get(), NewLeaf(u"a"));
    auto* t = Add(root.Get(), NewLeaf(u"t"));
    auto* b = Add(root.Get(), NewLeaf(u"b"));
    a->SetPos({10.0f, 0.0f, 0.0f});
    b->SetPos({0.0f, 5.0f, 0.0f});
    t->SetFlags(EFF_VISIBLE | EFF_TEMPLATE);

    CGMatrix world;
    a->GetWorldMatrix(world);
    EXPECT_FLOAT_EQ(world.At(3, 0), 120.0f);
    EXPECT_FLOAT_EQ(world.At(3, 1), 50.0f);
    EXPECT_FLOAT_EQ(a->GetAlpha(), 0.5f);

    // The container multiplies its matrix onto the renderer's, draws its children in order
    // (never a template), and puts the renderer's matrix back.
    CGMatrix host = kIdentityMatrix;
    host.At(3, 0) = 7.0f;
    renderer->SetWorldMatrix(host);
    EXPECT_TRUE(root->IsDrawable());
    EXPECT_EQ(Draws(), (std::vector<std::string>{"a@127,50 a=0.5", "b@107,60 a=0.5"}));
    EXPECT_EQ(renderer->GetWorldMatrix().At(3, 0), 7.0f);
    EXPECT_EQ(root->GetHostMatrix().At(3, 0), 7.0f);

    // The angle property works in degrees.
    testsupport::SFloatValue v(90.0f);
    ASSERT_TRUE(a->SetParam(u"m_fAngleZ", v));
    EXPECT_EQ(a->GetAngleZ(), 1.5707964f);
    CEditParamValue out;
    ASSERT_TRUE(a->GetParam(u"m_fAngleZ", out));
    EXPECT_FLOAT_EQ(out.m_fValue, 90.0f);

    // Mouse Attach copies the renderer's mouse position whatever the parents' transforms.
    renderer->OnMouseMove(300, 200);
    CGVec2 mouse;
    ASSERT_TRUE(renderer->GetMousePos(&mouse));
    b->SetFlags(EFF_VISIBLE | EFF_MOUSE_ATTACH);
    root->Update(0.1f);
    EXPECT_EQ(b->GetPos().x, mouse.x);
    EXPECT_EQ(b->GetPos().y, mouse.y);
    EXPECT_EQ(b->GetPos().z, 0.0f);
}

TEST_P(CEffectTreeTest, CommandEvents) {
    CTestHost host;
    CTree root(NewContainer(u"r"));
    root->SetExternalHandler(&host);
    auto* e = Add(root.Get(), NewLeaf(u"e"));
    ReportTrigger(e, u"OnVisibleOn");
    ReportTrigger(e, u"OnReset");
    ReportTrigger(e, u"custom");

    struct SCase {
        const char* name;
        CGEffect* target;
        uint32_t flagsBefore;
        int32_t cmd;
        const char16_t* arg;
        bool marked;
        uint32_t flagsAfter;
        const char* trigger; // reported to the host, or null
    } cases[] = {
        {"Show on visible", e, EFF_VISIBLE, ECMD_SHOW, nullptr, true, EFF_VISIBLE, nullptr},
        {"Show on hidden", e, 0, ECMD_SHOW, nullptr, true, EFF_VISIBLE, "e:OnVisibleOn"},
        {"Visible On fades nothing", e, EFF_ALPHA_FADE_IN, ECMD_VISIBLE_ON, nullptr, true,
         EFF_ALPHA_FADE_IN | EFF_VISIBLE, nullptr},
        {"ResetAndPlay", e, EFF_VISIBLE | EFF_PAUSED, ECMD_RESET_AND_PLAY, nullptr, true, EFF_VISIBLE,
         "e:OnReset"},
        {"Pause", e, EFF_VISIBLE, ECMD_PAUSE, nullptr, true, EFF_VISIBLE | EFF_PAUSED, nullptr},
        {"ExecHandler", e, EFF_VISIBLE, ECMD_EXEC_HANDLER, u"custom", true, EFF_VISIBLE, "e:custom"},
        {"Kill on a leaf", e, EFF_VISIBLE, ECMD_KILL, nullptr, false, EFF_VISIBLE, nullptr},
        {"Complete on a container", root.Get(), EFF_VISIBLE, ECMD_COMPLETE, nullptr, false, EFF_VISIBLE,
         nullptr},
        {"None on a container", root.Get(), EFF_VISIBLE, ECMD_NONE, nullptr, false, EFF_VISIBLE, nullptr},
        {"EnableBorn on a container", root.Get(), EFF_VISIBLE, ECMD_ENABLE_BORN, nullptr, false, EFF_VISIBLE,
         nullptr},
    };
    for (const SCase& c : cases) {
        c.target->SetFlags(c.flagsBefore);
        host.arrEvents.clear();
        TRefPtr<CGCmdEffectEvent> event =
            TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(c.cmd, EAT_TO_SELF, {}, c.arg));
        c.target->ProcessEvent(event.Get(), nullptr);
        EXPECT_EQ(event->IsProcessed(), c.marked) << c.name;
        EXPECT_EQ(c.target->GetFlags(), c.flagsAfter) << c.name;
        EXPECT_EQ(host.arrEvents.size(), c.trigger ? 1u : 0u) << c.name;
        if (c.trigger) {
            EXPECT_EQ(host.Count(c.trigger), 1) << c.name;
        }
    }
    EXPECT_EQ(e->GetFadeAlpha(), 1.0f); // "Visible On" kept the factor

    // "To External Handler" reaches the host with the processing node; nothing without a host.
    TRefPtr<CGCmdEffectEvent> complete = TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(ECMD_COMPLETE, EAT_TO_SELF));
    complete->SetEventHandler(EEH_TO_EXTERNAL_HANDLER);
    host.arrEvents.clear();
    e->ProcessEvent(complete.Get(), nullptr);
    EXPECT_EQ(host.arrEvents, std::vector<std::string>{"e:"});
    EXPECT_TRUE(complete->IsProcessed());
    root->Clear();
    EXPECT_EQ(host.nCleared, 1);
    CTree lone(NewLeaf(u"lone"));
    complete->SetProcessed(false);
    EXPECT_TRUE(lone->ProcessEvent(complete.Get(), nullptr));
    EXPECT_FALSE(complete->IsProcessed());
}

TEST_P(CEffectTreeTest, CloneEvents) {
    CTree root(NewContainer(u"root"));
    auto* box = Add(root.Get(), NewContainer(u"box"));
    auto* tmpl = Add(root.Get(), NewLeaf(u"spark"));
    tmpl->SetFlags(EFF_VISIBLE | EFF_TEMPLATE);
    tmpl->SetPos({1.0f, 2.0f, 3.0f});
    root->BuildFullID();

    auto clone = [&](int32_t posSrc, bool sort, const char16_t* templateId, CGEffectEventContext* context) {
        TRefPtr<CGCloneEffectEvent> event(new CGCloneEffectEvent);
        event->Release();
        event->SetAddrType(EAT_TO_SELF);
        event->m_strTemplateSrcID.Assign(templateId);
        event->m_nPosSrc = posSrc;
        event->m_vPos = {7.0f, 8.0f, 9.0f};
        event->m_blSortEffectsByZ = sort;
        box->ProcessEvent(event.Get(), context);
        return event->IsProcessed();
    };
    CGEffectEventContext context{ECK_PARTICLE_BORN, {4.0f, 5.0f, 6.0f}};
    EXPECT_TRUE(clone(EPS_FROM_CONTEXT, false, u"spark", &context));
    EXPECT_TRUE(clone(EPS_COORDS, false, u"spark", nullptr));
    EXPECT_TRUE(clone(EPS_LAST_MOUSE_POS, false, u"spark", nullptr));
    EXPECT_TRUE(clone(EPS_COORDS, false, u"missing", nullptr));
    ASSERT_EQ(box->GetChildCount(), 3);
    const float expectedZ[] = {6.0f, 9.0f, 3.0f};
    for (int i = 0; i < 3; ++i) {
        TRefPtr<CGEffect> child = TRefPtr<CGEffect>::Adopt(box->GetChild(i));
        EXPECT_EQ(child->GetZ(), expectedZ[i]);
        EXPECT_FALSE(child->GetFlags() & EFF_TEMPLATE);
        EXPECT_EQ(Utf8(child->GetID()), "spark_clone");
    }
    // Sorting descending by depth after the clone.
    EXPECT_TRUE(clone(EPS_COORDS, true, u"spark", nullptr));
    const float sortedZ[] = {9.0f, 9.0f, 6.0f, 3.0f};
    for (int i = 0; i < 4; ++i) {
        TRefPtr<CGEffect> child = TRefPtr<CGEffect>::Adopt(box->GetChild(i));
        EXPECT_EQ(child->GetZ(), sortedZ[i]);
    }
    // A leaf takes no clones and leaves the event unmarked.
    TRefPtr<CGCloneEffectEvent> event(new CGCloneEffectEvent);
    event->Release();
    event->m_strTemplateSrcID.Assign(u"spark");
    tmpl->ExecEvent(event.Get(), nullptr);
    EXPECT_FALSE(event->IsProcessed());
}

TEST_P(CEffectTreeTest, Handlers) {
    CTestHost host;
    CTree root(NewContainer(u"r"));
    root->SetExternalHandler(&host);
    auto* e = Add(root.Get(), NewLeaf(u"e"));

    // ExecParentProc on a root does nothing; on a child it runs the parent's handler.
    CGEffectEventHandler* up = AddHandler(e, u"up", EHM_EXEC_PARENT_PROC);
    up->SetParentProcName(u"parentProc");
    ReportTrigger(root.Get(), u"parentProc");
    EXPECT_TRUE(e->ExecHandler(u"up", nullptr));
    EXPECT_EQ(host.Count("r:parentProc"), 1);
    CGEffectEventHandler* rootUp = AddHandler(root.Get(), u"up", EHM_EXEC_PARENT_PROC);
    rootUp->SetParentProcName(u"parentProc");
    EXPECT_TRUE(root->ExecHandler(u"up", nullptr));
    EXPECT_EQ(host.Count("r:parentProc"), 1);
    EXPECT_FALSE(e->ExecHandler(u"nothing", nullptr));

    // Of two handlers with one id the first runs.
    CGEffectEventHandler* second = new CGEffectEventHandler;
    second->SetID(u"custom");
    ReportTrigger(e, u"custom");
    e->GetHandlers().AppendRef(second);
    second->Release();
    host.arrEvents.clear();
    e->ExecHandler(u"custom", nullptr);
    EXPECT_EQ(host.arrEvents, std::vector<std::string>{"e:custom"});

    // A clone of "hdl_" is "hdl__clone" with its own copy of the events.
    TRefPtr<CGEffectEventHandler> h(new CGEffectEventHandler);
    h->Release();
    h->PeekEvents()->Add(TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(ECMD_SHOW, EAT_TO_SELF)).Get());
    TRefPtr<CGEffectEventHandler> hc = TRefPtr<CGEffectEventHandler>::Adopt(h->Clone());
    EXPECT_EQ(Utf8(hc->GetID()), "hdl__clone");
    ASSERT_EQ(hc->PeekEvents()->GetCount(), 1);
    EXPECT_NE(hc->PeekEvents()->PeekAt(0), h->PeekEvents()->PeekAt(0));

    // Trigger names: only the missing ones are appended.
    CGStringArray names;
    EXPECT_TRUE(e->GetTriggerNames(names));
    std::vector<std::string> listed;
    for (uint32_t i = 0; i < names.GetCount(); ++i)
        listed.push_back(Utf8(*names.GetAt(i)));
    EXPECT_EQ(listed, (std::vector<std::string>{"OnReset", "OnEffectDead", "OnVisibleOn", "OnVisibleOff"}));
    ReportTrigger(e, u"OnEffectDead");
    names.Clear();
    e->GetTriggerNames(names);
    EXPECT_EQ(names.GetCount(), 3u);

    // A handler that runs itself stops at depth 32 with one log line; the outer runs finish.
    AddHandler(e, u"loop", EHM_SEND_EVENTS,
               {NewCmd(ECMD_HIDE, EAT_TO_SELF), NewCmd(ECMD_EXEC_HANDLER, EAT_TO_SELF, {}, u"loop"),
                NewCmd(ECMD_EXEC_HANDLER, EAT_TO_SELF, {}, u"done")});
    ReportTrigger(e, u"OnVisibleOff");
    ReportTrigger(e, u"done");
    host.arrEvents.clear();
    e->SetFlags(EFF_VISIBLE);
    EXPECT_TRUE(e->ExecHandler(u"loop", nullptr));
    EXPECT_FALSE(e->GetFlags() & EFF_VISIBLE);
    EXPECT_EQ(host.Count("e:OnVisibleOff"), 1);
    EXPECT_EQ(host.Count("e:done"), 31); // every run below the limit finishes its events
    EXPECT_EQ(LogContains("nested deeper than 32"), 1);
    // The outermost run has returned: the next run nests as deep again and is logged once more.
    EXPECT_TRUE(e->ExecHandler(u"loop", nullptr));
    EXPECT_EQ(host.Count("e:done"), 62);
    EXPECT_EQ(LogContains("nested deeper than 32"), 2);
}

TEST_P(CEffectTreeTest, ContainerLife) {
    CTestHost host;
    CTree root(NewContainer(u"r"));
    root->SetExternalHandler(&host);
    ReportTrigger(root.Get(), u"OnEffectDead");
    // Two "ByCommand" children fading out, each killing itself when its fade ends.
    CGEffectContainer* kids[2];
    for (int i = 0; i < 2; ++i) {
        kids[i] = Add(root.Get(), NewContainer(i ? u"k1" : u"k0"));
        kids[i]->SetDeathMethod(EDM_BY_COMMAND);
        kids[i]->SetFlags(EFF_VISIBLE | EFF_ALPHA_FADE_OUT);
        AddHandler(kids[i], u"OnVisibleOff", EHM_SEND_EVENTS, {NewCmd(ECMD_KILL, EAT_TO_SELF)});
        kids[i]->SetFlags(EFF_ALPHA_FADE_OUT);
    }
    EXPECT_TRUE(root->IsAlive());
    root->Update(1.0f);
    EXPECT_EQ(host.Count("r:OnEffectDead"), 2);
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_FALSE(root->IsAlive());

    // "ByCommand" without children lives until "Kill"; Reset revives it, removed children stay gone.
    CTree cmd(NewContainer(u"c"));
    static_cast<CGEffectContainer*>(cmd.Get())->SetDeathMethod(EDM_BY_COMMAND);
    EXPECT_TRUE(cmd->IsAlive());
    TRefPtr<CGCmdEffectEvent> kill = TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(ECMD_KILL, EAT_TO_SELF));
    cmd->ProcessEvent(kill.Get(), nullptr);
    EXPECT_TRUE(kill->IsProcessed());
    EXPECT_FALSE(cmd->IsAlive());
    cmd->Reset();
    EXPECT_TRUE(cmd->IsAlive());
    root->Reset();
    EXPECT_EQ(root->GetChildCount(), 0);

    // A child dead when added stays.
    auto* dead = Add(cmd.Get(), NewLeaf(u"dead"));
    dead->m_blAlive = false;
    cmd->Update(0.1f);
    EXPECT_EQ(cmd->GetChildCount(), 1);
}

TEST_P(CEffectTreeTest, TriggerCloningIntoItsContainerDuringTheWalk) {
    CTree root(NewContainer(u"root"));
    auto* tmpl = Add(root.Get(), NewLeaf(u"tmpl"));
    tmpl->SetFlags(EFF_VISIBLE | EFF_TEMPLATE);
    tmpl->SetPos({0.0f, 0.0f, 50.0f});
    auto* a = Add(root.Get(), NewLeaf(u"a"));
    auto* dying = Add(root.Get(), NewContainer(u"dying"));
    auto* b = Add(root.Get(), NewLeaf(u"b"));
    a->SetPos({0.0f, 0.0f, 1.0f});
    b->SetPos({0.0f, 0.0f, 2.0f});
    root->BuildFullID();
    // "dying" kills itself when its fade-out ends; the root's "OnEffectDead" then clones into the
    // root and sorts it while the root's walk is still running.
    dying->SetDeathMethod(EDM_BY_COMMAND);
    AddHandler(dying, u"OnVisibleOff", EHM_SEND_EVENTS, {NewCmd(ECMD_KILL, EAT_TO_SELF)});
    dying->SetFlags(EFF_VISIBLE | EFF_ALPHA_FADE_OUT);
    dying->SetFlags(EFF_ALPHA_FADE_OUT);
    auto* event = new CGCloneEffectEvent;
    event->SetAddrType(EAT_TO_SELF);
    event->m_strTemplateSrcID.Assign(u"tmpl");
    event->m_blSortEffectsByZ = true;
    AddHandler(root.Get(), u"OnEffectDead", EHM_SEND_EVENTS, {event});

    // Count the visual updates each leaf gets through a time-stamped fade.
    a->SetFlags(EFF_ALPHA_FADE_IN);
    a->SetFlags(EFF_ALPHA_FADE_IN | EFF_VISIBLE);
    b->SetFlags(EFF_ALPHA_FADE_IN);
    b->SetFlags(EFF_ALPHA_FADE_IN | EFF_VISIBLE);
    a->SetFadeSpeeds(0.1f, 1.5f);
    b->SetFadeSpeeds(0.1f, 1.5f);
    root->Update(1.0f);
    EXPECT_NEAR(a->GetFadeAlpha(), 0.1f, 1e-6f);
    EXPECT_NEAR(b->GetFadeAlpha(), 0.1f, 1e-6f);
    EXPECT_EQ(root->IndexOfChild(dying), -1);
    EXPECT_GE(root->IndexOfChild(a), 0);
    EXPECT_GE(root->IndexOfChild(b), 0);
    EXPECT_GE(root->IndexOfChild(tmpl), 0);
    EXPECT_EQ(root->GetChildCount(), 4);
}

// A container's local bounds: the children's rectangles merged, the first one taken whole (its
// depth kept) and widened by the later ones; no children, the zero rectangle.
TEST_P(CEffectTreeTest, ContainerBoundsMergeTheChildren) {
    struct SCase {
        const char* what;
        std::vector<CGRect> children;
        CGRect bounds;
    };
    const SCase cases[] = {
        {"no children", {}, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"one child", {{1.0f, 2.0f, 3.0f, 4.0f, 7.0f}}, {1.0f, 2.0f, 3.0f, 4.0f, 7.0f}},
        {"a later child widens",
         {{0.0f, 0.0f, 10.0f, 10.0f, 3.0f}, {-5.0f, 5.0f, 4.0f, 20.0f, 9.0f}},
         {-5.0f, 0.0f, 10.0f, 20.0f, 3.0f}},
        {"one inside, one outside",
         {{0.0f, 0.0f, 10.0f, 10.0f, 1.0f},
          {2.0f, 2.0f, 3.0f, 3.0f, 5.0f},
          {20.0f, -1.0f, 21.0f, 0.0f, 6.0f}},
         {0.0f, -1.0f, 21.0f, 10.0f, 1.0f}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CTree box(NewContainer(u"box"));
        for (const CGRect& child : c.children)
            Add(box.Get(), NewLeaf(u"l"))->m_rect = child;
        CGRect rect{-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
        EXPECT_TRUE(box->GetBoundingRect(rect, false));
        EXPECT_FLOAT_EQ(rect.left, c.bounds.left);
        EXPECT_FLOAT_EQ(rect.top, c.bounds.top);
        EXPECT_FLOAT_EQ(rect.right, c.bounds.right);
        EXPECT_FLOAT_EQ(rect.bottom, c.bounds.bottom);
        EXPECT_FLOAT_EQ(rect.z, c.bounds.z);
    }
}

TEST_P(CEffectTreeTest, BoundsPickingAndSorting) {
    CTree parent(NewContainer(u"p"));
    parent->SetPos({100.0f, 0.0f, 0.0f});
    parent->SetScale({2.0f, 1.0f, 1.0f});
    auto* c1 = Add(parent.Get(), NewContainer(u"c1"));
    auto* c2 = Add(parent.Get(), NewContainer(u"c2"));
    c1->SetPos({10.0f, 20.0f, 0.0f});
    c2->SetPos({30.0f, 5.0f, 0.0f});
    CGRect rect;
    EXPECT_TRUE(parent->GetBoundingRect(rect, false));
    EXPECT_FLOAT_EQ(rect.left, 120.0f);
    EXPECT_FLOAT_EQ(rect.top, 5.0f);
    EXPECT_FLOAT_EQ(rect.right, 160.0f);
    EXPECT_FLOAT_EQ(rect.bottom, 20.0f);

    // Two overlapping children at equal depth: the higher index wins; a nearer one wins.
    CTree box(NewContainer(u"box"));
    CTestLeaf* leaves[3];
    for (int i = 0; i < 3; ++i) {
        leaves[i] = Add(box.Get(), NewLeaf(u"l"));
        leaves[i]->m_rect = CGRect{0.0f, 0.0f, 10.0f, 10.0f, 0.0f};
        leaves[i]->SetPos({0.0f, 0.0f, 5.0f});
    }
    TRefPtr<CGEffect> pick = TRefPtr<CGEffect>::Adopt(box->PickChildAt(5.0f, 5.0f));
    EXPECT_EQ(pick.Get(), leaves[2]);
    leaves[0]->SetPos({0.0f, 0.0f, 1.0f});
    pick = TRefPtr<CGEffect>::Adopt(box->PickChildAt(5.0f, 5.0f));
    EXPECT_EQ(pick.Get(), leaves[0]);
    EXPECT_EQ(box->PickChildAt(50.0f, 5.0f), nullptr);

    // Depths closer than 0.0001 compare equal; NaN and huge depths compare without UB.
    struct {
        float a, b;
        int32_t expected;
    } depths[] = {{0.00001f, 0.00002f, 0}, {1.0f, 2.0f, -1},    {2.0f, 1.0f, 1},        {NAN, 1.0f, 0},
                  {1e38f, -1e38f, 1},      {-1e38f, 1e38f, -1}, {INFINITY, INFINITY, 0}};
    for (const auto& d : depths) {
        CTree x(NewLeaf(u"x"));
        CTree y(NewLeaf(u"y"));
        x->SetPos({0.0f, 0.0f, d.a});
        y->SetPos({0.0f, 0.0f, d.b});
        CGEffect* px = x.Get();
        CGEffect* py = y.Get();
        EXPECT_EQ(CompareEffectsByZAscending(px, py), d.expected) << d.a << " " << d.b;
        EXPECT_EQ(CompareEffectsByZDescending(px, py), -d.expected) << d.a << " " << d.b;
    }
    leaves[1]->SetPos({0.0f, 0.0f, NAN});
    box->SortChildren(true);
    EXPECT_EQ(box->GetChildCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Null, CEffectTreeTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
