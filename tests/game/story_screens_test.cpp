// The movie, map, difficulty and plain full-screen screens on the real host, GUI manager and null
// device, with window files built in code and written by the GUI's own writer. The movie control and
// the interactive maps are either stand-ins added to the loaded windows or the real controls, added
// to the loaded windows or held by the window files themselves.
#include "tests/game/story_screens_fixture.h"

using namespace storytest;

// ---- Movie ---------------------------------------------------------------------------------------

TEST_F(CStoryScreensTest, FirstMovieEarnsItsAchievementOnlyWhenWatchedToTheEnd) {
    WriteMovieWindow();
    Start();
    using Act = std::function<void(CScriptedScreen<CGUIWndMovie>&, CStandInMovie&)>;
    const Act end = [](auto&, CStandInMovie& movie) { movie.End(); };
    // queued tells whether the case must leave exactly one achievement in the profile's queue;
    // every other case must leave none.
    const struct {
        const char16_t* file;
        Act act;
        bool queued;
    } cases[] = {
        {u"M0.VS", end, true},
        // Esc skips a chunk each; the last one ends the movie through the control.
        {u"m0.vs",
         [](auto& s, CStandInMovie&) {
             for (int i = 0; i < 3; ++i)
                 s.Key(c_nGUIMsg3_KeyEsc);
         },
         false},
        {u"m0.vs", [](auto& s, CStandInMovie&) { s.Command(u"btn_x"); }, false},
        {u"m0.vs",
         [](auto& s, CStandInMovie& movie) {
             // A click on the movie area first, then the end; the expected queue is still empty,
             // so the click alone is enough to lose the achievement.
             s.Command(u"movie_scr");
             movie.End();
         },
         false},
        {u"m1.vs", end, false},
    };
    for (const auto& c : cases) {
        const std::string name = DI20::Utf16ToUtf8(c.file);
        CUserProfile& profile = UseProfile(0);
        CScriptedScreen<CGUIWndMovie> screen(*m_logic);
        // The test holds the only reference it creates; the screen's standIns entry borrows the
        // pointer and never releases it.
        auto movie = DI20::TRefPtr<CStandInMovie>::Adopt(new CStandInMovie);
        movie->SetID(u"movie_2");
        screen.standIns.push_back({u"wnd_movie", movie.Get()});
        std::vector<bool> shown;
        // One step, run on the first GUI update once the window is still and no fade runs; it
        // captures by reference, and shown and movie are read right after Show, which returns only
        // after the step has run.
        screen.steps = {[&](auto& s) {
            for (const char16_t* path : {u"wnd_movie\\c_right\\btn_next", u"wnd_movie\\c_left\\btn_x"})
                shown.push_back(PeekControlPath(s.PeekControl(), path)->GetGUIFlags() &
                                DI20::GUI_FLAG_VISIBLE);
            // The act runs after the visibility read, so the buttons are seen as the screen set
            // them up, before any skip or click.
            c.act(s, *movie);
        }};
        EXPECT_EQ(screen.Show(Manager(), c.file), 0);
        // "btn_next" is expected hidden and "btn_x" shown on every case, whatever file is played.
        EXPECT_EQ(shown, (std::vector<bool>{false, true})) << name;
        // The name reaches the control unchanged, so "M0.VS" stays upper case here while still
        // matching the case that queues.
        EXPECT_EQ(movie->played, std::vector<std::string>{name});
        // The viewport is reset once per movie that loads; the next test expects no reset when
        // loading fails.
        EXPECT_EQ(movie->resets, 1);
        EXPECT_EQ(Manager()->GetWndCount(), 0) << name;
        // Only the upper-case "M0.VS" case, ended by the control, queues: the lower-case name
        // still counts as the first movie, yet those cases are skipped, and "m1.vs" queues nothing
        // even when watched to the end.
        ASSERT_EQ(profile.m_arrAchievementQueue.size(), c.queued ? 1u : 0u) << name;
        if (c.queued) {
            EXPECT_EQ(profile.m_arrAchievementQueue[0].m_dwMask, 0x800u);
            EXPECT_FLOAT_EQ(profile.m_arrAchievementQueue[0].m_fDelay, 2.0f);
        }
    }
}

// With loads false, PlayMovieFile returns false and the screen must give up before its modal loop
// starts.
TEST_F(CStoryScreensTest, MovieThatDoesNotLoadReturnsAtOnce) {
    WriteMovieWindow();
    Start();
    CScriptedScreen<CGUIWndMovie> screen(*m_logic);
    auto movie = DI20::TRefPtr<CStandInMovie>::Adopt(new CStandInMovie);
    movie->SetID(u"movie_2");
    movie->loads = false;
    screen.standIns.push_back({u"wnd_movie", movie.Get()});
    // looped only turns true if a GUI update ever reaches the step.
    bool looped = false;
    screen.steps = {[&](auto&) { looped = true; }};
    EXPECT_EQ(screen.Show(Manager(), u"m0.vs"), 0);
    // The step never ran, so Show returned before any update of the window.
    EXPECT_FALSE(looped);
    EXPECT_EQ(movie->resets, 0);
    EXPECT_EQ(Manager()->GetWndCount(), 0);
    // The real control without the movie file: the screen returns at once as well.
    {
        CScriptedScreen<CGUIWndMovie> real(*m_logic);
        auto control = DI20::TRefPtr<DI20::CGUIMovie3>::Adopt(new DI20::CGUIMovie3);
        control->SetID(u"movie_2");
        real.standIns.push_back({u"wnd_movie", control.Get()});
        real.steps = {[&](auto&) { looped = true; }};
        EXPECT_EQ(real.Show(Manager(), u"m0.vs"), 0);
        EXPECT_FALSE(looped);
        EXPECT_EQ(Manager()->GetWndCount(), 0);
    }
    // Without the window file nothing shows.
    ASSERT_TRUE(std::filesystem::remove(m_temp.Abs("prog/Common/data/wnd_movie.wnd")));
    // This goes through CStoryScreens::ShowMovie, which builds its own scripted screen; without
    // the window file it still returns 0 and shows nothing.
    EXPECT_EQ(m_real.ShowMovie(u"m0.vs"), 0);
}

