// The logic-VM suites' shared fixture: a level with a root (inventory) frame holding "cur" (the
// current frame) and "other", an empty templates frame, and recording objects, clients, listeners,
// handlers and balloons.
#pragma once

#include "engine/events/event.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_misc.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/balloon_dialog.h"
#include "engine/scene/logic_predicate.h"
#include "engine/scene/logic_variable.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/sys_handler.h"
#include "tests/engine/scene/level_sound.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tools/sampledata/level_builder.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vmtest {

using namespace DI20;
using scenetest::CSceneTest;
// The level builder's frames, rectangles, variables, rules and events (the suites built on this
// one bring the same names in).
namespace levelbuild {
using sampledata::AddRect;
using sampledata::AddRule;
using sampledata::AddVar;
using sampledata::CmdEvent;
using sampledata::MakeEvent;
using sampledata::NewFrame;
} // namespace levelbuild
using namespace levelbuild;

// Shared journal of who received what, in order.
inline std::vector<std::u16string>* g_journal = nullptr;

// Notes are appended only while g_journal is set. SetUp points it at the fixture's journal and
// TearDown clears it, so a call made outside a test's life records nothing.
inline void Note(const std::u16string& text) {
    if (g_journal) g_journal->push_back(text);
}

// A level object that logs every event it receives and may mark it processed.
class CRecObject : public CGLevelObject {
public:
    const char16_t* GetID() override { return m_id.GetText(); }
    void SetID(const char16_t* id) override { m_id.Assign(id); }
    // Logs "<id>:<c>", where c is '0' plus the event id mod 40. For example, event id 43 on
    // "over_rec" gives 43 % 40 = 3, so the entry is "over_rec:3". Two ids that differ by a
    // multiple of 40 log alike. The call always answers true. The event is marked processed only
    // when markProcessed is set.
    bool HandleEvent(CGEvent* event) override {
        Note(std::u16string(GetID()) + u":" + std::u16string(1, char16_t(u'0' + event->GetEventID() % 40)));
        ++received;
        if (markProcessed) event->SetProcessed(true);
        return true;
    }
    // Tests clear alive to make the object answer that it is no longer alive.
    bool IsAlive() override { return alive; }
    bool markProcessed = false;
    bool alive = true;
    // Counts every event handed to the object, whether or not it marked it processed. The suites
    // compare it with exact numbers, such as 1 for "run once".
    int received = 0;
    CGString m_id;
};

// A clickable rectangle (-16..16 around its position) that notes the mouse calls it gets and
// answers the VM's questions as told.
class CUIRect : public CGActiveRectLevelObject {
public:
    // Each mouse override goes through Call. Its name is then kept both in this object's calls and
    // in the shared journal, and the shared answer is returned.
    bool OnMouseOver(float, float, uint32_t) override { return Call(u"over"); }
    bool OnMouseLeave(float, float, uint32_t) override { return Call(u"leave"); }
    bool OnMouseLBtnDown(float, float, uint32_t) override { return Call(u"down"); }
    bool OnMouseLBtnUp(float, float, uint32_t) override { return Call(u"up"); }
    bool OnMouseRBtnDown(float, float, uint32_t) override { return Call(u"rdown"); }
    bool OnMouseRBtnUp(float, float, uint32_t) override { return Call(u"rup"); }
    bool OnMouseMoveUnderGUI(float, float, uint32_t) override { return Call(u"underMove"); }
    bool OnMouseLBtnDownUnderGUI(float, float, uint32_t) override { return Call(u"underDown"); }
    // The call is still noted, but its result comes from choosesCursor, not answer. A test can
    // have the rectangle accept mouse calls yet decline to set the cursor.
    bool UpdateMouseCursor(float, float, uint32_t) override {
        Call(u"cursor");
        return choosesCursor;
    }
    bool IsInputConsumed() override { return consumes; }
    // A null carried object is noted as "drop:-". The result is dropAnswer, which starts as
    // EGLevObjOnDropRet_None.
    int32_t OnDropObject(CGLevelObject* carried, float, float, uint32_t) override {
        Call(u"drop:" + std::u16string(carried ? carried->GetID() : u"-"));
        return dropAnswer;
    }
    bool HasInsideHint() override { return insideHint; }
    void GetInsideHintPos(CGVec3& out) override { out = insideHintPos; }
    // Notes the event in the same "<id>:<c>" form as CRecObject, then leaves the real handling to
    // the base rectangle.
    bool HandleEvent(CGEvent* event) override {
        Note(std::u16string(GetID()) + u":" + std::u16string(1, char16_t(u'0' + event->GetEventID() % 40)));
        return CGActiveRectLevelObject::HandleEvent(event);
    }

