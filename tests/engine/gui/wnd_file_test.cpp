// Window files: the control, container and window blocks written by Save and read back by the
// manager's reader, older and damaged records, the tooltip balloon record and the nesting bound.
#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_balloon_msg.h"
#include "engine/gui/gui_data_block.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/sound_palette.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace DI20;
using namespace guitest;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes SaveBytes(CGUIControl3* c) {
    CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(c->Save(f));
    return Bytes(f.GetData(), f.GetData() + f.GetSize(false));
}

// A manager that reads windows from bytes.
class CReader {
public:
    CReader() : m_pManager(new CGUIManager3) {}
    ~CReader() { m_pManager->Release(); }
    // The window read (borrowed: the manager lists it), or null.
    CGUIWnd3* Read(const Bytes& bytes, int32_t flags = 0) {
        CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
        if (!bytes.empty()) f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        f.Seek(0, SEEK_ORIGIN_BEGIN);
        CGUIWnd3* wnd = m_pManager->ReadWnd(f, flags);
        if (wnd) wnd->Release();
        return wnd;
    }
    CGUIManager3* m_pManager;
};

// A little-endian writer of hand-made records.
struct SBuilder {
    Bytes b;
    void I(int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    void F(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        I(static_cast<int32_t>(u));
    }
    void Byte(uint8_t v) { b.push_back(v); }
    void S(const char16_t* text) {
        int32_t n = 0;
        while (text[n])
            ++n;
        I(n);
        for (int32_t i = 0; i < n; ++i) {
            b.push_back(static_cast<uint8_t>(text[i]));
            b.push_back(static_cast<uint8_t>(text[i] >> 8));
        }
    }
    // A control block of the version with the fields of version 1 (fade state 2 at 0.3).
    void Block(int32_t version, const char16_t* id, int32_t guiFlags = 1) {
        I(version);
        S(id);
        S(u"");
        I(0);
        I(guiFlags);
        I(0);
        for (float v : {1.f, 2.f, 3.f, 1.f, 1.f, 1.f, 0.f, 1.f})
            F(v);
        I(2);    // fade state
        F(0.3f); // fade factor
        F(1.f);
        F(1.f);
        I(guiFlags);
    }
};

// Whether a window of that many containers, one inside the other, reads back.
bool ReadsNestedWindow(int depth) {
    TOwned<CGUIWnd3> wnd(new CGUIWnd3);
    wnd->SetID(u"deep");
    CGUIControl3* at = wnd.get();
    for (int i = 0; i < depth; ++i)
        at = AddContainer(at, u"c");
    CReader reader;
    const bool read = reader.Read(SaveBytes(wnd.get())) != nullptr;
    reader.m_pManager->CleanUp();
    return read;
}

// Whether that many container data blocks, one inside the other, read back.
bool ReadsNestedBlocks(int depth) {
    auto* inner = new CGUIContainerDataBlock;
    const std::unique_ptr<CGUIControlDataBlock> root(inner);
    for (int i = 1; i < depth; ++i) {
        auto* next = new CGUIContainerDataBlock;
        EXPECT_TRUE(inner->AddChild(next));
        inner = next;
    }
    CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(root->Save(f));
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    const std::unique_ptr<CGUIControlDataBlock> read(ReadGUIDataBlock(f));
    return read != nullptr;
}

} // namespace

TEST(GuiWndFile, AnEmptyWindowIs170Bytes) {
    TOwned<CGUIWnd3> wnd(new CGUIWnd3);
    wnd->SetID(u"");
    const Bytes bytes = SaveBytes(wnd.get());
    EXPECT_EQ(bytes.size(), 170u);
}