// The movie control of the window file plays a movie of two chunks of 2 s each (a marker at 1.5 s in
// the first); the time runs through the loop passes of the fade and the modal loop.
TEST_F(CStoryScreensTest, TheRealMovieControlEndsSkipsAndMovesToMarkers) {
    WriteMovieWindow(true);
    // Both files get identical movie bytes, so the only difference between "m0.vs" and "m1.vs" is
    // the name, which decides the achievement.
    for (const char* file : {"m0.vs", "m1.vs"})
        Write(std::string("prog/Common/data/") + file, gametest::TwoChunkMovieBytes(1.0f, {1.5f}));
    Start();
    using Screen = CScriptedScreen<CGUIWndMovie>;
    // kWatch only records where the movie stands; kEsc and kClick also act after recording.
    enum EAct {
        kWatch,
        kEsc,
        kClick
    };
    struct SAt {
        int32_t chunk;
        float time;
    };
    const struct {
        const char16_t* file;
        std::vector<EAct> acts;
        bool queued;
        // Where the movie stood when each step ran (a time below 0: anywhere before the marker, as
        // the movie plays while the screen fades in); a step that never ran is missing.
        std::vector<SAt> seen;
    } cases[] = {
        {u"m0.vs", {}, true, {}},
        {u"m1.vs", {}, false, {}},
        // The second Esc is on the last chunk: its end message closes the screen at once.
        {u"m0.vs", {kEsc, kEsc, kWatch}, false, {{0, -1.0f}, {1, 0.0f}}},
        // A click on the movie goes to the marker, then to the next chunk, which plays to its end.
        {u"m0.vs", {kClick, kClick, kWatch}, false, {{0, -1.0f}, {0, 1.5f}, {1, 0.0f}}},
    };
    // Each case gets a fresh screen; an empty acts list means no step at all, so the movie simply
    // plays to its end.
    for (const auto& c : cases) {
        SCOPED_TRACE(DI20::Utf16ToUtf8(c.file) + " with " + std::to_string(c.acts.size()) + " steps");
        CUserProfile& profile = UseProfile(0);
        Screen screen(*m_logic);
        std::vector<SAt> seen;
        // One step per act, so each act runs on its own later loop pass rather than all on the
        // first.
        for (EAct act : c.acts) {
            // act is copied into the lambda because the loop variable dies before the steps run;
            // seen and the rest are taken by reference.
            screen.steps.push_back([&, act](Screen& s) {
                // The cast gives null when the control at that path is not a CGUIMovie3; an ASSERT
                // here leaves only this lambda, not the test.
                auto* control =
                    dynamic_cast<DI20::CGUIMovie3*>(PeekControlPath(s.PeekControl(), u"wnd_movie\\movie_2"));
                ASSERT_NE(control, nullptr);
                DI20::CGMovie* movie = control->PeekMovie();
                ASSERT_NE(movie, nullptr);
                // The current chunk index and the time within that chunk, taken before this step's
                // act.
                const int32_t chunk = movie->GetCurrentChunk();
                seen.push_back({chunk, movie->PeekChunk(chunk)->GetTime()});
                // Both as the window passes them on: the key, and the movie area's Command.
                auto* wnd = static_cast<DI20::CGUIWnd3*>(s.PeekControl());
                if (act == kEsc) gametest::CWindowSteps::Esc(*wnd);
                if (act == kClick) gametest::CWindowSteps::Command(*wnd, u"movie_scr");
            });
        }
        EXPECT_EQ(screen.Show(Manager(), c.file), 0);
        EXPECT_EQ(Manager()->GetWndCount(), 0);
        // Steps after the end never run: the Esc case lists three acts but expects two positions,
        // as its second Esc lands on the last chunk and closes the screen.
        ASSERT_EQ(seen.size(), c.seen.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].chunk, c.seen[i].chunk) << i;
            // Each step runs one loop pass after the one before it.
            if (c.seen[i].time < 0.0f)
                EXPECT_LT(seen[i].time, 1.5f) << i;
            else
                EXPECT_NEAR(seen[i].time, c.seen[i].time, 0.25f) << i;
        }
        // Only the plain watch of "m0.vs" queues; the cases with Esc or clicks end the same movie
        // without it.
        ASSERT_EQ(profile.m_arrAchievementQueue.size(), c.queued ? 1u : 0u);
        if (c.queued) {
            EXPECT_EQ(profile.m_arrAchievementQueue[0].m_dwMask, 0x800u);
            EXPECT_FLOAT_EQ(profile.m_arrAchievementQueue[0].m_fDelay, 2.0f);
        }
    }
}

// ---- Maps ----------------------------------------------------------------------------------------

