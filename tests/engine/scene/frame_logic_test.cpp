/*
 * Exercises the scene layer through its public calls: letter and set resolution across nested
 * frames, level targets and text hints, system variables and commands, a frame's children, ID and
 * variable look-ups, frame discovery and iteration, level loading, logic VM binding, and per-tick
 * update and draw. Each test builds its own level or frames with the fixture's NewFrame, then
 * tears them down with Dispose or CleanUp. Every pointer returned by a look-up that hands out a
 * reference is adopted into a TRefPtr or released by hand, so the object counts stay balanced for
 * the teardown.
 */
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/sys_command.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/button_level_object.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/number_level_object.h"
#include "engine/objects/ps_level_object.h"
#include "engine/objects/skip_button_level_object.h"
#include "engine/objects/snd_level_object.h"
#include "engine/objects/text_message_level_object.h"
#include "engine/objects/text_string_level_object.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/target_string.h"
#include "engine/scene/txt_help_array.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/fixtures/scene/level_probe.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/fixtures/support/param_values.h"

#include <functional>

using namespace DI20;
using scenetest::CSceneTest;
using scenetest::Dispose;
using scenetest::NewFrame;

namespace {

// Creates an active rect with the given ID, flags and depth and adds it to the frame. The caller's
// own reference is dropped right after AddChild, so the returned pointer is borrowed and must not
// be released by the caller.
CGActiveRectLevelObject* AddRect(CGLevelFrame& f, const char16_t* id, uint32_t flags, float z = 0.0f) {
    auto* rect = new CGActiveRectLevelObject();
    rect->SetID(id);
    rect->m_nFlags = flags;
    rect->m_rcActiveRect.z = z;
    f.AddChild(rect);
    rect->Release();
    return rect;
}

// Adds a named boolean logic variable to the frame; the local reference is released once the frame
// has it.
void AddVariable(CGLevelFrame& f, const char16_t* name, bool value) {
    auto* v = CreateLogicVariable(0);
    v->SetName(name);
    v->SetValue(value);
    f.AddLogicVariable(v);
    v->Release();
}

using scenetest::CListener;

} // namespace

// Every name is resolved from cur, so root's members are reached only by walking up from the
// current frame.
TEST_F(CSceneTest, LettersResolveNearestFrameFirst) {
    auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    auto root = NewFrame(u"root");
    auto cur = NewFrame(u"cur");
    root->AddChildFrame(cur.Get());
    level->SetRootFrame(root.Get());
    level->SetSystemVariable(u"SysVar_X", true, false);
    AddRect(*cur, u"o_auto", 0x05);
    AddRect(*cur, u"o_click", 0x44);
    AddRect(*cur, u"o_drag", 0x84);
    AddRect(*cur, u"o_plain", 0x04);
    AddRect(*cur, u"z_cur", 0x05);
    AddRect(*cur, u"both", 0x05);
    AddVariable(*cur, u"both", true);
    AddVariable(*cur, u"v_true", true);
    AddVariable(*cur, u"v_false", false);
    AddRect(*root, u"r_obj", 0x05);
    AddRect(*root, u"a_root", 0x05);
    AddVariable(*root, u"r_var", true);

    // The three outcomes a case can expect: not resolved, resolved to an object, or resolved to a
    // variable.
    enum EWhat {
        kNone,
        kObject,
        kVariable
    };
    // flags and byValue are passed straight to Resolve. Read from the table: o_click (0x44)
    // resolves when asked with 0x44 but not with 0x05; o_plain (0x04) under 0x05 resolves only
    // when negated; v_false resolves with byValue false even though its value is false; "both"
    // names a rect and a variable and comes back as the object; the empty name never resolves.
    const struct {
        const char16_t* name;
        bool negated;
        uint32_t flags;
        bool byValue;
        EWhat expect;
    } cases[] = {
        {u"o_auto", false, 0x05, true, kObject},     {u"o_click", false, 0x44, true, kObject},
        {u"o_click", false, 0x05, true, kNone},      {u"o_drag", false, 0x84, true, kObject},
        {u"o_plain", true, 0x05, true, kObject},     {u"o_auto", true, 0x05, true, kNone},
        {u"missing", true, 0x05, true, kNone},       {u"v_true", false, 0x05, true, kVariable},
        {u"v_false", false, 0x05, true, kNone},      {u"v_false", true, 0x05, true, kVariable},
        {u"v_true", true, 0x05, true, kNone},        {u"v_false", false, 0, false, kVariable},
        {u"r_obj", false, 0x05, true, kObject},      {u"r_var", false, 0x05, true, kVariable},
        {u"SysVar_X", false, 0x05, true, kVariable}, {u"SysVar_X", true, 0x05, true, kNone},
        {u"both", false, 0x05, true, kObject},       {u"", false, 0x05, true, kNone},
    };
    for (const auto& c : cases) {
        CGSimpleLetter letter;
        letter.SetName(c.name);
        letter.SetNot(c.negated);
        // A negated letter flips the outcome of its look-up, so "missing" stays unresolved even
        // when negated, while v_false resolves only when negated.
        const bool resolved = letter.Resolve(cur.Get(), c.flags, c.byValue);
        const EWhat got = !resolved ? kNone : letter.IsObject() ? kObject : kVariable;
        // The name is narrowed one code unit at a time, which reads correctly only for the ASCII
        // names used here.
        EXPECT_EQ(got, c.expect) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name))
                                 << " not " << c.negated << " flags " << c.flags;
    }
    // A set letter takes the current frame's member before a parent's, whatever the name order.
    CGSetLetter set;
    // Members are added parent-first, so the expected z_cur shows that frame distance, not member
    // order, decides the result.
    set.AddMember(u"a_root");
    set.AddMember(u"z_cur");
    ASSERT_TRUE(set.Resolve(cur.Get(), 0x05, true));
    EXPECT_EQ(std::u16string(set.GetObject()->GetID()), u"z_cur");
    // With no frame to start from, even a set whose members exist fails.
    EXPECT_FALSE(set.Resolve(nullptr, 0x05, true));
    // More members than resolution keeps at hand: each still looked up in every frame.
    CGSetLetter many;
    // Five names that exist nowhere come before r_var, which lives only in root; the set must
    // still reach it.
    for (const char16_t* member : {u"m1", u"m2", u"m3", u"m4", u"m5", u"r_var"})
        many.AddMember(member);
    ASSERT_TRUE(many.Resolve(cur.Get(), 0x05, true));
    ASSERT_NE(many.GetVariable(), nullptr);
    EXPECT_EQ(std::u16string(many.GetVariable()->GetName().GetText()), u"r_var");
    // One member is looked up as a simple letter's name is; no member never holds.
    CGSetLetter one;
    one.AddMember(u"r_obj");
    ASSERT_TRUE(one.Resolve(cur.Get(), 0x05, true));
    EXPECT_EQ(std::u16string(one.GetObject()->GetID()), u"r_obj");
    // A set with no members never resolves and stays marked as unresolved.
    CGSetLetter none;
    EXPECT_FALSE(none.Resolve(cur.Get(), 0x05, true));
    EXPECT_FALSE(none.IsResolved());
    Dispose(level);
}

