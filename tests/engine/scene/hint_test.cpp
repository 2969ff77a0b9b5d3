// The hint system of the logic VM: the player's hint (highlights, hints inside objects, the text
// hint), the automatic hints and glints of an idle player, and the hint frames a map marks.
#include "engine/core/random.h"
#include "engine/events/event.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/hint_level_object.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/txt_help_array.h"
#include "tests/engine/scene/vm_fixture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace DI20;
using namespace vmtest;

namespace {

// Presence bits a hint object needs: Visible and Enable with one or both UI-logic bits.
constexpr uint32_t kClickable = 0x46;
constexpr uint32_t kDraggable = 0x86;
constexpr uint32_t kBoth = 0xC6;
constexpr uint32_t kGlint = EGLevObjFlags_Glint | EGLevObjFlags_Enable | EGLevObjFlags_Visible;

// A client that also keeps the two strings of every command-string event it is given.
class CTextClient : public CRecClient {
public:
    bool HandleUserEvent(CGEvent* event) override {
        if (event->GetEventID() == EGLEID_CmdStringEvent) {
            auto* e = static_cast<CGCmdStringEvent*>(event);
            strings.emplace_back(e->m_strCmdID.GetText(), e->m_strSecondCmdID.GetText());
        }
        return CRecClient::HandleUserEvent(event);
    }
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

class CHintTest : public CVMTest {
protected:
    void SetUp() override {
        CVMTest::SetUp();
        SeedRandom(7);
    }

    // A hint template in the templates frame. Each highlighted object hears a command event
    // addressed to "var_hint_obj", so the journal shows "<object>:0" for every highlight.
    CGHintLevelObject* AddHintTemplate(const char16_t* id, int32_t min, int32_t max, bool automatic) {
        auto* t = new CGHintLevelObject();
        t->SetID(id);
        t->m_nMinLettersCount = min;
        t->m_nMaxLettersCount = max;
        t->m_blAutoHintObject = automatic;
        auto mark = MakeEvent<CGCmdEvent>(EGLEID_CmdEvent, EGEFA_Current);
        mark->SetLOIDVariable(true);
        mark->SetLOID(u"var_hint_obj");
        t->AppendEvent(mark.Get());
        level->PeekTemplatesFrame()->AddChild(t);
        t->Release();
        return t;
    }

    // A rule flagged Hint whose letters name objects or variables; names starting with '*' are
    // hint letters.
    static CGLogicPredicate* AddHintRule(CGLevelFrame& f, const char16_t* name,
                                         std::vector<const char16_t*> left) {
        std::vector<const char16_t*> names;
        for (auto* l : left)
            names.push_back(l[0] == u'*' ? l + 1 : l);
        CGLogicPredicate* p = AddRule(f, name, names, {});
        for (uint32_t i = 0; i < p->m_arrLeft.GetCount(); ++i)
            p->m_arrLeft.GetAt(i)->SetHint(left[i][0] == u'*');
        p->SetHint(true);
        return p;
    }

    void ClearTemplates() {
        CGLevelFrame* templates = level->PeekTemplatesFrame();
        while (templates->GetChildCount() > 0)
            templates->RemoveChildAt(0);
    }

    static bool AnyLetterResolved(const CGLogicPredicate& p) {
        for (uint32_t i = 0; i < p.m_arrLeft.GetCount(); ++i) {
            if (p.m_arrLeft.GetAt(i)->IsResolved()) return true;
        }
        return false;
    }

    static std::u16string AttachedID(CGLevelObject* o) {
        return o->PeekAttachedObject() ? std::u16string(o->PeekAttachedObject()->GetID()) : u"";
    }

    // The highlights the journal noted ("<object>:0"), taken out of it.
    std::vector<std::u16string> TakeMarks() {
        std::vector<std::u16string> marks;
        for (const auto& line : journal) {
            if (line.size() > 2 && line.compare(line.size() - 2, 2, u":0") == 0)
                marks.push_back(line.substr(0, line.size() - 2));
        }
        journal.clear();
        return marks;
    }

