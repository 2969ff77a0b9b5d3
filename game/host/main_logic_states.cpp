// The game host's states, per-frame update, frame, input, activation, the window toggle, quitting
// and the modal services (message box, modal fade).
#include "engine/core/engine_log.h"
#include "engine/core/folders.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/snd_manager.h"
#include "engine/movie/movie.h"
#include "engine/render/depth_test_off.h"
#include "engine/render/img_font_r.h"
#include "engine/render/post_effect.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/viewport_fit.h"
#include "engine/scene/level.h"
#include "game/host/main_logic.h"
#include "game/host/main_window.h"
#include "game/profiles/user_profile.h"
#include "platform/win/messages.h"
#include "platform/win/win_user.h"

namespace {

constexpr const char16_t* kMenuMusic = u"Music\\music_block_menu.xml";
// Achievement id that Update queues once the profile's play time reaches 18000 seconds.
constexpr uint32_t kAchievePlayTime = 0x8000;

// The fade post effect as the fade loop sees it.
class CFadeLoop : public IFadeLoopEffect {
public:
    // Holds the fade without owning it, so the adapter must not outlive the effect; ModalFade
    // keeps it on its stack only for the length of RunFadeLoop.
    explicit CFadeLoop(const DI20::CGERFadePostEffect* fade) : m_pFade(fade) {}
    int32_t GetFadeState() const override { return m_pFade->GetState(); }

private:
    const DI20::CGERFadePostEffect* m_pFade;
};

// The logo over the whole client area with its picture's shape kept: drawn through the largest
// viewport of that shape inside the screen's, centred; the cleared target shows as black bars on
// two sides.
void DrawLogo(DI20::CGERenderer* renderer, DI20::CGERTexture* logo, float u, float v) {
    // The quad always spans the full client rectangle and only the viewport changes shape. The &&
    // chain stops at the first failure, so the viewport is narrowed only when both picture sizes
    // are positive, the fit succeeds and the device accepts it; otherwise the logo is stretched
    // over the whole screen. For example, a 1024x768 picture on a 1366x768 screen has a ratio of
    // 1.333 and gets a viewport 1024 wide with 171-pixel bars.
    const DI20::CGRect client{0.0f, 0.0f, static_cast<float>(renderer->GetClientSize().cx),
                              static_cast<float>(renderer->GetClientSize().cy), 0.0f};
    const D3DVIEWPORT9 screen = renderer->GetViewport();
    D3DVIEWPORT9 fitted = screen;
    const bool fit = logo->GetPictureWidth() > 0 && logo->GetPictureHeight() > 0 &&
                     DI20::FitAspectInViewport(fitted, screen,
                                               static_cast<double>(logo->GetPictureWidth()) /
                                                   static_cast<double>(logo->GetPictureHeight())) &&
                     renderer->SetViewport(fitted);
    renderer->DrawTexturedRect(logo, client, 0xFFFFFFFFu, 0.0f, 0.0f, u, v);
    // The screen's viewport is put back only if it was replaced, so the rest of the frame draws
    // over the full screen.
    if (fit) renderer->SetViewport(screen);
}

} // namespace

// ---- States -----------------------------------------------------------------------------------------

void CMainLogic::SetStateDirect(int32_t state) {
    // Changes the state with only a log line: there is no clean-up of the old state and no set-up
    // of the new one, so a caller that uses it directly must do both.
    DI20::WriteLog(u"CMainLogic::SetGameState( %d -> %d )", m_nGameState, state);
    m_nGameState = state;
}

