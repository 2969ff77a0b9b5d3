// What the GUI suite shares: a leaf control with a rectangular hit area and no drawing, and a
// handler that records what it is told and answers as asked.
#pragma once

#include "engine/gui/gui_container.h"
#include "engine/gui/gui_control.h"
#include "engine/gui/gui_handler.h"
#include "tests/fixtures/support/file_write.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace DI20 {
class CGImgFontR;
class CGUIWnd3;
class CGERenderer;
class CGExpSimpleGeometryR;
class CGUIManager3;
class CGUIMessageArray;
} // namespace DI20

namespace guitest {

// A square geometry from -half to half at depth z, built for the renderer (one reference).
DI20::CGExpSimpleGeometryR* MakeSquareGeometry(DI20::CGERenderer* renderer, float half = 10.0f,
                                               float z = 0.0f);
// A rectangle geometry at depth r.z, built or not, with the name when given (one reference).
DI20::CGExpSimpleGeometryR* MakeRectGeometry(DI20::CGERenderer* renderer, const DI20::CGRect& r, bool build,
                                             const char16_t* name = nullptr);
// A rectangle geometry textured by a picture of one colour (written as "<picture>.png" into the
// data folder), built for the renderer, with the name when given (one reference).
DI20::CGExpSimpleGeometryR* MakeTexturedRectGeometry(DI20::CGERenderer* renderer,
                                                     const std::string& dataFolder, const char* picture,
                                                     uint32_t argb, const DI20::CGRect& r,
                                                     const char16_t* name = nullptr);
// The back-buffer colour (without alpha) under a client point; 0xDEAD when it cannot be read.
uint32_t ScreenPixel(DI20::CGERenderer* renderer, float x, float y);
// The window saved and its record read back through the manager with the flags (the caller's
// reference to the window is taken: it is cleared and released): the manager's window, one
// reference as ReadWnd answers it; null when it could not be read, or saved (a test failure).
DI20::CGUIWnd3* ReadWndThrough(DI20::CGUIManager3* manager, DI20::CGUIWnd3* wnd, int32_t flags);
// A new empty window read through the manager, which lists it and holds it (borrowed); null on a
// failure.
DI20::CGUIWnd3* ListNewWnd(DI20::CGUIManager3* manager, const char16_t* id, DI20::CGVec3 pos = {});
// Every record cut short of its end fails to read as a child of a window, without a finding, and
// leaves the window as it was.
void ExpectEveryCutFails(const std::vector<uint8_t>& bytes, DI20::CGERenderer* renderer);
// The control's record (class id first).
std::vector<uint8_t> SaveControlBytes(DI20::CGUIControl3* control);
// The control read from a record (class id first) as a child of the parent (or none), or null.
DI20::CGUIControl3* ReadControlBytes(const std::vector<uint8_t>& bytes, DI20::CGERenderer* renderer,
                                     DI20::CGUIControl3* parent = nullptr);

// The control's data block, of the kind, written and read back (the caller deletes it); null on a
// failure.
DI20::CGUIControlDataBlock* DataBlockRoundTrip(DI20::CGUIControl3* control, int32_t kind);

// The record read (as a child of no parent) into a control that writes the same bytes again: that
// control (one reference), or null.
DI20::CGUIControl3* ReadBackSame(const std::vector<uint8_t>& bytes, DI20::CGERenderer* renderer);
// Every record cut short of its end is refused when read as a child of no parent.
void ExpectEveryCutRefusedAlone(const std::vector<uint8_t>& bytes, DI20::CGERenderer* renderer);

// The record is refused: reading it (as a child of no parent) gives no control.
void ExpectReadRefused(const std::vector<uint8_t>& bytes, DI20::CGERenderer* renderer);

// Appends a message (control id, message id, user command or none) to the array.
void AddMessage(DI20::CGUIMessageArray* array, const char16_t* ctrl, int32_t msg,
                const char16_t* user = nullptr);
// Appends the suites' marker message: a Return-key message from "x" carrying the user command.
void AddMessage(DI20::CGUIMessageArray* array, const char16_t* user);

// Writes the bytes to the file (a fixture in a test's data folder).
using testsupport::WriteFileBytes;
// The string table's file bytes for the pairs (key, text).
std::vector<uint8_t> LocTableBytes(const std::vector<std::pair<const char16_t*, const char16_t*>>& pairs);
// A new manager bound to the renderer and the data folder (made when missing), whose string table
// maps "Font" to a font of 10-pixel glyphs (line height 20) and holds the pairs; null on a failure.
DI20::CGUIManager3* MakeTextManager(DI20::CGERenderer* renderer, const std::string& dataFolder,
                                    const std::vector<std::pair<const char16_t*, const char16_t*>>& pairs);

// UTF-16 to ASCII for messages in assertions.
std::string Narrow(const char16_t* text);

// A new control of its kind: its default id, factory class and parameter count, and the factory
// makes a control of the same class for that class number.
void ExpectNewControl(DI20::CGUIControl3* fresh, const char* id, int32_t clsid, int32_t params);

class CTestLeaf : public DI20::CGUIControl3 {
public:
    // The hit area in the leaf's own space.
    explicit CTestLeaf(const char16_t* id = nullptr, DI20::CGRect area = {0, 0, 10, 10, 0});

