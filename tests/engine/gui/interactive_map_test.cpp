// The interactive map: location states and the current place from a level, the allowed-location
// rule on the mouse, the Command it posts, the highlight and icons it draws, copies and records.
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include "engine/core/mem_file.h"
#include "engine/effects/sprite_animation.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_interactive_map.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace DI20;
using guitest::CTestHandler;
using guitest::TOwned;

namespace {

using Bytes = std::vector<uint8_t>;

// A balloon that keeps the text it is given (class 16 while the scope lives).
class CTextBalloon : public guitest::CStandInBalloon {
public:
    bool SetText(const char16_t* text) override {
        m_strText.Assign(text ? text : u"");
        m_blHasText = text != nullptr;
        return true;
    }
    const char16_t* GetText() override { return m_blHasText ? m_strText.GetText() : nullptr; }
    CGString m_strText;
    bool m_blHasText = false;
};
CGUIControl3* CreateTextBalloon() {
    return new CTextBalloon;
}

// A named rectangle geometry (one reference).
CGExpSimpleGeometryR* RectGeometry(CGERenderer* renderer, const char16_t* name, CGRect r) {
    return guitest::MakeRectGeometry(renderer, r, true, name);
}

// A geometry with fixed bounds that records where it is drawn and with what alpha.
class CProbeGeometry : public CGExpSimpleGeometryR {
public:
    explicit CProbeGeometry(CGRect bounds) : m_rcBounds(bounds) {}
    bool GetBoundingRect(CGRect& out) override {
        out = m_rcBounds;
        return true;
    }
    bool GetBoundingRectUnder(CGRect& out, const CGMatrix& m) override {
        out = m_rcBounds;
        RectTransformBounds(out, m);
        return true;
    }
    void SetAlpha(float alpha) override { m_fAlpha = alpha; }
    bool Render(CGERenderer* renderer) override {
        const CGMatrix& w = renderer->GetWorldMatrix();
        m_arrAt.push_back({w.At(3, 0), w.At(3, 1)});
        return true;
    }
    CGRect m_rcBounds;
    float m_fAlpha = -1.0f;
    std::vector<std::pair<float, float>> m_arrAt;

protected:
    ~CProbeGeometry() override = default;
};

TRefPtr<CProbeGeometry> Probe(CGRect bounds, const char16_t* name = nullptr) {
    auto probe = TRefPtr<CProbeGeometry>::Adopt(new CProbeGeometry(bounds));
    if (name) probe->SetName(name);
    return probe;
}

using Points = std::vector<std::pair<float, float>>;

class CIMapTest : public rendertest::CRenderTest, protected guitest::CManagedWnd {
protected:
    void SetUp() override {
        CRenderTest::SetUp();
        RegisterGUIControlClasses();
        RegisterGUIControlClass(16, &CreateTextBalloon);
        ASSERT_NE(Create(), nullptr);
        ASSERT_TRUE(OpenWnd(m_pRenderer, m_strRoot));
        m_handler.Attach(m_pWnd);
        m_pMap = new CGUIInteractiveMap3;
        m_pMap->SetID(u"imap");
        m_pMap->m_rcActiveArea = CGRect{0, 0, 300, 100, 0};
        m_pWnd->AddChild(m_pMap);
        m_pMap->Release();
        // Three locations side by side: 0 town (0-100), 1 church (100-200), 2 hall (200-300).
        AddLocation(u"root#town", {0, 0, 100, 100, 0});
        AddLocation(u"root#town#church", {100, 0, 200, 100, 0});
        AddLocation(u"court#hall", {200, 0, 300, 100, 0});
        guitest::AddMessage(m_pMap->PeekOnCmdArray(), u"imap", c_nGUIMsg3_KeyReturn, u"after");
    }
    void TearDown() override {
        CloseWnd();
        RegisterGUIControlClass(16, nullptr);
        CRenderTest::TearDown();
    }
    void AddLocation(const char16_t* name, CGRect r) {
        TRefPtr<CGExpSimpleGeometryR> g =
            TRefPtr<CGExpSimpleGeometryR>::Adopt(RectGeometry(m_pRenderer, name, r));
        m_pMap->AddLocation(g.Get());
    }
    // The states from a table of frames (backslash path -> flags) and hints, active path given.
    void Update(const char16_t* active, std::vector<const char16_t*> hints,
                std::map<std::u16string, uint32_t> frames, bool mark = true, bool all = false) {
        CGString path;
        path.Assign(active);
        CGStringArray list;
        for (const char16_t* h : hints) {
            auto* s = new CGString;
            s->Assign(h);
            list.AddPointer(s);
        }
        m_pMap->UpdateFromPaths(
            path, list,
            [&](const char16_t* p, uint32_t& flags, bool& objective) {
                auto it = frames.find(p);
                if (it == frames.end()) return false;
                flags = it->second;
                objective = (it->second & EGFrameFlags_Objective) != 0;
                return true;
            },
            u'#', mark, all);
    }
    std::vector<int32_t> States() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < m_pMap->GetLocationStateCount(); ++i)
            out.push_back(m_pMap->GetLocationState(i));
        return out;
    }
    // The messages received, as "msg:user" ("-" for no user command).
    std::vector<std::string> Received() {
        return m_handler.TakeDescribed([](const guitest::SReceived& m) {
            return std::to_string(m.msg) + ":" + (m.user.empty() ? "-" : m.user);
        });
    }
    CGUIInteractiveMap3* m_pMap = nullptr;
};