void CMainLogic::SetGameState(int32_t state) {
    // Re-entering the current state does nothing, so its resources are neither released nor
    // reloaded. Otherwise the old state is cleaned before the number changes, because
    // CleanCurGameState picks what to release from m_nGameState.
    if (state == m_nGameState) return;
    CleanCurGameState();
    SetStateDirect(state);
    switch (state) {
        case GS_Logo1FadeIn:
        case GS_Logo1Shown:
        case GS_Logo1FadeOut:
        case GS_Logo2FadeIn:
        case GS_Logo2Shown:
        case GS_Logo2FadeOut: {
            // All six logo states share one set-up. Each move between them releases the picture in
            // CleanCurGameState, so it is loaded again here, the hold restarts at 3 seconds and
            // the UV scale returns to 1 until a texture gives its own.
            const bool first = state <= GS_Logo1FadeOut;
            m_fLogoHoldTime = 3.0f;
            m_fLogoU = 1.0f;
            m_fLogoV = 1.0f;
            if (m_pRenderer != nullptr && m_pLogoTexture == nullptr) {
                if (first)
                    LoadLogoTexture(u"logo_1.png", u"logo_1.jpg");
                else
                    LoadLogoTexture(u"logo_2.png", u"logo_2.jpg");
            }
            // The phase arithmetic relies on the logo states being consecutive numbers with
            // GS_Logo1FadeIn at 1: phase 1 is a fade-in and phase 3 a fade-out for either logo, so
            // GS_Logo2FadeOut, three above GS_Logo1FadeOut, gives phase 3 and StartFade(false).
            // The frame timer restarts so that the picture's load time is not handed to the fade
            // as one long step.
            const int32_t phase = first ? state : state - 3;
            if ((phase == 1 || phase == 3) && m_pFade != nullptr) {
                m_blFadeActive = true;
                m_pFade->StartFade(phase == 1);
                RestartFrameTimer();
            }
            // Without a picture the state does not wait for a fade: it moves straight to that
            // logo's Shown state, where Update sees the null texture and goes on at its next pass.
            if (m_pLogoTexture == nullptr) {
                const int32_t shown = first ? GS_Logo1Shown : GS_Logo2Shown;
                if (m_nGameState != shown) SetStateDirect(shown);
            }
            break;
        }
        case GS_LogoMovie:
            LoadAndPlayLogoMovie();
            break;
        case GS_MainMenu:
        case GS_MainMenuEnter:
            // Both menu states start the menu music and the default cursor; only GS_MainMenuEnter
            // asks ShowMainMenu for its entering variant.
            if (m_pSndManager != nullptr) m_pSndManager->PlayMusic(kMenuMusic);
            SetCursor(u"default");
            m_pScreens->ShowMainMenu(state == GS_MainMenuEnter);
            // If ShowMainMenu left the state alone, GS_MainMenuEnter becomes GS_MainMenu directly,
            // without a clean-up, so the menu stays open and the entering variant is a one-time
            // request.
            if (state == GS_MainMenuEnter && m_nGameState == GS_MainMenuEnter) SetStateDirect(GS_MainMenu);
            break;
        default:
            break;
    }
}

void CMainLogic::CleanCurGameState() {
    // Releases what the state being left holds, chosen by m_nGameState, so it must run before the
    // number changes; after a logo picture or movie is dropped the renderer is asked to free
    // unused resources.
    switch (m_nGameState) {
        case GS_Logo1FadeIn:
        case GS_Logo1Shown:
        case GS_Logo1FadeOut:
        case GS_Logo2FadeIn:
        case GS_Logo2Shown:
        case GS_Logo2FadeOut:
            m_fLogoHoldTime = 0.0f;
            ReleaseLogoTexture();
            if (m_pRenderer != nullptr) m_pRenderer->FreeUnusedResources();
            break;
        case GS_LogoMovie:
        case GS_LogoMovieDone:
            ReleaseLogoMovie();
            if (m_pRenderer != nullptr) m_pRenderer->FreeUnusedResources();
            break;
        case GS_MainMenu:
        case GS_MainMenuEnter:
            m_pScreens->CloseMainMenu();
            break;
        case GS_Level: {
            DI20::WriteLog(u"\nCleanCurGameState( <GameLevelScenario> ): started\n");
            // Leaving a level ends any click penalty and closes the border before the level is
            // released, and the log records how long this took.
            const double start = GetTimeSeconds();
            EndClickPenalty();
            m_pScreens->CloseBorder();
            ReleaseLevel(true);
            DI20::WriteLog(u"\nCleanCurGameState( <GameLevelScenario> ): Clean time = %f\n\n",
                           GetTimeSeconds() - start);
            break;
        }
        default:
            break;
    }
}

