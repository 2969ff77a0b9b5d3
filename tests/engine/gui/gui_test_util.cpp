/*
 * Shared helpers for the GUI suites: a leaf control that counts the calls it gets, a handler that
 * logs each message, a window with its manager, builders for geometry, pictures and text tables,
 * and byte-level save and read helpers. Controls and data blocks are saved into a memory file and
 * read back through the factory. The truncation helpers read every prefix of a record and expect
 * null. Helpers that add a child release their own reference after AddChild, so the returned
 * pointer stays valid only while the parent keeps the child.
 */
#include "tests/engine/gui/gui_test_util.h"

#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/core/str_loc_table.h"
#include "engine/gui/gui_data_block.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/exp_material.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tools/sampledata/font_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <typeinfo>

using namespace DI20;

namespace guitest {

// Keeps ASCII code units and turns every other one into '?'. A null pointer gives an empty string.
std::string Narrow(const char16_t* text) {
    std::string out;
    if (!text) return out;
    for (; *text; ++text)
        out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

// Compares the whole id, not a prefix. It then checks that the factory builds the same dynamic
// type for the class id.
void ExpectNewControl(CGUIControl3* fresh, const char* id, int32_t clsid, int32_t params) {
    EXPECT_EQ(Narrow(fresh->GetID().GetText()), id);
    EXPECT_EQ(fresh->GetCLSID(), clsid) << id;
    EXPECT_EQ(fresh->GetParamCount(), params) << id;
    TOwned<CGUIControl3> made(CreateGUIControl(clsid));
    CGUIControl3* m = made.get();
    ASSERT_NE(m, nullptr) << id;
    EXPECT_EQ(typeid(*m), typeid(*fresh)) << id;
}

CTestLeaf::CTestLeaf(const char16_t* id, CGRect area) : m_rcArea(area) {
    if (id) m_strID.Assign(id);
}

// The area goes to the constructor; CopyFrom then copies the remaining fields from this leaf.
CGUIControl3* CTestLeaf::Clone() {
    auto* copy = new CTestLeaf(nullptr, m_rcArea);
    copy->CopyFrom(this);
    return copy;
}

// Hidden leaves miss only when visibleOnly is set. The depth is the position's z alone, with no
// rectangle z added.
bool CTestLeaf::HitTest(float x, float y, float* depth, bool visibleOnly) {
    if (visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    const CGVec2 p = ParentToLocal(this, x, y);
    if (!m_rcArea.Contains(p.x, p.y)) return false;
    if (depth) *depth = m_vPos.z;
    return true;
}

// Moves the area by the local matrix, then replaces its z with the position's z.
bool CTestLeaf::GetRect(CGRect& out) {
    CGMatrix local;
    GetLocalMatrix(local);
    out = m_rcArea;
    out.Transform(local);
    out.z = m_vPos.z;
    return true;
}

bool CTestLeaf::Render(CGERenderer*) {
    ++m_nRendered;
    if (m_fnOnRender) m_fnOnRender();
    return true;
}

// The count rises before the base update, and the hook runs after it.
void CTestLeaf::Update(float seconds) {
    ++m_nUpdated;
    CGUIControl3::Update(seconds);
    if (m_fnOnUpdate) m_fnOnUpdate();
}

bool CTestLeaf::SetText(const char16_t* text) {
    m_strText.Assign(text);
    return true;
}

void CTestLeaf::OnMouseLeave(uint32_t keys) {
    ++m_nLeft;
    CGUIControl3::OnMouseLeave(keys);
}

void CTestLeaf::OnLoaded(bool) {
    ++m_nLoaded;
}

bool CTestLeaf::OnKeyDown(uint32_t key, uint32_t, uint32_t) {
    m_arrKeys.push_back(key);
    return true;
}

// The count rises before the base handler runs, the hook runs after it, and the base's hit code is
// returned unchanged.
int32_t CTestLeaf::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    ++m_nPressed;
    const int32_t code = CGUIControl3::OnMouseLBtnDown(x, y, keys);
    if (m_fnOnPress) m_fnOnPress();
    return code;
}

std::vector<std::string>
CTestHandler::TakeDescribed(const std::function<std::string(const SReceived&)>& describe) {
    std::vector<std::string> out;
    for (const SReceived& r : m_arrMessages)
        out.push_back(describe(r));
    m_arrMessages.clear();
    return out;
}

std::vector<std::string> CTestHandler::TakeUserCommands() {
    return TakeDescribed([](const SReceived& r) { return r.user; });
}

// A null renderer skips Bind. The manager stays in m_pManager even when Bind fails, so CloseWnd
// still releases it. The folder is widened one char at a time.
bool CManagedWnd::OpenWnd(CGERenderer* renderer, const std::string& dataFolder) {
    m_pManager = new CGUIManager3;
    if (renderer) {
        const std::u16string data(dataFolder.begin(), dataFolder.end());
        if (!m_pManager->Bind(renderer, nullptr, data.c_str())) return false;
    }
    m_pWnd = new CGUIWnd3;
    m_pWnd->SetManager(m_pManager);
    return true;
}

// Detaches the handler first, then clears and releases the window before cleaning up the manager.
// Nulling each pointer makes a second call do nothing.
void CManagedWnd::CloseWnd() {
    m_handler.Detach();
    if (m_pWnd) {
        m_pWnd->Clear();
        m_pWnd->Release();
        m_pWnd = nullptr;
    }
    if (m_pManager) {
        m_pManager->CleanUp();
        m_pManager->Release();
        m_pManager = nullptr;
    }
}

// nullCtrl tells a null id buffer apart from empty text. The hook runs after the message is
// logged, so a hook that clears the window still leaves it logged. The return value is m_nAnswer.
int32_t CTestHandler::OnGUIMessage(const CGUIMessageRecord& message) {
    SReceived r;
    r.nullCtrl = message.m_strCtrlID.GetBuffer() == nullptr;
    r.ctrl = Narrow(message.m_strCtrlID.GetText());
    r.msg = message.m_nMsgID;
    r.cmd = message.m_nSysCmdID;
    r.flags = message.m_nFlags;
    r.user = Narrow(message.m_strUserCmdID.GetText());
    m_arrMessages.push_back(r);
    Record("msg" + std::to_string(r.msg));
    if (m_fnOnMessage) m_fnOnMessage(message);
    return m_nAnswer;
}

int32_t CTestHandler::OnUpdate(float) {
    ++m_nUpdates;
    return 0;
}

void CTestHandler::OnRender(CGERenderer*) {
    ++m_nRenders;
    Record("render");
}

// Writes the base record, then one int32. Load reads them back in the same order.
bool CStandInBalloon::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CStandInBalloon::Save");
    w.WriteInt32(m_nOwn);
    return w.Ok();
}

bool CStandInBalloon::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CStandInBalloon::Load");
    m_nOwn = r.ReadInt32();
    return r.Ok();
}

