// Logic of effects: plain and timed variables, letters and rules over trees built in code,
// handlers with logic, and time functions.
#include "effect_fixture.h"

#include "engine/core/mem_file.h"
#include "engine/core/random.h"
#include "engine/effects/effect_letters.h"
#include "engine/effects/effect_logic.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/events/record_builder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace DI20;
using namespace effects_test;

namespace {

// Logic tests use CEffectTest directly, so no renderer is made unless a test calls Create itself.
class CEffectLogicTest : public CEffectTest {
protected:
    void SetUp() override {
        CEffectTest::SetUp();
        // Calls is a static shared by all tests, so it is emptied before each one.
        Calls().clear();
    }
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    // Records "name=1" or "name=0", with "!" added when the context is null. The tests thereby see
    // whether the variable passed its context through.
    static void Callback(const char16_t* name, void* context, bool value) {
        Calls().push_back(Utf8(name) + (value ? "=1" : "=0") + (context ? "" : "!"));
    }
};

// Only its address is used, as a non-null callback context.
int g_context = 0;

// The TRefPtr takes its own reference from the raw pointer, so releasing the one from new leaves
// the TRefPtr as sole owner. The flags are ORed onto the kind's defaults.
template <class T>
TRefPtr<T> Var(const char16_t* name, int32_t flags = 0) {
    TRefPtr<T> v(new T);
    v->Release();
    v->SetName(name);
    v->SetFlags(v->GetFlags() | flags);
    return v;
}

// A plain variable of that name and value appended to the effect.
CGBasicEffectLogicVariable* AddVar(CGEffect* effect, const char16_t* name, bool value) {
    // The returned pointer is borrowed; it stays valid while the effect's variable array holds the
    // variable.
    auto* v = new CGEffectLogicVariable;
    v->SetName(name);
    v->SetValue(value, nullptr, nullptr);
    effect->GetLogicVars().AppendRef(v);
    v->Release();
    return v;
}

// Answers the value of the first variable with that name. When none exists it answers false and
// sets *exists to false, so a missing variable can be told apart from a false one.
bool VarValue(CGEffect* effect, const char16_t* name, bool* exists = nullptr) {
    for (uint32_t i = 0; i < effect->GetLogicVars().GetCount(); ++i) {
        CGBasicEffectLogicVariable* v = effect->GetLogicVars().GetAt(i);
        if (v->HasName(name)) {
            if (exists) *exists = true;
            return v->GetValue();
        }
    }
    if (exists) *exists = false;
    return false;
}

// Simple and Set answer raw new letters that the caller hands on, either to Rule or to a
// unique_ptr.
CGSimpleEffectLetter* Simple(const char16_t* name, bool negated = false) {
    auto* l = new CGSimpleEffectLetter;
    l->SetName(name);
    l->SetNot(negated);
    return l;
}

CGSetEffectLetter* Set(const char16_t* name, std::vector<const char16_t*> members, bool negated = false) {
    auto* l = new CGSetEffectLetter;
    l->SetName(name);
    for (const char16_t* m : members)
        l->AddMember(m);
    l->SetNot(negated);
    return l;
}

// The flags default to 1. Several cases pass 3, which the first case shows dropping to 2 once its
// rule has fired.
CGEffectLogicPredicate* Rule(std::vector<CGEffectLetter*> conditions, std::vector<CGEffectLetter*> results,
                             int32_t flags = 1) {
    auto* r = new CGEffectLogicPredicate;
    r->SetProcFlags(flags);
    for (CGEffectLetter* l : conditions)
        r->AddCondition(l);
    for (CGEffectLetter* l : results)
        r->AddResult(l);
    return r;
}

// Gives the letter's display text as a narrow string for comparison.
std::string Text(CGEffectLetter* letter) {
    CGString out;
    letter->GetDisplayText(&out);
    return Utf8(out);
}

} // namespace