void CMainLogic::LoadLogoTexture(const char16_t* png, const char16_t* jpg) {
    // Tries the PNG first and then the JPEG, from the program folder, and the first that loads
    // wins; if neither loads, the pointer stays null and the UV scale keeps the 1.0 values
    // SetGameState set.
    EnterProgramFolder();
    for (const char16_t* name : {png, jpg}) {
        m_pLogoTexture = DI20::TRefPtr<DI20::CGERTexture>::Adopt(
            m_pRenderer->LoadTexture(D3DFMT_A8R8G8B8, name, nullptr, false, 1, 1, D3DPOOL_MANAGED));
        if (m_pLogoTexture != nullptr) break;
    }
    if (m_pLogoTexture != nullptr) {
        // The texture's UV scale is kept for DrawLogo, which passes it as the quad's far texture
        // coordinates.
        const DI20::CGVec2 uv = m_pLogoTexture->GetUVScale();
        m_fLogoU = uv.x;
        m_fLogoV = uv.y;
    }
}

void CMainLogic::ReleaseLogoTexture() {
    m_pLogoTexture = nullptr;
}

void CMainLogic::ReleaseLogoMovie() {
    // A null movie makes this a no-op, so it can run before each load and from clean-up; Clear is
    // called before the reference is dropped.
    if (m_pLogoMovie == nullptr) return;
    m_pLogoMovie->Clear();
    m_pLogoMovie = nullptr;
}

void CMainLogic::LoadAndPlayLogoMovie() {
    // Any earlier movie is released first, so at most one logo movie is held. A failed load leaves
    // the pointer null, and Update then moves from GS_LogoMovie to GS_LogoMovieDone at its next
    // pass.
    EnterDataFolder();
    ReleaseLogoMovie();
    m_pLogoMovie = DI20::TRefPtr<DI20::CGMovie>::Adopt(
        GetLogoMovieLoader()(u"Lotho_logo_Zarvo_2.vs", m_pRenderer, m_pSndManager, m_pGUIManager));
    if (m_pLogoMovie == nullptr) return;
    m_pLogoMovie->m_blFullScreen = true;
    // Update lets two passes go by before it first advances the movie.
    m_nLogoMovieStartDelay = 2;
    m_pLogoMovie->Play();
}

void CMainLogic::StartLogoMovie() {
    // Does what SetGameState(GS_LogoMovie) would do, with the same guard against re-entering the
    // state.
    if (m_nGameState == GS_LogoMovie) return;
    CleanCurGameState();
    SetStateDirect(GS_LogoMovie);
    LoadAndPlayLogoMovie();
}

void CMainLogic::EnterMainMenu(bool fadeIn) {
    SetGameState(fadeIn ? GS_MainMenuEnter : GS_MainMenu);
}

bool CMainLogic::AfterLogoMovie() {
    // A non-zero result from the zero-length update means the movie is still going, so the menu
    // waits; a missing movie enters the menu at once. Update calls this on each pass in
    // GS_LogoMovieDone until it returns true.
    if (m_pLogoMovie != nullptr && m_pLogoMovie->Update(0.0f) != 0) return false;
    EnterMainMenu(true);
    return true;
}

// ---- Update -------------------------------------------------------------------------------------------