// AddTarget with true is used for all three; the ages read back in index order are 0, 1, 2, and
// every target reports state 3.
TEST_F(CSceneTest, TargetsAgeAndFind) {
    auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    for (const char16_t* id : {u"t1", u"t2", u"shared"}) {
        auto* t = new CGTargetString();
        t->SetId(id);
        EXPECT_TRUE(level->AddTarget(t, true));
        t->Release();
    }
    std::vector<int32_t> ages;
    for (int32_t i = 0; i < level->GetTargetCount(); ++i) {
        auto t = TRefPtr<CGTargetString>::Adopt(level->GetTarget(i));
        ages.push_back(t->GetAge());
        EXPECT_EQ(t->GetState(), 3);
    }
    EXPECT_EQ(ages, (std::vector<int32_t>{0, 1, 2}));
    auto* older = new CGTargetString();
    older->SetId(u"shared");
    // The probe appends a second "shared" straight into the array, bypassing AddTarget, so
    // FindTarget's answer shows which of two equal IDs wins: index 0, the first in array order.
    SGLevelProbe::Targets(*level).AppendRef(older);
    auto found = TRefPtr<CGTargetString>::Adopt(level->FindTarget(u"shared"));
    EXPECT_EQ(level->IndexOfTarget(found.Get()), 0);
    // Out-of-range indices on either side fail without touching the list.
    EXPECT_FALSE(level->RemoveTargetAt(9));
    EXPECT_FALSE(level->RemoveTargetAt(-1));
    {
        auto first = TRefPtr<CGTargetString>::Adopt(level->GetTarget(0));
        EXPECT_EQ(first->GetAge(), 0); // an invalid index raised nothing
        // The first target's age is set to 1 here, so the value read after the removal below shows
        // the change the removal made.
        first->SetAge(1);
    }
    // Removing a target found by pointer bumps the first target's age from 1 to 2, unlike the
    // failed index removals above.
    EXPECT_TRUE(level->RemoveTarget(older));
    older->Release();
    auto first = TRefPtr<CGTargetString>::Adopt(level->GetTarget(0));
    EXPECT_EQ(first->GetAge(), 2);
    // A null ID and an empty ID both find nothing.
    EXPECT_EQ(level->FindTarget(nullptr), nullptr);
    EXPECT_EQ(level->FindTarget(u""), nullptr);
    Dispose(level);
}

// The default hint is a key into the GUI string table, so the current hint reads the table's text,
// not the key.
TEST_F(CSceneTest, TextHintsOfTheLevel) {
    auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    level->SetGUIManager(m_gui.Get());
    m_gui->m_pTable->SetString(u"dflt", u"Default text");
    level->SetDefaultTextHint(u"dflt");
    EXPECT_EQ(std::u16string(level->GetCurrentTextHint()), u"Default text");
    CTxtHelpArray* table = level->GetTextHints();
    // The last argument is the entry's id; A, x and y share id 0.
    table->Add(u"A", u"text A", 0);
    table->Add(u"B", u"text B", 1);
    table->Add(u"C", u"text C", 2);
    table->Add(u"x", u"text x", 0);
    table->Add(u"y", u"text y", 0);
    CGString x;
    x.Assign(u"x");
    // Moving one key to the top makes it the current hint.
    EXPECT_TRUE(level->MoveTextHintToTop(x));
    EXPECT_EQ(std::u16string(level->GetCurrentTextHint()), u"text x");
    CGStringArray keys;
    for (const char16_t* k : {u"A", u"B"}) {
        auto* s = new CGString;
        s->Assign(k);
        keys.AddPointer(s);
    }
    // Moving several keys puts the first one listed, A, in front.
    EXPECT_TRUE(level->MoveTextHintsToTop(keys));
    EXPECT_EQ(std::u16string(level->GetCurrentTextHint()), u"text A");
    // Deleting the current hint makes the next one, B, current.
    EXPECT_TRUE(level->DeleteTextHint(u"A"));
    EXPECT_EQ(std::u16string(level->GetCurrentTextHint()), u"text B");
    // Moving (x, y) to the top of a table whose smallest id is 0 gives -2 and -1.
    auto* fresh = new CTxtHelpArray();
    fresh->Add(u"x", u"", 3);
    fresh->Add(u"y", u"", 4);
    fresh->Add(u"z", u"", 0);
    // The level adopts the table; fresh stays usable as a borrowed pointer for the checks below.
    level->SetTextHints(TRefPtr<CTxtHelpArray>::Adopt(fresh));
    CGStringArray xy;
    for (const char16_t* k : {u"x", u"y"}) {
        auto* s = new CGString;
        s->Assign(k);
        xy.AddPointer(s);
    }
    level->MoveTextHintsToTop(xy);
    EXPECT_EQ(fresh->FindByKey(u"x")->nId, -2);
    EXPECT_EQ(fresh->FindByKey(u"y")->nId, -1);
    // After the move, the current entry is the one with the smallest id, x at -2.
    EXPECT_EQ(fresh->GetCurrentEntry(), fresh->FindByKey(u"x"));
    Dispose(level);
}