constexpr uint32_t kD = EGFrameFlags_Discovered;

using Log = std::vector<std::string>;

} // namespace

TEST_P(CIMapTest, CurrentPlaceAndStates) {
    const std::map<std::u16string, uint32_t> found = {
        {u"root\\town", kD}, {u"root\\town\\church", kD}, {u"court\\hall", kD}};
    // The longest name that ends at a separator of the active path.
    Update(u"root#town#church#crypt", {}, found);
    EXPECT_EQ(m_pMap->GetCurrentPlace(), 1);
    Update(u"root#townhall", {}, found);
    EXPECT_EQ(m_pMap->GetCurrentPlace(), -1);
    Update(u"root#town", {}, found);
    EXPECT_EQ(m_pMap->GetCurrentPlace(), 0);
    Update(u"", {}, found);
    EXPECT_EQ(m_pMap->GetCurrentPlace(), -1);

    // Hints: under the church marks only the church; consumed by the longest name first.
    Update(u"", {u"root#town#church#crypt"}, found);
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 3, 1}));
    // Under an undiscovered church: consumed without marking, the town does not see it.
    Update(u"", {u"root#town#church#crypt"}, {{u"root\\town", kD}});
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 0, 0}));
    // All discovered: bit 1 everywhere, the hint still marks only a Discovered frame.
    Update(u"", {u"root#town#church", u"court#hall"}, {{u"root\\town", kD}}, true, true);
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 1, 1}));
    // Disabled, objectives from the frames, and none without marking.
    const std::map<std::u16string, uint32_t> flags = {{u"root\\town", kD | EGFrameFlags_Disable},
                                                      {u"root\\town\\church", kD | EGFrameFlags_Objective}};
    Update(u"", {}, flags);
    EXPECT_EQ(States(), (std::vector<int32_t>{5, 3, 0}));
    Update(u"", {u"court#hall"}, flags, false);
    EXPECT_EQ(States(), (std::vector<int32_t>{5, 1, 0}));
    // Odd names and separators: no fault, no current place.
    AddLocation(u"", {0, 0, 1, 1, 0});
    AddLocation(u"#", {0, 0, 1, 1, 0});
    Update(u"#", {u"", u"#"}, found);
    EXPECT_EQ(m_pMap->GetLocationStateCount(), 5);
    EXPECT_EQ(m_pMap->GetCurrentPlace(), 4);
    Update(u"x", {}, {});
    EXPECT_EQ(m_pMap->GetCurrentPlace(), -1);
    EXPECT_FALSE(m_pMap->UpdateFromLevel(nullptr, u'#', true, false));
}