int32_t CMainLogic::Update(float step) {
    // Every subsystem gets the step scaled by m_fTimeScale before the state logic runs, and the
    // fade is advanced only while it is marked active.
    const float dt = step * m_fTimeScale;
    if (m_pRenderer != nullptr) m_pRenderer->Update(dt);
    if (m_pSndManager != nullptr) m_pSndManager->Update(dt);
    if (m_pGUIManager != nullptr) m_pGUIManager->Update(dt);
    if (m_blFadeActive && m_pFade != nullptr) m_pFade->Update(dt);
    if (m_pProfile != nullptr) {
        m_pProfile->m_dPlayTime += dt;
        // QueueAchievement is called on each update whose total lies in the one-second window from
        // 18000 seconds; a total that jumps past the window in one step does not queue it here.
        if (m_pProfile->m_dPlayTime >= 18000.0 && m_pProfile->m_dPlayTime < 18001.0)
            QueueAchievement(kAchievePlayTime, 2.0f);
    }
    // With no fade effect every fade counts as finished, so the logo states still advance.
    const bool fadeDone = m_pFade == nullptr || m_pFade->GetState() == DI20::EGPES_Done;
    switch (m_nGameState) {
        case GS_Logo1FadeIn:
        case GS_Logo1FadeOut:
        case GS_Logo2FadeIn:
            if (fadeDone) {
                m_blFadeActive = false;
                // Logo 1's fade-in leads to its Shown state, its fade-out leads to logo 2's
                // fade-in, and logo 2's fade-in leads to logo 2's Shown state.
                SetGameState(m_nGameState == GS_Logo1FadeIn    ? GS_Logo1Shown
                             : m_nGameState == GS_Logo1FadeOut ? GS_Logo2FadeIn
                                                               : GS_Logo2Shown);
            }
            break;
        case GS_Logo1Shown:
        case GS_Logo2Shown:
            if (m_pLogoTexture != nullptr) {
                // The 3-second hold counts down by the scaled step, and at zero or below the logo
                // fades out. Without a picture there is no hold: logo 1 goes on to logo 2, and
                // logo 2 goes on to the movie.
                m_fLogoHoldTime -= dt;
                if (m_fLogoHoldTime <= 0.0f)
                    SetGameState(m_nGameState == GS_Logo1Shown ? GS_Logo1FadeOut : GS_Logo2FadeOut);
            } else {
                m_fLogoHoldTime = 0.0f;
                if (m_nGameState == GS_Logo1Shown)
                    SetGameState(GS_Logo2FadeIn);
                else
                    StartLogoMovie();
            }
            break;
        case GS_Logo2FadeOut:
            if (fadeDone) {
                m_blFadeActive = false;
                StartLogoMovie();
            }
            break;
        case GS_LogoMovie:
            if (m_pLogoMovie != nullptr) {
                // The start delay and a non-zero movie result both keep the state; a missing movie
                // or a zero result ends it.
                if (m_nLogoMovieStartDelay > 0) {
                    --m_nLogoMovieStartDelay;
                    break;
                }
                if (m_pLogoMovie->Update(dt) != 0) break;
            }
            SetGameState(GS_LogoMovieDone);
            break;
        case GS_LogoMovieDone:
            AfterLogoMovie();
            break;
        case GS_Level:
            UpdateLevelState(dt);
            break;
        case GS_ScenarioMovie:
            if (m_pProfile != nullptr) m_pProfile->m_dMovieStepTime += dt;
            break;
        default:
            break;
    }
    // A scenario step that is due runs after the state logic, whatever the state.
    if (m_blScenarioStepDue) RunScenarioStep();
    // Always 0; RunLoopPass keeps it for the nested loops to return.
    return 0;
}

void CMainLogic::UpdateLevelState(float dt) {
    // The penalty effect is advanced only while a penalty runs, and the penalty ends once the
    // anti-click helper reports that it has ended.
    if (m_blPenaltyActive) {
        if (DI20::CGEffect* effect = m_antiClick.PeekEffect()) effect->Update(dt);
        if (m_antiClick.m_blEnded) EndClickPenalty();
    }
    // While the level-complete countdown runs, CompletionStep takes over, and quick-click
    // tracking, autosave and achievement progress wait.
    if (m_fLevelCompleteCountdown > 0.0f) {
        CompletionStep(dt);
    } else {
        if (m_nQuickClicks > 0) {
            m_fQuickClickTimer += dt;
            // Quick clicks are forgotten once their timer passes one second.
            if (m_fQuickClickTimer > 1.0f) m_nQuickClicks = 0;
        }
        // RunLoopPass lowers the countdown. When it reaches zero and the level allows saving, the
        // level is saved and the countdown restarts at 180 seconds; if saving is not allowed, the
        // countdown stays at or below zero and the save is tried again on each later pass.
        if (m_dAutosaveCountdown <= 0.0 && m_pLevel != nullptr && m_pLevel->CanSave()) {
            UserSaveCurLevel();
            m_dAutosaveCountdown = 180.0;
        }
        AdvanceAchievements(false, dt);
    }
    // The task and level timers run on every level pass, including those of the completion
    // countdown.
    if (m_pProfile != nullptr) {
        m_pProfile->m_dTaskTimer += dt;
        m_pProfile->m_dLevelTime += dt;
    }
}

// ---- Frame ----------------------------------------------------------------------------------------------