TEST_P(CEffectLogicTest, Variables) {
    // A Constant variable ignores SetValue, Reset and Invert and calls nothing.
    for (auto* v : {static_cast<CGBasicEffectLogicVariable*>(new CGEffectLogicVariable),
                    static_cast<CGBasicEffectLogicVariable*>(new CGTimeredEffectLogicVariable)}) {
        // Both variable kinds are marked Constant as well as External, so any callback would show
        // up in Calls.
        v->SetFlags(v->GetFlags() | ELVF_CONSTANT | ELVF_EXTERNAL);
        v->SetValue(true, &Callback, &g_context);
        v->Invert(&Callback, &g_context);
        v->Reset(&Callback, &g_context);
        EXPECT_FALSE(v->GetValue());
        v->Release();
    }
    EXPECT_TRUE(Calls().empty());

    // A plain External variable calls back only on a change.
    auto plain = Var<CGEffectLogicVariable>(u"p", ELVF_EXTERNAL);
    plain->SetValue(false, &Callback, &g_context);
    plain->SetValue(true, &Callback, &g_context);
    plain->SetValue(true, &Callback, &g_context);
    plain->SetValue(false, &Callback, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"p=1", "p=0!"}));

    // A timed variable with delays 1 and 3.
    Calls().clear();
    auto timed = Var<CGTimeredEffectLogicVariable>(u"t", ELVF_EXTERNAL);
    timed->SetDelays(1.0f, 3.0f);
    // Seed 1 fixes the random delay drawn between 1 and 3, here 1.0025024 s.
    SeedRandom(1);
    timed->SetValue(true, &Callback, &g_context);
    EXPECT_EQ(timed->GetDelay(), 1.0025024f);
    // Arming reports false at once, because the value turns true only after the delay.
    EXPECT_EQ(Calls(), std::vector<std::string>{"t=0"});
    // 1.0 s falls short of 1.0025024 s; the further 0.0025024 s reaches it and the value turns
    // true.
    timed->OnTimeUpdate(1.0f);
    EXPECT_FALSE(timed->GetValue());
    timed->OnTimeUpdate(0.0025024f);
    EXPECT_TRUE(timed->GetValue());
    // Setting true on a true variable draws a new delay and restarts the time, yet makes no
    // further callback.
    timed->SetValue(true, &Callback, &g_context); // armed again: a new delay, the time restarts
    EXPECT_EQ(timed->GetDelay(), 2.1271362f);
    EXPECT_EQ(timed->GetElapsed(), 0.0f);
    EXPECT_EQ(Calls().size(), 1u);
    // Invert of an armed, waiting variable arms it again.
    SeedRandom(1);
    EXPECT_FALSE(timed->Invert(&Callback, &g_context));
    EXPECT_EQ(timed->GetDelay(), 1.0025024f);

    // Both delays 0: true at once, reported true; a positive delay reports false.
    Calls().clear();
    auto zero = Var<CGTimeredEffectLogicVariable>(u"z", ELVF_EXTERNAL);
    zero->SetDelays(0.0f, 0.0f);
    // With both delays at 0 the value is true immediately, and the callback reports it true.
    zero->SetValue(true, &Callback, &g_context);
    EXPECT_TRUE(zero->GetValue());
    EXPECT_EQ(Calls(), std::vector<std::string>{"z=1"});

    // "m_nFlags" without WantTU leaves a timed variable with WantTU.
    CEditParamValue flags;
    flags.m_nType = EPT_FLAGS;
    flags.m_nValue = 0;
    EXPECT_TRUE(zero->SetParam(u"m_nFlags", flags));
    // The result is exactly WANT_TU: External is cleared by the zero flags, while WANT_TU is kept
    // for the timed kind.
    EXPECT_EQ(zero->GetFlags(), ELVF_WANT_TU);

    // CopyFrom between the kinds copies name and flags only.
    auto target = Var<CGEffectLogicVariable>(u"x");
    target->CopyFrom(timed.Get());
    EXPECT_EQ(Utf8(target->GetName()), "t");
    // The timed source's flags (WANT_TU from its kind plus External) carry over, but its true
    // value does not.
    EXPECT_EQ(target->GetFlags(), ELVF_WANT_TU | ELVF_EXTERNAL);
    EXPECT_FALSE(target->GetValue());

    // Property names, captions and types.
    struct {
        CGBasicEffectLogicVariable* var;
        std::vector<std::string> rows;
    } tables[] = {
        {plain.Get(),
         {"Common properties/1", "m_nCLSID/10/ClassID", "m_strName/10/Name", "m_nFlags/13/Flags",
          "__Common properties/2", "Logic properties/1", "m_blInitValue/14/Init Value", "m_blValue/14/Value",
          "__Logic properties/2"}},
        {timed.Get(),
         {"Common properties/1", "m_nCLSID/10/ClassID", "m_strName/10/Name", "m_nFlags/13/Flags",
          "__Common properties/2", "Timer properties/1", "m_blValue/14/Value", "m_blInitValue/14/Init Value",
          "m_fDelayMin/4/Delay min (s)", "m_fDelayMax/4/Delay max (s)", "__Timer properties/2"}},
    };
    // Each row is name/type, followed by /caption unless the row opens or closes a section.
    for (const auto& t : tables) {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < t.var->GetParamCount(); ++i) {
            const char16_t* name = t.var->GetParamName(i);
            std::string row = Utf8(name) + "/" + std::to_string(t.var->GetParamType(name));
            const int32_t type = t.var->GetParamType(name);
            if (type != EPT_SECTION_BEGIN && type != EPT_SECTION_END)
                row += "/" + Utf8(t.var->GetParamCaption(name));
            rows.push_back(row);
        }
        EXPECT_EQ(rows, t.rows);
    }
    CEditParamValue cls;
    // For m_nCLSID the parameter holds the class name as a string.
    ASSERT_TRUE(timed->GetParam(u"m_nCLSID", cls));
    EXPECT_EQ(Utf8(cls.m_strValue), "GTimeredEffectLogicVariable");

    // LogState.
    plain->SetValue(true, nullptr, nullptr);
    plain->SetName(u"a");
    // A null argument sends LogState output to the log that LogContains searches.
    plain->LogState(nullptr);
    auto t2 = Var<CGTimeredEffectLogicVariable>(u"t");
    t2->LogState(nullptr);
    EXPECT_EQ(LogContains(" [var <a> = TRUE]"), 1);
    EXPECT_EQ(LogContains(" [timevar <t> = FALSE]"), 1);

    // A timed variable saved armed with 0.4 s of a 1.0 s delay elapsed reads true 0.6 s later.
    auto saved = Var<CGTimeredEffectLogicVariable>(u"s");
    saved->SetDelays(1.0f, 1.0f);
    saved->SetValue(true, nullptr, nullptr);
    saved->OnTimeUpdate(0.4f);
    events_test::CRecordBuilder b;
    b.Record(*saved);
    TRefPtr<CGBasicEffectLogicVariable> read =
        TRefPtr<CGBasicEffectLogicVariable>::Adopt(ReadEffectLogicVariable(b.File()));
    ASSERT_NE(read.Get(), nullptr);
    // 0.4 s saved plus 0.5 s is 0.9 s, still short. The next 0.1 s reaches 1.0 s, which shows the
    // elapsed time survives the record.
    read->OnTimeUpdate(0.5f);
    EXPECT_FALSE(read->GetValue());
    read->OnTimeUpdate(0.1f);
    EXPECT_TRUE(read->GetValue());

    // Class ids 2 and -1 give no variable.
    for (int32_t id : {2, -1}) {
        events_test::CRecordBuilder bad;
        // Only the leading class id differs between the two records; both are refused.
        bad.Int32(id).Int32(1).String(u"v").Int32(0).Int32(1).Int32(0).Int32(0);
        EXPECT_EQ(ReadEffectLogicVariable(bad.File()), nullptr);
    }
}