// The balloon's own value is copied only when the source is also a CStandInBalloon.
void CStandInBalloon::CopyFrom(const CGUIControl3* other) {
    CGUIControl3::CopyFrom(other);
    if (auto* b = dynamic_cast<const CStandInBalloon*>(other)) m_nOwn = b->m_nOwn;
}

namespace {

CGUIControl3* CreateStandIn() {
    return new CStandInBalloon;
}

} // namespace

SBalloonClass::SBalloonClass() {
    RegisterGUIControlClass(16, &CreateStandIn);
}

SBalloonClass::~SBalloonClass() {
    // The real balloon again.
    DI20::RegisterGUIControlClasses();
}

// Returns null when the parent refuses the leaf, since releasing the only reference then leaves
// nothing to return.
CTestLeaf* AddLeaf(CGUIControl3* parent, const char16_t* id, CGRect area, float z) {
    auto* leaf = new CTestLeaf(id, area);
    leaf->SetPos(CGVec3{0, 0, z});
    leaf->ModifyGUIFlags(0, GUI_FLAG_WANT_UI | GUI_FLAG_WANT_TU);
    const bool added = parent->AddChild(leaf);
    leaf->Release();
    return added ? leaf : nullptr;
}

CGUIContainer3* AddContainer(CGUIControl3* parent, const char16_t* id) {
    auto* c = new CGUIContainer3;
    c->SetID(id);
    const bool added = parent->AddChild(c);
    c->Release();
    return added ? c : nullptr;
}