void CMainLogic::RenderFrame() {
    // Nothing is drawn without a renderer or before the host runs.
    if (m_pRenderer == nullptr || !m_blRunning) return;
    DI20::CGERenderer* renderer = m_pRenderer;
    renderer->Clear(1.0f);
    if (SUCCEEDED(renderer->BeginScene())) {
        // The frame is drawn in its steps' order, each picture over the ones before it: without the
        // depth test, whatever state a device reset or an earlier draw left it in.
        const DI20::CGDepthTestOff depthTestOff(renderer);
        // Drawing order: fade set-up, logo, logo movie, GUI, click penalty, topmost GUI, fade
        // finish, and last the pause veil over all of it.
        if (m_blFadeActive && m_pFade != nullptr) m_pFade->BeforeScene();
        renderer->SetWorldMatrix(DI20::kIdentityMatrix);
        if (m_pLogoTexture != nullptr) {
            // The logo is drawn with identity world and view matrices; the view matrix is pushed
            // and popped so the GUI that follows keeps its own.
            renderer->PushViewMatrix();
            renderer->SetViewMatrix(DI20::kIdentityMatrix);
            renderer->ApplyFixedFunctionTransforms();
            DrawLogo(renderer, m_pLogoTexture, m_fLogoU, m_fLogoV);
            renderer->PopViewMatrix();
        }
        if (m_pLogoMovie != nullptr) {
            renderer->SetWorldMatrix(DI20::kIdentityMatrix);
            // The movie is drawn into a fixed 1366x768 rectangle, whatever the client size.
            m_pLogoMovie->RenderInRect(renderer, DI20::CGRect{0.0f, 0.0f, 1366.0f, 768.0f, 0.0f});
        }
        if (m_pGUIManager != nullptr) m_pGUIManager->Render();
        if (m_blPenaltyActive) RenderClickPenalty();
        if (m_pGUIManager != nullptr) m_pGUIManager->RenderTopmost();
        if (m_blFadeActive && m_pFade != nullptr) m_pFade->AfterScene();
        // An inactive host draws the veil over the frame; OnActivate renders one frame on
        // deactivation for this.
        if (!m_blActive) DrawPauseVeil();
    }
    renderer->EndScene();
    renderer->Present(false);
}

void CMainLogic::DrawPauseVeil() {
    DI20::CGERenderer* renderer = m_pRenderer;
    // A translucent dark fill covers the frame, and the caption and text are drawn about the
    // centre; without a GUI manager only the fill is drawn.
    renderer->DrawFullScreenColour(0xB0000000u);
    if (m_pGUIManager == nullptr) return;
    const float cx = static_cast<float>(renderer->GetClientSize().cx) * 0.5f;
    const float cy = static_cast<float>(renderer->GetClientSize().cy) * 0.5f;
    renderer->PushViewMatrix();
    renderer->SetViewMatrix(DI20::kIdentityMatrix);
    renderer->SetWorldMatrix(DI20::kIdentityMatrix);
    const struct {
        const char16_t* font;
        const char16_t* key;
        bool above;
    } kLines[] = {{u"Font_gui_big", u"paused_caption", true}, {u"Font_Candara_19i", u"paused_text", false}};
    for (const auto& line : kLines) {
        DI20::TRefPtr<DI20::CGImgFontR> font =
            DI20::TRefPtr<DI20::CGImgFontR>::Adopt(m_pGUIManager->GetFont(line.font));
        if (!font) continue;
        // The caption is drawn one line height above the centre and the text at it, so the two
        // lines stack about the middle; a font that cannot be had skips only its own line.
        const float y = line.above ? cy - static_cast<float>(font->GetLineHeight()) : cy;
        font->DrawText(renderer, m_pGUIManager->GetLocString(line.key), 0, cx, y, 0.0f, 0xFFFFFFFFu, 0x3);
    }
    renderer->PopViewMatrix();
}