TEST_F(CStoryScreensTest, MainMapOpensOnTheSheetOfTheCurrentPlace) {
    WriteMapWindows();
    InMapLevel(0);
    const struct {
        int32_t paris, aldmere;
        const char* sheet;
    } cases[] = {
        {-1, -1, ""}, {0, -1, "container_paris"}, {-1, 2, "container_aldmere"}, {1, 0, "container_aldmere"}};
    for (const auto& c : cases) {
        // The variable is cleared before each case, so MapOpened afterwards proves this showing
        // set it.
        m_logic->PeekLevel()->SetRootLogicVariable(u"uservar_MapOpened", false);
        CScriptedScreen<CGUIWndMap> screen(*m_logic);
        auto paris = CStandInMap::Make(u"imap_paris");
        auto aldmere = CStandInMap::Make(u"imap_aldmere");
        paris->current = c.paris;
        aldmere->current = c.aldmere;
        screen.standIns = {{u"wnd_map\\tabctrl_sheets\\container_paris", paris.Get()},
                           {u"wnd_map\\tabctrl_sheets\\container_aldmere", aldmere.Get()}};
        // "(none)" stays only if the tab control is missing, which an empty sheet name could not
        // show.
        std::string sheet = "(none)";
        int32_t flags = 0;
        screen.steps = {[&](auto& s) {
            auto* tabs = dynamic_cast<DI20::CGUITabControl3*>(
                PeekControlPath(s.PeekControl(), u"wnd_map\\tabctrl_sheets"));
            if (tabs != nullptr) sheet = DI20::Utf16ToUtf8(tabs->m_strActiveSheetName.GetText());
            flags = static_cast<DI20::CGUIWnd3*>(s.PeekControl())->GetWndFlags();
            // Esc twice: the second meets the running hide.
            s.Key(c_nGUIMsg3_KeyEsc);
            // The first Esc already starts the hide; the second is sent while it runs and must not
            // break the close.
            EXPECT_TRUE(s.m_blClosing);
            s.Key(c_nGUIMsg3_KeyEsc);
        }};
        screen.Show(Manager());
        EXPECT_EQ(sheet, c.sheet) << c.paris << " " << c.aldmere;
        EXPECT_EQ(flags, static_cast<int32_t>(0x80000017u));
        for (CStandInMap* map : {paris.Get(), aldmere.Get()}) {
            // Each map is refreshed exactly once per showing, with the current level, '*' as
            // separator and objectives marked at difficulty 0.
            ASSERT_EQ(map->refreshes.size(), 1u);
            EXPECT_EQ(map->refreshes[0].level, m_logic->PeekLevel());
            EXPECT_EQ(map->refreshes[0].separator, u'*');
            EXPECT_TRUE(map->refreshes[0].objectives);
        }
        EXPECT_TRUE(MapOpened());
        EXPECT_EQ(Manager()->GetWndCount(), 0);
        // Only looking at the map leaves the active frame where the level started.
        EXPECT_EQ(ActivePath(), "scene1");
    }
}

TEST_F(CStoryScreensTest, HardModeHidesTheObjectivesAndRefreshesWithout) {
    WriteMapWindows();
    // Difficulty 2 is the hard mode here, per this test's name and the expected hidden objectives.
    InMapLevel(2);
    CScriptedScreen<CGUIWndMap> screen(*m_logic);
    auto paris = CStandInMap::Make(u"imap_paris");
    screen.standIns = {{u"wnd_map\\tabctrl_sheets\\container_paris", paris.Get()}};
    std::vector<bool> shown;
    screen.steps = {[&](auto& s) {
        for (const char16_t* id : {u"stext_objectives", u"static_objectives", u"btn_close"})
            shown.push_back(s.PeekControl()->IsChildVisible(id));
        // The side close button closes the screen just as Esc does in the other map tests.
        s.Command(u"btn_left_close");
    }};
    screen.Show(Manager());
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true}));
    ASSERT_EQ(paris->refreshes.size(), 1u);
    EXPECT_FALSE(paris->refreshes[0].objectives);
}

TEST_F(CStoryScreensTest, AClickOnAPlaceTravelsThereWhileTheMapCloses) {
    WriteMapWindows();
    InMapLevel(0);
    // Main map: '*' between the frame names; an empty user command or an unknown frame stays.
    {
        CScriptedScreen<CGUIWndMap> screen(*m_logic);
        auto aldmere = CStandInMap::Make(u"imap_aldmere");
        screen.standIns = {{u"wnd_map\\tabctrl_sheets\\container_aldmere", aldmere.Get()}};
        screen.steps = {[&](auto& s) {
                            // An empty user command names no place: the screen stays open and the
                            // next step still runs.
                            s.Command(u"imap_aldmere", u"");
                            EXPECT_FALSE(s.m_blClosing);
                        },
                        [&](auto& s) { s.Command(u"imap_aldmere", u"root*court*hall"); }};
        screen.Show(Manager());
        EXPECT_EQ(ActivePath(), "hall");
        // Back to the start frame, so the bonus cases below begin from "scene1" again.
        EXPECT_TRUE(m_logic->GoToFrame(u"root\\scene1"));
    }
    // Bonus map: '#'; a '*' is no separator there and names no frame.
    for (const auto& [place, active] :
         {std::pair{u"root*court*hall", "scene1"}, {u"root#court#hall", "hall"}}) {
        CScriptedScreen<CGUIWndMapWZ> screen(*m_logic);
        auto map = CStandInMap::Make(u"imap_al");
        map->current = 0;
        screen.standIns = {{u"wnd_map_wz\\container_al", map.Get()}};
        // place is copied by an init-capture because a structured binding cannot be captured
        // directly before C++20.
        screen.steps = {[&, place = place](auto& s) { s.Command(u"imap_al", place); }};
        screen.Show(Manager());
        EXPECT_EQ(ActivePath(), active);
        ASSERT_EQ(map->refreshes.size(), 1u);
        EXPECT_EQ(map->refreshes[0].separator, u'#');
    }
    // The host's entry picks the map of the chapter the profile plays; without windows nothing shows.
    std::filesystem::remove(m_temp.Abs("prog/Common/data/wnd_map_wz.wnd"));
    // With the bonus chapter set, the host's argument-free ShowMap is expected to pick the bonus
    // map, whose window file no longer exists.
    m_logic->PeekProfile()->m_blBonusChapter = true;
    EXPECT_EQ(m_real.ShowMap(), 0);
    EXPECT_EQ(Manager()->GetWndCount(), 0);
}
// ---- Maps on the real interactive maps ------------------------------------------------------------