DI20::CGExpSimpleGeometryR* MakeSquareGeometry(DI20::CGERenderer* renderer, float half, float z) {
    return MakeRectGeometry(renderer, DI20::CGRect{-half, -half, half, half, z}, false);
}

// Writes a 4 x 4 PNG of one colour named after the picture, gives the material that file, and
// builds two triangles whose v runs from 0 at the top to 1 at the bottom.
DI20::CGExpSimpleGeometryR* MakeTexturedRectGeometry(DI20::CGERenderer* renderer,
                                                     const std::string& dataFolder, const char* picture,
                                                     uint32_t argb, const DI20::CGRect& r,
                                                     const char16_t* name) {
    gfxfix::Picture pixels;
    pixels.width = pixels.height = 4;
    pixels.argb.assign(16, argb);
    const std::string file = std::string(picture) + ".png";
    WriteFileBytes(dataFolder + "/" + file, gfxfix::WritePng(pixels, gfxfix::PngKind::Rgba8));
    CGExpMaterial* desc = CreateExpMaterial(EGEMC_Simple);
    static_cast<CGSimpleExpMaterial*>(desc)->m_strTexDiffuse.Assign(
        std::u16string(file.begin(), file.end()).c_str());
    auto* faces = new TVFG;
    SGFace f;
    f.v[0] = CVertexCT1{r.left, r.bottom, r.z, 0xFFFFFFFFu, 0, 1};
    f.v[1] = CVertexCT1{r.left, r.top, r.z, 0xFFFFFFFFu, 0, 0};
    f.v[2] = CVertexCT1{r.right, r.bottom, r.z, 0xFFFFFFFFu, 1, 1};
    faces->Add(f);
    f.v[0] = CVertexCT1{r.right, r.bottom, r.z, 0xFFFFFFFFu, 1, 1};
    f.v[1] = CVertexCT1{r.left, r.top, r.z, 0xFFFFFFFFu, 0, 0};
    f.v[2] = CVertexCT1{r.right, r.top, r.z, 0xFFFFFFFFu, 1, 0};
    faces->Add(f);
    faces->SetMaterial(desc);
    desc->Release();
    auto* data = new CGExpSimpleGeometry;
    data->SetFaces(faces);
    if (name) data->SetName(name);
    faces->Release();
    CGExpSimpleGeometryR* geometry = CreateRenderGeometry(data, renderer, true);
    data->Release();
    return geometry;
}

// Maps the client point to viewport pixels and reads back a single pixel. Alpha is masked off, and
// 0xDEAD is returned when the read fails or does not give one pixel.
uint32_t ScreenPixel(DI20::CGERenderer* renderer, float x, float y) {
    CGVec2 p;
    renderer->ClientToViewport(p, CGVec2{x, y});
    std::vector<uint32_t> pixel;
    const RECT rect = {static_cast<LONG>(p.x), static_cast<LONG>(p.y), static_cast<LONG>(p.x) + 1,
                       static_cast<LONG>(p.y) + 1};
    if (FAILED(renderer->PeekDevice()->ReadBackBuffer(&rect, &pixel)) || pixel.size() != 1) return 0xDEAD;
    return pixel[0] & 0x00FFFFFFu;
}

// Adds a reference for the caller, who must release it; a null font is returned as is.
CGImgFontR* CFontHolder::GetFont(const char16_t*) {
    if (m_pFont) m_pFont->AddRef();
    return m_pFont;
}

void CFontHolder::SetFont(CGImgFontR* font) {
    AssignRef(m_pFont, font);
}

