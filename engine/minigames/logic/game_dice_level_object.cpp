// The dice duel.
#include "engine/minigames/logic/game_dice_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/events/event_kinds.h"
#include "engine/events/scene_api.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/game_texture_uv.h"
#include "engine/objects/frame_variable.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace DI20 {

namespace {

// Records below version 2 carry only the settings; ReadGame stops before the duel's state for
// them.
constexpr int32_t kDiceVersion = 2;
constexpr uint32_t kDiceFlags =
    kMiniGameTickOnlyFlags | EGLevObjFlags_DragPair | EGLevObjFlags_UILogicClick | EGLevObjFlags_UILogicDrag;
// The number size without a font.
constexpr int32_t kDefaultNumberSize = 20;

// A value in 0..n-1 from the engine's random source; n must be positive, since n of 0 would divide
// by zero.
int32_t RollDie(int32_t n) {
    return RandomValue() % n;
}

} // namespace

CGGameDiceLevelObject::CGGameDiceLevelObject() : CGMiniGameLevelObject(u"game_dice_") {
    m_nCLSID = kClassID;
    // Flags and available flags start equal, so every flag the object may carry is on from
    // construction.
    m_nFlags = m_nAvailableFlags = kDiceFlags;
    m_vPos = CGVec3{100.0f, 100.0f, 100.0f};
}

CGGameDiceLevelObject::~CGGameDiceLevelObject() = default;

void CGGameDiceLevelObject::CleanUp() {
    m_pFont = nullptr;
    CGMiniGameLevelObject::CleanUp();
}

bool CGGameDiceLevelObject::CreateResources() {
    // The held texture is dropped before the load; the loaded texture and its UV extent go into
    // m_pTexture and m_vUV, and the result is TakeGameTexture's.
    ReleaseTextures();
    return TakeGameTexture(m_pTexture, m_vUV, LoadGameTexture(m_strTexFilename));
}

void CGGameDiceLevelObject::ReleaseTextures() {
    m_pTexture = nullptr;
}

void CGGameDiceLevelObject::FetchFont() {
    // Without a frame the held font is kept as it is.
    if (!m_pFrame) return;
    // The held font is released before the frame is asked, and GetFont's pointer is adopted,
    // taking its reference without adding one.
    m_pFont = nullptr;
    m_pFont = TRefPtr<CGImgFontR>::Adopt(m_pFrame->GetFont(m_strFontName.GetText()));
}

void CGGameDiceLevelObject::RefreshTexts() {
    // An empty name leaves the current font alone.
    if (m_strFontName.HasText()) FetchFont();
}

void CGGameDiceLevelObject::Start() {
    // Render draws nothing while idle, and the next Throw fetches the font again because the step
    // is idle.
    m_nStep = Step_Idle;
    m_arrHistory.ResetValues();
    m_fCountdown = 0.0f;
    m_nWins = 0;
}

// ---- The duel ----

void CGGameDiceLevelObject::SetVariable(const CGString& name) {
    SetOwnFrameVariable(this, name, true);
}

// first is 0 for the player's dice and 2 for the computer's; the two numbers sit a quarter of the
// width left and right of the area's centre.
void CGGameDiceLevelObject::PlaceNumbers(const CGRect& area, int32_t first, float a) {
    const float w = area.right - area.left;
    const float h = area.bottom - area.top;
    const float cx = (area.left + area.right) * 0.5f;
    const float cy = (area.top + area.bottom) * 0.5f;
    const float whole = std::trunc(h);
    for (int32_t k = 0; k < 2; ++k) {
        CGVec3& pos = m_vNumberPos[first + k];
        pos.x = k == 0 ? cx - w / 4.0f : cx + w / 4.0f;
        // When the area is taller than the number size, each number gets a random height: top plus
        // half of a plus 0..trunc(h)-a-1. Example: h 100 and a 20 give range 80, so y runs from
        // top+10 to top+89. Otherwise the two sit a quarter of the height above and below the
        // centre.
        if (whole > a) {
            // The range is clamped to the int32 maximum before the cast, so a very tall area
            // cannot overflow it.
            const int32_t range = static_cast<int32_t>(std::min<double>(whole - a, 2147483647.0));
            pos.y = area.top + std::trunc(a / 2.0f) + static_cast<float>(RollDie(range));
        } else {
            pos.y = k == 0 ? cy - h / 4.0f : cy + h / 4.0f;
        }
        pos.z = 0.0f;
    }
}