namespace {

// A real interactive map with one rectangle per place, named by its frame path.
DI20::TRefPtr<DI20::CGUIInteractiveMap3>
RealMap(DI20::CGERenderer* renderer, const char16_t* id,
        std::vector<std::pair<const char16_t*, DI20::CGRect>> places) {
    // The returned pointer carries the one reference made here; the caller adds the map to a
    // window or a file.
    auto map = DI20::TRefPtr<DI20::CGUIInteractiveMap3>::Adopt(new DI20::CGUIInteractiveMap3);
    map->SetID(id);
    for (const auto& [name, r] : places) {
        auto data = DI20::TRefPtr<DI20::CGExpSimpleGeometry>::Adopt(new DI20::CGExpSimpleGeometry);
        // Two faces spanning the rectangle's corners at depth 0, so a point inside the rectangle
        // hits this place.
        DI20::TVFG* faces = sampledata::QuadFaces(r.left, r.top, r.right, r.bottom, 0.0f);
        data->SetFaces(faces);
        faces->Release();
        auto geometry = DI20::TRefPtr<DI20::CGExpSimpleGeometryR>::Adopt(
            DI20::CreateRenderGeometry(data.Get(), renderer, false));
        // EXPECT instead of ASSERT lets the function still return a map; a place whose geometry
        // fails is just left out.
        EXPECT_NE(geometry.Get(), nullptr);
        if (geometry.Get() == nullptr) continue;
        // The location's name is the frame path joined by the map's own separator, which is how a
        // hit resolves to a frame.
        geometry->SetName(name);
        map->AddLocation(geometry.Get());
    }
    return map;
}

// A press and release over a parent-space point, as the manager hands them to the map.
void ClickMap(DI20::CGUIInteractiveMap3& map, float x, float y) {
    // The pointer moves over the place before the press, in the order the manager delivers mouse
    // input.
    map.OnMouseMove(x, y, 0);
    map.OnMouseLBtnDown(x, y, 0);
    map.OnMouseLBtnUp(x, y, 0);
}

} // namespace

TEST_F(CStoryScreensTest, RealMapsPickTheSheetOfTheCurrentPlace) {
    WriteMapWindows();
    InMapLevel(0);
    const DI20::CGRect a{0, 0, 100, 100, 0}, b{200, 0, 300, 100, 0};
    using Places = std::vector<std::pair<const char16_t*, DI20::CGRect>>;
    // The level's active frame is "scene1", so the sheet whose map has a "root*scene1" place is
    // expected; when neither map has one no sheet is active.
    const struct {
        Places paris, aldmere;
        const char* sheet;
    } cases[] = {
        {{{u"root*court", a}}, {{u"root*scene1", b}}, "container_aldmere"},
        {{{u"root*scene1", a}}, {{u"root*court", a}, {u"root*scene1", b}}, "container_aldmere"},
        {{{u"root*scene1", a}}, {{u"root*court*hall", b}}, "container_paris"},
        {{{u"root*court", a}}, {{u"root*court*hall", b}}, ""},
    };
    for (const auto& c : cases) {
        CScriptedScreen<CGUIWndMap> screen(*m_logic);
        // Real maps need the manager's renderer to build their geometry, which is why they are
        // made after InMapLevel.
        auto paris = RealMap(Manager()->PeekRenderer(), u"imap_paris", c.paris);
        auto aldmere = RealMap(Manager()->PeekRenderer(), u"imap_aldmere", c.aldmere);
        screen.standIns = {{u"wnd_map\\tabctrl_sheets\\container_paris", paris.Get()},
                           {u"wnd_map\\tabctrl_sheets\\container_aldmere", aldmere.Get()}};
        std::string sheet = "(none)";
        screen.steps = {[&](auto& s) {
            auto* tabs = dynamic_cast<DI20::CGUITabControl3*>(
                PeekControlPath(s.PeekControl(), u"wnd_map\\tabctrl_sheets"));
            if (tabs != nullptr) sheet = DI20::Utf16ToUtf8(tabs->m_strActiveSheetName.GetText());
            // The step closes the screen at once, after the active sheet is read.
            s.Key(c_nGUIMsg3_KeyEsc);
        }};
        screen.Show(Manager());
        EXPECT_EQ(sheet, c.sheet);
        EXPECT_EQ(Manager()->GetWndCount(), 0);
    }
}

TEST_F(CStoryScreensTest, AClickOnARealMapTravelsToThePlace) {
    WriteMapWindows();
    InMapLevel(0);
    // FindFrame's reference is adopted so it is released at scope end.
    auto hall =
        DI20::TRefPtr<DI20::CGLevelFrame>::Adopt(m_logic->PeekLevel()->FindFrame(u"root\\court\\hall"));
    ASSERT_NE(hall.Get(), nullptr);
    hall->m_nFlags |= DI20::EGFrameFlags_Discovered;
    const DI20::CGRect here{0, 0, 100, 100, 0}, there{200, 0, 300, 100, 0};
    // Main map: '*' between the frame names.
    {
        CScriptedScreen<CGUIWndMap> screen(*m_logic);
        auto aldmere = RealMap(Manager()->PeekRenderer(), u"imap_aldmere",
                               {{u"root*scene1", here}, {u"root*court*hall", there}});
        screen.standIns = {{u"wnd_map\\tabctrl_sheets\\container_aldmere", aldmere.Get()}};
        // (250, 50) lies inside "there", x 200 to 300 and y 0 to 100, the place named
        // "root*court*hall".
        screen.steps = {[&](auto&) { ClickMap(*aldmere, 250, 50); }};
        screen.Show(Manager());
        EXPECT_EQ(ActivePath(), "hall");
        EXPECT_EQ(Manager()->GetWndCount(), 0);
        // Back to "scene1" so the bonus map starts from the same frame.
        EXPECT_TRUE(m_logic->GoToFrame(u"root\\scene1"));
    }
    // Bonus map: '#'.
    {
        CScriptedScreen<CGUIWndMapWZ> screen(*m_logic);
        auto map = RealMap(Manager()->PeekRenderer(), u"imap_al",
                           {{u"root#scene1", here}, {u"root#court#hall", there}});
        screen.standIns = {{u"wnd_map_wz\\container_al", map.Get()}};
        screen.steps = {[&](auto&) {
            // Index 0 is "root#scene1", the place of the active frame, found with '#' as the
            // separator.
            EXPECT_EQ(map->GetCurrentPlace(), 0);
            ClickMap(*map, 250, 50);
        }};
        screen.Show(Manager());
        EXPECT_EQ(ActivePath(), "hall");
        EXPECT_EQ(Manager()->GetWndCount(), 0);
    }
}