TEST_P(CEffectLogicTest, Rules) {
    // Each case builds its rules, runs the runner's logic a number of passes of 0.1 s, then checks
    // the variables.
    struct SCase {
        const char* name;
        // Builds the tree and its rules; answers the effect whose logic runs.
        std::function<CGEffect*(CGEffect* root)> build;
        int passes;
        // Checks after the passes.
        std::function<void(CGEffect* root, CGEffect* runner)> check;
    };
    const SCase cases[] = {
        {"no conditions fires until fire-once disables it",
         [](CGEffect* root) {
             // Default run type, trace: pass 1 fires rule 0, which creates n, drops its flags from
             // 3 to 2 and stops the pass. Pass 2 skips rule 0, and rule 1 consumes n to make
             // count. Pass 3 fires nothing.
             root->GetPredicates().AddPointer(Rule({}, {Simple(u"n")}, 3));
             root->GetPredicates().AddPointer(Rule({Simple(u"n")}, {Simple(u"count")}));
             return root;
         },
         3,
         [](CGEffect* root, CGEffect*) {
             EXPECT_FALSE(VarValue(root, u"n"));
             EXPECT_EQ(root->GetPredicates().GetAt(0)->GetProcFlags(), 2);
             root->Reset();
             EXPECT_EQ(root->GetPredicates().GetAt(0)->GetProcFlags(), 3);
         }},
        {"negated condition holds only where a exists false",
         [](CGEffect* root) {
             root->SetExecType(EET_ALL);
             // Under EET_ALL both rules are tried. NOT a holds because a exists and is false; NOT
             // b fails because b is missing, so miss is never created.
             root->GetPredicates().AddPointer(Rule({Simple(u"a", true)}, {Simple(u"hit")}));
             root->GetPredicates().AddPointer(Rule({Simple(u"b", true)}, {Simple(u"miss")}));
             AddVar(root, u"a", false);
             return root;
         },
         1,
         [](CGEffect* root, CGEffect*) {
             bool exists = false;
             EXPECT_TRUE(VarValue(root, u"hit"));
             VarValue(root, u"miss", &exists);
             EXPECT_FALSE(exists);
         }},
        {"a condition matched in an ancestor consumes it",
         [](CGEffect* root) {
             AddVar(root, u"a", true);
             auto* child = Add(root, NewLeaf(u"c"));
             // The child has no a, so the condition binds the root's a and sets it false, while
             // the result b is created in the child.
             child->GetPredicates().AddPointer(Rule({Simple(u"a")}, {Simple(u"b")}));
             return child;
         },
         1,
         [](CGEffect* root, CGEffect* child) {
             EXPECT_FALSE(VarValue(root, u"a"));
             EXPECT_TRUE(VarValue(child, u"b"));
         }},
        {"Only First proc stops at the first that fires",
         [](CGEffect* root) {
             // The first rule fails on the missing none. The second fires and ends the pass under
             // the default run type, so z is never made.
             root->GetPredicates().AddPointer(Rule({Simple(u"none")}, {Simple(u"x")}));
             root->GetPredicates().AddPointer(Rule({}, {Simple(u"y")}));
             root->GetPredicates().AddPointer(Rule({}, {Simple(u"z")}));
             return root;
         },
         1,
         [](CGEffect* root, CGEffect*) {
             bool x = false, z = false;
             VarValue(root, u"x", &x);
             VarValue(root, u"z", &z);
             EXPECT_FALSE(x);
             EXPECT_TRUE(VarValue(root, u"y"));
             EXPECT_FALSE(z);
         }},
        {"two conditions on one variable consume it once",
         [](CGEffect* root) {
             // The same variable matched twice is set false only once; the single "a=0" in Calls
             // shows it.
             AddVar(root, u"a", true)->SetFlags(ELVF_EXTERNAL);
             root->GetPredicates().AddPointer(Rule({Simple(u"a"), Simple(u"a")}, {Simple(u"b")}));
             return root;
         },
         1,
         [](CGEffect* root, CGEffect*) {
             EXPECT_FALSE(VarValue(root, u"a"));
             EXPECT_TRUE(VarValue(root, u"b"));
             EXPECT_EQ(Calls(), std::vector<std::string>{"a=0"});
         }},
        {"a set condition binds the nearest place's match",
         [](CGEffect* root) {
             AddVar(root, u"a", true);
             auto* child = Add(root, NewLeaf(u"c"));
             AddVar(child, u"b", true);
             // The child's b is nearer than the root's a, so only b is consumed. This rule has no
             // results.
             child->GetPredicates().AddPointer(Rule({Set(u"s", {u"b", u"a"})}, {}));
             return child;
         },
         1,
         [](CGEffect* root, CGEffect* child) {
             EXPECT_TRUE(VarValue(root, u"a"));
             EXPECT_FALSE(VarValue(child, u"b"));
         }},
        {"a result beside a set condition sets what it bound",
         [](CGEffect* root) {
             AddVar(root, u"b", true);
             // Only b exists, so the set binds b and sets it false. The result a is one of the
             // set's members and sets the bound b true again instead of creating a.
             root->GetPredicates().AddPointer(Rule({Set(u"s", {u"a", u"b"})}, {Simple(u"a")}));
             return root;
         },
         1,
         [](CGEffect* root, CGEffect*) {
             bool exists = false;
             EXPECT_TRUE(VarValue(root, u"b"));
             VarValue(root, u"a", &exists);
             EXPECT_FALSE(exists);
         }},
        {"a set result is matched by its own name",
         [](CGEffect* root) {
             AddVar(root, u"a", true);
             AddVar(root, u"b", false);
             // The result set shares the condition's name a, so it sets the consumed a back to
             // true and leaves its member b false.
             root->GetPredicates().AddPointer(Rule({Simple(u"a")}, {Set(u"a", {u"b"})}));
             return root;
         },
         1,
         [](CGEffect* root, CGEffect*) {
             EXPECT_TRUE(VarValue(root, u"a")); // the set is named "a": the condition's binding
             EXPECT_FALSE(VarValue(root, u"b"));
         }},
        {"condition a with result a fires on every pass",
         [](CGEffect* root) {
             AddVar(root, u"a", true);
             // Each pass consumes a and sets it again along with n, which lets the second rule
             // turn n into m.
             root->GetPredicates().AddPointer(Rule({Simple(u"a")}, {Simple(u"a"), Simple(u"n")}));
             root->GetPredicates().AddPointer(Rule({Simple(u"n")}, {Simple(u"m")}));
             root->SetExecType(EET_ALL);
             return root;
         },
         3,
         [](CGEffect* root, CGEffect*) {
             EXPECT_TRUE(VarValue(root, u"a"));
             EXPECT_TRUE(VarValue(root, u"m"));
         }},
        {"a negated result on a missing x creates x true",
         [](CGEffect* root) {
             // The negated result creates the missing x as true, while on the existing y it sets y
             // false.
             root->GetPredicates().AddPointer(Rule({}, {Simple(u"x", true)}, 3));
             AddVar(root, u"y", true);
             root->GetPredicates().AddPointer(Rule({}, {Simple(u"y", true)}, 3));
             root->SetExecType(EET_ALL);
             return root;
         },
         1,
         [](CGEffect* root, CGEffect*) {
             EXPECT_TRUE(VarValue(root, u"x"));
             EXPECT_FALSE(VarValue(root, u"y"));
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Calls().clear();
        // Each case starts from a fresh root whose logic-variable callback records into Calls.
        CTree root(NewContainer(u"root"));
        CGEffect::SetExtVarCallback(root.Get(), &Callback, &g_context);
        CGEffect* runner = c.build(root.Get());
        for (int i = 0; i < c.passes; ++i)
            runner->UpdateLogic(0.1f);
        c.check(root.Get(), runner);
    }

    // A rule run by a handler creates its missing result in the handler's effect.
    CTree root(NewContainer(u"root"));
    auto* child = Add(root.Get(), NewLeaf(u"c"));
    // Missing results of a rule run by a handler are made in the handler's effect.
    CGEffectEventHandler* h = AddHandler(child, u"h", EHM_EXEC_PROC);
    h->GetPredicates().AddPointer(Rule({Simple(u"local")}, {Simple(u"made")}));
    auto* local = new CGEffectLogicVariable;
    local->SetName(u"local");
    local->SetValue(true, nullptr, nullptr);
    h->GetLogicVars().AppendRef(local);
    local->Release();
    EXPECT_TRUE(child->ExecHandler(u"h", nullptr));
    // The handler's own local was consumed; made appears in the child, and the handler still holds
    // only its one variable.
    EXPECT_FALSE(local->GetValue());
    EXPECT_TRUE(VarValue(child, u"made"));
    EXPECT_EQ(h->GetLogicVars().GetCount(), 1u);

    // Display texts.
    std::unique_ptr<CGEffectLetter> a(Simple(u"a", true));
    std::unique_ptr<CGEffectLetter> s(Set(u"s", {u"b", u"a", u"b"}, true));
    EXPECT_EQ(Text(a.get()), " NOT a");
    // Set members print sorted with the duplicate b shown once.
    EXPECT_EQ(Text(s.get()), " NOT <s> one of { a, b }");

    // Letter and rule records round-trip, members written sorted.
    std::unique_ptr<CGEffectLogicPredicate> rule(Rule({Set(u"s", {u"z", u"m"})}, {Simple(u"r", true)}, 3));
    // The rule also carries an event, so the event's record takes part in the round trip.
    rule->AddEvent(TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(ECMD_SHOW, EAT_TO_SELF)).Get());
    events_test::CRecordBuilder b;
    b.Record(*rule);
    const auto bytes = b.GetBytes();
    std::unique_ptr<CGEffectLogicProc> read(ReadEffectLogicPredicate(b.File()));
    ASSERT_NE(read.get(), nullptr);
    events_test::CRecordBuilder again;
    again.Record(*read);
    // A rule read back and saved again must give identical bytes.
    EXPECT_EQ(again.GetBytes(), bytes);
    const std::vector<uint8_t> sorted = {'m', 0, 1, 0, 0, 0, 'z', 0};
    // The search shows the members recorded in sorted order, m before z, although the set was
    // built with z first.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), sorted.begin(), sorted.end()), bytes.end());
}

// CopyFrom takes the flags from any letter, the name and the members from a letter of its own kind
// only; a clone is a whole copy of either kind.
TEST(CEffectLetters, CopyFromAndClone) {
    struct SCase {
        const char* what;
        std::function<CGEffectLetter*()> source;
        std::function<CGEffectLetter*()> target;
        const char* name; // the target's name after the copy
        const char* text; // and its display text
    };
    const SCase cases[] = {
        {"simple into simple", [] { return Simple(u"a", true); }, [] { return Simple(u"t"); }, "a", " NOT a"},
        {"set into set",
         [] {
             return Set(u"s", {u"b", u"a"}, true);
         },
         [] { return Set(u"t", {u"z"}); }, "s", " NOT <s> one of { a, b }"},
        {"set into simple", [] { return Set(u"s", {u"b"}, true); }, [] { return Simple(u"t"); }, "t",
         " NOT t"},
        {"simple into set", [] { return Simple(u"a", true); }, [] { return Set(u"t", {u"z"}); }, "t",
         " NOT <t> one of { z }"},
    };
    // Each case copies into a fresh target, then clones the source and checks kind, name and
    // display text.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CGEffectLetter> source(c.source());
        std::unique_ptr<CGEffectLetter> target(c.target());
        target->CopyFrom(source.get());
        EXPECT_EQ(Utf8(target->GetName()), c.name);
        EXPECT_EQ(Text(target.get()), c.text);
        std::unique_ptr<CGEffectLetter> clone(source->Clone());
        EXPECT_EQ(clone->GetKind(), source->GetKind());
        EXPECT_EQ(Utf8(clone->GetName()), Utf8(source->GetName()));
        EXPECT_EQ(Text(clone.get()), Text(source.get()));
    }
}