void CGGameDiceLevelObject::Roll() {
    // After the player's third win a throw changes no dice and adds no history.
    if (m_nWins >= 3) return;
    int32_t* d = m_nDice;
    // lost is the computer's wins so far: throws recorded minus the player's wins.
    const int32_t lost = GetThrows() - m_nWins;
    if (lost >= 2 && lost <= 5) {
        // With two or more computer wins the dice are built so the player wins: d[2] is at most
        // d[0]+d[1]-2 and d[3] at most d[0]+d[1]-d[2]-1, so d[2]+d[3] stays below d[0]+d[1]. d[0]
        // of at least 2 keeps both RollDie arguments at 1 or more. Example: 2 and 1 force 1 and 1,
        // 3 against 2.
        d[0] = RollDie(5) + 2;
        d[1] = RollDie(6) + 1;
        const int32_t s = std::min(d[0] + d[1], 6);
        d[2] = RollDie(s - 2) + 1;
        const int32_t t = std::min(d[0] + d[1] - d[2], 6);
        d[3] = RollDie(t - 1) + 1;
    } else {
        // Otherwise four free dice.
        for (int32_t i = 0; i < 4; ++i)
            d[i] = RollDie(6) + 1;
        // A tie is broken toward the player by raising d[1], or when it is 6 by lowering d[2], or
        // when d[2] is 1 by lowering d[3]. Example: 1, 6, 1, 6 becomes 1, 6, 1, 5, which is 7
        // against 6.
        if (d[0] + d[1] == d[2] + d[3]) {
            if (d[1] < 6) {
                ++d[1];
            } else if (d[2] > 1) {
                --d[2];
            } else {
                --d[3];
            }
        }
    }
    // A strictly higher total wins; the tie breaking above means equal totals cannot reach here.
    const bool won = d[0] + d[1] > d[2] + d[3];
    if (won) {
        ++m_nWins;
        // Each throw sets exactly one of the two win variables; the final variable is set in
        // addition on the third player win.
        SetVariable(m_strUserWinVarName);
        if (m_nWins == 3) SetVariable(m_strFinalVarName);
    } else {
        SetVariable(m_strCompWinVarName);
    }
    // One byte per throw, 1 for a player win; GetThrows is this count, so the next Roll's lost
    // already includes this throw.
    m_arrHistory.Add(won ? 1 : 0);
    // The number size is the font's line height, or kDefaultNumberSize without a font.
    const float a = static_cast<float>(m_pFont ? m_pFont->GetLineHeight() : kDefaultNumberSize);
    PlaceNumbers(m_rcUser, 0, a);
    PlaceNumbers(m_rcComp, 2, a);
}

void CGGameDiceLevelObject::Throw() {
    // Only the first throw of a duel fetches the font; later throws keep the one held.
    if (m_nStep == Step_Idle) FetchFont();
    // Every throw restarts the countdown and shows the player's numbers again, even after the duel
    // is decided, when Roll leaves the last dice as they were.
    m_fCountdown = m_fDelayAfterFirstStep;
    m_nStep = Step_Player;
    Roll();
}

bool CGGameDiceLevelObject::HandleEvent(CGEvent* event) {
    if (!event) return false;
    // Events other than command strings go straight to CGLevelObject::HandleEvent.
    if (event->GetEventID() != EGLEID_CmdStringEvent) return CGLevelObject::HandleEvent(event);
    const CGString& command = static_cast<CGCmdStringEvent*>(event)->m_strCmdID;
    // An empty or different command string is reported unhandled and left unprocessed.
    if (!command.HasText() || command.Compare(u"start") != 0) return false;
    Throw();
    event->SetProcessed(true);
    return true;
}