// The third argument makes a variable constant once it is set with true.
TEST_F(CSceneTest, SystemVariablesAndCommands) {
    auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    level->SetGUIManager(m_gui.Get());
    EXPECT_TRUE(level->SetSystemVariable(u"SysVar_L", false, false));
    EXPECT_TRUE(level->SetSystemVariable(u"SysVar_L", true, true));
    EXPECT_TRUE(level->GetSystemVariableValue(u"SysVar_L"));
    // Setting a constant variable still reports success, but the value stays true.
    EXPECT_TRUE(level->SetSystemVariable(u"SysVar_L", false, false)); // constant now: ignored
    EXPECT_TRUE(level->GetSystemVariableValue(u"SysVar_L"));
    // A null name is refused, and an unknown name reads as false.
    EXPECT_FALSE(level->SetSystemVariable(nullptr, true, true));
    EXPECT_FALSE(level->GetSystemVariableValue(u"missing"));

    auto* cmd = new CGSysCommand();
    cmd->SetCmdID(u"SysCmd_A");
    CGEvent* e = CGEvent::CreateEvent(EGLEID_CmdEvent);
    cmd->GetEventsArray()->Append(e);
    e->Release();
    // The level keeps its own copy of the command, so cmd can be changed and reused below without
    // affecting what was stored.
    EXPECT_TRUE(level->SetSysCommand(cmd));
    // Appending cmd's events a second time leaves the stored command with two events, and its
    // first event is a copy rather than e.
    EXPECT_TRUE(level->AddSysCommandEvents(cmd));
    auto stored = TRefPtr<CGSysCommand>::Adopt(level->FindSysCommand(u"SysCmd_A"));
    ASSERT_TRUE(stored);
    EXPECT_NE(stored.Get(), cmd);
    EXPECT_EQ(stored->GetEventsArray()->GetCount(), 2);
    EXPECT_NE(stored->GetEventsArray()->GetAt(0), e);
    // The same object, disabled and renamed, is stored as a second command, SysCmd_B.
    cmd->SetCmdFlags(kSysCmdFlagDisabled);
    cmd->SetCmdID(u"SysCmd_B");
    EXPECT_TRUE(level->SetSysCommand(cmd));
    cmd->Release();
    // Only the first deletion succeeds; a null ID is refused.
    EXPECT_TRUE(level->DeleteSysCommand(u"SysCmd_A"));
    EXPECT_FALSE(level->DeleteSysCommand(u"SysCmd_A"));
    EXPECT_FALSE(level->DeleteSysCommand(nullptr));
    EXPECT_EQ(level->FindSysCommand(u""), nullptr);
    // The GUI was told "+" when the enabled A was stored, "-" for the disabled B, and "-" again
    // when A was deleted; the failed deletions sent nothing.
    const std::vector<std::u16string> told = {u"+SysCmd_A", u"-SysCmd_B", u"-SysCmd_A"};
    EXPECT_EQ(m_gui->calls, told);
    // The stored copy is released before the level is disposed.
    stored.Reset();
    Dispose(level);
}

