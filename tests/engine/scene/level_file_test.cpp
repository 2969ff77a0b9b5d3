/*
 * Checks the level file format end to end: a level put together in code, with frames, objects,
 * logic variables, a rule, targets, system commands and text hints, is written, read back and
 * written again, and the two byte streams must match. The other tests build records by hand with
 * CRecordBuilder. They feed the reader older format versions, every truncation, oversized list
 * counts, too-deep frame nesting and unknown class ids. Each bad record must make Read return no
 * level. Frame path look-up and the progress callback of Read and Write are covered too. Each
 * level a test gets back is handed to Dispose at the end.
 */
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/events/sys_command.h"
#include "engine/media/ambient_snd_player.h"
#include "engine/media/fx_snd_player.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/container_level_object.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/target_string.h"
#include "engine/scene/txt_help_array.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/scene/level_probe.h"

#include <functional>

using namespace DI20;
using events_test::CRecordBuilder;
using scenetest::CSceneTest;
using scenetest::Dispose;
using scenetest::NewFrame;

namespace {

// The creation reference is given back right after AddChild, so the node has to hold its own
// reference for the object to stay alive.
void AddRect(IGLVCAPI& node, const char16_t* id, uint32_t flags) {
    auto* rect = new CGActiveRectLevelObject();
    rect->SetID(id);
    rect->m_nFlags = flags;
    node.AddChild(rect);
    rect->Release();
}

// Builds a two-level object tree: a container holding one rect with flags 0x6. The inner rect is
// added before the container joins the node, so nested object records are written as well.
void AddContainer(IGLVCAPI& node, const char16_t* id, const char16_t* innerId) {
    auto* box = new CGContainerLevelObject();
    box->SetID(id);
    AddRect(*box, innerId, 0x6);
    node.AddChild(box);
    box->Release();
}

// The caller owns the one reference from new. Each event gives its creation reference back once
// Append has taken the event. With n = 0 the array is empty, which still gives an empty event list
// to write and read.
CGEventArray* NewEvents(int32_t n) {
    auto* events = new CGEventArray();
    for (int32_t i = 0; i < n; ++i) {
        CGEvent* e = CGEvent::CreateEvent(EGLEID_CmdEvent);
        events->Append(e);
        e->Release();
    }
    return events;
}

// Adds one variable of each kind that CreateLogicVariable makes: 0 plain "p" set true, 1 timed "t"
// with a 2–3 s delay range, and 2 counter "c" with the interval [1, 3] and counter 2. The casts
// rely on kinds 1 and 2 returning those classes.
void AddVariables(CGLevelFrame& f) {
    auto* plain = CreateLogicVariable(0);
    plain->SetName(u"p");
    plain->SetValue(true);
    f.AddLogicVariable(plain);
    plain->Release();
    auto* timed = static_cast<CGTimeredLogicVariable*>(CreateLogicVariable(1));
    timed->SetName(u"t");
    timed->SetDelayRange(2.0f, 3.0f);
    timed->SetValue(true);
    f.AddLogicVariable(timed);
    timed->Release();
    auto* counter = static_cast<CGRefCounterLogicVariable*>(CreateLogicVariable(2));
    counter->SetName(u"c");
    counter->AddInterval(1, 3);
    counter->SetCounter(2);
    f.AddLogicVariable(counter);
    counter->Release();
}

// Builds the rule "rule". Its left side is a simple letter "door" (the rect id in frame a) and a
// set letter "s" whose member is variable "p". Its right side is an i-spy letter "list" with the
// full set name "apple_1", and it carries one command event, so every letter class and an event
// list go through the file.
void AddPredicate(CGLevelFrame& f) {
    auto* p = new CGLogicPredicate();
    p->m_strName.Assign(u"rule");
    auto* simple = new CGSimpleLetter;
    simple->SetName(u"door");
    p->m_arrLeft.AddPointer(simple);
    auto* set = new CGSetLetter;
    set->SetName(u"s");
    set->AddMember(u"p");
    p->m_arrLeft.AddPointer(set);
    auto* ispy = new CGISpyLetter;
    ispy->SetName(u"list");
    ispy->AddFullSetName(u"apple_1");
    p->m_arrRight.AddPointer(ispy);
    // AppendRef takes its own reference, so the creation reference is released straight after.
    CGEvent* e = CGEvent::CreateEvent(EGLEID_CmdEvent);
    p->m_arrEvents.AppendRef(e);
    e->Release();
    f.AddPredicate(p);
}

// The code-built level of the round trip.
TRefPtr<CGLevel> BuildLevel(IGUIManager3* gui) {
    // The frame tree is root > a > b, with b made active. The Templates frame stays outside that
    // tree and is attached through SetTemplatesFrame. Frame a gets locks, timers, dialog text and
    // both event lists; its on-demand loading is switched off.
    auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    level->SetGUIManager(gui);
    auto root = NewFrame(u"root");
    root->m_nFrameType = EGFrameType_Inventory;
    root->m_nFlags = EGFrameFlags_Discovered;
    AddRect(*root, u"inv_item", 0x6);
    AddVariables(*root);
    AddPredicate(*root);
    auto a = NewFrame(u"a");
    a->m_nFlags = EGFrameFlags_Locked | EGFrameFlags_AlphaFadeIn;
    a->SetCloseTimer(1.5f);
    a->SetLockDialogTimer(0.5f);
    a->SetLockedDialogText(u"locked_text");
    // Adopt wraps the new array so that the temporary drops its reference after the setter
    // returns, leaving the frame as the holder.
    a->SetOnActiveEvents(TRefPtr<CGEventArray>::Adopt(NewEvents(2)).Get());
    a->SetOnCloseEvents(TRefPtr<CGEventArray>::Adopt(NewEvents(0)).Get());
    a->m_blOnDemandLoading = false;
    AddContainer(*a, u"box", u"inner");
    AddRect(*a, u"door", 0x45);
    AddVariables(*a);
    AddPredicate(*a);
    auto b = NewFrame(u"b");
    b->m_nFrameType = EGFrameType_HO;
    b->m_blDrawWithParent = true;
    AddRect(*b, u"key", 0x85);
    AddContainer(*b, u"list", u"item");
    a->AddChildFrame(b.Get());
    root->AddChildFrame(a.Get());
    // After reading, the template frame is expected to hold exactly its two children: the
    // container and the rect.
    auto templates = NewFrame(u"Templates");
    AddContainer(*templates, u"tmpl_box", u"tmpl_inner");
    AddRect(*templates, u"tmpl_rect", 0);
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    // The round-trip test expects this frame back as the active one, with path root\a\b\, and as
    // the logic VM's current frame.
    level->SetActiveFrameObject(b.Get());
    // Added in the order goal_1, goal_2. After reading, GetTarget(0) returns goal_2, so index 0
    // holds the target added last.
    for (const char16_t* id : {u"goal_1", u"goal_2"}) {
        auto* t = new CGTargetString();
        t->SetId(id);
        level->AddTarget(t, true);
        t->Release();
    }
    auto* help = new CGSysCommand();
    help->SetCmdID(kSysCmdBtnHelp);
    // GetAt(0) reaches the event just appended, so that its creation reference can be given back,
    // as NewEvents does.
    help->GetEventsArray()->Append(CGEvent::CreateEvent(EGLEID_CmdEvent));
    help->GetEventsArray()->GetAt(0)->Release();
    level->SetSysCommand(help);
    help->Release();
    // A command with kSysCmdFlagDisabled; reading the level must announce it to the GUI as
    // "-SysCmd_Custom".
    auto* custom = new CGSysCommand();
    custom->SetCmdID(u"SysCmd_Custom");
    custom->SetCmdFlags(kSysCmdFlagDisabled);
    level->SetSysCommand(custom);
    custom->Release();
    // Added with 3 and then 1. After reading, the current hint is "hint zero", the one added with
    // 1.
    level->GetTextHints()->Add(u"k1", u"hint one", 3);
    level->GetTextHints()->Add(u"k0", u"hint zero", 1);
    // SGLevelProbe sets the default hint text and an ambient player on the level directly, so the
    // round trip also covers both.
    SGLevelProbe::DefaultTextHint(*level).Assign(u"default hint");
    SGLevelProbe::AmbientSndPlayer(*level) = TRefPtr<CGAmbientSndPlayer>::Adopt(new CGAmbientSndPlayer());
    return level;
}

// Returns an empty string for a null frame. Otherwise it returns the full path with a backslash
// after every name, e.g. "root\a\b\".
std::u16string PathOf(CGLevelFrame* f) {
    CGString s;
    if (f) f->GetFullPath(s, u'\\');
    return s.GetText();
}

// A version 1 frame record: version, name, visible and the four lists (children as given).
void Frame1(CRecordBuilder& b, const char16_t* name,
            const std::function<void(CRecordBuilder&)>& children = {}, uint32_t childCount = 0) {
    // The child-frame count is the last of the four counts, so a children callback must write
    // exactly childCount frame records right after it. With no callback, childCount must stay 0.
    b.Int32(1).String(name).Int32(1).UInt32(0).UInt32(0).UInt32(0).UInt32(childCount);
    if (children) children(b);
}

} // namespace