int32_t CGGameDiceLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A non-zero result from the base update is passed on and the countdown does not advance.
    if (const int32_t done = CGMiniGameLevelObject::OnTimeUpdate(tickId, dt)) return done;
    if (m_nStep != Step_Player) return 0;
    // dt counts down from m_fDelayAfterFirstStep; the first update that finds it at or below zero
    // switches to the computer's step. Example: delay 1.0 with dt 0.4 goes 0.6, 0.2, -0.2, and the
    // fourth update switches.
    if (m_fCountdown > 0.0f) {
        m_fCountdown -= dt;
    } else {
        m_fCountdown = 0.0f;
        m_nStep = Step_Computer;
    }
    return 0;
}

// ---- Placing and drawing ----

bool CGGameDiceLevelObject::GetBoundingRect(CGRect* out, bool) {
    // The union is taken in local coordinates and then moved by m_vPos; the world flag is not used
    // and z is m_rcUser.z plus m_vPos.z. Check rects still at their zero default take part too,
    // pulling the union toward the local origin.
    if (!out) return false;
    CGRect all = m_rcUser;
    auto take = [&all](const CGRect& rc) {
        all.left = std::min(all.left, rc.left);
        all.top = std::min(all.top, rc.top);
        all.right = std::max(all.right, rc.right);
        all.bottom = std::max(all.bottom, rc.bottom);
    };
    take(m_rcComp);
    for (const CGRect& rc : m_arrCheckRects)
        take(rc);
    *out = CGRect{all.left + m_vPos.x, all.top + m_vPos.y, all.right + m_vPos.x, all.bottom + m_vPos.y,
                  m_rcUser.z + m_vPos.z};
    return true;
}

void CGGameDiceLevelObject::DrawMarks(CGERenderer* renderer, int32_t throwIndex, uint32_t colour) {
    // Only five mark places per side: later throws of a damaged history draw none.
    if (!m_pTexture || throwIndex < 0 || throwIndex >= kMarkedThrows) return;
    // The texture is split at half its v extent: a won throw gives the player's rect the half
    // starting at half and the computer's the half starting at 0, a lost throw the reverse.
    const bool won = PlayerWon(throwIndex);
    const float half = m_vUV.y * 0.5f;
    const CGRect& player = m_arrCheckRects[throwIndex];
    // The computer's mark of the same throw is kMarkedThrows rects further on.
    const CGRect& computer = m_arrCheckRects[throwIndex + kMarkedThrows];
    renderer->DrawTexturedRect(m_pTexture, player, colour, 0.0f, won ? half : 0.0f, m_vUV.x,
                               won ? m_vUV.y : half);
    renderer->DrawTexturedRect(m_pTexture, computer, colour, 0.0f, won ? 0.0f : half, m_vUV.x,
                               won ? half : m_vUV.y);
}

void CGGameDiceLevelObject::DrawNumbers(CGERenderer* renderer, int32_t first, uint32_t colour) {
    if (!m_pFont) return;
    for (int32_t k = first; k < first + 2; ++k) {
        // The die value becomes decimal digits, widened char by char to UTF-16 (digits are ASCII),
        // and is kept in m_strText for DrawText.
        const std::string digits = std::to_string(m_nDice[k]);
        m_strText.Assign(std::u16string(digits.begin(), digits.end()).c_str());
        m_pFont->DrawText(renderer, m_strText.GetText(), m_strText.GetLength(), m_vNumberPos[k].x,
                          m_vNumberPos[k].y, 0.0f, colour, 3);
    }
}