    // calls keeps this object's own order. The journal keeps the order across all recording
    // objects, as "<id>.<what>". Both are written before answer is returned.
    bool Call(const std::u16string& what) {
        calls.push_back(what);
        Note(std::u16string(GetID()) + u"." + what);
        return answer;
    }
    std::vector<std::u16string> calls;
    bool answer = true;
    bool consumes = false;
    bool choosesCursor = false;
    int32_t dropAnswer = EGLevObjOnDropRet_None;
    bool insideHint = false;
    CGVec3 insideHintPos;
};

// A test balloon (class 29): a rectangle 100 x 50 from its position that offers the balloon
// operations and notes each call in the journal as "<id>.<call>".
class CBalloonRecorder : public CGActiveRectLevelObject, public IGBalloonDialog {
public:
    // All available-flag bits are set. Whatever flags a test later gives the balloon then stand as
    // written.
    CBalloonRecorder() {
        m_nCLSID = 29;
        m_rcActiveRect = CGRect{0.0f, 0.0f, 100.0f, 50.0f, 0.0f};
        m_nAvailableFlags = 0xFFFFFFFFu;
    }
    // The ID is assigned directly with "_clone" appended, not through SetID. So cloning adds no
    // ".SetID" note, and "b" becomes "b_clone". Position, rectangle and the template-position flag
    // are copied by hand here. The rest is left to CopyFrom.
    CBalloonRecorder* Clone() override {
        auto* clone = new CBalloonRecorder();
        clone->m_strID.Assign(m_strID);
        clone->m_strID.Append(u"_clone");
        clone->m_vPos = m_vPos;
        clone->m_rcActiveRect = m_rcActiveRect;
        clone->m_blPosByTemplate = m_blPosByTemplate;
        clone->CopyFrom(this);
        return clone;
    }
    // The base SetID runs first, so GetID in the note already returns the new id.
    void SetID(const char16_t* id) override {
        CGActiveRectLevelObject::SetID(id);
        Note(std::u16string(GetID()) + u".SetID");
    }
    // Only changes of the Visible bit are noted: "+" when it is turned on, "-" when it is turned
    // off. The base handler runs after the note.
    void OnFlagsChanged(uint32_t on, uint32_t off) override {
        if (on & EGLevObjFlags_Visible) Note(std::u16string(GetID()) + u".Visible+");
        if (off & EGLevObjFlags_Visible) Note(std::u16string(GetID()) + u".Visible-");
        CGActiveRectLevelObject::OnFlagsChanged(on, off);
    }
    void SetLocID(const char16_t* id) override {
        m_strLocID.Assign(id);
        Note(std::u16string(GetID()) + u".SetLocID");
    }
    void SetText(const char16_t* text) override {
        m_strText.Assign(text);
        Note(std::u16string(GetID()) + u".SetText");
    }
    void SetModal() override {
        m_blModal = true;
        Note(std::u16string(GetID()) + u".SetModal");
    }
    // Close is always noted. It refuses and returns false unless the balloon is both modal and
    // visible. Otherwise it clears Visible and reports success.
    bool Close() override {
        Note(std::u16string(GetID()) + u".Close");
        if (!m_blModal || !(m_nFlags & EGLevObjFlags_Visible)) return false;
        ChangeFlags(0, EGLevObjFlags_Visible);
        return true;
    }
    // The balloon is placed exactly at the point, with z at 0.
    void PlaceNearPoint(float x, float y) override {
        SetPos(x, y, 0.0f);
        Note(std::u16string(GetID()) + u".PlaceNearPoint");
    }
    void SetOnCloseVarName(const char16_t* name) override {
        m_strOnClose.Assign(name);
        Note(std::u16string(GetID()) + u".SetOnCloseVarName");
    }
    const char16_t* GetOnCloseVarName() override { return m_strOnClose.GetText(); }
    bool IsModalDialogPosByTemplate() override { return m_blPosByTemplate; }