TEST(GuiWndFile, AWindowReadsBackToTheSameBytes) {
    RegisterGUIControlClasses();
    TOwned<CGUIWnd3> wnd(new CGUIWnd3);
    wnd->SetID(u"wnd_main.wnd");
    wnd->SetWndFlags(GUI_WND_TOPMOST);
    wnd->CreateMessageQueue();
    wnd->PostMessage(u"x", c_nGUIMsg3_MouseClicked, 0, nullptr, 0);
    wnd->EnableSoundPalette(true);
    CGUIContainer3* a = AddContainer(wnd.get(), u"a");
    a->SetPos(CGVec3{10, 20, 2});
    a->SetScale(CGVec3{2, 3, 1});
    a->SetAngleZ(0.25f);
    a->SetAlpha(0.5f);
    a->ModifyMsgEventFlags(0, GUI_MSGEV_NEED_MOUSE_CLICK);
    a->SetAlignment(GUI_ALIGN_BY_PARENT, GUI_ALIGN_MOVE_H_RIGHT | GUI_ALIGN_SIZE_V_TOP);
    a->SetAlignmentShifts(1, 2, 3, 4);
    a->SetMinSize(30, 40);
    a->CreateMessageQueue();
    CGUIContainer3* b = AddContainer(a, u"b");
    b->SetPos(CGVec3{0, 0, 1});
    b->SetMouseCursorID(u"hand");
    AddContainer(wnd.get(), u"c");
    const Bytes first = SaveBytes(wnd.get());

    CReader reader;
    CGUIWnd3* loaded = reader.Read(first, GUI_WND_TOPMOST);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(reader.m_pManager->GetWndCount(), 1);
    EXPECT_EQ(loaded->GetQueuedMessageCount(), 0);
    EXPECT_TRUE(loaded->HasMessageQueue());
    EXPECT_NE(loaded->PeekSoundPalette(), nullptr);
    // The loader sorts children by descending z and the topmost flag activates the window (its z
    // becomes -100): put the written order and z back before comparing.
    loaded->SetPos(CGVec3{0, 0, 0});
    CGUIControl3* la = loaded->FindChild(u"a");
    ASSERT_NE(la, nullptr);
    EXPECT_EQ(loaded->IndexOfChild(la), 0); // z 2 before z 0
    la->Release();
    EXPECT_EQ(SaveBytes(loaded), first);
    reader.m_pManager->CleanUp();
}

TEST(GuiWndFile, OlderBlocksKeepTheirDefaults) {
    RegisterGUIControlClasses();
    // Version 1: no queue, scale factor 1, no tooltip, no alignment; fade state 2 at 0.3 reads 0 and 1.
    {
        SBuilder w;
        w.I(2);
        w.Block(1, u"w");
        w.I(1);
        w.I(0); // container block
        w.I(1);
        w.I(0); // window block, version 1: flags only
        CReader reader;
        CGUIWnd3* wnd = reader.Read(w.b);
        ASSERT_NE(wnd, nullptr);
        EXPECT_FALSE(wnd->HasMessageQueue());
        EXPECT_EQ(wnd->GetScaleFactor(), 1.0f);
        EXPECT_EQ(wnd->GetFadeState(), 0);
        EXPECT_EQ(wnd->GetFadeFactor(), 1.0f);
        EXPECT_FALSE(wnd->IsTooltipEnabled());
        EXPECT_EQ(wnd->GetAlignmentType(), 0);
        EXPECT_EQ(wnd->GetPos().z, 3.0f);
        reader.m_pManager->CleanUp();
    }
    // Version 4 with a container: alignment type 0, minimum sizes -1; a version above 5 reads as 5.
    for (int32_t version : {4, 9}) {
        SCOPED_TRACE(version);
        SBuilder w;
        w.I(2);
        w.Block(version, u"w");
        w.I(1);    // queue word
        w.F(0.5f); // scale factor
        w.F(1);
        w.F(1);
        w.Byte(0);
        w.F(0.75f);
        w.F(0.75f);
        w.F(0);
        w.F(32);
        w.Byte(0);
        w.I(0); // no balloon
        if (version > 4) {
            w.I(GUI_ALIGN_MOVE_H_LEFT);
            w.I(GUI_ALIGN_BY_PARENT);
            for (int i = 0; i < 6; ++i)
                w.F(7);
        }
        w.I(1);
        w.I(0);
        w.I(2);
        w.I(0);
        w.I(0);
        CReader reader;
        CGUIWnd3* wnd = reader.Read(w.b);
        ASSERT_NE(wnd, nullptr);
        EXPECT_TRUE(wnd->HasMessageQueue());
        EXPECT_EQ(wnd->GetScaleFactor(), 0.5f);
        EXPECT_EQ(wnd->GetAlignmentType(), version > 4 ? GUI_ALIGN_BY_PARENT : 0);
        EXPECT_EQ(wnd->GetMinWidth(), version > 4 ? 7.0f : -1.0f);
        reader.m_pManager->CleanUp();
    }
}