CFontHolder::~CFontHolder() {
    ReleaseRef(m_pFont);
}

CFontHolder* AddFontHolder(CGUIControl3* parent, CGImgFontR* font) {
    auto* holder = new CFontHolder;
    holder->SetFont(font);
    parent->AddChild(holder);
    holder->Release();
    return holder;
}

// The original window is cleared and released even when saving fails; the result is whatever the
// manager reads from the saved bytes.
DI20::CGUIWnd3* ReadWndThrough(DI20::CGUIManager3* manager, DI20::CGUIWnd3* wnd, int32_t flags) {
    CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    const bool saved = wnd->Save(f);
    EXPECT_TRUE(saved) << "the window's record";
    wnd->Clear();
    wnd->Release();
    if (!saved) return nullptr;
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    return manager->ReadWnd(f, flags);
}

// The returned window is borrowed, not owned by the caller.
DI20::CGUIWnd3* ListNewWnd(DI20::CGUIManager3* manager, const char16_t* id, DI20::CGVec3 pos) {
    auto* wnd = new CGUIWnd3;
    wnd->SetID(id);
    wnd->SetPos(pos);
    CGUIWnd3* listed = ReadWndThrough(manager, wnd, 0);
    if (listed) listed->Release(); // the manager's list holds it
    return listed;
}

// The corners go top-left, top-right, bottom-right, bottom-left, and triangles 0-1-2 and 0-2-3
// cover the rectangle. The name is set only when the geometry was built.
DI20::CGExpSimpleGeometryR* MakeRectGeometry(DI20::CGERenderer* renderer, const DI20::CGRect& r, bool build,
                                             const char16_t* name) {
    using namespace DI20;
    CGExpSimpleGeometry* data = new CGExpSimpleGeometry();
    TVFG* faces = new TVFG();
    const CVertexCT1 corners[4] = {{r.left, r.top, r.z, 0xFFFFFFFFu, 0, 0},
                                   {r.right, r.top, r.z, 0xFFFFFFFFu, 1, 0},
                                   {r.right, r.bottom, r.z, 0xFFFFFFFFu, 1, 1},
                                   {r.left, r.bottom, r.z, 0xFFFFFFFFu, 0, 1}};
    SGFace a, b;
    a.v[0] = corners[0];
    a.v[1] = corners[1];
    a.v[2] = corners[2];
    b.v[0] = corners[0];
    b.v[1] = corners[2];
    b.v[2] = corners[3];
    faces->Add(a);
    faces->Add(b);
    data->SetFaces(faces);
    faces->Release();
    CGExpSimpleGeometryR* geometry = CreateRenderGeometry(data, renderer, build);
    data->Release();
    if (geometry && name) geometry->SetName(name);
    return geometry;
}

// After each refused prefix, the parent's reference count must be back at 1.
void ExpectEveryCutFails(const std::vector<uint8_t>& bytes, DI20::CGERenderer* renderer) {
    // Read as a child, as a window file reads it: a refused control lets go of its parent.
    auto* parent = new DI20::CGUIWnd3;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        DI20::CGUIControl3* partial = ReadControlBytes(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)), renderer, parent);
        EXPECT_EQ(partial, nullptr) << cut;
        if (partial) partial->Release();
        EXPECT_EQ(parent->GetRefCount(), 1) << cut;
    }
    parent->Clear();
    parent->Release();
}

// The array takes its own reference on append, so this function releases the one from new.
void AddMessage(DI20::CGUIMessageArray* array, const char16_t* ctrl, int32_t msg, const char16_t* user) {
    auto* m = new DI20::CGUIMessage3CPI;
    m->m_msg.m_strCtrlID.Assign(ctrl);
    m->m_msg.m_nMsgID = msg;
    if (user) m->m_msg.m_strUserCmdID.Assign(user);
    array->AppendMessage(m);
    m->Release();
}

void AddMessage(DI20::CGUIMessageArray* array, const char16_t* user) {
    AddMessage(array, u"x", DI20::c_nGUIMsg3_KeyReturn, user);
}