// The window files hold the real maps, each with its places; the level's "court" is discovered and
// holds an objective below it ("hall"). Hard mode refreshes both screens' maps without objectives.
TEST_F(CStoryScreensTest, HardModeRefreshesBothRealMapsWithoutObjectives) {
    // The level comes first: the window files below hold real maps whose geometry needs the
    // started manager's renderer.
    InMapLevel(0);
    for (const char16_t* path : {u"root\\court", u"root\\court\\hall"}) {
        auto frame = DI20::TRefPtr<DI20::CGLevelFrame>::Adopt(m_logic->PeekLevel()->FindFrame(path));
        ASSERT_NE(frame.Get(), nullptr);
        frame->m_nFlags |= DI20::EGFrameFlags_Discovered;
    }
    auto hall =
        DI20::TRefPtr<DI20::CGLevelFrame>::Adopt(m_logic->PeekLevel()->FindFrame(u"root\\court\\hall"));
    // Only hall gets the objective flag; court is expected to show it too, as the frame above it.
    hall->m_nFlags |= DI20::EGFrameFlags_Objective;
    const DI20::CGRect a{0, 0, 100, 100, 0}, b{200, 0, 300, 100, 0};
    // Each map's container, its full path in the loaded window, and its places.
    const struct {
        const char16_t* container;
        const char16_t* path;
        std::vector<std::pair<const char16_t*, DI20::CGRect>> places;
    } maps[] = {
        {u"container_paris", u"wnd_map\\tabctrl_sheets\\container_paris\\imap_paris", {{u"root*court", a}}},
        {u"container_aldmere",
         u"wnd_map\\tabctrl_sheets\\container_aldmere\\imap_aldmere",
         {{u"root*scene1", a}, {u"root*court*hall", b}}},
        {u"container_al", u"wnd_map_wz\\container_al\\imap_al", {{u"root#court", a}}},
    };
    WriteMapWindows([&](const char16_t* container, CGUIControl3& into) {
        for (const auto& m : maps) {
            // fill is called once per container; only the map meant for that container is added.
            if (std::u16string(m.container) != container) continue;
            const std::u16string path = m.path;
            auto map =
                RealMap(Manager()->PeekRenderer(), path.substr(path.rfind(u'\\') + 1).c_str(), m.places);
            // The map becomes part of the saved window; the local reference ends with this lambda
            // pass.
            into.AddChild(map.Get());
        }
    });
    for (int32_t difficulty : {0, 2}) {
        SCOPED_TRACE("difficulty " + std::to_string(difficulty));
        m_logic->PeekProfile()->m_nDifficulty = difficulty;
        // Each place's state as its map holds it while the screen shows.
        std::vector<int32_t> states;
        // read walks all three paths, skipping those not in this screen's window, so one list
        // collects both screens' states.
        const auto read = [&](auto& s) {
            for (const auto& m : maps) {
                auto* map =
                    dynamic_cast<DI20::CGUIInteractiveMap3*>(PeekControlPath(s.PeekControl(), m.path));
                if (map == nullptr) continue;
                for (int32_t i = 0; i < map->GetLocationCount(); ++i)
                    states.push_back(map->GetLocationState(i));
            }
            s.Key(c_nGUIMsg3_KeyEsc);
        };
        // No standIns: both screens load their maps from the files just written.
        CScriptedScreen<CGUIWndMap> main(*m_logic);
        CScriptedScreen<CGUIWndMapWZ> bonus(*m_logic);
        main.steps = {read};
        bonus.steps = {read};
        main.Show(Manager());
        bonus.Show(Manager());
        // At difficulty 0 court is discovered with an objective; at 2 the objective bit is
        // dropped.
        const int32_t court =
            DI20::GUI_LOCATION_DISCOVERED | (difficulty == 2 ? 0 : DI20::GUI_LOCATION_OBJECTIVE);
        // Paris: court; Aldmere: scene1 (the active frame, discovered and without objective), hall;
        // the bonus map: court.
        EXPECT_EQ(states, (std::vector<int32_t>{court, DI20::GUI_LOCATION_DISCOVERED, court, court}));
        EXPECT_EQ(Manager()->GetWndCount(), 0);
    }
}

// ---- Difficulty ----------------------------------------------------------------------------------