    CGString m_strLocID;
    CGString m_strText;
    CGString m_strOnClose;
    bool m_blModal = false;
    bool m_blPosByTemplate = false;
};

// The game's client: logs every call and may mark events processed.
class CRecClient : public IUserHandler {
public:
    // Notes "client" and keeps the event id in arrival order. The event is marked processed only
    // when markProcessed is set, and the call always answers true.
    bool HandleUserEvent(CGEvent* event) override {
        Note(u"client");
        events.push_back(event->GetEventID());
        if (markProcessed) event->SetProcessed(true);
        return true;
    }
    // The object is dereferenced for its id, so it must not be null. Entries read "<id>:auto" or
    // "<id>:player".
    void OnInsideHint(CGLevelObject* object, bool automatic) override {
        insideHints.push_back(std::u16string(object->GetID()) + (automatic ? u":auto" : u":player"));
    }
    // Only the result flags are kept. The point and mouse flags are ignored.
    void OnLevelClick(uint32_t resultFlags, float x, float y, uint32_t mouseFlags) override {
        (void)x;
        (void)y;
        (void)mouseFlags;
        clicks.push_back(resultFlags);
    }
    // Predicate names are kept in firing order. Tests compare the whole vector, for example with
    // {u"R"}.
    void OnExecPredicate(CGLogicPredicate* predicate) override {
        fired.push_back(predicate->m_strName.GetText());
    }
    // A null frame is recorded as "-". SetUp clears this list after activating "cur", so tests see
    // only the changes they cause.
    void OnCurrentFrameChanged(CGLevelFrame* frame) override {
        frames.push_back(frame ? frame->GetID() : u"-");
    }
    void OnUILogicChanged(CGLogicVM*) override { ++uiChanges; }
    bool markProcessed = false;
    std::vector<int32_t> events;
    std::vector<std::u16string> fired;
    std::vector<std::u16string> frames;
    std::vector<uint32_t> clicks;
    std::vector<std::u16string> insideHints;
    int uiChanges = 0;
};

using scenetest::CListener;

// A running handler that never finishes until told.
class CRecHandler : public CGSysHandler {
public:
    // The handler counts as finished only after Finish has been called, whatever index it is
    // given.
    bool IsFinished() override { return finished; }
    void Finish(int32_t index) override {
        (void)index;
        finished = true;
    }
    bool finished = false;
};

class CVMTest : public CSceneTest {
protected:
    // With a sound: a real sound manager on the manual device for the level (`voices`, `sound`).
    explicit CVMTest(bool withSound = false) : m_blWithSound(withSound) {}

    // The journal is hooked first so that notes made while the level is built are kept. The VM is
    // placed on the level and given the client before Init, so callbacks during Init and frame
    // activation reach the client. "root\\cur" is then made active by path. Sound is opened last,
    // and only for fixtures built with withSound.
    void SetUp() override {
        CSceneTest::SetUp();
        g_journal = &journal;
        level = TRefPtr<CGLevel>::Adopt(new CGLevel());
        level->SetGUIManager(m_gui.Get());
        root = NewFrame(u"root");
        cur = NewFrame(u"cur");
        other = NewFrame(u"other");
        auto templates = NewFrame(u"templates");
        root->m_nFrameType = EGFrameType_Inventory;
        root->AddChildFrame(cur.Get());
        root->AddChildFrame(other.Get());
        level->SetRootFrame(root.Get());
        level->SetTemplatesFrame(templates.Get());
        level->SetLogicVM(TRefPtr<CGLogicVM>::Adopt(new CGLogicVM()));
        vm = level->PeekLogicVM();
        vm->SetClientHandler(&client);
        // An ASSERT here only returns from SetUp, so derived SetUps check HasFatalFailure before
        // going on.
        ASSERT_TRUE(vm->Init(root.Get(), templates.Get()));
        ASSERT_TRUE(level->SetActiveFrame(u"root\\cur"));
        client.frames.clear();
        if (m_blWithSound) {
            ASSERT_NO_FATAL_FAILURE(voices.Open(m_folder, *level));
            sound = voices.sound;
        }
    }
    // The level is cleaned up and released while the journal is still hooked. The journal pointer
    // is cleared before the base teardown. The sound device closes after it.
    void TearDown() override {
        level->CleanUp();
        level.Reset();
        g_journal = nullptr;
        CSceneTest::TearDown();
        if (m_blWithSound) voices.Close();
    }