// If a write, a read and a second write give identical bytes, every written section is read back
// into the same state. The GUI call list is cleared first, so only the calls made while reading
// are compared below.
TEST_F(CSceneTest, CodeBuiltLevelRoundTripsByteIdentically) {
    auto level = BuildLevel(m_gui.Get());
    const auto first = Write(*level);
    m_gui->calls.clear();
    auto back = Read(first);
    ASSERT_TRUE(back);
    EXPECT_EQ(Write(*back), first);

    // Full paths end with the separator, so the expected string has a trailing backslash.
    EXPECT_EQ(PathOf(back->PeekActiveFrame()), u"root\\a\\b\\");
    ASSERT_TRUE(back->PeekLogicVM());
    EXPECT_EQ(back->PeekLogicVM()->PeekCurrentFrame(), back->PeekActiveFrame());
    EXPECT_EQ(back->PeekActiveFrame()->PeekLogicVM(), back->PeekLogicVM());
    CGLevelFrame* root = back->PeekRootFrame();
    EXPECT_EQ(root->m_nFrameType, EGFrameType_Inventory);
    EXPECT_NE(root->m_nFlags & EGFrameFlags_Discovered, 0u);
    // Reading leaves four system variables. The two checked in the loop are constant and
    // SysVar_DoUnblockStep is not.
    EXPECT_EQ(back->GetSystemVariableCount(), 4);
    for (const char16_t* name : {u"SysVar_AdvancedMode", u"SysVar_CompleteNotAllowed"}) {
        auto v = TRefPtr<CGBasicLogicVariable>::Adopt(back->FindSystemVariable(name));
        ASSERT_TRUE(v);
        EXPECT_TRUE(v->IsConstant());
    }
    auto unblock = TRefPtr<CGBasicLogicVariable>::Adopt(back->FindSystemVariable(u"SysVar_DoUnblockStep"));
    ASSERT_TRUE(unblock);
    EXPECT_FALSE(unblock->IsConstant());
    // Reading reports each system command to the GUI: "+" for the enabled help button and "-" for
    // the disabled custom one. Skip and Back are reported with "-" although the level never set
    // them.
    const std::vector<std::u16string> told = {u"+SysCmd_BtnHelp", u"-SysCmd_Custom", u"-SysCmd_BtnSkip",
                                              u"-SysCmd_BtnBack"};
    EXPECT_EQ(m_gui->calls, told);
    EXPECT_EQ(std::u16string(back->GetCurrentTextHint()), u"hint zero");
    ASSERT_EQ(back->GetTargetCount(), 2);
    auto newest = TRefPtr<CGTargetString>::Adopt(back->GetTarget(0));
    EXPECT_EQ(std::u16string(newest->GetId().GetText()), u"goal_2");
    // A target read without a text of its own shows its id as the text.
    EXPECT_EQ(std::u16string(newest->GetText().GetText()), u"goal_2"); // the key without a text
    auto a = TRefPtr<CGLevelFrame>::Adopt(back->FindFrame(u"root\\a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->m_nFlags & EGFrameFlags_Locked, EGFrameFlags_Locked);
    EXPECT_EQ(a->GetCloseTimer(), 1.5f);
    ASSERT_TRUE(a->PeekOnActiveEvents());
    EXPECT_EQ(a->PeekOnActiveEvents()->GetCount(), 2);
    EXPECT_EQ(a->GetLogicVariableCount(), 3);
    EXPECT_TRUE(a->FindPredicate(u"rule"));
    EXPECT_EQ(back->PeekTemplatesFrame()->GetChildCount(), 2);
    Dispose(back);
    Dispose(level);
}

TEST_F(CSceneTest, OldVersionsLoad) {
    // Version 1: the root and the active presence word only.
    {
        CRecordBuilder b;
        // Level version 1, then the active presence word 1; the root frame with one child "kid"
        // and a trailing 0 follow.
        b.Int32(1).Int32(1);
        Frame1(
            b, u"root", [](CRecordBuilder& c) { Frame1(c, u"kid"); }, 1);
        b.Int32(0);
        auto level = Read(b.GetBytes());
        ASSERT_TRUE(level);
        // Even a version 1 file, which has no template section, gives a level with a frame named
        // "Templates", and the active frame falls back to the root.
        EXPECT_EQ(std::u16string(level->PeekTemplatesFrame()->m_strName.GetText()), u"Templates");
        EXPECT_EQ(level->PeekActiveFrame(), level->PeekRootFrame());
        auto kid = TRefPtr<CGLevelFrame>::Adopt(level->FindFrame(u"root\\kid\\"));
        ASSERT_TRUE(kid);
        // Frames from a version 1 record take these defaults: fade-in speed 0.8, fade-out speed
        // 2.5, on-demand loading on and frame type Hub.
        EXPECT_EQ(kid->m_fFadeInAlphaSpeed, 0.8f);
        EXPECT_EQ(kid->m_fFadeOutAlphaSpeed, 2.5f);
        EXPECT_TRUE(kid->m_blOnDemandLoading);
        EXPECT_EQ(kid->m_nFrameType, EGFrameType_Hub);
        Dispose(level);
    }
    // Versions 9 (with an effect-player section), 10 and 11 (with a music list name).
    for (int32_t version : {9, 10, 11}) {
        CRecordBuilder b;
        b.Int32(version).Int32(1);
        Frame1(b, u"root");
        // The level fields after the root frame are the same for all three versions. Version 9
        // adds a presence word 1 and an effect player record, and version 11 adds a music list
        // name, which must come back through GetMusicListName.
        b.Int32(0).Int32(0).Int32(0).String(u"").Int32(0).Int32(0).Int32(0).UInt8(1);
        if (version == 9) {
            auto* fx = new CGFXSndPlayer();
            b.Int32(1).Record(*fx);
            fx->Release();
        }
        if (version == 11) b.String(u"music_a");
        auto level = Read(b.GetBytes());
        ASSERT_TRUE(level) << version;
        if (version == 11) {
            EXPECT_EQ(std::u16string(level->GetMusicListName().GetText()), u"music_a");
        }
        Dispose(level);
    }
}

TEST_F(CSceneTest, PathsResolveFromTheirStart) {
    auto root = NewFrame(u"root");
    auto a = NewFrame(u"a");
    auto b = NewFrame(u"b");
    a->AddChildFrame(b.Get());
    root->AddChildFrame(a.Get());
    const struct {
        CGLevelFrame* start;
        const char16_t* path;
        CGLevelFrame* expect;
    } cases[] = {
        {root.Get(), u"root\\a\\", a.Get()},
        {root.Get(), u"root\\a", a.Get()},
        {root.Get(), u"a", nullptr},
        {a.Get(), u"a", a.Get()},
        {root.Get(), u"root\\a\\b\\", b.Get()},
        {root.Get(), u"", nullptr},
        {root.Get(), nullptr, nullptr},
        {root.Get(), u"Root\\a", nullptr},
    };
    for (const auto& c : cases) {
        auto found = TRefPtr<CGLevelFrame>::Adopt(c.start->FindFrameByPath(c.path));
        EXPECT_EQ(found.Get(), c.expect)
            << (c.path ? std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)) : "null");
    }
    CGString reused;
    reused.Assign(u"old text");
    b->GetFullPath(reused, u'\\');
    EXPECT_EQ(std::u16string(reused.GetText()), u"root\\a\\b\\");
    b->GetFullPath(reused, u'\\');
    EXPECT_EQ(std::u16string(reused.GetText()), u"root\\a\\b\\");
    EXPECT_FALSE(b->AddChildFrame(root.Get()));
    EXPECT_FALSE(b->AddChildFrame(b.Get()));
    EXPECT_EQ(root->CountFrames(), 3);
    root->CleanUp(nullptr, nullptr);
}