TEST_P(CEffectLogicTest, HandlersWithLogic) {
    CTestHost host;
    CTree root(NewContainer(u"root"));
    root->SetExternalHandler(&host);
    CGEffect::SetExtVarCallback(root.Get(), &Callback, &g_context);
    auto* child = Add(root.Get(), NewLeaf(u"c"));
    // Both variables are External, so changes to them reach the root's callback.
    AddVar(child, u"v", false)->SetFlags(ELVF_EXTERNAL);
    AddVar(root.Get(), u"pv", false)->SetFlags(ELVF_EXTERNAL);
    // SetVar | SendEvents: the variable is set before any event is processed.
    ReportTrigger(child, u"report");
    // The handler sets v in the child and pv in the parent, then sends an ExecHandler event to
    // itself that runs the report handler.
    CGEffectEventHandler* h = AddHandler(child, u"h", EHM_SET_VAR | EHM_SEND_EVENTS | EHM_SET_PARENT_VAR,
                                         {NewCmd(ECMD_EXEC_HANDLER, EAT_TO_SELF, {}, u"report")});
    h->SetVarName(u"v");
    h->SetParentVarName(u"pv");
    // The report handler checks the variable when it runs.
    bool seen = false;
    // The probe records the value of v at the moment the report event arrives.
    struct SProbe : IGEffectExternalHandler {
        CGEffect* child = nullptr;
        bool* seen = nullptr;
        void OnEffectCleared() override {}
        void OnEffectEvent(CGEffect*, CGEffectEvent*) override { *seen = VarValue(child, u"v"); }
    } probe;
    probe.child = child;
    probe.seen = &seen;
    // The probe replaces the host, so the report event reaches the probe instead.
    root->SetExternalHandler(&probe);
    EXPECT_TRUE(child->ExecHandler(u"h", nullptr));
    // v was already true when the event was handled, so the variable is set before the events are
    // sent.
    EXPECT_TRUE(seen);
    // Both variables reported through the root's callback (the child has none of its own).
    EXPECT_EQ(Calls(), (std::vector<std::string>{"v=1", "pv=1"}));

    // FindTrueLogicVariable / FindFalseLogicVariable: the first of that name and value.
    AddVar(child, u"v", false);
    TRefPtr<CGBasicEffectLogicVariable> t =
        TRefPtr<CGBasicEffectLogicVariable>::Adopt(FindTrueLogicVariable(child, u"v"));
    TRefPtr<CGBasicEffectLogicVariable> f =
        TRefPtr<CGBasicEffectLogicVariable>::Adopt(FindFalseLogicVariable(child, u"v"));
    ASSERT_NE(t.Get(), nullptr);
    ASSERT_NE(f.Get(), nullptr);
    EXPECT_EQ(t.Get(), child->GetLogicVars().GetAt(0));
    EXPECT_EQ(f.Get(), child->GetLogicVars().GetAt(1));
    // Each Find answers an added reference, hence the Adopt; the count of 2 is the array's
    // reference plus t.
    EXPECT_EQ(t->GetRefCount(), 2);
    EXPECT_EQ(FindTrueLogicVariable(child, nullptr), nullptr);
    // Detaching the probe matters because it is destroyed before the tree.
    root->SetExternalHandler(nullptr);
}