TEST_P(CIMapTest, StatesFromARealLevel) {
    auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    auto frame = [](const char16_t* name, uint32_t flags) {
        auto* f = new CGLevelFrame();
        f->m_strName.Assign(name);
        f->m_nFlags = flags;
        return TRefPtr<CGLevelFrame>::Adopt(f);
    };
    auto root = frame(u"root", kD);
    auto town = frame(u"town", kD);
    auto church = frame(u"church", 0);
    auto crypt = frame(u"crypt", EGFrameFlags_Objective);
    auto townhall = frame(u"townhall", kD | EGFrameFlags_Disable);
    church->AddChildFrame(crypt.Get());
    town->AddChildFrame(church.Get());
    root->AddChildFrame(town.Get());
    root->AddChildFrame(townhall.Get());
    level->SetRootFrame(root.Get());
    AddLocation(u"root#townhall", {0, 0, 1, 1, 0});
    for (const auto& c :
         std::vector<std::pair<CGLevelFrame*, int32_t>>{{crypt.Get(), 1}, {townhall.Get(), 3}}) {
        level->SetActiveFrameObject(c.first);
        ASSERT_TRUE(m_pMap->UpdateFromLevel(level.Get(), u'#', true, false));
        EXPECT_EQ(m_pMap->GetCurrentPlace(), c.second);
    }
    EXPECT_EQ(States(), (std::vector<int32_t>{3, 2, 0, 5}));
    level->CleanUp();
}