TEST_F(CSceneTest, BadLevelFilesFailCleanly) {
    // A small level cut at every byte offset.
    auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    auto root = NewFrame(u"root");
    auto kid = NewFrame(u"kid");
    AddRect(*kid, u"r", 0x6);
    AddVariables(*kid);
    AddPredicate(*kid);
    root->AddChildFrame(kid.Get());
    level->SetRootFrame(root.Get());
    level->SetActiveFrameObject(kid.Get());
    const auto bytes = Write(*level);
    Dispose(level);
    // Every proper prefix of a valid file must fail, from the empty one at cut 0 up to the file
    // without its last byte.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        auto cutLevel = Read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
        EXPECT_FALSE(cutLevel) << cut;
    }

    // Oversized counts in each list of a frame, and in the target list.
    for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
        // A frame whose first list count (slot 0) up to its fourth (slot 3) is 0x7FFFFFFF or
        // 0xFFFFFFFF, with no element data after it. Each must make Read fail. The record t
        // carries the same count in the target list of a version 3 level.
        for (int slot = 0; slot < 4; ++slot) {
            CRecordBuilder b;
            b.Int32(1).Int32(1).Int32(1).String(u"root").Int32(1);
            for (int i = 0; i < 4; ++i)
                b.UInt32(i == slot ? count : 0);
            b.Int32(0);
            EXPECT_FALSE(Read(b.GetBytes())) << slot << " " << count;
        }
        CRecordBuilder t;
        t.Int32(3).Int32(0).Int32(0).UInt32(count).Int32(0);
        EXPECT_FALSE(Read(t.GetBytes())) << count;
    }

    // 64 nested frames load, 65 fail.
    for (int depth : {64, 65}) {
        // Writes a chain of left frames, each holding the next as its only child; at left == 1 the
        // innermost frame has no children. Depth 64 must load and depth 65 must fail.
        std::function<void(CRecordBuilder&, int)> nest = [&](CRecordBuilder& b, int left) {
            if (left == 1) {
                Frame1(b, u"f");
            } else {
                Frame1(
                    b, u"f", [&](CRecordBuilder& c) { nest(c, left - 1); }, 1);
            }
        };
        CRecordBuilder b;
        b.Int32(1).Int32(1);
        nest(b, depth);
        b.Int32(0);
        auto nested = Read(b.GetBytes());
        EXPECT_EQ(static_cast<bool>(nested), depth == 64);
        Dispose(nested);
    }

    // An unknown object class id fails with the frame named in the log.
    CRecordBuilder u;
    // Object class id 9999 is unknown; the failure must be logged with the frame name "odd_frame".
    // The variable record for "var_frame" carries the unknown variable class id 7 and must fail
    // the same way.
    u.Int32(1).Int32(1).Int32(1).String(u"odd_frame").Int32(1).UInt32(1).Int32(9999);
    u.UInt32(0).UInt32(0).UInt32(0).Int32(0);
    EXPECT_FALSE(Read(u.GetBytes()));
    EXPECT_TRUE(LogHas(u"odd_frame"));
    // So does an unknown variable class id.
    CRecordBuilder v;
    v.Int32(1).Int32(1).Int32(1).String(u"var_frame").Int32(1).UInt32(0).UInt32(1);
    v.Int32(7).Int32(1).String(u"x").UInt32(0).Int32(1).Int32(0).UInt32(0).UInt32(0).Int32(0);
    EXPECT_FALSE(Read(v.GetBytes()));
    EXPECT_TRUE(LogHas(u"var_frame"));
}