TEST_P(CEffectLogicTest, TimeFunctions) {
    // The lambda appends a time-function procedure with the id "f" to the effect and answers it
    // borrowed. The field and function numbers are the engine's.
    auto addFunc = [](CGEffect* e, int32_t field, int32_t func, float a, float b, float c, float d,
                      bool conv = false) {
        auto* p = new CGEffectDynParamProcTimeFunc;
        p->SetID(u"f");
        p->SetResultFieldID(field);
        p->SetFunction(func, a, b, c, d);
        p->SetConversions(conv, conv);
        e->GetDynProcs().AppendRef(p);
        p->Release();
        return p;
    };
    CTree e(NewLeaf(u"e"));
    addFunc(e.Get(), 6, 4, 0.0f, 1.0f, 1.0f, 0.0f); // vScale.x = t^2
    addFunc(e.Get(), 1, 0, 5.0f, 1.0f, 1.0f, 0.0f); // "[VECTOR] vPos": nothing
    e->Reset();
    // At t = 0.5 the square gives 0.25; at t = 1.0 it gives 1.
    e->UpdateVisual(0.5f);
    EXPECT_FLOAT_EQ(e->GetScale().x, 0.25f);
    e->UpdateVisual(0.5f);
    EXPECT_FLOAT_EQ(e->GetScale().x, 1.0f);
    EXPECT_EQ(e->GetPos().x, 0.0f);
    // The procedure on the vector field writes nothing, yet its time still advances to 1.0.
    EXPECT_EQ(e->GetDynProcs().GetAt(1)->GetTime(), 1.0f);

    struct {
        int32_t func;
        float a, b, c, d;
        bool conv;
        float t;
        float expected;
    } cases[] = {
        {0, 0.0f, 30.0f, 360.0f, 0.0f, true, 0.25f, 0.5235988f},
        {3, 7.0f, 1.0f, -1.0f, 0.0f, false, 1.0f, 7.0f},
        {7, 2.0f, 3.0f, 1.0f, 0.0f, false, 1.0f, 5.0f},
        {4, 1e30f, 1.0f, 1e30f, 0.0f, false, 1.0f, INFINITY},
    };
    for (const auto& c : cases) {
        CTree x(NewLeaf(u"x"));
        addFunc(x.Get(), 9, c.func, c.a, c.b, c.c, c.d, c.conv);
        x->UpdateVisual(c.t);
        EXPECT_FLOAT_EQ(x->GetAngleZ(), c.expected) << c.func;
    }
    CTree rock(NewLeaf(u"rock"));
    // With the same parameters as the first case, t = 0.5 brings the angle back to about 0.
    addFunc(rock.Get(), 9, 0, 0.0f, 30.0f, 360.0f, 0.0f, true);
    rock->UpdateVisual(0.5f);
    EXPECT_NEAR(rock->GetAngleZ(), 0.0f, 1e-6f);

    // Two on one field: the later wins; a clone's procedures end in "_clone" and start at t = 0.
    CTree two(NewLeaf(u"two"));
    // Both procedures write field 2. The later one, with a = 2, gives 3 and overrides the first.
    addFunc(two.Get(), 2, 7, 1.0f, 1.0f, 1.0f, 0.0f);
    addFunc(two.Get(), 2, 7, 2.0f, 1.0f, 1.0f, 0.0f);
    two->UpdateVisual(0.1f);
    EXPECT_EQ(two->GetPos().x, 3.0f);
    CTree clone(two->Clone());
    EXPECT_EQ(Utf8(clone->GetDynProcs().GetAt(0)->GetID()), "f_clone");
    // The clone's procedures begin again at t = 0 rather than at the source's time of 0.1.
    EXPECT_EQ(clone->GetDynProcs().GetAt(0)->GetTime(), 0.0f);

    // Mouse Attach runs first, so a function on "vPos.x" wins.
    CGERenderer* renderer = Create();
    ASSERT_NE(renderer, nullptr);
    renderer->OnMouseMove(300, 200);
    two->SetContexts(renderer, nullptr);
    // With Mouse Attach, y follows the mouse. x stays at the function's 3 because the procedures
    // run after the attach.
    two->SetFlags(EFF_VISIBLE | EFF_MOUSE_ATTACH);
    two->UpdateVisual(0.1f);
    CGVec2 mouse;
    renderer->GetMousePos(&mouse);
    EXPECT_EQ(two->GetPos().x, 3.0f);
    EXPECT_EQ(two->GetPos().y, mouse.y);

    // Reset: the functions, then the logic, then "OnReset".
    CTestHost host;
    two->SetExternalHandler(&host);
    ReportTrigger(two.Get(), u"OnReset");
    AddVar(two.Get(), u"v", true);
    // Reset rewinds the procedure's time and clears v, and the OnReset trigger sends one report.
    two->Reset();
    EXPECT_EQ(two->GetDynProcs().GetAt(0)->GetTime(), 0.0f);
    EXPECT_FALSE(VarValue(two.Get(), u"v"));
    EXPECT_EQ(host.Count("two:OnReset"), 1);
    two->SetExternalHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Null, CEffectLogicTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);

