// The geometry button: its mouse states over a table of pointer paths, the union hit test, drawing
// by state, clones sharing geometries, its record (with surplus and damaged geometry lists) inside an
// owner's record, and its state record.
#include "engine/core/record_io.h"
#include "engine/minigames/common/geometry_button.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/fixtures/render/geometry_builder.h"

using namespace minigametest;

namespace {

// Fixture that makes buttons over quad geometries; each geometry that Square builds is kept in
// m_geometries and released in TearDown, after the test body has dropped its buttons.
class Button : public CMiniGameTest {
protected:
    // A drawable square of half-width 10 about (cx, cy).
    CGExpSimpleGeometryR* Square(float cx, float cy) {
        renderfix::QuadGeometrySpec spec;
        // The square is local to the button, so Square(30, 20) spans 20..40 x 10..30 and, once
        // placed at (100, 100), covers 120..140 x 110..130, which is the rectangle the hit-test
        // test checks.
        spec.rect = CGRect{cx - 10.0f, cy - 10.0f, cx + 10.0f, cy + 10.0f, 0.0f};
        spec.build = true;
        CGExpSimpleGeometryR* g = renderfix::MakeQuadGeometry(Renderer(), spec);
        m_geometries.push_back(g);
        return g;
    }
    // A button at (100, 100, 3) with a square about its origin in each listed slot.
    TRefPtr<CGButton> Make(const std::vector<int32_t>& slots) {
        auto button = TRefPtr<CGButton>::Adopt(new CGButton());
        // A z of 3 is the depth that HitTest reports, and clones and state records are checked to
        // keep it.
        button->m_vPos = CGVec3{100.0f, 100.0f, 3.0f};
        for (int32_t slot : slots)
            button->SetGeometry(slot, Square(0.0f, 0.0f));
        return button;
    }
    // Whether one Render drew a geometry.
    bool Drawn(CGButton& button) { return button.Render(Renderer(), 0.5f); }
    // Captures the button's own record: the bytes Save wrote, up to the file's size, so that two
    // records can be compared byte for byte.
    static Bytes Saved(CGButton& button) {
        CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
        EXPECT_TRUE(button.Save(f));
        return Bytes(f.GetData(), f.GetData() + f.GetSize(false));
    }
    // Reads an owner's field (presence word and button record) followed by an int32 sentinel;
    // whether it read, the button and the sentinel.
    bool ReadField(const Bytes& bytes, TRefPtr<CGButton>& button, int32_t* sentinel = nullptr) {
        CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
        f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Rewinds after writing; without this the reader would start at the end of the data and
        // fail at once.
        f.Seek(0, SEEK_ORIGIN_BEGIN);
        // The owner's name is the context the reader logs on failure, which the damaged-list test
        // looks for with LogHas.
        CGRecordReader r(f, u"Owner::Load");
        ReadGameButton(r, &button, Renderer(), 1, u"button");
        // The sentinel read straight after the field shows whether the button consumed exactly its
        // own bytes; a misread shifts it away from the value that was appended.
        const int32_t next = r.ReadInt32();
        if (sentinel) *sentinel = next;
        // Ok covers the sentinel read too, so a cut that ends inside the button or inside the
        // sentinel both make this false.
        return r.Ok();
    }
    static void Append(Bytes& bytes, int32_t v) {
        // Appends the int's four bytes in host order, the same way the records are written.
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
    }
    void TearDown() override {
        for (CGExpSimpleGeometryR* g : m_geometries)
            g->Release();
        CMiniGameTest::TearDown();
    }
    std::vector<CGExpSimpleGeometryR*> m_geometries;
};

// One pointer event at (x, 100) with button flags, the return value expected and the state
// expected afterwards (0 normal, 1 over, 2 click, 3 disable, matching the geometry slots).
struct MouseStep {
    char op; // d down, u up, o over, l leave
    float x;
    uint32_t flags;
    bool result;
    int32_t state;
};
struct MouseCase {
    const char* name;
    std::vector<int32_t> slots;
    int32_t startState;
    std::vector<MouseStep> steps;
};

} // namespace