// Each pair is a key and its string; the table is written to memory and returned as bytes.
std::vector<uint8_t> LocTableBytes(const std::vector<std::pair<const char16_t*, const char16_t*>>& pairs) {
    auto* table = new DI20::CStrLocTable;
    for (const auto& [k, v] : pairs)
        table->SetString(k, v);
    DI20::CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(table->Write(f));
    table->Release();
    return std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetSize(false));
}

std::vector<uint8_t> SaveControlBytes(DI20::CGUIControl3* control) {
    DI20::CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(control->Save(f));
    return std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetSize(false));
}

// Empty input skips the write, so the read meets an empty file at its start.
DI20::CGUIControl3* ReadControlBytes(const std::vector<uint8_t>& bytes, DI20::CGERenderer* renderer,
                                     DI20::CGUIControl3* parent) {
    DI20::CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    if (!bytes.empty()) f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    return DI20::ReadGUIControl(f, renderer, nullptr, parent);
}

// Re-saves the control it read and expects identical bytes. The caller owns the returned control.
CGUIControl3* ReadBackSame(const std::vector<uint8_t>& bytes, CGERenderer* renderer) {
    CGUIControl3* read = ReadControlBytes(bytes, renderer);
    EXPECT_NE(read, nullptr);
    if (read) {
        EXPECT_EQ(SaveControlBytes(read), bytes) << read->GetCLSID();
    }
    return read;
}

// A failure message names the first byte as the class and gives the cut length.
void ExpectEveryCutRefusedAlone(const std::vector<uint8_t>& bytes, CGERenderer* renderer) {
    for (size_t n = 0; n < bytes.size(); ++n) {
        TOwned<CGUIControl3> cut(ReadControlBytes(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)), renderer));
        EXPECT_EQ(cut.get(), nullptr)
            << "class " << (bytes.empty() ? 0 : static_cast<int>(bytes[0])) << " cut at " << n;
    }
}

// Saves the control's block and reads it back; the caller owns the result, which is null when the
// control makes no block.
CGUIControlDataBlock* DataBlockRoundTrip(CGUIControl3* control, int32_t kind) {
    std::unique_ptr<CGUIControlDataBlock> block(control->CreateDataBlock());
    EXPECT_NE(block, nullptr);
    if (!block) return nullptr;
    EXPECT_EQ(block->GetKind(), kind);
    CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(block->Save(f));
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    return ReadGUIDataBlock(f);
}

void ExpectReadRefused(const std::vector<uint8_t>& bytes, DI20::CGERenderer* renderer) {
    DI20::CGUIControl3* none = ReadControlBytes(bytes, renderer);
    EXPECT_EQ(none, nullptr);
    if (none) none->Release();
}

// Writes a font table mapping "Font" to font.fnt, the strings table and the font itself, then
// loads the two tables with flags false and true. Any failure cleans up the manager and returns
// null.
DI20::CGUIManager3* MakeTextManager(DI20::CGERenderer* renderer, const std::string& dataFolder,
                                    const std::vector<std::pair<const char16_t*, const char16_t*>>& pairs) {
    std::filesystem::create_directories(dataFolder);
    WriteFileBytes(dataFolder + "/fonts.loc", LocTableBytes({{u"Font", u"font.fnt"}}));
    WriteFileBytes(dataFolder + "/strings.loc", LocTableBytes(pairs));
    WriteFileBytes(dataFolder + "/font.fnt", renderfix::WriteFont(renderfix::TenPixelFont()));
    auto* manager = new DI20::CGUIManager3;
    const std::u16string data(dataFolder.begin(), dataFolder.end());
    if (!manager->Bind(renderer, nullptr, data.c_str()) || !manager->LoadLocTable(u"fonts.loc", false) ||
        !manager->LoadLocTable(u"strings.loc", true)) {
        manager->CleanUp();
        manager->Release();
        return nullptr;
    }
    return manager;
}

} // namespace guitest