// Write must report fractions that never decrease and end at exactly 1.0. A callback return of -1
// must stop Write, reported through ok, and stop Read, which then returns no level.
TEST_F(CSceneTest, ProgressCallbackStopsReadAndWrite) {
    auto level = BuildLevel(m_gui.Get());
    struct SCount {
        int calls = 0;
        int stopAt = 0;
        float last = -1.0f;
        bool monotonic = true;
    };
    // Returns -1 on the call whose number equals stopAt and 0 otherwise. Calls count from 1, so
    // stopAt = 0 never stops.
    auto cb = [](float f, void* data) -> int32_t {
        auto* c = static_cast<SCount*>(data);
        if (f < c->last) c->monotonic = false;
        c->last = f;
        return ++c->calls == c->stopAt ? -1 : 0;
    };
    SCount all;
    // A full write of the built level must call back more than 5 times.
    const auto bytes = Write(*level, cb, &all);
    EXPECT_GT(all.calls, 5);
    EXPECT_TRUE(all.monotonic);
    EXPECT_EQ(all.last, 1.0f);
    SCount stop;
    stop.stopAt = 3;
    bool ok = true;
    // Stopping at the third call makes Write set ok to false.
    Write(*level, cb, &stop, &ok);
    EXPECT_FALSE(ok);
    SCount readStop;
    readStop.stopAt = 2;
    // The bytes are complete, so this read fails only because the callback stops it at its second
    // call.
    EXPECT_FALSE(Read(bytes, cb, &readStop));
    Dispose(level);
}