    int32_t GetClassID() override { return 0x7FF; }
    DI20::CGUIControl3* Clone() override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(DI20::CGRect& out) override;
    bool Render(DI20::CGERenderer* renderer) override;
    void Update(float seconds) override;
    bool SetText(const char16_t* text) override;
    const char16_t* GetText() override { return m_strText.GetText(); }
    void OnMouseLeave(uint32_t keys) override;
    bool WantsKeyboardFocus() override { return m_blWantsFocus; }
    void SetKeyboardFocus() override { ++m_nFocusSet; }
    void KillKeyboardFocus() override { ++m_nFocusKilled; }
    void OnLoaded(bool ascending) override;
    void OnActivate() override { ++m_nActivated; }
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int32_t OnMouseLBtnDown(float x, float y, uint32_t keys) override;

    DI20::CGRect m_rcArea;
    DI20::CGString m_strText;
    bool m_blWantsFocus = false;
    int m_nRendered = 0;
    int m_nUpdated = 0;
    int m_nLeft = 0;
    int m_nFocusSet = 0;
    int m_nFocusKilled = 0;
    int m_nLoaded = 0;
    int m_nActivated = 0;
    int m_nPressed = 0;
    std::vector<uint32_t> m_arrKeys;
    // Runs inside Update, Render and a press (a test's own reaction).
    std::function<void()> m_fnOnUpdate;
    std::function<void()> m_fnOnRender;
    std::function<void()> m_fnOnPress;

protected:
    ~CTestLeaf() override = default;
};

struct SReceived {
    std::string ctrl;
    bool nullCtrl = false;
    int32_t msg = 0;
    int32_t cmd = 0;
    int32_t flags = 0;
    std::string user;
};

class CTestHandler : public DI20::CGUICtrlHandler3 {
public:
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;
    int32_t OnUpdate(float seconds) override;
    void OnLocTableChanged() override { Record("loc"); }
    void OnRecreateResources(DI20::CGERenderer*, int32_t kind) override {
        Record("recreate" + std::to_string(kind));
    }
    int32_t OnFreeResources(DI20::CGERenderer*, int32_t kind) override {
        Record("free" + std::to_string(kind));
        return m_nFreeAnswer;
    }
    void OnRender(DI20::CGERenderer*) override;
    void OnAnimDone(int32_t kind) override { m_arrAnimDone.push_back(kind); }