DI20::CGVec2 CMainLogic::ScreenToGUI(float x, float y) {
    // Maps a window pixel into the viewport, scales it to the client size, then applies the
    // inverse of the GUI view matrix. For example, with a viewport at X 171 that is 1024 wide and
    // a client 1366 wide, x 683 gives (683 - 171) * 1366 / 1024 = 683, so the centre stays the
    // centre. A zero-sized viewport leaves the point unscaled.
    DI20::CGVec2 point = {x, y};
    if (m_pRenderer != nullptr) {
        const D3DVIEWPORT9& vp = m_pRenderer->GetViewport();
        const float w = static_cast<float>(m_pRenderer->GetClientSize().cx);
        const float h = static_cast<float>(m_pRenderer->GetClientSize().cy);
        if (vp.Width > 0 && vp.Height > 0) {
            point.x = (x - static_cast<float>(vp.X)) * w / static_cast<float>(vp.Width);
            point.y = (y - static_cast<float>(vp.Y)) * h / static_cast<float>(vp.Height);
        }
    }
    // Without a GUI manager the viewport-mapped point is returned; a manager without a renderer
    // gives the origin.
    if (m_pGUIManager == nullptr) return point;
    if (m_pGUIManager->PeekRenderer() == nullptr) return DI20::CGVec2{0.0f, 0.0f};
    DI20::CGMatrix toGUI = m_pGUIManager->GetViewMatrix();
    toGUI.Invert();
    point.TransformCoord(toGUI);
    return point;
}

// ---- Input ----------------------------------------------------------------------------------------------

bool CMainLogic::HasGUIInput() const {
    // Input is off during ModalFade and comes back on after it and in ShowMessageBox.
    return m_pGUIManager != nullptr && m_blInputEnabled;
}

bool CMainLogic::IsCursorShown() const {
    return m_pRenderer != nullptr && m_pRenderer->IsCursorShown();
}

void CMainLogic::SetCursor(const char16_t* name) {
    if (m_pRenderer != nullptr) m_pRenderer->SetMouseCursor(name);
}

bool CMainLogic::ApplyRendererCursor() {
    // True tells WM_SETCURSOR that the cursor is set.
    if (m_pRenderer == nullptr) return false;
    m_pRenderer->UpdateCursor();
    return true;
}

void CMainLogic::SetDefaultCursor() {
    SetCursor(u"default");
}

void CMainLogic::RecordMousePosition(int32_t x, int32_t y) {
    if (m_pRenderer != nullptr) m_pRenderer->OnMouseMove(x, y);
}

void CMainLogic::MarkMouseOutside() {
    if (m_pRenderer != nullptr) m_pRenderer->OnMouseLeave();
}

bool CMainLogic::OnMouseMove(int32_t x, int32_t y, uint32_t buttons) {
    // The raw and GUI positions are stored on every move, even while inactive; only an active host
    // with a shown cursor passes the move to the GUI.
    m_nMouseX = x;
    m_nMouseY = y;
    m_vGUIMouse = ScreenToGUI(static_cast<float>(x), static_cast<float>(y));
    if (HasGUIInput() && IsCursorShown() && m_blActive) m_pGUIManager->OnMouseMove(m_vGUIMouse, buttons);
    return true;
}

bool CMainLogic::OnLButtonDown(int32_t x, int32_t y, uint32_t buttons) {
    // Clicks are ignored while inactive. Otherwise the GUI sees the click except during the logo
    // movie, and then the state may skip ahead: a click during logo 1 jumps to logo 2 held without
    // a fade, and one during logo 2 jumps to the movie. The result is always false.
    if (!m_blActive) return false;
    const DI20::CGVec2 gui = ScreenToGUI(static_cast<float>(x), static_cast<float>(y));
    if (IsCursorShown() && HasGUIInput() && m_nGameState != GS_LogoMovie && m_nGameState != GS_LogoMovieDone)
        m_pGUIManager->OnLButtonDown(gui, buttons);
    switch (m_nGameState) {
        case GS_Logo1FadeIn:
        case GS_Logo1Shown:
        case GS_Logo1FadeOut:
            SetGameState(GS_Logo2Shown);
            break;
        case GS_Logo2FadeIn:
        case GS_Logo2Shown:
        case GS_Logo2FadeOut:
            StartLogoMovie();
            break;
        case GS_LogoMovie:
        case GS_LogoMovieDone:
            // In the movie a click tries the next marker; when none is left, the movie is ended,
            // or from GS_LogoMovieDone the menu is entered.
            if (m_pLogoMovie != nullptr && !m_pLogoMovie->NextMarker()) {
                if (m_nGameState == GS_LogoMovie)
                    SetGameState(GS_LogoMovieDone);
                else
                    EnterMainMenu(true);
            }
            break;
        default:
            break;
    }
    return false;
}