TEST_F(CStoryScreensTest, DifficultyChoiceIsTheLastCheckedBox) {
    // The mode window holds the three check boxes plus OK and Cancel.
    WriteModeWindow();
    Start();
    using Screen = CScriptedScreen<CGUIWndAdvancedMode>;
    auto check = [](Screen& s, const char16_t* id) {
        CGUIControl3* child = s.PeekControl()->FindChild(id);
        if (child != nullptr) child->Release(); // the window keeps it
        auto* box = dynamic_cast<DI20::CGUICheckBox3*>(child);
        ASSERT_NE(box, nullptr) << DI20::Utf16ToUtf8(id);
        box->SetChecked(true);
    };
    // Each case's act, the screen's m_nResult afterwards, and its m_nChoice.
    const struct {
        const char* name;
        std::function<void(Screen&)> act;
        int32_t result, choice;
    } cases[] = {
        {"esc", [](Screen& s) { s.Key(c_nGUIMsg3_KeyEsc); }, CGUIWndAdvancedMode::kOpen, 0},
        {"cancel", [](Screen& s) { s.Command(u"btn_cancel"); }, CGUIWndAdvancedMode::kCancel, 0},
        {"casual", [](Screen& s) { s.Command(u"btn_ok"); }, CGUIWndAdvancedMode::kOK, 0},
        {"advanced",
         [&](Screen& s) {
             check(s, u"chkbox_advanced");
             s.Command(u"btn_ok");
         },
         CGUIWndAdvancedMode::kOK, 1},
        {"hard",
         [&](Screen& s) {
             check(s, u"chkbox_hard");
             check(s, u"chkbox_advanced");
             s.Command(u"btn_ok");
             s.Command(u"btn_cancel");
         },
         CGUIWndAdvancedMode::kOK, 2},
    };
    for (const auto& c : cases) {
        Screen screen(*m_logic);
        // The casual box is expected checked when the screen first shows, before any act.
        bool casual = false;
        int32_t flags = 0;
        screen.steps = {[&](Screen& s) {
            // FindChild's reference is released once the box has been read.
            auto* box = dynamic_cast<DI20::CGUICheckBox3*>(s.PeekControl()->FindChild(u"chkbox_casual"));
            casual = box != nullptr && box->IsChecked();
            if (box != nullptr) box->Release();
            flags = static_cast<DI20::CGUIWnd3*>(s.PeekControl())->GetWndFlags();
            c.act(s);
        }};
        screen.Show(Manager());
        EXPECT_TRUE(casual) << c.name;
        EXPECT_EQ(flags, static_cast<int32_t>(0x80000007u)) << c.name;
        EXPECT_EQ(screen.m_nResult, c.result) << c.name;
        EXPECT_EQ(screen.m_nChoice, c.choice) << c.name;
    }
    // Without a player nothing is handled; Cancel then closes nothing.
    m_logic->SetCurrentProfile(nullptr);
    Screen screen(*m_logic);
    bool stayed = false;
    screen.steps = {[&](Screen& s) {
        s.Command(u"btn_ok");
        // OK changed nothing: the result is still kOpen and one modal level is still counted.
        stayed = s.m_nResult == CGUIWndAdvancedMode::kOpen && s.GetModalCount() == 1;
        // The step clears the modal counter itself, since OK left the screen open.
        s.SetModalCounter(0);
    }};
    screen.Show(Manager());
    EXPECT_TRUE(stayed);
}

// ---- About, more games, end screen ---------------------------------------------------------------

TEST_F(CStoryScreensTest, PlainScreensAnswerTheirButtonsAndEsc) {
    // Each of the three windows gets all three buttons, so each screen meets buttons it does not
    // use.
    for (const char* file : {"wnd_about", "wnd_moregames", "wnd_survey_screen"}) {
        CWindowBuilder wnd(DI20::Utf8ToUtf16(file).c_str());
        for (const char16_t* id : {u"btn_back", u"btn_play", u"btn_ok"})
            wnd.Button(id);
        ASSERT_TRUE(wnd.SaveTo(Data(), (std::string(file) + ".wnd").c_str()));
    }
    // The trailing CRLF is expected gone from the link handed on.
    WriteLinkFile("https://example.org/games\r\n");
    // Links are recorded from here on, before the host starts, and until TearDown clears the
    // opener.
    std::vector<std::string>& opened = RecordLinks();
    Start();
    // decltype(screen) is already a reference type, so decltype(screen)& collapses to the screen's
    // own reference type and act takes the screen itself.
    auto run = [&](auto& screen, std::function<void(decltype(screen)&)> act) {
        int32_t flags = 0;
        // flags and act are captured by reference; both live until Show returns within this call.
        screen.steps = {[&](auto& s) {
            flags = static_cast<DI20::CGUIWnd3*>(s.PeekControl())->GetWndFlags();
            act(s);
        }};
        screen.Show(Manager());
        EXPECT_EQ(flags, 0xB);
        EXPECT_EQ(Manager()->GetWndCount(), 0);
        return screen.m_nResult;
    };
    {
        CScriptedScreen<CGUIWndAbout> esc(*m_logic), back(*m_logic);
        // The comma sequences both calls in one step: Esc sets kMsgBoxEsc and the later "btn_back"
        // does not change it.
        EXPECT_EQ(run(esc, [](auto& s) { s.Key(c_nGUIMsg3_KeyEsc), s.Command(u"btn_back"); }), kMsgBoxEsc);
        // Reversed order: "btn_back" sets 1 and the later Esc leaves it.
        EXPECT_EQ(run(back, [](auto& s) { s.Command(u"btn_back"), s.Key(c_nGUIMsg3_KeyEsc); }), 1);
    }
    {
        CScriptedScreen<CGUIWndMoreGames> games(*m_logic);
        // "btn_play" hands the link on, "btn_back" closes, and the result stays 0.
        EXPECT_EQ(run(games, [](auto& s) { s.Command(u"btn_play"), s.Command(u"btn_back"); }), 0);
        EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/games"});
    }
    {
        CScriptedScreen<CGUIWndSurvey> esc(*m_logic), ok(*m_logic);
        EXPECT_EQ(run(esc, [](auto& s) { s.Key(c_nGUIMsg3_KeyEsc); }), kMsgBoxEsc);
        EXPECT_EQ(run(ok, [](auto& s) { s.Command(u"btn_ok"); }), 1);
    }
}

// ---- Main menu, scenario and border reach the screens ----------------------------------------------

namespace {

// Checks the box when asked and reports its state; any id that is not a check box gives false.
bool BoxChecked(DI20::CGUIWnd3& wnd, const char16_t* id, bool check) {
    CGUIControl3* child = wnd.FindChild(id);
    if (child != nullptr) child->Release(); // the window keeps it
    auto* box = dynamic_cast<DI20::CGUICheckBox3*>(child);
    if (box != nullptr && check) box->SetChecked(true);
    return box != nullptr && box->IsChecked();
}

} // namespace