    // After AddChild the frame holds the object, and Release drops the creator's reference. The
    // returned pointer is borrowed and stays usable while the frame keeps the child. The default
    // flags argument is 0x7.
    static CRecObject* AddRec(CGLevelFrame& f, const char16_t* id, uint32_t flags = 0x7) {
        auto* o = new CRecObject();
        o->SetID(id);
        o->m_nAvailableFlags = 0xFFFFFFFFu;
        o->m_nFlags = flags;
        f.AddChild(o);
        o->Release();
        return o;
    }
    // Same ownership pattern as AddRec, plus a position. The clickable area is -16..16 around that
    // position.
    static CUIRect* AddUI(CGLevelFrame& f, const char16_t* id, uint32_t flags, float x, float y,
                          float z = 0.0f) {
        auto* o = new CUIRect();
        o->SetID(id);
        o->m_nAvailableFlags = 0xFFFFFFFFu;
        o->m_nFlags = flags;
        o->SetPos(x, y, z);
        f.AddChild(o);
        o->Release();
        return o;
    }
    // A balloon template in the templates frame.
    CBalloonRecorder* AddBalloonTemplate(const char16_t* id) {
        // SetID on a CBalloonRecorder notes "<id>.SetID", so adding a template leaves one journal
        // entry.
        auto* b = new CBalloonRecorder();
        b->SetID(id);
        level->PeekTemplatesFrame()->AddChild(b);
        b->Release();
        return b;
    }
    // Advances the whole level, VM included, by dt seconds.
    void Tick(float dt = 0.1f) { level->OnTimeUpdate(dt); }
    // A string of the level's text table.
    void SetText(const char16_t* key, const char16_t* value) { m_gui->m_pTable->SetString(key, value); }
    // Locks "other" with the dialog text of `textKey` and a "_lock" rectangle at (200, 120), then
    // asks the VM to make it the active frame.
    void EnterLockedOther(const char16_t* textKey) {
        AddRect(*other, u"_lock", 0)->SetPos(200.0f, 120.0f, 0.0f);
        other->m_nFlags |= EGFrameFlags_Locked;
        other->SetLockedDialogText(textKey);
        // Sent with no sender. The assertion below checks that the locked frame still became the
        // active one.
        auto go = CmdEvent(EGCEC_SetActiveFrame);
        go->SetFrameID(u"root\\other");
        vm->SendEvent(go.Get(), nullptr);
        ASSERT_EQ(level->PeekActiveFrame(), other.Get());
    }
    // A missing file reads as no bytes and gives false. The text is compared as its raw UTF-16
    // bytes in memory order.
    bool LogHasIn(const std::string& file, const std::u16string& text) {
        std::ifstream in(m_folder + "/" + file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string needle(reinterpret_cast<const char*>(text.data()), text.size() * 2);
        // A match at an odd offset straddles two code units, such as the high byte of one and the
        // low byte of the next. It is skipped and the search resumes one byte later. Only an even
        // offset, aligned to code units, counts.
        for (size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1)) {
            if (at % 2 == 0) return true;
        }
        return false;
    }

    std::vector<std::u16string> journal;
    CRecClient client;
    TRefPtr<CGLevel> level;
    TRefPtr<CGLevelFrame> root, cur, other;
    // Borrowed from the level through PeekLogicVM. It is valid only while level holds it.
    CGLogicVM* vm = nullptr;
    scenetest::CLevelSound voices;
    // Stays null unless the fixture was built with sound.
    CGSndManager* sound = nullptr;

private:
    bool m_blWithSound;
};

} // namespace vmtest