TEST_F(Button, MouseStatesFollowThePointerPaths) {
    // Each case starts a fresh button. For example, "press elsewhere, release over" presses at x
    // 300, which misses (false, 0); moving to 105 with flag 1 held gives click state 2; releasing
    // there returns true and settles on over (1).
    const std::vector<MouseCase> cases = {
        {"no geometries", {}, 0, {{'o', 100, 0, true, 0}, {'d', 100, 1, false, 0}, {'u', 100, 0, false, 0}}},
        {"normal only is still hit",
         {0},
         0,
         {{'o', 100, 0, true, 1}, {'d', 100, 1, true, 2}, {'u', 100, 0, true, 1}}},
        {"press, move off, release elsewhere",
         {0, 1, 2},
         0,
         {{'d', 100, 1, true, 2}, {'o', 300, 1, true, 0}, {'u', 300, 0, false, 0}}},
        {"press elsewhere, release over",
         {0, 1},
         0,
         {{'d', 300, 1, false, 0}, {'o', 105, 1, true, 2}, {'u', 105, 0, true, 1}}},
        {"leave", {0, 1}, 0, {{'o', 100, 0, true, 1}, {'l', 300, 0, true, 0}}},
        {"disabled stays disabled",
         {0, 1, 2, 3},
         3,
         {{'o', 100, 0, true, 3}, {'d', 100, 1, false, 3}, {'u', 100, 0, false, 3}, {'l', 100, 0, true, 3}}},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRefPtr<CGButton> b = Make(c.slots);
        // The start state is set before any event, so the disabled case begins in state 3 and
        // stays there through every event.
        b->SetState(c.startState);
        for (const MouseStep& s : c.steps) {
            bool r = false;
            switch (s.op) {
                case 'd':
                    // The y value is always 100, so x alone decides a hit: 100 and 105 fall inside
                    // 90..110, while 300 misses.
                    r = b->OnMouseLBtnDown(s.x, 100, s.flags);
                    break;
                case 'u':
                    r = b->OnMouseLBtnUp(s.x, 100, s.flags);
                    break;
                case 'o':
                    r = b->OnMouseOver(s.x, 100, s.flags);
                    break;
                default:
                    r = b->OnMouseLeave(s.x, 100, s.flags);
                    break;
            }
            // The message names the operation and x, so that together with SCOPED_TRACE a failure
            // points at one step of one case.
            EXPECT_EQ(r, s.result) << s.op << " at " << s.x;
            EXPECT_EQ(b->GetState(), s.state) << s.op << " at " << s.x;
        }
    }
}

TEST_F(Button, DrawingFollowsTheStateAndClearReturnsToNormal) {
    TRefPtr<CGButton> none = Make({});
    EXPECT_FALSE(Drawn(*none));

    TRefPtr<CGButton> normalOnly = Make({0});
    EXPECT_TRUE(Drawn(*normalOnly));
    normalOnly->OnMouseOver(100, 100, 0); // over without an over geometry: nothing drawn
    EXPECT_FALSE(Drawn(*normalOnly));
    normalOnly->OnMouseLBtnDown(100, 100, 1);
    // A click state with no click geometry also draws nothing; only the current state's slot is
    // drawn.
    EXPECT_FALSE(Drawn(*normalOnly));

    TRefPtr<CGButton> disabled = Make({3});
    disabled->SetState(CGButton::State_Disable);
    EXPECT_TRUE(Drawn(*disabled));
    // Clear resets the state, empties the slots and zeroes the position, as the next three checks
    // confirm.
    disabled->Clear();
    EXPECT_EQ(disabled->GetState(), CGButton::State_Normal);
    EXPECT_EQ(disabled->PeekGeometry(3), nullptr);
    EXPECT_FLOAT_EQ(disabled->m_vPos.x, 0.0f);
}