    int32_t m_nAnswer = 0;
    int32_t m_nFreeAnswer = 7;
    std::vector<SReceived> m_arrMessages;
    std::vector<int32_t> m_arrAnimDone;
    // Events ("loc", "recreate16", "free17", "render", "msg2"), as "tag:event" in the shared log
    // when one is given, else in m_arrEvents.
    std::string m_strTag;
    std::vector<std::string>* m_pSharedLog = nullptr;
    std::vector<std::string> m_arrEvents;
    void Record(const std::string& event) {
        if (m_pSharedLog) {
            m_pSharedLog->push_back(m_strTag + ":" + event);
        } else {
            m_arrEvents.push_back(event);
        }
    }
    int m_nUpdates = 0;
    int m_nRenders = 0;
    std::function<void(const DI20::CGUIMessageRecord&)> m_fnOnMessage;
    // The messages received since the last call, each as describe writes it; the record is emptied.
    std::vector<std::string> TakeDescribed(const std::function<std::string(const SReceived&)>& describe);
    // The user commands of the messages received since the last call.
    std::vector<std::string> TakeUserCommands();
};

// A window bound to a new manager, and a handler the suite may attach to it: a fixture opens it
// in its SetUp and closes it in its TearDown.
class CManagedWnd {
protected:
    // Makes the manager and the window; with a renderer, binds the manager to it and to the data
    // folder first; false when that fails.
    bool OpenWnd(DI20::CGERenderer* renderer = nullptr, const std::string& dataFolder = {});
    // Detaches the handler, clears and releases the window, cleans up and releases the manager.
    void CloseWnd();

    DI20::CGUIManager3* m_pManager = nullptr;
    DI20::CGUIWnd3* m_pWnd = nullptr;
    CTestHandler m_handler;
};

// A new reference-counted object owned by the test: released (after Clear) at scope end.
template <class T>
struct TOwned {
    T* p;
    explicit TOwned(T* obj) : p(obj) {}
    ~TOwned() {
        if (p) {
            p->Clear();
            p->Release();
        }
    }
    TOwned(const TOwned&) = delete;
    TOwned& operator=(const TOwned&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
};

// The tooltip balloon's stand-in (class 16): the control block and one int32 of its own.
class CStandInBalloon : public DI20::CGUIControl3, public DI20::IGUITooltipBalloon {
public:
    CStandInBalloon() { m_nCLSID = 16; }
    int32_t GetClassID() override { return 0x710; }
    void KeepOnScreen(const DI20::CGRect&) override { ++m_nKept; }
    bool Save(DI20::CGFile& file) override;
    bool Load(DI20::CGFile& file, DI20::CGERenderer* renderer, DI20::CGSndManager* sound) override;
    void CopyFrom(const DI20::CGUIControl3* other) override;
    int32_t m_nOwn = 0;
    int m_nKept = 0;
};

// Registers the stand-in as class 16 for the life of the scope (the real balloon afterwards).
struct SBalloonClass {
    SBalloonClass();
    ~SBalloonClass();
};

// A container that answers every font alias with its one font (held).
class CFontHolder : public DI20::CGUIContainer3 {
public:
    DI20::CGImgFontR* GetFont(const char16_t* alias) override;
    void SetFont(DI20::CGImgFontR* font);

protected:
    ~CFontHolder() override;
    DI20::CGImgFontR* m_pFont = nullptr; // counted
};
// Adds a new font holder with the font to the parent and answers it (borrowed).
CFontHolder* AddFontHolder(DI20::CGUIControl3* parent, DI20::CGImgFontR* font);

// Adds a new leaf to the container and answers it (borrowed: the container holds it).
CTestLeaf* AddLeaf(DI20::CGUIControl3* parent, const char16_t* id, DI20::CGRect area = {0, 0, 10, 10, 0},
                   float z = 0.0f);
// Adds a new container and answers it (borrowed).
DI20::CGUIContainer3* AddContainer(DI20::CGUIControl3* parent, const char16_t* id);

} // namespace guitest