bool CMainLogic::PassButtonToGUI(int32_t x, int32_t y, uint32_t buttons, GUIButtonHandler handler) {
    // Uses the same gate as mouse moves, checked before the GUI position is worked out; handler is
    // a CGUIManager3 member called on the manager, and the result is always false.
    if (!m_blActive || !IsCursorShown() || !HasGUIInput()) return false;
    const DI20::CGVec2 gui = ScreenToGUI(static_cast<float>(x), static_cast<float>(y));
    (m_pGUIManager.Get()->*handler)(gui, buttons);
    return false;
}

bool CMainLogic::OnLButtonUp(int32_t x, int32_t y, uint32_t buttons) {
    return PassButtonToGUI(x, y, buttons, &DI20::CGUIManager3::OnLButtonUp);
}

bool CMainLogic::OnRButtonDown(int32_t x, int32_t y, uint32_t buttons) {
    return PassButtonToGUI(x, y, buttons, &DI20::CGUIManager3::OnRButtonDown);
}

bool CMainLogic::OnRButtonUp(int32_t x, int32_t y, uint32_t buttons) {
    return PassButtonToGUI(x, y, buttons, &DI20::CGUIManager3::OnRButtonUp);
}

bool CMainLogic::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    // Escape without auto-repeat steps the logo movie to its next chunk; a zero result ends the
    // movie, or, once it is done, enters the menu.
    const bool autoRepeat = (flags & 0x4000u) != 0;
    if (key == 27 && !autoRepeat && m_pLogoMovie != nullptr) {
        if (m_nGameState == GS_LogoMovie) {
            if (m_pLogoMovie->NextChunk() == 0) SetGameState(GS_LogoMovieDone);
        } else if (m_nGameState == GS_LogoMovieDone) {
            if (m_pLogoMovie->NextChunk() == 0) EnterMainMenu(true);
        }
    }
    // Auto-repeated keys never reach the GUI, and other keys reach it only when the manager's
    // flags include window input.
    if (!HasGUIInput() || autoRepeat) return false;
    if (!(m_pGUIManager->GetFlags() & DI20::GUI_MGR_WINDOW_INPUT)) return false;
    return m_pGUIManager->OnKeyDown(key, repeat, flags);
}

bool CMainLogic::OnChar(char16_t ch, uint32_t repeat, uint32_t flags) {
    // Characters reach the GUI whenever input is on, without the window-input flag that keys need.
    if (!HasGUIInput()) return false;
    return m_pGUIManager->OnChar(ch, repeat, flags);
}

// ---- Window -----------------------------------------------------------------------------------------------

void CMainLogic::OnActivate(bool active) {
    // Only a real change is acted on: deactivation renders one frame so the pause veil shows, and
    // the sound manager is told. The frame timer restarts in every case, so time spent away does
    // not arrive as one long step.
    if (active != m_blActive) {
        m_blActive = active;
        if (!active) RenderFrame();
        if (m_pSndManager != nullptr) m_pSndManager->OnActivate(active);
    }
    RestartFrameTimer();
}

bool CMainLogic::GetMinMaxInfo(MINMAXINFO* info) {
    // Only windowed mode pins the window: the maximum size and both track sizes equal the window
    // size, so it cannot be resized. False leaves the message to DefWindowProc.
    if (info == nullptr || m_pRenderer == nullptr || !m_pRenderer->GetDisplaySettings().m_blWindowed)
        return false;
    const SIZE size = m_pRenderer->GetWindowSize();
    if (size.cx <= 0 || size.cy <= 0) return false;
    info->ptMaxSize = POINT{size.cx, size.cy};
    info->ptMinTrackSize = POINT{size.cx, size.cy};
    info->ptMaxTrackSize = POINT{size.cx, size.cy};
    return true;
}

bool CMainLogic::CanUseWindowedMode() {
    if (m_pRenderer == nullptr) return false;
    DI20::CGERDisplaySettings settings;
    m_pRenderer->GetDisplaySettings(&settings);
    // The window rectangle for the stored client size with this window's frame must be strictly
    // smaller than the work area in both directions. For example, a 1366x768 client with its frame
    // fails against a 1366x728 work area, and ToggleFullScreen then shows the low-resolution
    // message. The work area is the one read on the last switch to full screen.
    RECT rect = {0, 0, settings.m_nClientWidth, settings.m_nClientHeight};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)) | WS_VISIBLE, FALSE, 0);
    return rect.right - rect.left < m_nWorkAreaWidth && rect.bottom - rect.top < m_nWorkAreaHeight;
}