bool CGGameDiceLevelObject::Render(CGERenderer* renderer) {
    // Nothing is drawn while idle, and the call still reports success.
    if (!renderer || m_nStep == Step_Idle) return true;
    PushGameMatrix(renderer);
    renderer->ApplyFixedFunctionTransforms();
    const uint32_t colour = QuadColour();
    const int32_t throws = GetThrows();
    // Marks of every throw but the last are drawn, up to the five places; the last throw's marks
    // wait for the computer's step together with its numbers. Example: after the third throw, in
    // the player's step marks 0 and 1 show, and the computer's step adds mark 2.
    for (int32_t r = 0; r + 1 < throws && r < kMarkedThrows; ++r)
        DrawMarks(renderer, r, colour);
    DrawNumbers(renderer, 0, colour);
    if (m_nStep == Step_Computer) {
        DrawMarks(renderer, throws - 1, colour);
        DrawNumbers(renderer, 2, colour);
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameDiceLevelObject)

void CGGameDiceLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Settings come first and the duel's state follows, written for both record kinds; ReadGame
    // reads the state only from version 2 on.
    WriteGameHead(w, state, kDiceVersion);
    for (const CGString* s :
         {&m_strFontName, &m_strFinalVarName, &m_strUserWinVarName, &m_strCompWinVarName, &m_strTexFilename})
        w.WriteString(*s);
    w.WriteFloat(m_fDelayAfterFirstStep);
    w.WriteRect(m_rcUser);
    w.WriteRect(m_rcComp);
    for (const CGRect& rc : m_arrCheckRects)
        w.WriteRect(rc);
    // The history is written as its count, then 0 or 1 per throw.
    w.WriteInt32(GetThrows());
    for (int32_t i = 0; i < GetThrows(); ++i)
        w.WriteInt32(PlayerWon(i) ? 1 : 0);
    w.WriteInt32(m_nStep);
    w.WriteFloat(m_fCountdown);
    w.WriteInt32(m_nWins);
    for (int32_t die : m_nDice)
        w.WriteInt32(die);
    for (const CGVec3& pos : m_vNumberPos)
        w.WriteVec3(pos);
    w.WriteString(m_strText);
}

void CGGameDiceLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                     CGSndManager* sound, bool createResources) {
    const int32_t version = ReadGameHead(r, state, kDiceVersion);
    for (CGString* s :
         {&m_strFontName, &m_strFinalVarName, &m_strUserWinVarName, &m_strCompWinVarName, &m_strTexFilename})
        r.ReadString(*s);
    m_fDelayAfterFirstStep = r.ReadFloat();
    m_rcUser = r.ReadRect();
    m_rcComp = r.ReadRect();
    for (CGRect& rc : m_arrCheckRects)
        rc = r.ReadRect();
    // A failed settings read stops here, before services or resources are touched.
    if (!r.Ok()) return;
    SetServices(renderer, sound);
    // Resources are built from the texture name just read; a version 1 record ends after this.
    if (createResources) CreateResources();
    if (version < 2) return;
    // The history is rebuilt from the record, and entries are read only while the reader stays Ok.
    m_arrHistory.ResetValues();
    const int32_t throws = r.ReadListCount(4);
    if (throws > 0) m_arrHistory.Reserve(static_cast<uint32_t>(throws) + 8);
    for (int32_t i = 0; i < throws && r.Ok(); ++i)
        m_arrHistory.Add(r.ReadInt32() != 0 ? 1 : 0);
    // Step, countdown, wins and dice are taken as written, without a check against the history.
    m_nStep = r.ReadInt32();
    m_fCountdown = r.ReadFloat();
    m_nWins = r.ReadInt32();
    for (int32_t& die : m_nDice)
        die = r.ReadInt32();
    for (CGVec3& pos : m_vNumberPos)
        pos = r.ReadVec3();
    r.ReadString(m_strText);
}

// ---- Properties ----