TEST_F(CStoryScreensTest, PlayFromTheMenuAsksTheDifficultyScreen) {
    WriteModeWindow();
    CMainLogic& logic = Start();
    // The menu's window is written only after Start, so the menu fade Start relies on being over
    // stays over.
    WritePlainWindow(Data(), "wnd_mainmenu", {u"btn_play", u"btn_story", u"btn_about", u"btn_more_games"});
    ASSERT_TRUE(m_real.ShowMainMenu(false));
    CUserProfile& profile = *logic.PeekProfile();
    // With the flag set, Play must go through the difficulty screen.
    profile.m_blDifficultyNotChosen = true;
    // Esc cancels: nothing is stored and nothing starts.
    {
        CWindowSteps steps(m_logic);
        steps.Then(u"wnd_mode", [](DI20::CGUIWnd3& wnd) { CWindowSteps::Esc(wnd); });
        PressMenu(m_real, u"btn_play");
        EXPECT_EQ(steps.Done(), 1u);
        EXPECT_TRUE(profile.m_blDifficultyNotChosen);
        EXPECT_EQ(logic.GetGameState(), GS_MainMenu);
    }
    // Advanced and OK: stored, the flag cleared, the scenario state entered.
    bool casual = false;
    CWindowSteps steps(m_logic);
    steps.Then(u"wnd_mode", [&](DI20::CGUIWnd3& wnd) {
        // Read before advanced is checked, so this sees the screen's starting state.
        casual = BoxChecked(wnd, u"chkbox_casual", false);
        BoxChecked(wnd, u"chkbox_advanced", true);
        CWindowSteps::Command(wnd, u"btn_ok");
    });
    PressMenu(m_real, u"btn_play");
    EXPECT_EQ(steps.Done(), 1u);
    EXPECT_TRUE(casual);
    // 1 is the choice for the advanced box, as in the difficulty screen test.
    EXPECT_EQ(profile.m_nDifficulty, 1);
    EXPECT_FALSE(profile.m_blDifficultyNotChosen);
    EXPECT_EQ(logic.GetGameState(), GS_ScenarioStep);
    EXPECT_TRUE(logic.IsScenarioStepDue());
}