TEST_F(CSceneTest, FrameSortPickCountAndListeners) {
    auto f = NewFrame(u"scene");
    CListener listener;
    // The listener is registered twice, but the three zero codes below, one per added child, show
    // that it is notified only once per change.
    f->AddListener(&listener);
    f->AddListener(&listener);
    // far sits at 1e38, while a and b differ by only 1e-5 and compare as equal depth.
    auto* far = AddRect(*f, u"far", 0x6, 1e38f);
    auto* b = AddRect(*f, u"b", 0x6, 1.00002f);
    auto* a = AddRect(*f, u"a", 0x6, 1.00001f);
    EXPECT_EQ(listener.codes, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(CompareObjectsByRealZ(a, b), 0);
    // After the sort, the far rect is at the last index, 2.
    f->SortObjects(true);
    auto last = TRefPtr<CGLevelObject>::Adopt(f->GetChild(2));
    EXPECT_EQ(last.Get(), far);

    // Equal pick depth: the earlier object in the list wins.
    auto g = NewFrame(u"pick");
    auto* first = AddRect(*g, u"first", 0x6, 0.5f);
    AddRect(*g, u"second", 0x6, 0.5f);
    // Both rects are picked at the same depth of 0.5, so list order decides and the earlier one,
    // first, wins.
    auto picked = TRefPtr<CGLevelObject>::Adopt(g->PickChildAt(0.0f, 0.0f, 0x4));
    EXPECT_EQ(picked.Get(), first);
    // Flag 0x40 is held by neither rect, so nothing is picked.
    auto none = TRefPtr<CGLevelObject>::Adopt(g->PickChildAt(0.0f, 0.0f, 0x40));
    EXPECT_FALSE(none);

    // Drawable objects of a category; text strings do not count for category 0.
    auto c = NewFrame(u"inv");
    // Of the four rects, only v0 and the text string are flagged 0x2 with category 0, and the text
    // string is left out; v2 counts for category 2; hidden has flags 0x0.
    AddRect(*c, u"v0", 0x2);
    AddRect(*c, u"hidden", 0x0);
    AddRect(*c, u"v2", 0x2)->m_nInventoryCategory = 2;
    AddRect(*c, u"text", 0x2)->SetCLSID(EGLevObjCLSID_TextString);
    EXPECT_EQ(CountVisibleObjectsOfCategory(c.Get(), 0), 1);
    EXPECT_EQ(CountVisibleObjectsOfCategory(c.Get(), 2), 1);
    EXPECT_EQ(CountVisibleObjectsOfCategory(nullptr, 0), 0);

    // Variable operations by name.
    AddVariable(*c, u"v", false);
    // Starting from false, Or true gives true and Not gives false. Operation 77 still reports
    // success, yet the final value is false, so it did not set the value to true.
    EXPECT_TRUE(c->ApplyLogicVariableOp(u"v", LVOP_Or, true));
    EXPECT_TRUE(c->ApplyLogicVariableOp(u"v", LVOP_Not, false));
    EXPECT_TRUE(c->ApplyLogicVariableOp(u"v", 77, true));
    // An unknown variable name fails.
    EXPECT_FALSE(c->ApplyLogicVariableOp(u"w", LVOP_Set, true));
    auto v = TRefPtr<CGBasicLogicVariable>::Adopt(c->FindLogicVariable(u"v"));
    EXPECT_FALSE(v->GetValue());
    EXPECT_EQ(c->FindLogicVariable(u""), nullptr);
    v.Reset();

    // Each frame is cleaned up with no per-step callback.
    f->CleanUp(nullptr, nullptr);
    g->CleanUp(nullptr, nullptr);
    c->CleanUp(nullptr, nullptr);
}

// Look-ups go through an ID index built at the first look-up; every change between two look-ups
// must show in the next answer, which is always the first child in array order whose ID equals
// and whose flags hold.
TEST_F(CSceneTest, IDLookUpsFollowEveryChangeOfTheChildren) {
    // Two children share the ID "a" and differ in flags and depth.
    auto f = NewFrame(u"scene");
    CGLevelObject* one = AddRect(*f, u"a", 0x1, 1.0f);
    CGLevelObject* two = AddRect(*f, u"a", 0x2, 2.0f);
    // A container: its ID is also a property row.
    CGLevelObject* other = new CGContainerLevelObject();
    other->SetID(u"b");
    other->m_nFlags = 0x3;
    f->AddChild(other);
    other->Release();
    CGLevelObject* inserted = nullptr;
    CGLevelObject* sorted = nullptr;
    // The look-up's reference is adopted and dropped at once; the returned raw pointer stays valid
    // only because the frame still holds the child.
    const auto find = [&](const char16_t* id, uint32_t required, uint32_t excluded = 0) {
        auto o = TRefPtr<CGLevelObject>::Adopt(f->FindChildWithFlagsExcept(id, required, excluded));
        return o.Get();
    };
    const struct {
        const char* step;
        std::function<void()> change;
        const char16_t* id;
        uint32_t required;
        uint32_t excluded;
        // A pointer to a pointer, so inserted and sorted, which are set inside change, are read
        // only after the change has run.
        CGLevelObject* const* expected; // null: nothing found
    } cases[] = {
        {"first of two of one ID", [] {}, u"a", 0x0, 0x0, &one},
        {"flags pick the second", [] {}, u"a", 0x2, 0x0, &two},
        {"excluded flags skip the first", [] {}, u"a", 0x0, 0x1, &two},
        {"SetID moves the first away", [&] { one->SetID(u"c"); }, u"a", 0x0, 0x0, &two},
        {"and it answers to its new ID", [] {}, u"c", 0x1, 0x0, &one},
        {"an ID row written as a property",
         [&] {
             CEditParamValue value;
             value.SetString(u"a");
             // A failing ASSERT here returns from the lambda only, and the look-up that follows
             // still runs.
             ASSERT_TRUE(other->SetParam(u"m_strID", value));
         },
         u"a", 0x1, 0x0, &other},
        {"a removed child is gone", [&] { f->RemoveChild(two); }, u"a", 0x2, 0x0, &other},
        {"an inserted child comes first",
         [&] {
             auto* rect = new CGActiveRectLevelObject();
             rect->SetID(u"a");
             rect->m_nFlags = 0x2;
             rect->m_rcActiveRect.z = 5.0f;
             // Inserted at index 0, this rect is ahead of every other "a" in array order.
             f->InsertChild(0, rect);
             inserted = rect;
             rect->Release();
         },
         u"a", 0x2, 0x0, &inserted},
        {"a swap changes which is first", [&] { f->SwapChildren(0, 2); }, u"a", 0x2, 0x0, &other},
        {"a sort changes which is first",
         [&] {
             // The unsorted order here has other (z 0) first with the matching flags, while two of
             // the rects have z 5 and 2; the sort may move a different match to the front.
             f->SortObjects(false);
             // The answer a plain scan of the sorted children gives.
             sorted = nullptr;
             // The scan goes from the last index down, so the value left in sorted is the
             // lowest-index match, the one the look-up must return.
             for (int32_t i = f->GetChildCount() - 1; i >= 0; --i) {
                 auto child = TRefPtr<CGLevelObject>::Adopt(f->GetChild(i));
                 if (LevelObjectIDEquals(child.Get(), u"a") && (child->m_nFlags & 0x2) != 0)
                     sorted = child.Get();
             }
             ASSERT_NE(sorted, nullptr);
         },
         u"a", 0x2, 0x0, &sorted},
        {"an empty name finds nothing", [] {}, u"", 0x0, 0x0, nullptr},
        {"an unknown name finds nothing", [] {}, u"zz", 0x0, 0x0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Changes accumulate, since each case runs on the state the earlier cases left behind.
        c.change();
        EXPECT_EQ(find(c.id, c.required, c.excluded), c.expected ? *c.expected : nullptr);
    }

    // Variables by name and value, through renames and removals.
    AddVariable(*f, u"v", false);
    // Two variables named v: false at index 0, true at index 1.
    AddVariable(*f, u"v", true);
    const auto variable = [&](int which) {
        // 0 asks for any v, 1 for a true v and 2 for a false v. Each answer is adopted and
        // released at once, so only the pointer identity is compared.
        CGBasicLogicVariable* v = which == 0   ? f->FindLogicVariable(u"v")
                                  : which == 1 ? f->FindTrueLogicVariable(u"v")
                                               : f->FindFalseLogicVariable(u"v");
        auto held = TRefPtr<CGBasicLogicVariable>::Adopt(v);
        return held.Get();
    };
    // Pointers taken by index serve only as the identities the look-ups are compared with.
    CGBasicLogicVariable* falseOne = f->GetLogicVariable(0);
    CGBasicLogicVariable* trueOne = f->GetLogicVariable(1);
    EXPECT_EQ(variable(0), falseOne);
    EXPECT_EQ(variable(1), trueOne);
    EXPECT_EQ(variable(2), falseOne);
    // After the rename, the only v left is the true one, so there is no false v.
    falseOne->SetName(u"w");
    EXPECT_EQ(variable(0), trueOne);
    EXPECT_EQ(variable(2), nullptr);
    // Setting the value to false makes the remaining v the answer to a look-up for a false v.
    trueOne->SetValue(false);
    EXPECT_EQ(variable(2), trueOne);
    f->CleanUp(nullptr, nullptr);
}

// Every way an object's ID changes while it sits in a frame shows in the next look-up, whatever
// the class keeps its ID in.
TEST_F(CSceneTest, IDLookUpsFollowARenameOfEveryKindOfObject) {
    // Most kinds are renamed through SetID; the text string is also renamed a second way, through
    // a command-string event.
    const auto setID = [](CGLevelObject* o) { o->SetID(u"new"); };
    const struct {
        const char* kind;
        std::function<CGLevelObject*()> make;
        std::function<void(CGLevelObject*)> rename;
    } cases[] = {
        {"particles", [] { return new CGPSLevelObject(); }, setID},
        {"sound", [] { return new CGSndLevelObject(); }, setID},
        {"number", [] { return new CGNumberLevelObject(); }, setID},
        {"message", [] { return new CGTxtMsgLevelObject(); }, setID},
        {"button", [] { return new CGButtonLevelObject(); }, setID},
        {"skip button", [] { return new CGSkipButtonLevelObject(); }, setID},
        {"text string", [] { return new CGTextStringLevelObject(); }, setID},
        {"text string by a command string", [] { return new CGTextStringLevelObject(); },
         [](CGLevelObject* o) {
             // The event's command ID, "new", becomes the text string's ID when the object handles
             // it.
             auto* event = new CGCmdStringEvent;
             event->m_strCmdID.Assign(u"new");
             o->HandleEvent(event);
             event->Release();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto f = NewFrame(u"scene");
        // Each kind gets a fresh frame. The test keeps its own reference while the frame holds
        // another, until CleanUp.
        auto object = TRefPtr<CGLevelObject>::Adopt(c.make());
        object->SetID(u"old");
        f->AddChild(object.Get());
        const auto find = [&](const char16_t* id) {
            return TRefPtr<CGLevelObject>::Adopt(f->FindChild(id)).Get();
        };
        // This first look-up comes before the rename, so the later answers show that the rename
        // reached the look-up.
        EXPECT_EQ(find(u"old"), object.Get());
        EXPECT_EQ(find(u"new"), nullptr);
        c.rename(object.Get());
        EXPECT_EQ(find(u"new"), object.Get());
        EXPECT_EQ(find(u"old"), nullptr);
        f->CleanUp(nullptr, nullptr);
    }
}

TEST_F(CSceneTest, CleanUpLogsObjectsHeldElsewhere) {
    auto f = NewFrame(u"scene");
    // The TRefPtr is built from a raw pointer rather than adopted, so it adds a second reference,
    // and the object outlives the frame's CleanUp.
    TRefPtr<CGLevelObject> held(AddRect(*f, u"held", 0x6));
    int steps = 0;
    // The callback only counts how often CleanUp calls it.
    f->CleanUp([](void* data) { ++*static_cast<int*>(data); }, &steps);
    EXPECT_EQ(steps, 3);
    // The log line names the frame, the object's type name and ID, and the one reference still
    // held after CleanUp.
    std::u16string line = u"CGLevelFrame::CleanUp(scene) [";
    line += CGLevelObject::GetObjectTypeName(EGLevObjCLSID_ActiveRect);
    line += u"].held, n_refs = 1 ";
    EXPECT_TRUE(LogHas(line));
    EXPECT_EQ(f->GetChildCount(), 0);
}

TEST_F(CSceneTest, FramePropertiesAndDiscovery) {
    auto root = NewFrame(u"root");
    auto hub = NewFrame(u"hub");
    auto zoom = NewFrame(u"zoom");
    auto locked = NewFrame(u"locked");
    auto deep = NewFrame(u"deep");
    // The types and flags decide discovery: hub keeps NewFrame's defaults, locked is an HO frame
    // with LockDiscover, and deep is a mini zoom with the Objective flag under zoom.
    zoom->m_nFrameType = EGFrameType_FullScreenZoom;
    locked->m_nFrameType = EGFrameType_HO;
    locked->m_nFlags = EGFrameFlags_LockDiscover;
    deep->m_nFrameType = EGFrameType_MiniZoom;
    deep->m_nFlags = EGFrameFlags_Objective;
    zoom->AddChildFrame(deep.Get());
    root->AddChildFrame(hub.Get());
    root->AddChildFrame(zoom.Get());
    root->AddChildFrame(locked.Get());
    // Discovery reaches the full-screen zoom and the mini zoom below it, but skips both hub and
    // locked.
    root->MarkChildrenDiscovered(true);
    EXPECT_EQ(hub->m_nFlags & EGFrameFlags_Discovered, 0u);
    EXPECT_NE(zoom->m_nFlags & EGFrameFlags_Discovered, 0u);
    EXPECT_NE(deep->m_nFlags & EGFrameFlags_Discovered, 0u);
    EXPECT_EQ(locked->m_nFlags & EGFrameFlags_Discovered, 0u);
    // root reports an objective because of deep, two levels down; hub has none below it.
    EXPECT_TRUE(root->HasObjective());
    EXPECT_FALSE(hub->HasObjective());
    // Marking root discovered turns it into a discovered hub for the frames below it, but hub
    // itself is not counted as under one.
    root->m_nFlags = EGFrameFlags_Discovered; // the root is a hub
    EXPECT_TRUE(deep->IsUnderDiscoveredHub());
    EXPECT_FALSE(hub->IsUnderDiscoveredHub());

    // Breadth-first walk and the walk up.
    CGFrameTreeIterator tree;
    // Each frame from Next carries a reference, released in the loop body.
    tree.Init(root.Get());
    std::u16string order;
    while (auto* f = tree.Next()) {
        order += f->m_strName.GetText();
        order += u' ';
        f->Release();
    }
    // Breadth-first: root, then its children in the order they were added, then deep, the
    // grandchild.
    EXPECT_EQ(order, u"root hub zoom locked deep ");
    CGFrameUpIterator up;
    up.Init(deep.Get());
    int steps = 0;
    while (auto* f = up.Next()) {
        ++steps;
        f->Release();
    }
    // The chain from deep up to the root holds three frames.
    EXPECT_EQ(steps, 3);

    // Properties.
    EXPECT_EQ(zoom->GetParamCount(), 20);
    testsupport::SBoolValue on(true);
    // Turning the bool property on creates the frame's on-active events; turning it off again
    // drops them.
    EXPECT_TRUE(zoom->SetParam(u"bl_OnActiveEvents", on));
    EXPECT_NE(zoom->PeekOnActiveEvents(), nullptr);
    CEditParamValue path;
    EXPECT_TRUE(zoom->GetParam(u"str_frame_path", path));
    // The path lists each frame name from the root down, each followed by a backslash.
    EXPECT_EQ(std::u16string(path.m_strValue.GetText()), u"root\\zoom\\");
    on.m_blValue = false;
    EXPECT_TRUE(zoom->SetParam(u"bl_OnActiveEvents", on));
    EXPECT_EQ(zoom->PeekOnActiveEvents(), nullptr);
    root->CleanUp(nullptr, nullptr);
}

TEST_F(CSceneTest, LevelLookUpsAndCreateFromFile) {
    auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    level->SetGUIManager(m_gui.Get());
    m_gui->m_pTable->SetString(u"gui_key", u"from gui");
    m_gui->m_pTable->SetString(u"n", u"7");
    // A key with no table entry comes back as the key itself, while FindLocString gives null for
    // it.
    EXPECT_EQ(std::u16string(level->GetLocString(u"gui_key")), u"from gui");
    EXPECT_EQ(std::u16string(level->GetLocString(u"none")), u"none");
    EXPECT_EQ(level->FindLocString(u"none"), nullptr);
    // The string "7" reads as the integer 7; a missing key reads as 0.
    EXPECT_EQ(level->GetLocInt(u"n"), 7);
    EXPECT_EQ(level->GetLocInt(u"none"), 0);
    // With no GUI manager, even a known key comes back as the key.
    level->SetGUIManager(nullptr);
    EXPECT_EQ(std::u16string(level->GetLocString(u"gui_key")), u"gui_key");

    auto root = NewFrame(u"root");
    level->SetRootFrame(root.Get());
    // The level is written to bytes and disposed, and those bytes are reloaded from a file to
    // check what the round trip keeps.
    const auto bytes = Write(*level);
    Dispose(level);
    const std::string path = m_folder + "/level.lvl";
    testsupport::WriteFileBytes(path, bytes);
    auto loaded = TRefPtr<CGLevel>::Adopt(
        CGLevel::CreateFromFile(Utf8ToUtf16(path).c_str(), m_gui.Get(), m_renderer.Get(), nullptr));
    ASSERT_TRUE(loaded);
    // The reloaded level reports game mode 1 with its logic active.
    EXPECT_EQ(loaded->GetGameMode(), 1);
    EXPECT_TRUE(loaded->IsLogicActive());
    Dispose(loaded);
    EXPECT_EQ(CGLevel::CreateFromFile(Utf8ToUtf16(m_folder + "/missing.lvl").c_str(), m_gui.Get(),
                                      m_renderer.Get(), nullptr),
              nullptr);
    // A 16-byte memory file, read on a level that has no renderer, fails to load.
    CGMemFile empty(16, GENERIC_READ | GENERIC_WRITE);
    auto noRenderer = TRefPtr<CGLevel>::Adopt(new CGLevel());
    EXPECT_FALSE(noRenderer->LoadFromFile(m_gui.Get(), empty, nullptr, nullptr, nullptr, nullptr, nullptr));
    Dispose(noRenderer);
}

TEST_F(CSceneTest, FrameChildOperations) {
    auto f = NewFrame(u"scene");
    CListener listener;
    f->AddListener(&listener);
    auto* a = AddRect(*f, u"a", 0x6, 3.0f);
    auto* b = AddRect(*f, u"b", 0x6, 1.0f);
    // Draw orders are set after the adds, so the checks below see only what InsertChild and
    // SwapChildren change.
    a->m_nDrawOrder = 500;
    b->m_nDrawOrder = 700;
    auto* c = new CGActiveRectLevelObject();
    c->SetID(u"c");
    c->m_nDrawOrder = 5;
    c->m_nFlags = 0x6;
    // Inserting at 1 changes c's own draw order from 5 to 99 and links c to the frame.
    EXPECT_TRUE(f->InsertChild(1, c));
    EXPECT_EQ(c->m_nDrawOrder, 99);
    EXPECT_EQ(c->PeekFrame(), static_cast<IGLevelFrame*>(f.Get()));
    // Swapping indices 0 and 2 also swaps the two draw orders: a takes 700 and b takes 500.
    EXPECT_TRUE(f->SwapChildren(0, 2));
    EXPECT_EQ(a->m_nDrawOrder, 700);
    EXPECT_EQ(b->m_nDrawOrder, 500);
    EXPECT_EQ(f->IndexOfChild(a), 2);
    // Index 3 is past the last child, and a null child cannot be inserted.
    EXPECT_FALSE(f->SwapChildren(0, 3));
    EXPECT_FALSE(f->InsertChild(0, nullptr));
    auto found = TRefPtr<CGLevelObject>::Adopt(f->FindChild(u"c"));
    EXPECT_EQ(found.Get(), c);
    EXPECT_EQ(f->FindChild(u""), nullptr);
    EXPECT_EQ(f->FindChild(nullptr), nullptr);
    found.Reset();

    TRefArray<CGLevelObject> list;
    // The collected list is ordered by depth, not by child index: c at depth 0 comes first and a
    // at depth 3 comes last.
    EXPECT_EQ(f->CollectChildren(list, 0x4), 3);
    EXPECT_EQ(list.GetAt(0), c); // depth 0
    EXPECT_EQ(list.GetAt(2), a); // depth 3
    list.ReleaseAll();

    // Removal clears the child's frame link. A second removal, or removal at a bad index, fails.
    EXPECT_TRUE(f->RemoveChild(c));
    EXPECT_EQ(c->PeekFrame(), nullptr);
    EXPECT_FALSE(f->RemoveChild(c));
    EXPECT_FALSE(f->RemoveChildAt(5));
    // c was created here rather than through AddRect, so the test still holds its creation
    // reference.
    c->Release();
    EXPECT_EQ(listener.codes.size(), 4u); // two adds, one insert, one removal

    // Device resources: an on-demand frame waits for loading again after a release.
    f->m_blOnDemandLoading = true;
    // LoadIfDemanded clears the waiting state; releasing device resources sets it again.
    f->LoadIfDemanded();
    EXPECT_FALSE(f->IsWaitingForLoading());
    f->OnReleaseResources(m_renderer.Get(), 17);
    EXPECT_TRUE(f->IsWaitingForLoading());
    f->CleanUp(nullptr, nullptr);
}

TEST_F(CSceneTest, RefreshTextsReadsTargetTextsAgain) {
    auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    level->SetGUIManager(m_gui.Get());
    m_gui->m_pTable->SetString(u"goal", u"Find the key");
    auto* t = new CGTargetString();
    t->SetId(u"goal");
    // The text is copied from the table at this point, so the table change below does not reach
    // the target by itself.
    t->SetText(level->GetLocString(u"goal"));
    level->AddTarget(t, false);
    m_gui->m_pTable->SetString(u"goal", u"Finde den Schlüssel");
    // RefreshTexts reads each target's text from the table again, using its ID.
    level->RefreshTexts();
    EXPECT_EQ(std::u16string(t->GetText().GetText()), u"Finde den Schlüssel");
    t->Release();
    Dispose(level);
}

TEST_F(CSceneTest, LogicVMBindsAndUnbindsFrames) {
    auto root = NewFrame(u"root");
    auto kid = NewFrame(u"kid");
    auto templates = NewFrame(u"Templates");
    root->AddChildFrame(kid.Get());
    auto vm = TRefPtr<CGLogicVM>::Adopt(new CGLogicVM());
    // Hint state 1 before Init; Init fails without a templates frame and, once it succeeds, the
    // state is 0.
    EXPECT_EQ(vm->GetHintState(), 1);
    EXPECT_FALSE(vm->Init(root.Get(), nullptr));
    EXPECT_TRUE(vm->Init(root.Get(), templates.Get()));
    EXPECT_EQ(vm->GetHintState(), 0);
    // Init binds every frame below the root, and the templates frame as well, to this VM.
    EXPECT_EQ(kid->PeekLogicVM(), vm.Get());
    EXPECT_EQ(templates->PeekLogicVM(), vm.Get());
    EXPECT_TRUE(vm->IsRootFrame(root.Get()));
    EXPECT_FALSE(vm->IsRootFrame(kid.Get()));
    EXPECT_FALSE(vm->IsRootFrame(nullptr));
    vm->SetCurrentFrame(kid.Get());
    auto current = TRefPtr<CGLevelFrame>::Adopt(vm->GetCurrentFrame());
    EXPECT_EQ(current.Get(), kid.Get());
    current.Reset();
    CListener listener;
    root->AddListener(&listener);
    // The root's listener gets a single code 0.
    vm->NotifyRootFrameListeners();
    EXPECT_EQ(listener.codes, (std::vector<int32_t>{0}));
    // CleanUp unbinds the frames and drops the VM's root and current frames.
    vm->CleanUp();
    EXPECT_EQ(kid->PeekLogicVM(), nullptr);
    EXPECT_EQ(vm->PeekRootFrame(), nullptr);
    EXPECT_EQ(vm->PeekCurrentFrame(), nullptr);
    root->CleanUp(nullptr, nullptr);
}

namespace {

// Counts its draws.
class CDrawCounter : public CGLevelObject {
public:
    // The visible flag is set so that a render pass reaches Render, which only counts calls.
    CDrawCounter() { m_nFlags |= EGLevObjFlags_Visible; }
    bool Render(CGERenderer*) override {
        ++m_nDraws;
        return true;
    }
    int m_nDraws = 0;
};

} // namespace

// A frame that holds two roles in one tick is updated once and drawn once: its close timer runs
// at the speed of time, its objects are drawn once.
TEST_F(CSceneTest, EachFrameIsUpdatedAndDrawnOncePerTick) {
    enum ECase {
        RootActive,
        ParentIsRoot,
        ZoomReenteredWhileFading
    };
    const struct {
        const char* name;
        ECase which;
    } cases[] = {{"the root is the active frame", RootActive},
                 {"the active frame draws with its parent, the root", ParentIsRoot},
                 {"a zoom re-entered while it still fades out", ZoomReenteredWhileFading}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
        auto root = TRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
        root->m_strName.Assign(u"root");
        auto zoom = TRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
        zoom->m_strName.Assign(u"zoom");
        zoom->m_blOnDemandLoading = false;
        root->m_blOnDemandLoading = false;
        ASSERT_TRUE(root->AddChildFrame(zoom.Get()));
        level->SetRootFrame(root.Get());
        // The counter and the close timer both go on the frame that holds two roles in the case:
        // zoom when it is re-entered while fading, otherwise root.
        CGLevelFrame* watched = c.which == ZoomReenteredWhileFading ? zoom.Get() : root.Get();
        auto* counter = new CDrawCounter();
        counter->SetID(u"counter");
        // The frame takes its own reference; the test releases its reference only after the draw
        // count is read.
        watched->AddChild(counter);
        if (c.which == RootActive) {
            level->SetActiveFrameObject(root.Get());
        } else {
            level->SetActiveFrameObject(zoom.Get());
        }
        if (c.which == ParentIsRoot) zoom->m_blDrawWithParent = true;
        if (c.which == ZoomReenteredWhileFading) {
            // The probe puts zoom on the fading list directly, although it is also the active
            // frame.
            ASSERT_TRUE(SGLevelProbe::FadingFrames(*level).AppendRef(zoom.Get()));
            const uint32_t flags = zoom->m_nFlags;
            // The flag is raised only so that StartFadeOut begins a fade; the old flags are then
            // put back, so the fade runs with the flag clear.
            zoom->m_nFlags |= EGFrameFlags_AlphaFadeOut;
            zoom->StartFadeOut(0.5f); // fading out from alpha 1
            zoom->m_nFlags = flags;
        }
        // After a 0.25 update the timer reads 0.75 from 1.0; a frame updated twice in one tick
        // would read 0.5.
        watched->SetCloseTimer(1.0f);
        level->OnTimeUpdate(0.25f);
        EXPECT_FLOAT_EQ(watched->GetCloseTimer(), 0.75f);
        level->Render(m_renderer.Get());
        // The top layer is drawn too, so a frame drawn in either pass would show up in the count
        // of 1.
        level->RenderTopLayer(m_renderer.Get());
        EXPECT_EQ(counter->m_nDraws, 1);
        counter->Release();
        Dispose(level);
    }
}

// Ids, ages and counters from a level or a saved game wrap at the ends of the int32 range as the
// x86 additions did, instead of overflowing.
TEST_F(CSceneTest, IdsAgesAndCountersWrapAtTheEndsOfTheRange) {
    auto table = TRefPtr<CTxtHelpArray>::Adopt(new CTxtHelpArray());
    // The next id after INT32_MAX wraps to INT32_MIN.
    EXPECT_TRUE(table->Add(u"last", u"", INT32_MAX));
    EXPECT_EQ(table->GetNextId(), INT32_MIN);

    auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    auto* hints = new CTxtHelpArray();
    // The smallest id is INT32_MIN, so moving x to the top takes INT32_MIN - 1, which wraps to
    // INT32_MAX.
    hints->Add(u"low", u"", INT32_MIN);
    hints->Add(u"x", u"", 5);
    level->SetTextHints(TRefPtr<CTxtHelpArray>::Adopt(hints));
    CGString x;
    x.Assign(u"x");
    EXPECT_TRUE(level->MoveTextHintToTop(x));
    EXPECT_EQ(hints->FindByKey(u"x")->nId, INT32_MAX);

    auto* old = new CGTargetString();
    old->SetId(u"old");
    EXPECT_TRUE(level->AddTarget(old, false));
    old->SetAge(INT32_MAX);
    auto* fresh = new CGTargetString();
    fresh->SetId(u"fresh");
    // Adding fresh with aging on takes old's age past INT32_MAX, wrapping it to INT32_MIN.
    EXPECT_TRUE(level->AddTarget(fresh, true));
    EXPECT_EQ(old->GetAge(), INT32_MIN);
    fresh->SetAge(INT32_MAX);
    // Removing the target at index 1 raises fresh's age from INT32_MAX, which wraps to INT32_MIN.
    EXPECT_TRUE(level->RemoveTargetAt(1));
    EXPECT_EQ(fresh->GetAge(), INT32_MIN);
    old->Release();
    fresh->Release();
    Dispose(level);
}