    // Steps the level n times by a quarter second; answers (tick number, highlighted object) for
    // each highlight, counting ticks from 1.
    std::vector<std::pair<int, std::u16string>> RunQuarterTicks(int n) {
        std::vector<std::pair<int, std::u16string>> shown;
        journal.clear();
        for (int i = 1; i <= n; ++i) {
            Tick(0.25f);
            for (auto& id : TakeMarks())
                shown.emplace_back(i, id);
        }
        return shown;
    }
};

// ---- The player's hint ----

TEST_F(CHintTest, PlayerHintClonesTheFirstSuitableTemplateOntoEachHintObject) {
    AddRec(*level->PeekTemplatesFrame(), u"not_a_hint");
    AddHintTemplate(u"for_auto", 0, 10000, true);
    AddHintTemplate(u"for_three", 3, 5, false);
    CGHintLevelObject* chosen = AddHintTemplate(u"chosen", 0, 10000, false);
    chosen->m_nAvailableFlags |= EGLevObjFlags_AlphaFadeIn;
    AddHintTemplate(u"later", 0, 10000, false);
    // The common event disables "a" before the per-object events run: the one addressed to
    // "var_hint_obj" still reaches it, one sent to it by name through the VM and not meant for
    // disabled objects does not.
    auto disable = MakeEvent<CGLogicEvent>(EGLEID_LogicEvent, EGEFA_FramePath);
    disable->SetFrameID(u"root\\cur");
    disable->SetLOID(u"a");
    disable->m_nOff = EGLevObjFlags_Enable;
    chosen->AppendCommonEvent(disable.Get());
    auto byName = MakeEvent<CGAnimationEvent>(EGLEID_AnimationEvent, EGEFA_Current);
    byName->SetLOID(u"a");
    byName->SetAvailableForDisabledLO(false);
    chosen->AppendEvent(byName.Get());

    CUIRect* a = AddUI(*cur, u"a", kBoth, 0.0f, 0.0f);
    a->m_vHintPos = CGVec3{10.0f, 20.0f, 5.0f};
    a->m_blHintPosEnable = true;
    CUIRect* b = AddUI(*cur, u"b", kClickable, 50.0f, 50.0f);
    CUIRect* c = AddUI(*cur, u"c", kClickable, 90.0f, 90.0f);
    AddVar(*cur, u"v", true);
    CGLogicPredicate* rule = AddHintRule(*cur, u"R", {u"*a", u"*b", u"c", u"v"});

    journal.clear();
    EXPECT_TRUE(vm->DoHint());
    EXPECT_EQ(AttachedID(a), u"chosen_clone");
    EXPECT_EQ(AttachedID(b), u"chosen_clone");
    EXPECT_EQ(c->PeekAttachedObject(), nullptr);
    CGVec3 pos;
    a->PeekAttachedObject()->GetPos(pos);
    EXPECT_EQ(pos.x, 10.0f);
    EXPECT_EQ(pos.y, 20.0f);
    EXPECT_EQ(pos.z, 0.0f);
    b->PeekAttachedObject()->GetPos(pos);
    EXPECT_EQ(pos.x, 0.0f);
    EXPECT_EQ(pos.y, 0.0f);
    // Shown again from nothing: the fade-in starts anew.
    CGLevelObject* clone = a->PeekAttachedObject();
    EXPECT_NE(clone->m_nFlags & EGLevObjFlags_Visible, 0u);
    EXPECT_NE(clone->m_nFlags & EGLevObjFlags_AlphaFadeIn, 0u);
    EXPECT_EQ(clone->GetFadeAlpha(), clone->GetMinAlphaValue());
    // Each journal entry is "<id>:<event type>": the logic event (1), then the command event (0)
    // handed over to each object; the animation event (3) by name finds "a" disabled.
    const std::vector<std::u16string> expected{u"a:1", u"a:0", u"b:0"};
    std::vector<std::u16string> delivered;
    for (const auto& line : journal) {
        if (line.find(u':') != std::u16string::npos) delivered.push_back(line);
    }
    EXPECT_EQ(delivered, expected);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_EQ(rule->m_nHintStamp, 0);
    // A highlight showed: no text hint goes to the client.
    EXPECT_EQ(std::count(client.events.begin(), client.events.end(), EGLEID_CmdStringEvent), 0);
    // Shown and reset: no letter keeps the resolution made for the hint.
    EXPECT_FALSE(AnyLetterResolved(*rule));
}

TEST_F(CHintTest, InventoryItemsAreMarkedForThePlayerAndLeftUnattachedByAutomaticHints) {
    CListener listener;
    root->AddListener(&listener);
    AddHintTemplate(u"player", 0, 10000, false);
    AddHintTemplate(u"auto", 0, 10000, true);
    CRecObject* a = AddRec(*cur, u"a", kClickable);
    CRecObject* item = AddRec(*root, u"item", kClickable);
    CRecObject* busy = AddRec(*cur, u"busy", kClickable);
    CGLogicPredicate* rule = AddHintRule(*cur, u"R", {u"*a", u"*item", u"*busy"});
    auto held = TRefPtr<CRecObject>::Adopt(new CRecObject());
    held->SetID(u"held");

    struct Case {
        bool automatic;
        const char16_t* onA;
        const char16_t* onItem;
        const char16_t* onBusy;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {false, u"player_clone", u"player_clone", u"player_clone", {4}},
        {true, u"auto_clone", u"", u"held", {}},
    };
    for (const Case& c : cases) {
        listener.codes.clear();
        a->DetachObject();
        item->DetachObject();
        busy->AttachObject(held.Get());
        rule->m_nHintStamp = vm->GetHintCycle();
        EXPECT_EQ(vm->HintStep(c.automatic), 0x3u) << c.automatic;
        EXPECT_EQ(AttachedID(a), c.onA) << c.automatic;
        EXPECT_EQ(AttachedID(item), c.onItem) << c.automatic;
        EXPECT_EQ(AttachedID(busy), c.onBusy) << c.automatic;
        EXPECT_EQ(listener.codes, c.codes) << c.automatic;
    }
    root->RemoveListener(&listener);
}

TEST_F(CHintTest, OnlyUsableRulesShowingSomethingInTheCurrentFrameAreCandidates) {
    AddHintTemplate(u"player", 0, 10000, false);
    CRecObject* a = AddRec(*cur, u"a", kDraggable);
    AddRec(*cur, u"off", 0x6);
    AddRec(*root, u"item", kBoth);
    // Hint objects only in the parent frame.
    CGLogicPredicate* parentOnly = AddHintRule(*cur, u"parentOnly", {u"*item"});
    // Not flagged Hint, disabled, excluded from searches, an object without UI logic, no hint letter.
    AddRule(*cur, u"plain", {u"a"}, {});
    AddHintRule(*cur, u"disabled", {u"*a"})->SetEnabled(false);
    AddHintRule(*cur, u"hidden", {u"*a"})->m_nFlags |= LPF_NoSearch;
    AddHintRule(*cur, u"noLogic", {u"*off"});
    AddHintRule(*cur, u"noHintLetter", {u"a"});
    AddHintRule(*root, u"inRoot", {u"*item"});

    CGHintCandidateArray candidates;
    EXPECT_EQ(vm->CollectHintPredicates(candidates), 0);
    EXPECT_FALSE(AnyLetterResolved(*parentOnly));
    EXPECT_FALSE(vm->DoHint());
    EXPECT_EQ(a->PeekAttachedObject(), nullptr);
    EXPECT_EQ(client.events, std::vector<int32_t>{EGLEID_CmdStringEvent});

    CGLogicPredicate* good = AddHintRule(*cur, u"good", {u"*a", u"*item"});
    ASSERT_EQ(vm->CollectHintPredicates(candidates), 1);
    EXPECT_EQ(candidates.GetAt(0)->pRule, good);
    EXPECT_EQ(candidates.GetAt(0)->pHolder.Get(), static_cast<CRefCounter*>(cur.Get()));
    EXPECT_FALSE(AnyLetterResolved(*good));
    EXPECT_TRUE(vm->DoHint());
    EXPECT_EQ(AttachedID(a), u"player_clone");
}

TEST_F(CHintTest, WithoutASuitableTemplateNothingShowsAndTheRuleIsStampedTried) {
    struct Case {
        const char16_t* name;
        int32_t min, max;
        bool automatic;
    };
    // A rule with two hint objects and one glint object; none of these templates serves them.
    const Case cases[] = {
        {u"automatic only", 0, 10000, true},
        {u"minimum 3", 3, 10000, false},
        {u"maximum 1", 0, 1, false},
    };
    CRecObject* a = AddRec(*cur, u"a", kClickable);
    CRecObject* b = AddRec(*cur, u"b", kClickable);
    CRecObject* glint = AddRec(*cur, u"glint", kGlint);
    CGLogicPredicate* rule = AddHintRule(*cur, u"R", {u"*a", u"*b"});
    for (const Case& c : cases) {
        ClearTemplates();
        AddHintTemplate(c.name, c.min, c.max, c.automatic);
        rule->m_nHintStamp = -1;
        EXPECT_EQ(vm->HintStep(false), 0u) << std::string(c.name, c.name + 4);
        EXPECT_EQ(rule->m_nHintStamp, 0);
        EXPECT_EQ(a->PeekAttachedObject(), nullptr);
        EXPECT_EQ(b->PeekAttachedObject(), nullptr);
        EXPECT_FALSE(AnyLetterResolved(*rule));
    }
    // A glint needs an automatic template serving one object: minimum 2 never does.
    ClearTemplates();
    AddHintTemplate(u"pairs", 2, 10000, true);
    glint->m_nGlintStamp = 5;
    EXPECT_FALSE(vm->HighLightGlintObject(glint));
    EXPECT_EQ(glint->m_nGlintStamp, 5);
    AddHintTemplate(u"single", 1, 1, true);
    EXPECT_TRUE(vm->HighLightGlintObject(glint));
    EXPECT_EQ(glint->m_nGlintStamp, 0);
    EXPECT_EQ(AttachedID(glint), u"single_clone");
}

TEST_F(CHintTest, AnObjectWithAHintInsideGetsTheCloneAtItsOwnPoint) {
    constexpr uint32_t kInside =
        EGLevObjFlags_WantUI | EGLevObjFlags_HintInsideLO | EGLevObjFlags_Enable | EGLevObjFlags_Visible;
    AddHintTemplate(u"auto", 0, 10000, true);
    AddHintTemplate(u"player", 1, 1, false);
    CUIRect* game = AddUI(*cur, u"game", kInside, 100.0f, 100.0f);
    game->insideHintPos = CGVec3{300.0f, 400.0f, 7.0f};
    CUIRect* quiet = AddUI(*cur, u"quiet", kInside, 200.0f, 100.0f);
    CUIRect* unflagged = AddUI(*cur, u"unflagged", kInside & ~EGLevObjFlags_HintInsideLO, 300.0f, 100.0f);
    unflagged->insideHint = true;
    CRecObject* a = AddRec(*cur, u"a", kClickable);
    AddHintRule(*cur, u"R", {u"*a"});

    // Nobody has a hint inside: the rule is highlighted.
    EXPECT_EQ(vm->HintStep(false), 0x1u);
    EXPECT_TRUE(client.insideHints.empty());
    a->DetachObject();

    game->insideHint = true;
    EXPECT_EQ(vm->HintStep(false), 3u);
    EXPECT_EQ(AttachedID(game), u"player_clone");
    CGVec3 pos;
    game->PeekAttachedObject()->GetPos(pos);
    EXPECT_EQ(pos.x, 300.0f);
    EXPECT_EQ(pos.y, 400.0f);
    EXPECT_EQ(pos.z, 0.0f);
    EXPECT_EQ(quiet->PeekAttachedObject(), nullptr);
    EXPECT_EQ(unflagged->PeekAttachedObject(), nullptr);
    EXPECT_EQ(a->PeekAttachedObject(), nullptr);
    EXPECT_EQ(client.insideHints, std::vector<std::u16string>{u"game:player"});
    EXPECT_TRUE(vm->DoHintInsideObject(true));
    EXPECT_EQ(AttachedID(game), u"auto_clone");
    EXPECT_EQ(client.insideHints.back(), u"game:auto");
}

TEST_F(CHintTest, WithoutAHighlightTheTextHintGoesToABalloonOrTheClient) {
    struct Case {
        const char16_t* text;
        bool balloon;
        bool clientPresent;
        bool processed;
        bool result;
        const char16_t* toClient; // null: the client hears nothing
    };
    const Case cases[] = {
        {nullptr, false, true, true, true, u""},
        {nullptr, true, true, false, false, u""},
        {u"Look under the rug", false, true, true, true, u"Look under the rug"},
        {u"Look under the rug", false, true, false, false, u"Look under the rug"},
        {u"Look under the rug", false, false, false, false, nullptr},
        // The balloon shows the text; the answer stays false.
        {u"Look under the rug", true, true, true, false, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        CTextClient text;
        text.markProcessed = c.processed;
        vm->SetClientHandler(c.clientPresent ? &text : nullptr);
        level->GetTextHints()->Clear();
        if (c.text) {
            ASSERT_TRUE(level->GetTextHints()->Add(u"root\\cur\\{R}", c.text, 1));
        }
        ClearTemplates();
        if (c.balloon) AddBalloonTemplate(u"blmsg_DefTextHint");
        journal.clear();
        EXPECT_EQ(level->DoHint(), c.result);
        if (c.toClient) {
            ASSERT_EQ(text.strings.size(), 1u);
            EXPECT_EQ(text.strings[0].first, u"SHOW_HINT_MSG");
            EXPECT_EQ(text.strings[0].second, c.toClient);
        } else {
            EXPECT_TRUE(text.strings.empty());
        }
        if (c.balloon && c.text) {
            // The balloon is cloned, named, given the text and shown in the current frame.
            const std::vector<std::u16string> calls{u"blmsg_DefTextHintDialog.SetLocID",
                                                    u"blmsg_DefTextHintDialog.SetText"};
            for (const auto& call : calls)
                EXPECT_NE(std::find(journal.begin(), journal.end(), call), journal.end())
                    << std::string(call.begin(), call.end());
            CGLevelObject* shown = cur->FindChild(u"blmsg_DefTextHintDialog");
            ASSERT_NE(shown, nullptr);
            auto* balloon = dynamic_cast<CBalloonRecorder*>(shown);
            ASSERT_NE(balloon, nullptr);
            EXPECT_EQ(std::u16string(balloon->m_strText.GetText()), c.text);
            EXPECT_TRUE(balloon->m_blModal);
            cur->RemoveChild(shown);
            shown->Release();
        }
    }
    vm->SetClientHandler(&client);
}

// ---- Letters after a hint ----

TEST_F(CHintTest, AHintLeavesNoRuleResolvedForALaterSearch) {
    AddHintTemplate(u"player", 0, 10000, false);
    AddRec(*cur, u"a", kClickable);
    AddRec(*cur, u"b", kClickable);
    AddRec(*cur, u"c", kBoth);
    AddVar(*cur, u"va", true);
    AddVar(*cur, u"vb", true);
    CGLogicPredicate* ra = AddHintRule(*cur, u"Ra", {u"*a", u"va"});
    CGLogicPredicate* rb = AddHintRule(*cur, u"Rb", {u"*b", u"vb"});
    other->m_nFlags |= EGFrameFlags_Discovered;
    cur->m_nFlags |= EGFrameFlags_Discovered;

    CGHintCandidateArray candidates;
    EXPECT_EQ(vm->CollectHintPredicates(candidates), 2);
    EXPECT_FALSE(AnyLetterResolved(*ra));
    EXPECT_FALSE(AnyLetterResolved(*rb));
    CGStringArray paths;
    EXPECT_EQ(vm->GetHintFramePaths(paths, u"\\"), 1);
    EXPECT_FALSE(AnyLetterResolved(*ra));
    EXPECT_FALSE(AnyLetterResolved(*rb));
    EXPECT_TRUE(vm->DoHint());
    EXPECT_FALSE(AnyLetterResolved(*ra));
    EXPECT_FALSE(AnyLetterResolved(*rb));

    // Once their variables are false neither rule may fire, whichever one the hint showed.
    for (const char16_t* name : {u"va", u"vb"}) {
        CGBasicLogicVariable* v = cur->FindLogicVariable(name);
        ASSERT_NE(v, nullptr);
        v->SetValue(false);
        v->Release();
    }
    EXPECT_FALSE(vm->ExecPredicate(cur.Get(), ra));
    EXPECT_FALSE(vm->ExecPredicate(cur.Get(), rb));
    EXPECT_TRUE(client.fired.empty());
}

// ---- Automatic hints ----

TEST_F(CHintTest, IdleHintsAlternateGlintsAndHighlightsUntilEachShowedOnce) {
    AddHintTemplate(u"auto", 0, 10000, true);
    AddRec(*cur, u"g1", kGlint);
    AddRec(*cur, u"g2", kGlint);
    AddRec(*cur, u"h1", kClickable);
    AddRec(*cur, u"h2", kClickable);
    AddHintRule(*cur, u"R1", {u"*h1"});
    AddHintRule(*cur, u"R2", {u"*h2"});

    // 35 s to the first cycle, then every 4 s one more until all four showed; a full period
    // after the 4 s that found nothing left, the next cycle.
    const auto shown = RunQuarterTicks(350);
    std::vector<int> ticks;
    std::vector<std::u16string> ids;
    for (const auto& s : shown) {
        ticks.push_back(s.first);
        ids.push_back(s.second);
    }
    ASSERT_EQ(ticks, (std::vector<int>{140, 156, 172, 188, 344}));
    std::sort(ids.begin(), ids.begin() + 2);
    std::sort(ids.begin() + 2, ids.begin() + 4);
    EXPECT_EQ(ids[0], u"g1");
    EXPECT_EQ(ids[1], u"g2");
    EXPECT_EQ(ids[2], u"h1");
    EXPECT_EQ(ids[3], u"h2");
    // A new cycle glints first again.
    EXPECT_TRUE(ids[4] == u"g1" || ids[4] == u"g2");
    EXPECT_EQ(vm->GetHintCycle(), 2);
}

TEST_F(CHintTest, IdleHintTimingByMode) {
    struct Case {
        const char16_t* name;
        bool advanced;
        bool autoHintsOff;
        bool forceFirst;
        std::vector<int> ticks;
    };
    const Case cases[] = {
        // Every period starts a cycle that shows one glint, then nothing follows.
        {u"off", false, true, false, {140, 296}},
        // 35 x 0.15 taken in float is 5.2500002 s: the 21st quarter second (5.25 s) is short.
        {u"forced", false, true, true, {22, 178}},
        {u"advanced", true, false, false, {}},
    };
    AddHintTemplate(u"auto", 0, 10000, true);
    AddRec(*cur, u"g1", kGlint);
    AddRec(*cur, u"g2", kGlint);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + 3));
        vm->SetHintState(0);
        vm->SetAdvancedMode(c.advanced);
        vm->SendEvent(CmdEvent(c.autoHintsOff ? EGCEC_AutoHintDisable : EGCEC_AutoHintEnable).Get(),
                      cur.Get());
        if (c.forceFirst) vm->SendEvent(CmdEvent(EGCEC_ForceFirstAutoHintMode).Get(), cur.Get());
        std::vector<int> ticks;
        for (const auto& s : RunQuarterTicks(300))
            ticks.push_back(s.first);
        EXPECT_EQ(ticks, c.ticks);
    }
    // The player's hint still works in advanced mode.
    AddRec(*cur, u"a", kClickable);
    AddHintRule(*cur, u"R", {u"*a"});
    AddHintTemplate(u"player", 0, 10000, false);
    EXPECT_TRUE(vm->DoHint());
}