void CMainLogic::ToggleFullScreen() {
    // Ignored while inactive, not running or without a renderer.
    if (!m_blActive || !m_blRunning || m_pRenderer == nullptr) return;
    if (m_pRenderer->GetDisplaySettings().m_blWindowed) {
        RECT work = {0, 0, 0, 0};
        if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
            m_nWorkAreaWidth = work.right - work.left;
            m_nWorkAreaHeight = work.bottom - work.top;
        }
        m_pRenderer->SwitchToFullscreen();
    } else if (CanUseWindowedMode()) {
        m_pRenderer->SwitchToWindowed();
    } else {
        ShowMessageBox(u"msgLowResError", u"MsgBoxCap_warning", kMsgBoxOK,
                       DI20::GUI_WND_SCREEN_CENTERED | DI20::GUI_WND_MODAL | DI20::GUI_WND_TOPMOST |
                           DI20::GUI_WND_SHADE_OTHER | DI20::GUI_WND_SYSTEM_TOPMOST);
    }
    // The setting stores the mode in force after the toggle, including after a refused one.
    if (m_pSettings != nullptr)
        m_pSettings->SetInt(u"WindowedScreenMode", m_pRenderer->GetDisplaySettings().m_blWindowed ? 1 : 0);
}

void CMainLogic::QuitWithFade() {
    // Every quit is a close request; a level's exit stamped its own before saving.
    if (!m_blQuitting) m_dCloseRequestTime = GetTimeSeconds();
    m_blQuitting = true;
    // The music stops, then ModalFade runs the fade-out to its end inside RunFadeLoop before the
    // quit message is posted; the fade is marked active again afterwards so later frames keep
    // drawing it.
    if (m_pSndManager != nullptr) m_pSndManager->StopMusic();
    ModalFade(false, true);
    m_blFadeActive = true;
    PostQuitMessage(0);
    m_blQuitRequested = true;
}

bool CMainLogic::RequestLevelExit() {
    // The border screen gets the first chance to leave the level, and true means it took the
    // request.
    if (m_pScreens->RequestBorderExit()) return true;
    // No border to leave through: the close saves the level and quits with the fade itself.
    if (m_pLevel == nullptr) return false;
    ExitLevelAndQuit();
    return true;
}

void CMainLogic::ExitLevelAndQuit() {
    m_blQuitting = true;
    m_dCloseRequestTime = GetTimeSeconds();
    DI20::WriteLog(u"\n\n******************* OnExit() *******************\n\n");
    // An exit without a successful save reports on stderr only when the level save is flagged as
    // failed; the game quits either way.
    if (!UserSaveCurLevel() && m_blLevelSaveFailed && m_pLevel != nullptr) {
        const std::string level = DI20::Utf16ToUtf8(m_pLevel->GetName().GetText());
        std::fprintf(stderr, "zarvo: the level \"%s\" could not be saved; it goes on from its last save\n",
                     level.c_str());
    }
    QuitWithFade();
}

// ---- Modal services
// ------------------------------------------------------------------------------------------

int32_t CMainLogic::ShowMessageBox(const char16_t* text, const char16_t* caption, int32_t buttons,
                                   int32_t wndFlags) {
    // A null text shows nothing and returns 0. Input is turned on so the box can be answered, even
    // when a modal fade had turned it off.
    if (text == nullptr) return 0;
    m_blInputEnabled = true;
    return m_pScreens->ShowMessageBox(text, caption, buttons, wndFlags);
}

int32_t CMainLogic::ModalFade(bool fadeIn, bool restartTimer) {
    // Blocks in RunFadeLoop until the fade reports its finished state, with GUI input off, and
    // returns at once without a fade effect. The fade flag and input are restored afterwards, and
    // the result is always 0.
    if (m_pFade == nullptr) return 0;
    m_pFade->StartFade(fadeIn);
    m_blFadeActive = true;
    m_blInputEnabled = false;
    CFadeLoop loop(m_pFade);
    RunFadeLoop(&loop, restartTimer);
    m_blFadeActive = false;
    m_blInputEnabled = true;
    return 0;
}