TEST(GuiWndFile, BalloonRecordsNeedTheBalloonClass) {
    RegisterGUIControlClasses();
    Bytes withBalloon;
    {
        TOwned<CGUIWnd3> wnd(new CGUIWnd3);
        wnd->SetID(u"w");
        ASSERT_TRUE(wnd->EnableTooltip(true));
        auto* balloon = dynamic_cast<CGUIBalonMsg3*>(wnd->PeekTooltipBalloon());
        ASSERT_NE(balloon, nullptr);
        balloon->m_fTextWidth = 77.0f;
        withBalloon = SaveBytes(wnd.get());
        // The presence word is written as 1; a 7 there reads the same.
        const size_t at = 4 + 4 + 4 + 2 + 4 + 64 + 4 + 12 + 18;
        ASSERT_EQ(withBalloon[at], 1u);
        Bytes seven = withBalloon;
        seven[at] = 7;
        CReader reader;
        CGUIWnd3* loaded = reader.Read(seven);
        ASSERT_NE(loaded, nullptr);
        auto* read = dynamic_cast<CGUIBalonMsg3*>(loaded->PeekTooltipBalloon());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_fTextWidth, 77.0f);
        EXPECT_EQ(read->PeekParent(), loaded);
        // The balloon is kept on screen as the pointer moves over a taken control.
        loaded->ModifyGUIFlags(0, GUI_FLAG_WANT_UI);
        reader.m_pManager->CleanUp();
    }
    // Without the balloon class the record cannot be read.
    RegisterGUIControlClass(16, nullptr);
    CReader reader;
    EXPECT_EQ(reader.Read(withBalloon), nullptr);
    EXPECT_EQ(reader.m_pManager->GetWndCount(), 0);
    RegisterGUIControlClasses();
}

TEST(GuiWndFile, BadRootsClassesAndCutsFailWithTheListUnchanged) {
    RegisterGUIControlClasses();
    CReader reader;
    TOwned<CGUIWnd3> good(new CGUIWnd3);
    good->SetID(u"good");
    AddContainer(good.get(), u"a");
    const Bytes bytes = SaveBytes(good.get());
    ASSERT_NE(reader.Read(bytes), nullptr);

    Bytes root = bytes;
    root[0] = 1;
    EXPECT_EQ(reader.Read(root), nullptr);
    // A child of a class nobody registered (18: a panel) cannot be skipped.
    Bytes panel = bytes;
    // The child record starts right after the window's container count.
    const size_t firstChild = 4 + 4 + 4 + 8 + 4 + 64 + 4 + 12 + 22 + 32 + 8;
    ASSERT_EQ(panel[firstChild], 1u);
    panel[firstChild] = 18;
    EXPECT_EQ(reader.Read(panel), nullptr);
    // A count no file could hold fails at once.
    Bytes huge = bytes;
    for (int i = 0; i < 4; ++i)
        huge[firstChild - 4 + i] = i == 3 ? 0x7F : 0xFF;
    EXPECT_EQ(reader.Read(huge), nullptr);
    // Every cut fails.
    for (size_t n = 0; n < bytes.size(); ++n) {
        Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(reader.Read(cut), nullptr) << n;
    }
    EXPECT_EQ(reader.m_pManager->GetWndCount(), 1);
    EXPECT_EQ(CreateGUIControl(0), nullptr);
    EXPECT_EQ(CreateGUIControl(34), nullptr);
    reader.m_pManager->CleanUp();
}

TEST(GuiWndFile, NestingIsBoundedAt32) {
    RegisterGUIControlClasses();
    for (int depth : {32, 33}) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(ReadsNestedWindow(depth), depth == 32);
    }
}

// Both readers of records nested in records of their kind (window controls and control data
// blocks) refuse a file nested past 32 and, the refusal unwound, read the next file from the top.
TEST(GuiWndFile, NestedRecordsPastTheBoundAreRefusedAndTheNextFileReads) {
    RegisterGUIControlClasses();
    const struct {
        const char* name;
        bool (*read)(int depth);
    } readers[] = {{"controls", ReadsNestedWindow}, {"data blocks", ReadsNestedBlocks}};
    const struct {
        int depth;
        bool reads;
    } files[] = {{33, false}, {32, true}, {33, false}, {1, true}};
    for (const auto& reader : readers) {
        for (const auto& file : files)
            EXPECT_EQ(reader.read(file.depth), file.reads) << reader.name << " nested " << file.depth;
    }
}

TEST(GuiWndFile, AnEqualWindowIsNotListedTwice) {
    RegisterGUIControlClasses();
    TOwned<CGUIWnd3> wnd(new CGUIWnd3);
    wnd->SetID(u"same");
    const Bytes bytes = SaveBytes(wnd.get());
    CReader reader;
    CGUIWnd3* first = reader.Read(bytes);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reader.Read(bytes), first);
    EXPECT_EQ(reader.m_pManager->GetWndCount(), 1);
    reader.m_pManager->CleanUp();
}