TEST_P(CEffectLogicTest, AHostClearingTheEffectFromARuleEvent) {
    // The host ends the effect when it hears "Complete", as the anti-click host does: the rule
    // that sent it is still running.
    struct SClearingHost : IGEffectExternalHandler {
        CGEffect* effect = nullptr;
        int heard = 0;
        void OnEffectCleared() override {}
        // Clearing the whole tree inside the event happens while the rule that sent Complete is
        // still being run.
        void OnEffectEvent(CGEffect*, CGEffectEvent* event) override {
            ++heard;
            event->SetProcessed(true);
            effect->Clear();
        }
    } host;
    CTree root(NewContainer(u"root"));
    host.effect = root.Get();
    root->SetExternalHandler(&host);
    AddVar(root.Get(), u"go", true);
    CGEffectLogicPredicate* rule = Rule({Simple(u"go")}, {Simple(u"done")});
    TRefPtr<CGCmdEffectEvent> complete = TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(ECMD_COMPLETE, EAT_TO_SELF));
    complete->SetEventHandler(EEH_TO_EXTERNAL_HANDLER);
    rule->AddEvent(complete.Get());
    // Under EET_ALL the "after" rule would run next, but the clear removes it before it can fire.
    root->GetPredicates().AddPointer(rule);
    root->GetPredicates().AddPointer(Rule({}, {Simple(u"after")}));
    root->SetExecType(EET_ALL);
    root->Update(0.1f);
    EXPECT_EQ(host.heard, 1);
    // The clear emptied both the rules and the variables during the first update.
    EXPECT_EQ(root->GetPredicates().GetCount(), 0u);
    EXPECT_EQ(root->GetLogicVars().GetCount(), 0u);
    // The second update finds nothing left to run, so the host hears no more.
    root->Update(0.1f);
    EXPECT_EQ(host.heard, 1);
}