TEST_F(CStoryScreensTest, AboutAndMoreGamesFromTheMenuOpenOnlyWebLinks) {
    // These windows exist from the start; only the menu's window waits until after Start.
    WritePlainWindow(Data(), "wnd_about", {u"btn_back"});
    WritePlainWindow(Data(), "wnd_moregames", {u"btn_back", u"btn_play"});
    std::vector<std::string>& opened = RecordLinks();
    CMainLogic& logic = Start();
    WritePlainWindow(Data(), "wnd_mainmenu", {u"btn_about", u"btn_more_games"});
    ASSERT_TRUE(m_real.ShowMainMenu(false));
    {
        CWindowSteps steps(m_logic);
        steps.Then(u"wnd_about", [](DI20::CGUIWnd3& wnd) { CWindowSteps::Command(wnd, u"btn_back"); });
        PressMenu(m_real, u"btn_about");
        EXPECT_EQ(steps.Done(), 1u);
        EXPECT_EQ(Manager()->GetWndCount(), 1); // the menu, faded in again
        EXPECT_FALSE(logic.IsFadeActive());
    }
    // Only the link on the file's first line is handed on; a line with another scheme or with text
    // before the link, and an empty file, open nothing.
    const struct {
        const char* line;
        std::vector<std::string> opened;
    } cases[] = {
        {"http://example.org/more\r\nhttps://second.example", {"http://example.org/more"}},
        {"file:///etc/passwd", {}},
        {"calc.exe https://example.org", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        opened.clear();
        // Rewritten each case, so each press must read the line this case wrote.
        WriteLinkFile(c.line);
        CWindowSteps steps(m_logic);
        steps.Then(u"wnd_moregames", [](DI20::CGUIWnd3& wnd) {
            CWindowSteps::Command(wnd, u"btn_play");
            CWindowSteps::Command(wnd, u"btn_back");
        });
        PressMenu(m_real, u"btn_more_games");
        EXPECT_EQ(steps.Done(), 1u) << c.line;
        EXPECT_EQ(opened, c.opened) << c.line;
        // After "btn_back" only the menu is left.
        EXPECT_EQ(Manager()->GetWndCount(), 1) << c.line;
    }
}

TEST_F(CStoryScreensTest, SurveyStepShowsTheEndScreenThenQuitsWithTheFade) {
    // A single scenario step, "survey_complete".
    WriteTable("prog/Common/data/script.map", {{"yq_num_steps", "1"}, {"0_step_cmd", "survey_complete"}});
    WritePlainWindow(Data(), "wnd_survey_screen", {u"btn_ok"});
    CMainLogic& logic = Start();
    bool quitBefore = true;
    CWindowSteps steps(m_logic);
    steps.Then(u"wnd_survey_screen", [&](DI20::CGUIWnd3& wnd) {
        // Taken while the end screen shows: the quit must not be requested or running yet.
        quitBefore = logic.IsQuitRequested() || logic.IsQuitting();
        CWindowSteps::Command(wnd, u"btn_ok");
    });
    Play();
    EXPECT_EQ(steps.Done(), 1u);
    EXPECT_FALSE(quitBefore);
    // The profile is marked completed by the step.
    EXPECT_TRUE(logic.PeekProfile()->m_blGameCompleted);
    EXPECT_EQ(Manager()->GetWndCount(), 0);
    EXPECT_TRUE(logic.IsQuitRequested());
    // The quit fade ran to its end and leaves the picture dark.
    EXPECT_TRUE(logic.IsQuitting());
    EXPECT_TRUE(logic.IsFadeActive());
}

// ---- Movies and maps reached from the scenario, the level and the border ------------------------

TEST_F(CStoryScreensTest, ScenarioMovieStepPlaysWithoutTheMusicAndMovesOn) {
    WriteMovieWindow();
    // The movie step's data is the file name; the "next" step after it gives the scenario
    // somewhere to move on.
    WriteTable("prog/Common/data/script.map", {{"yq_num_steps", "2"},
                                               {"0_step_cmd", "movie"},
                                               {"0_step_data", "intro.vs"},
                                               {"1_step_cmd", "next"}});
    Write("prog/Common/audio/Music/theme.wav",
          audio_fixtures::WriteWav({}, audio_fixtures::Tone(440.0, 0.5, 44100, 1, 88200)));
    // The track loops, so the music is still playing when the step runs unless something stops it.
    Write("prog/Common/audio/Music/theme.xml",
          gametest::Utf16Bytes(
              "<MUSIC_BLOCK name=\"m\">\r\n<ITEM cmd=\"TRACK\" file=\"theme.wav\" volume=\"1\" "
              "loop=\"-1\"/>\r\n</MUSIC_BLOCK>"));
    CMainLogic& logic = Start();
    // Music starts before the step so its stop can be seen from inside the movie.
    ASSERT_TRUE(logic.PeekSoundManager()->PlayMusic(u"Music\\theme.xml"));
    ASSERT_TRUE(logic.PeekSoundManager()->IsMusicPlaying());
    std::vector<std::string> played;
    int32_t state = -1;
    bool music = true;
    m_real.onMovie = [&](CStandInMovie& movie) {
        played = movie.played;
        state = logic.GetGameState();
        music = logic.PeekSoundManager()->IsMusicPlaying();
    };
    logic.SetGameState(GS_ScenarioStep);
    logic.SetScenarioStepDue(true);
    // One update runs the due step.
    logic.Update(0.02f);
    EXPECT_EQ(played, std::vector<std::string>{"intro.vs"});
    EXPECT_EQ(state, GS_ScenarioMovie);
    EXPECT_FALSE(music);
    // The step advanced the scenario by one and left the next step due.
    EXPECT_EQ(logic.PeekProfile()->m_nMainStep, 1);
    EXPECT_TRUE(logic.IsScenarioStepDue());
    EXPECT_EQ(Manager()->GetWndCount(), 0);
}

TEST_F(CStoryScreensTest, PlayMovieFromTheLevelPausesItAroundTheMovie) {
    WriteMovieWindow();
    CMainLogic& logic = InMapLevel(0);
    DI20::CGLevel* level = logic.PeekLevel();
    ASSERT_TRUE(level->IsLogicActive());
    std::vector<std::string> played;
    bool logicDuring = true;
    bool borderKnew = false;
    // Level logic and the border's movie flag are read while the movie shows.
    m_real.onMovie = [&](CStandInMovie& movie) {
        played = movie.played;
        logicDuring = level->IsLogicActive();
        borderKnew = m_real.PeekBorder()->m_blMoviePlaying;
    };
    // A "play_movie" user event carries the movie's file name as its second command.
    auto event = DI20::TRefPtr<DI20::CGCmdStringEvent>::Adopt(new DI20::CGCmdStringEvent);
    event->m_strCmdID.Assign(u"play_movie");
    event->m_strSecondCmdID.Assign(u"m2.vs");
    EXPECT_TRUE(logic.HandleUserEvent(event.Get()));
    EXPECT_EQ(played, std::vector<std::string>{"m2.vs"});
    EXPECT_FALSE(logicDuring);
    EXPECT_TRUE(borderKnew);
    // After the movie the level logic runs again and the border's flag is cleared.
    EXPECT_TRUE(level->IsLogicActive());
    EXPECT_FALSE(m_real.PeekBorder()->m_blMoviePlaying);
    EXPECT_EQ(logic.GetGameState(), GS_Level);
}

TEST_F(CStoryScreensTest, BorderOpensTheChaptersMapAndNothingMoreWhileItIsOpen) {
    WriteMapWindows();
    // The map button sits inside "container_left" in the border's window.
    CWindowBuilder border(u"wnd_border");
    border.Button(u"btn_map", border.Container(u"container_left"));
    ASSERT_TRUE(border.SaveTo(Data(), "wnd_border.wnd"));
    CMainLogic& logic = InMapLevel(0);
    // Loading the level is expected to have shown the border with its window.
    ASSERT_NE(m_real.PeekBorder()->PeekControl(), nullptr);
    const auto send = [&](int32_t msgId, const char16_t* id) {
        DI20::CGUIMessageRecord message;
        message.m_nMsgID = msgId;
        if (id != nullptr) message.m_strCtrlID.Assign(id);
        m_real.PeekBorder()->OnGUIMessage(message);
    };
    bool logicDuring = true;
    // Runs inside the map screen's step: while the map is open the level logic must be stopped,
    // and a second map press and a menu press must both be ignored.
    m_real.onMap = [&] {
        logicDuring = logic.PeekLevel()->IsLogicActive();
        send(c_nGUIMsg3_Command, u"btn_map");
        send(c_nGUIMsg3_Command, u"btn_menu");
    };
    // Bonus first, then main, so the order in maps shows which screen each press opened; a map
    // reopened from inside onMap would add a third entry.
    for (bool bonus : {true, false}) {
        logic.PeekProfile()->m_blBonusChapter = bonus;
        send(c_nGUIMsg3_Command, u"btn_map");
    }
    EXPECT_EQ(m_real.maps, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_real.pauses, 0);
    EXPECT_FALSE(logicDuring);
    EXPECT_TRUE(logic.PeekLevel()->IsLogicActive());
    // Once the map is closed the pause opens again.
    m_real.onMap = nullptr;
    send(c_nGUIMsg3_Command, u"btn_menu");
    // The same "btn_menu" press now reaches the pause.
    EXPECT_EQ(m_real.pauses, 1);
}