TEST_P(CIMapTest, TheMouseChoosesOnlyAllowedPlaces) {
    ASSERT_TRUE(m_pMap->EnableTooltip(true));
    Update(u"", {}, {{u"root\\town", kD}, {u"court\\hall", kD | EGFrameFlags_Disable}});
    // Over the undiscovered church and the disabled hall: no highlight, no tooltip text.
    EXPECT_EQ(m_pMap->OnMouseMove(150, 50, 0), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
    EXPECT_EQ(m_pMap->GetHovered(), -1);
    EXPECT_EQ(m_pMap->GetTooltipText(), nullptr);
    m_pMap->OnMouseMove(50, 50, 0);
    EXPECT_EQ(m_pMap->GetHovered(), 0);
    EXPECT_EQ(guitest::Narrow(m_pMap->GetTooltipText()), "root#town");
    m_pMap->OnMouseMove(250, 50, 0);
    EXPECT_EQ(m_pMap->GetHovered(), -1);
    EXPECT_EQ(m_pMap->GetTooltipText(), nullptr);

    // Press and release on an allowed place: its name, then the array.
    m_pMap->OnMouseLBtnDown(50, 50, 1);
    m_pMap->OnMouseLBtnUp(50, 50, 0);
    EXPECT_EQ(Received(), (Log{"6:root#town", "5:after"}));
    // On a disallowed place: a Command without a name; where no place lies: nothing.
    m_pMap->OnMouseLBtnDown(150, 50, 1);
    m_pMap->OnMouseLBtnUp(150, 50, 0);
    EXPECT_EQ(Received(), (Log{"6:-", "5:after"}));
    m_pMap->m_rcActiveArea = CGRect{0, 0, 400, 100, 0};
    m_pMap->OnMouseLBtnDown(350, 50, 1);
    m_pMap->OnMouseLBtnUp(350, 50, 0);
    EXPECT_EQ(Received(), Log{});
    // A release without a press on the map: nothing; the place stays highlighted.
    m_pMap->OnMouseLBtnUp(150, 50, 0);
    EXPECT_EQ(Received(), Log{});
    EXPECT_EQ(m_pMap->GetHovered(), 1);
    EXPECT_EQ(m_pMap->GetStateFlags(), GUI_STATE_MOUSE_OVER);
    // On the press only with m_blCommandToOnLBtnDown.
    m_pMap->m_blCommandToOnLBtnDown = true;
    m_pMap->OnMouseLBtnDown(50, 50, 1);
    EXPECT_EQ(Received(), (Log{"6:root#town", "5:after"}));
    m_pMap->OnMouseLBtnUp(50, 50, 0);
    EXPECT_EQ(Received(), Log{});
    // "Command <On>" and "<Off>" fire for the place under the mouse; another ID is refused.
    EXPECT_TRUE(m_pMap->HandleMessage(u"imap", c_nGUIMsg3_Command, GUISC_CommandOn, nullptr, 0));
    EXPECT_TRUE(m_pMap->HandleMessage(nullptr, c_nGUIMsg3_Command, GUISC_CommandOff, nullptr, 0));
    EXPECT_EQ(Received(), (Log{"6:root#town", "5:after", "6:root#town", "5:after"}));
    EXPECT_FALSE(m_pMap->HandleMessage(u"other", c_nGUIMsg3_Command, GUISC_CommandOn, nullptr, 0));
    // Leaving and deactivation: Normal, nothing hovered.
    m_pMap->OnMouseLeave(0);
    EXPECT_EQ(m_pMap->GetStateFlags(), GUI_STATE_NORMAL);
    EXPECT_EQ(m_pMap->GetHovered(), -1);
    m_pMap->OnMouseMove(50, 50, 0);
    m_pMap->OnDeactivate();
    EXPECT_EQ(m_pMap->GetHovered(), -1);
    // Before any update every place counts as allowed; a screen closing the window on the
    // Command stops the rest.
    m_handler.m_fnOnMessage = [&](const CGUIMessageRecord&) { m_pWnd->Clear(); };
    m_pMap->AddRef();
    m_pMap->m_blCommandToOnLBtnDown = false;
    m_pMap->OnMouseLBtnDown(50, 50, 1);
    m_pMap->OnMouseLBtnUp(50, 50, 0);
    m_pMap->Release();
    EXPECT_EQ(Received().size(), 1u);
}

TEST_P(CIMapTest, DrawingTheHighlightIconsAndTheCurrentPlace) {
    Update(u"root#town#church", {}, {{u"root\\town", kD | EGFrameFlags_Objective}, {u"court\\hall", 0}});
    ASSERT_EQ(m_pMap->GetCurrentPlace(), 1);
    TRefPtr<CGExpSimpleGeometryR> target =
        TRefPtr<CGExpSimpleGeometryR>::Adopt(RectGeometry(m_pRenderer, u"target", {-5, -5, 5, 5, 0}));
    TRefPtr<CGExpSimpleGeometryR> unknown =
        TRefPtr<CGExpSimpleGeometryR>::Adopt(RectGeometry(m_pRenderer, u"unknown", {-4, -4, 4, 4, 0}));
    m_pMap->SetIcon(0, target.Get());
    m_pMap->SetIcon(1, unknown.Get());
    m_pMap->SetAlpha(0.5f);
    m_pMap->OnMouseMove(50, 50, 0);
    ASSERT_TRUE(m_pMap->Render(m_pRenderer));
    // The hovered place in the mouse-over colour, its alpha byte times the world alpha.
    CEditParamValue element;
    ASSERT_TRUE(m_pMap->GetArrayElement(u"m_arrGeom", 0, element));
    TRefPtr<CEditParams> town = TRefPtr<CEditParams>::Adopt(element.GetObject());
    TVFGR* faces = static_cast<CGExpSimpleGeometryR*>(town.Get())->PeekTVFGR();
    ASSERT_NE(faces, nullptr);
    EXPECT_NEAR(faces->GetAlpha(), (128.0f / 255.0f) * 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(target->PeekTVFGR()->GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(unknown->PeekTVFGR()->GetAlpha(), 0.5f);
    m_pMap->m_blDrawActiveRect = true;
    EXPECT_TRUE(m_pMap->Render(m_pRenderer));
    EXPECT_FALSE(m_pMap->Render(nullptr));

    // Hits use the active area only; the rectangle also holds every location.
    float depth = 0;
    EXPECT_TRUE(m_pMap->HitTest(300, 100, &depth, true));
    EXPECT_FALSE(m_pMap->HitTest(301, 50, &depth, true));
    m_pMap->m_rcActiveArea = CGRect{0, 0, 10, 10, 0};
    CGRect rect;
    EXPECT_TRUE(m_pMap->GetRect(rect));
    EXPECT_FLOAT_EQ(rect.right, 300.0f);
}

TEST_P(CIMapTest, IconsSitAtTheCentresAndBesideTheCurrentPlace) {
    TOwned<CGUIInteractiveMap3> map(new CGUIInteractiveMap3);
    std::vector<TRefPtr<CProbeGeometry>> places;
    const char16_t* names[] = {u"a", u"b", u"c", u"d"};
    for (int i = 0; i < 4; ++i) {
        places.push_back(Probe(CGRect{100.0f * i, 0, 100.0f * i + 100, 100, 0}, names[i]));
        map->AddLocation(places.back().Get());
    }
    auto target = Probe({-5, -5, 5, 5, 0});
    auto unknown = Probe({-4, -4, 4, 4, 0});
    auto disable = Probe({-3, -3, 3, 3, 0});
    map->SetIcon(0, target.Get());
    map->SetIcon(1, unknown.Get());
    map->SetIcon(2, disable.Get());
    // An animation 20 units wide whose one layer records where it is drawn.
    auto anim = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    auto layerGeometry = Probe({-10, -10, 10, 10, 0}, u"sq");
    anim->m_arrGeometry.Insert(layerGeometry.Get());
    auto* frame = new CGSpriteAnimFrame;
    frame->m_fDelay = 1.0f;
    auto* layer = new CGSpriteAnimFrameLayer;
    layer->m_pGeometry.Reset(layerGeometry.Get());
    frame->m_arrLayers.AppendRef(layer);
    layer->Release();
    anim->m_arrFrames.AppendRef(frame);
    frame->Release();
    map->SetAnimation(anim.Get());
    map->SetAlpha(0.25f);

    // a: discovered with an objective; b: the current place with an objective; c: undiscovered;
    // d: discovered and disabled.
    CGString active;
    active.Assign(u"b#inside");
    CGStringArray hints;
    const std::map<std::u16string, uint32_t> frames = {{u"a", kD | EGFrameFlags_Objective},
                                                       {u"b", kD | EGFrameFlags_Objective},
                                                       {u"d", kD | EGFrameFlags_Disable}};
    map->UpdateFromPaths(
        active, hints,
        [&](const char16_t* p, uint32_t& flags, bool& objective) {
            auto it = frames.find(p);
            if (it == frames.end()) return false;
            flags = it->second;
            objective = (flags & EGFrameFlags_Objective) != 0;
            return true;
        },
        u'#', true, false);
    ASSERT_EQ(map->GetCurrentPlace(), 1);
    ASSERT_TRUE(map->Render(m_pRenderer));
    // The target at a's centre and beside b at -(20 + 2) / 2; the animation at +(10 + 2) / 2.
    EXPECT_EQ(target->m_arrAt, (Points{{50, 50}, {139, 50}}));
    EXPECT_EQ(layerGeometry->m_arrAt, (Points{{156, 50}}));
    EXPECT_EQ(unknown->m_arrAt, (Points{{250, 50}}));
    EXPECT_EQ(disable->m_arrAt, (Points{{350, 50}}));
    EXPECT_FLOAT_EQ(target->m_fAlpha, 0.25f);
    for (const auto& p : places)
        EXPECT_TRUE(p->m_arrAt.empty()); // no location is drawn without the mouse

    // Without an objective at the current place: only the animation, at the centre.
    CGStringArray none;
    map->UpdateFromPaths(active, none, {}, u'#', true, false);
    target->m_arrAt.clear();
    layerGeometry->m_arrAt.clear();
    ASSERT_TRUE(map->Render(m_pRenderer));
    EXPECT_EQ(layerGeometry->m_arrAt, (Points{{150, 50}}));
    EXPECT_TRUE(target->m_arrAt.empty());
}

TEST_P(CIMapTest, CopiesAndRecords) {
    TRefPtr<CGExpSimpleGeometryR> target =
        TRefPtr<CGExpSimpleGeometryR>::Adopt(RectGeometry(m_pRenderer, u"target", {-5, -5, 5, 5, 0}));
    m_pMap->SetIcon(0, target.Get());
    m_pMap->SetIcon(1, target.Get());
    m_pMap->SetIcon(2, target.Get());
    auto anim = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    m_pMap->SetAnimation(anim.Get());
    m_pMap->m_dwColorMC = 0x12345678u;
    m_pMap->m_blCommandToOnLBtnDown = true;
    m_pMap->m_blDrawActiveRect = true;
    const Bytes bytes = guitest::SaveControlBytes(m_pMap);
    TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    auto* back = static_cast<CGUIInteractiveMap3*>(read.get());
    EXPECT_EQ(guitest::SaveControlBytes(back), bytes);
    EXPECT_EQ(back->GetLocationCount(), 3);
    EXPECT_FALSE(back->m_blDrawActiveRect); // not saved
    TOwned<CGUIControl3> clone(m_pMap->Clone());
    auto* copy = static_cast<CGUIInteractiveMap3*>(clone.get());
    EXPECT_EQ(copy->PeekIcon(0), target.Get());
    EXPECT_EQ(copy->GetLocationCount(), 3);
    EXPECT_FALSE(copy->m_blDrawActiveRect);
    EXPECT_EQ(copy->m_dwColorMC, 0x12345678u);
    // Clearing the copy leaves the shared icons and locations whole.
    clone->Clear();
    ASSERT_NE(target->PeekTVFGR(), nullptr);
    EXPECT_EQ(guitest::SaveControlBytes(m_pMap), bytes);

    // Version 1: no disabled icon.
    Bytes v1 = bytes;
    TOwned<CGUIInteractiveMap3> bare(new CGUIInteractiveMap3);
    bare->SetID(u"imap");
    const Bytes plain = guitest::SaveControlBytes(bare.get());
    // The bare block: version, 4 colours, area, byte, array presence and record (12), count, three
    // presence words.
    const size_t versionAt = plain.size() - (4 + 16 + 20 + 1 + 4 + 8 + 4 + 12 + 4);
    const int32_t one = 1;
    std::memcpy(v1.data() + versionAt, &one, 4);
    const size_t disableBytes = [&] {
        TOwned<CGUIInteractiveMap3> only(new CGUIInteractiveMap3);
        only->SetID(u"imap");
        only->SetIcon(2, target.Get());
        return guitest::SaveControlBytes(only.get()).size() - plain.size() + 4;
    }();
    v1.resize(v1.size() - disableBytes);
    TOwned<CGUIControl3> old(guitest::ReadControlBytes(v1, m_pRenderer));
    ASSERT_NE(old.get(), nullptr);
    EXPECT_EQ(static_cast<CGUIInteractiveMap3*>(old.get())->PeekIcon(2), nullptr);
    EXPECT_NE(static_cast<CGUIInteractiveMap3*>(old.get())->PeekIcon(0), nullptr);

    // A huge count and a geometry class word 2 fail the load; so does every cut.
    const size_t countAt = plain.size() - 20; // then four presence words
    for (int32_t count : {0x7FFFFFFF, -1}) {
        Bytes huge = plain;
        std::memcpy(huge.data() + countAt, &count, 4);
        SCOPED_TRACE(count);
        guitest::ExpectReadRefused(huge, m_pRenderer);
    }
    TOwned<CGUIInteractiveMap3> single(new CGUIInteractiveMap3);
    single->SetID(u"imap");
    single->AddLocation(target.Get());
    Bytes word = guitest::SaveControlBytes(single.get());
    const int32_t two = 2;
    std::memcpy(word.data() + countAt + 4, &two, 4);
    guitest::ExpectReadRefused(word, m_pRenderer);
    guitest::ExpectEveryCutFails(bytes, m_pRenderer);
}

INSTANTIATE_TEST_SUITE_P(Null, CIMapTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