TEST_F(Button, HitTestAndBoundsCoverTheUnionOfPresentGeometries) {
    auto b = TRefPtr<CGButton>::Adopt(new CGButton());
    b->m_vPos = CGVec3{100.0f, 100.0f, 3.0f};
    b->SetGeometry(1, Square(0.0f, 0.0f));   // over: 90..110
    b->SetGeometry(3, Square(30.0f, 20.0f)); // disable: 120..140 x 110..130
    float depth = 0.0f;
    EXPECT_TRUE(b->HitTest(100, 100, &depth));
    EXPECT_FLOAT_EQ(depth, 3.0f);
    EXPECT_TRUE(b->HitTest(130, 120, nullptr));
    // x 115 lies in the gap between the over square (ends at 110) and the disable square (starts
    // at 120), so the union has a hole there.
    EXPECT_FALSE(b->HitTest(115, 100, nullptr));
    EXPECT_FALSE(b->HitTest(10, 10, nullptr));
    CGRect rc;
    // The bounds join both squares: left and top from the over square (90), right and bottom from
    // the disable square (140, 130).
    ASSERT_TRUE(b->GetBoundingRect(&rc));
    EXPECT_FLOAT_EQ(rc.left, 90.0f);
    EXPECT_FLOAT_EQ(rc.top, 90.0f);
    EXPECT_FLOAT_EQ(rc.right, 140.0f);
    EXPECT_FLOAT_EQ(rc.bottom, 130.0f);
    EXPECT_FALSE(b->GetBoundingRect(nullptr));
    // Only slots 0..3 exist; 4 and -1 are refused, and a read of slot 4 gives null.
    EXPECT_FALSE(b->SetGeometry(4, nullptr));
    EXPECT_FALSE(b->SetGeometry(-1, nullptr));
    EXPECT_EQ(b->GetGeometry(4), nullptr);
}

TEST_F(Button, CloneSharesGeometriesInTheNormalState) {
    TRefPtr<CGButton> b = Make({0, 1, 2});
    b->OnMouseLBtnDown(100, 100, 1);
    ASSERT_EQ(b->GetState(), CGButton::State_Click);
    // The clone is taken while the original is in the click state, yet it comes out in the normal
    // state.
    auto clone = TRefPtr<CGButton>::Adopt(b->CloneButton());
    EXPECT_EQ(clone->GetState(), CGButton::State_Normal);
    EXPECT_FLOAT_EQ(clone->m_vPos.z, 3.0f);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(clone->PeekGeometry(i), b->PeekGeometry(i));
    // The original is dropped before drawing, so the clone's draw depends on the geometry
    // references it holds itself.
    b.Reset();
    EXPECT_TRUE(Drawn(*clone)); // the shared geometries outlive the first button
}

TEST_F(Button, PropertiesTakeOnlyTheirTypes) {
    TRefPtr<CGButton> b = Make({});
    EXPECT_EQ(b->GetParamCount(), 7);
    // An object parameter reports a class id, while a plain vector parameter reports 0.
    EXPECT_EQ(b->GetParamObjectClassID(u"m_GeometryClick"), 768);
    EXPECT_EQ(b->GetParamObjectClassID(u"m_vPos"), 0);
    CEditParamValue geometry;
    geometry.m_nType = EPT_OBJECT;
    geometry.SetObject(Square(0, 0));
    EXPECT_TRUE(b->SetParam(u"m_GeometryOver", geometry));
    EXPECT_EQ(b->PeekGeometry(1), m_geometries.back());
    CEditParamValue wrong;
    wrong.m_nType = EPT_INT;
    // A value of the wrong type is refused and leaves slot 1 holding the geometry set just before.
    EXPECT_FALSE(b->SetParam(u"m_GeometryOver", wrong));
    EXPECT_EQ(b->PeekGeometry(1), m_geometries.back());
    CEditParamValue back;
    ASSERT_TRUE(b->GetParam(u"m_GeometryOver", back));
    EXPECT_EQ(back.m_nType, EPT_OBJECT);
}

TEST_F(Button, TheOwnersFieldRoundTripsAndStaysInStep) {
    TRefPtr<CGButton> b = Make({0, 2});
    const Bytes record = Saved(*b);
    // A zero over presence word reads back and writes again as zero.
    Bytes field;
    // The owner's field is a presence word of 1, then the button's record, then the sentinel 77.
    Append(field, 1);
    field.insert(field.end(), record.begin(), record.end());
    Append(field, 77);
    TRefPtr<CGButton> back;
    int32_t sentinel = 0;
    ASSERT_TRUE(ReadField(field, back, &sentinel));
    EXPECT_EQ(sentinel, 77);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PeekGeometry(1), nullptr);
    EXPECT_NE(back->PeekGeometry(2), nullptr);
    // Saving the loaded button again reproduces the record exactly, including the empty over slot.
    EXPECT_EQ(Saved(*back), record);

    // A zero presence word for the whole button leaves the owner's slot alone.
    Bytes absent;
    Append(absent, 0);
    // The sentinel 5 follows the zero word directly, so reading it back proves no button bytes
    // were consumed.
    Append(absent, 5);
    TRefPtr<CGButton> none;
    ASSERT_TRUE(ReadField(absent, none, &sentinel));
    EXPECT_FALSE(none);
    EXPECT_EQ(sentinel, 5);
}