TEST_F(CHintTest, AClickThatActedRestartsTheIdleTimer) {
    AddHintTemplate(u"auto", 0, 10000, true);
    AddRec(*cur, u"g", kGlint);
    AddUI(*cur, u"button",
          EGLevObjFlags_Click | EGLevObjFlags_UILogicClick | EGLevObjFlags_Enable | EGLevObjFlags_Visible,
          500.0f, 500.0f);
    AddRule(*cur, u"press", {u"button"}, {});
    journal.clear();
    for (int i = 0; i < 100; ++i)
        Tick(0.25f);
    vm->OnMouseLBtnDown(CGVec2(500.0f, 500.0f), 0);
    ASSERT_FALSE(client.clicks.empty());
    EXPECT_NE(client.clicks.back() & EGClickResult_RestartsHints, 0u);
    const auto shown = RunQuarterTicks(140);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, 140);
}

// ---- Frames a map marks ----

TEST_F(CHintTest, HintFramePathsListDiscoveredFramesOnceInOrder) {
    auto deep = NewFrame(u"deep");
    auto locked = NewFrame(u"locked");
    auto unseen = NewFrame(u"unseen");
    other->AddChildFrame(deep.Get());
    root->AddChildFrame(locked.Get());
    root->AddChildFrame(unseen.Get());
    for (CGLevelFrame* f : {cur.Get(), other.Get(), deep.Get(), locked.Get()})
        f->m_nFlags |= EGFrameFlags_Discovered;
    locked->m_nFlags |= EGFrameFlags_LockDiscover;

    AddRec(*cur, u"a", kClickable);
    AddRec(*root, u"item", kBoth);
    AddRec(*deep, u"d1", kClickable);
    AddRec(*deep, u"d2", kDraggable);
    AddRec(*locked, u"l", kClickable);
    AddRec(*unseen, u"u", kClickable);
    AddRec(*other, u"o", kClickable);
    // The root frame is not discovered: the item in it adds nothing.
    AddHintRule(*cur, u"withItem", {u"*a", u"*item"});
    AddHintRule(*deep, u"deep1", {u"*d1"});
    AddHintRule(*deep, u"deep2", {u"*d2", u"*item"});
    AddHintRule(*locked, u"inLocked", {u"*l"});
    AddHintRule(*unseen, u"inUnseen", {u"*u"});
    // Hint objects that are not hint letters do not count.
    AddHintRule(*other, u"noHintLetter", {u"o"});

    struct Case {
        const char16_t* separator;
        std::vector<std::u16string> paths;
    };
    const Case cases[] = {
        {u"/", {u"root/cur", u"root/other/deep"}},
        {u"::", {u"root::cur", u"root::other::deep"}},
    };
    for (const Case& c : cases) {
        CGStringArray out;
        auto* stale = new CGString;
        stale->Assign(u"stale");
        out.AddPointer(stale);
        EXPECT_EQ(level->GetHintFramePaths(out, c.separator), static_cast<int32_t>(c.paths.size()));
        std::vector<std::u16string> got;
        for (uint32_t i = 0; i < out.GetCount(); ++i)
            got.emplace_back(out.GetAt(i)->GetText());
        EXPECT_EQ(got, c.paths);
    }
    root->m_nFlags |= EGFrameFlags_Discovered;
    CGStringArray out;
    EXPECT_EQ(vm->GetHintFramePaths(out, u"\\"), 3);
    EXPECT_EQ(std::u16string(out.GetAt(0)->GetText()), u"root");
}

} // namespace