bool CGGameDiceLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    // For a row found by name: section markers are refused, and a value of another type is refused
    // unless looking the name up in CGLevelObject's table returns the same row; a name found in
    // neither goes to the base.
    if (const CGParamRow* row = FindParamRow(&s_paramTable, name)) {
        if (row->nType == EPT_SECTION_BEGIN || row->nType == EPT_SECTION_END) return false;
        if (row->nType != value.m_nType && FindParamRow(&CGLevelObject::s_paramTable, name) != row)
            return false;
    }
    return CGMiniGameLevelObject::SetParam(name, value);
}

namespace {

// The check rect index is a template parameter, so the get and set lambdas capture nothing.
template <int32_t N>
constexpr CGParamRow CheckRectRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_RECT, caption)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CGRect*>(out) = static_cast<CGGameDiceLevelObject*>(self)->m_arrCheckRects[N];
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<CGGameDiceLevelObject*>(self)->m_arrCheckRects[N] =
                *static_cast<const CGRect*>(value);
            return true;
        });
}

} // namespace

// Rows 0-4 of the check rects edit the player's marks and 5-9 the computer's; the font row's
// setter is given both the name field and FetchFont.
constinit const CGParamRow CGGameDiceLevelObject::s_paramRows[] = {
    ParamSection(u"GameDice Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameDiceLevelObject::m_vPos>(),
    ParamRow(u"m_strFontName", EPT_STRING, u"Font name")
        .Member<&CGGameDiceLevelObject::m_strFontName>()
        .Set(&minigame_rows::SetNameAndRun<&CGGameDiceLevelObject::m_strFontName,
                                           &CGGameDiceLevelObject::FetchFont>),
    ParamRow(u"m_strFinalVarName", EPT_STRING, u"Final var name")
        .Member<&CGGameDiceLevelObject::m_strFinalVarName>(),
    ParamRow(u"m_strUserWinVarName", EPT_STRING, u"User win var name")
        .Member<&CGGameDiceLevelObject::m_strUserWinVarName>(),
    ParamRow(u"m_strCompWinVarName", EPT_STRING, u"Comp win var name")
        .Member<&CGGameDiceLevelObject::m_strCompWinVarName>(),
    ParamRow(u"m_strTexFilename", EPT_FILE_NAME, u"Texture filename")
        .Member<&CGGameDiceLevelObject::m_strTexFilename>()
        .Filter(kMiniGameImageFilter),
    ParamRow(u"m_fDelayAfterFirstStep", EPT_FLOAT, u"Delay after first step")
        .Member<&CGGameDiceLevelObject::m_fDelayAfterFirstStep>(),
    ParamRow(u"m_rcUser", EPT_RECT, u"User rect").Member<&CGGameDiceLevelObject::m_rcUser>(),
    ParamRow(u"m_rcComp", EPT_RECT, u"Comp rect").Member<&CGGameDiceLevelObject::m_rcComp>(),
    CheckRectRow<0>(u"m_arrCheckRects_0", u"UserCheckRect_0"),
    CheckRectRow<1>(u"m_arrCheckRects_1", u"UserCheckRect_1"),
    CheckRectRow<2>(u"m_arrCheckRects_2", u"UserCheckRect_2"),
    CheckRectRow<3>(u"m_arrCheckRects_3", u"UserCheckRect_3"),
    CheckRectRow<4>(u"m_arrCheckRects_4", u"UserCheckRect_4"),
    CheckRectRow<5>(u"m_arrCheckRects_5", u"CompCheckRect_0"),
    CheckRectRow<6>(u"m_arrCheckRects_6", u"CompCheckRect_1"),
    CheckRectRow<7>(u"m_arrCheckRects_7", u"CompCheckRect_2"),
    CheckRectRow<8>(u"m_arrCheckRects_8", u"CompCheckRect_3"),
    CheckRectRow<9>(u"m_arrCheckRects_9", u"CompCheckRect_4"),
    ParamSectionEnd(u"__GameDice Level Object"),
};
// The second argument links CGLevelObject's table as this table's parent.
constinit const CGParamTable CGGameDiceLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