TEST_F(Button, SurplusGeometriesAreDroppedAndBadListsRefused) {
    const Bytes geometry = [&] {
        CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
        // Bytes of one saved geometry; the record builder overwrites its first word with the class
        // word under test.
        EXPECT_TRUE(Square(0, 0)->SaveAsData(&f));
        return Bytes(f.GetData(), f.GetData() + f.GetSize(false));
    }();
    auto record = [&](int32_t count, int32_t entries, int32_t classWord) {
        Bytes bytes;
        Append(bytes, 1); // presence of the button
        Append(bytes, 1); // version
        for (int i = 0; i < 3; ++i)
            Append(bytes, 0x42C80000); // 100.0f
        // The declared number of geometry entries; the builder can write a different number of
        // actual entries.
        Append(bytes, count);
        for (int32_t i = 0; i < entries; ++i) {
            // Each entry is a presence word of 1 followed by the geometry's bytes.
            Append(bytes, 1);
            Bytes g = geometry;
            std::memcpy(g.data(), &classWord, 4);
            bytes.insert(bytes.end(), g.begin(), g.end());
        }
        Append(bytes, 99);
        return bytes;
    };
    TRefPtr<CGButton> b;
    int32_t sentinel = 0;
    // Six entries for four slots: slots 0..3 are filled, the two extra entries are read and
    // dropped, and the sentinel 99 still lines up.
    ASSERT_TRUE(ReadField(record(6, 6, 1), b, &sentinel));
    EXPECT_EQ(sentinel, 99);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NE(b->PeekGeometry(i), nullptr) << i;
    EXPECT_TRUE(LogHas(u"geometries beyond the slots dropped"));

    b.Reset();
    ASSERT_TRUE(ReadField(record(-3, 0, 1), b, &sentinel)); // a negative count reads as none
    EXPECT_EQ(sentinel, 99);
    EXPECT_EQ(b->PeekGeometry(0), nullptr);

    b.Reset();
    EXPECT_FALSE(ReadField(record(4, 1, 2), b)); // a geometry class other than 1
    EXPECT_TRUE(LogHas(u"Owner::Load"));
    const Bytes whole = record(4, 4, 1);
    // Cuts at 4, 11, 18 and so on, stepping by 7 so that cut points fall at every offset within
    // the 4-byte words; each prefix ends before the sentinel is complete, so every read must fail.
    for (size_t n = 4; n + 4 < whole.size(); n += 7) {
        b.Reset();
        EXPECT_FALSE(ReadField(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)), b)) << n;
    }
}

TEST_F(Button, StateRecordRoundTrips) {
    TRefPtr<CGButton> b = Make({0, 3});
    // The state record is written across two files, and both are rewound before the state is
    // loaded.
    CGMemFile main(64, GENERIC_READ | GENERIC_WRITE), second(64, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(b->SaveState(&main, &second));
    main.Seek(0, SEEK_ORIGIN_BEGIN);
    second.Seek(0, SEEK_ORIGIN_BEGIN);
    auto copy = TRefPtr<CGButton>::Adopt(new CGButton());
    ASSERT_TRUE(copy->LoadState(&main, &second, Renderer(), 1));
    EXPECT_FLOAT_EQ(copy->m_vPos.z, 3.0f);
    EXPECT_NE(copy->PeekGeometry(3), nullptr);
    EXPECT_EQ(copy->PeekGeometry(1), nullptr);
    // The loaded copy writes the same record as the original, so position and slots 0 and 3
    // survived the state round trip.
    EXPECT_EQ(Saved(*copy), Saved(*b));
    // Missing files are refused for both saving and loading.
    EXPECT_FALSE(copy->SaveState(nullptr, nullptr));
    EXPECT_FALSE(copy->LoadState(nullptr, nullptr, Renderer(), 1));
}
