// The colouring picture.
#include "engine/minigames/pointer/game_painting_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/help_text_row.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_particles.h"
#include "engine/minigames/common/minigame_pen.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/minigames/common/object_scale_matrix.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

namespace {

// The version that WriteFixedGameHead writes at the head of both the level record and the state
// record.
constexpr int32_t kRecordVersion = 1;
// Each paint in the level record starts with this version. ReadGame reads the cursor geometry only
// when the version it reads is 2 or more, so paints saved with version 1 load without one. State
// records write 1 and never carry geometries.
constexpr int32_t kPaintVersion = 2;
// The length of a colour fade started by FadeTo. UpdateFade counts the timer down from this value.
constexpr float kFadeSeconds = 0.5f;
// The starting depth handed to HitTest. PickLast ignores whatever depth comes back and looks only
// at hit or miss.
constexpr float kNoHitDepth = 1e38f;
// The editor's help: what the painting needs and how its geometries are named.
constexpr char16_t kHelpText[] =
    u" Для миниигры нужны normal, over и select геометрии для красок. Геометрии, текстурированные "
    u"белой "
    u"текстурой, для элементов таскраски\t\t\t\t\t\t\t\t\t\t\t png текстуры для курсоров кистей. "
    u"Именование: <paint_name> - normal, <paint_name>_over - over, <paint_name>_sel - select, "
    u"<paint_name>_elem_0  <paint_name>_elem_1 ... элементы, которые должны быть раскрашены этой "
    u"краской.";
// The least an element takes: version, presence word, two indexes and a colour (level record);
// version, two indexes and a colour (state record).
constexpr uint32_t kElementBytes = 20;
constexpr uint32_t kElementStateBytes = 16;
// A paint: version, three presence words, an empty name, colour, hot point, index.
constexpr uint32_t kPaintBytes = 4 + 12 + 4 + 4 + 12 + 4;
// A state paint has no presence words because the state record carries no geometries. It holds the
// version, an empty cursor name, the colour, the hot point and the index: 4+4+4+12+4 = 28 bytes.
constexpr uint32_t kPaintStateBytes = 4 + 4 + 4 + 12 + 4;

// Returns pointers to a paint's four geometry slots. The destructor clears them through these
// pointers, and Resources hands them to the resource host.
std::vector<TRefPtr<CGExpSimpleGeometryR>*> PaintGeometries(CGPaintData& p) {
    // The order the device events reach them.
    return {&p.m_pCursorGeometry, &p.m_pPaintNormalGeometry, &p.m_pPaintOverGeometry,
            &p.m_pPaintSelectGeometry};
}

// Returns the index of the last item whose chosen geometry contains the point, or -1 when none
// does. Render draws in array order, so the last item is the one on top. Items without that
// geometry are skipped. Example: if items 0 and 2 both contain the point, the scan meets 2 first
// and returns 2.
template <class T>
int32_t PickLast(const TRefArray<T>& items, TRefPtr<CGExpSimpleGeometryR> T::*look, float x, float y) {
    // This is an unsigned countdown. With a count of 3 it visits 2, 1 and 0, and with a count of 0
    // the body never runs.
    for (uint32_t i = items.GetCount(); i-- > 0;) {
        CGExpSimpleGeometryR* geometry = items.GetAt(i)->*look;
        float depth = kNoHitDepth;
        if (geometry && geometry->HitTest(x, y, &depth)) return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace

// ---- Elements and paints ----

CGPaintingElement::~CGPaintingElement() {
    m_pGeometry = nullptr;
}

// The fade starts from the previous target colour, not from a colour partway through a fade. A
// click during a running fade therefore jumps straight to the old target first.
void CGPaintingElement::FadeTo(uint32_t colour) {
    m_dwPrevColor = m_dwCurColor = m_dwTargetColor;
    m_dwTargetColor = colour;
    m_fFadeTimer = kFadeSeconds;
}

// A positive timer means a fade is running. The negative comparison also stops on NaN. When the
// timer runs out, the colour snaps to the target and the timer is set to -1, which marks the fade
// as done.
void CGPaintingElement::UpdateFade(float dt) {
    if (!(m_fFadeTimer > 0.0f)) return;
    m_fFadeTimer -= dt;
    if (m_fFadeTimer <= 0.0f) {
        m_dwCurColor = m_dwTargetColor;
        m_fFadeTimer = -1.0f;
        return;
    }
    CGColor mixed;
    // As the timer falls from 0.5 to 0, the factor falls from 1 to 0. Example: after FadeTo, a
    // tick with dt 0.1 leaves the timer at 0.4 and the factor at 0.8.
    CGColor::Lerp(mixed, ARGBToColor4f(m_dwPrevColor), ARGBToColor4f(m_dwTargetColor), 2.0f * m_fFadeTimer);
    m_dwCurColor = Color4fToARGB(mixed);
}

constinit const CGParamRow CGPaintingElement::s_paramRows[] = {
    ParamRow(u"m_nPaintIndex", EPT_INT, u"True Paint Index").Member<&CGPaintingElement::m_nPaintIndex>(),
    GameGeometryRow<&CGPaintingElement::m_pGeometry>(u"m_pGeometry", u"Normal Geometry"),
};
constinit const CGParamTable CGPaintingElement::s_paramTable = ParamTable(s_paramRows, nullptr);

CGPaintData::~CGPaintData() {
    for (TRefPtr<CGExpSimpleGeometryR>* slot : PaintGeometries(*this))
        *slot = nullptr;
    ReleaseCursor();
}

void CGPaintData::ReleaseCursor() {
    m_pCursorTexture = nullptr;
}

// These are the paint's editor rows. The cursor file name is filtered to image files, and the hot
// point is a full Vec3 whose z becomes the cursor's depth in Render.
constinit const CGParamRow CGPaintData::s_paramRows[] = {
    ParamRow(u"m_nPaintIndex", EPT_INT, u"Paint Index").Member<&CGPaintData::m_nPaintIndex>(),
    ParamRow(u"m_dwColor", EPT_COLOR, u"Color").Member<&CGPaintData::m_dwColor>(),
    ParamRow(u"m_strCursorFilename", EPT_FILE_NAME, u"Cursor Filename")
        .Member<&CGPaintData::m_strCursorFilename>()
        .Filter(kMiniGameImageFilter),
    ParamRow(u"m_vCursorHotPoint", EPT_VEC3, u"Cursor HotPoint").Member<&CGPaintData::m_vCursorHotPoint>(),
    GameGeometryRow<&CGPaintData::m_pCursorGeometry>(u"m_pCursorGeometry", u"Cursor Geometry"),
    GameGeometryRow<&CGPaintData::m_pPaintNormalGeometry>(u"m_pPaintNormalGeometry", u"Normal Geometry"),
    GameGeometryRow<&CGPaintData::m_pPaintOverGeometry>(u"m_pPaintOverGeometry", u"Over Geometry"),
    GameGeometryRow<&CGPaintData::m_pPaintSelectGeometry>(u"m_pPaintSelectGeometry", u"Select Geometry"),
};
constinit const CGParamTable CGPaintData::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGGamePaintingLevelObject::CGGamePaintingLevelObject() : TGameResourceHost(u"game_painting_") {
    // Only the ticked flags start on. Alpha fading, the cursor change and auto logic are merely
    // available to switch on.
    m_nCLSID = kClassID;
    m_nFlags = kMiniGameTickedFlags;
    m_nAvailableFlags = kMiniGameTickedFlags | kMiniGameAlphaFadeFlags | EGLevObjFlags_ChangeMouseCursor |
                        EGLevObjFlags_AutoLogic;
    m_rcGame = CGRect{};
}

CGGamePaintingLevelObject::~CGGamePaintingLevelObject() {
    ReleaseAll();
}

// Shared by the destructor, CleanUp and failed reads. The hovered paint is dropped first, so its
// state is reset and its extra reference goes before the paint array releases its own.
void CGGamePaintingLevelObject::ReleaseAll() {
    DropHoveredPaint();
    m_arrElements.ReleaseItems();
    m_arrPaints.ReleaseItems();
    m_pPSEffect = nullptr;
    m_arrPSInstances.Clear();
    ReleaseGameSound(m_pSound);
}

void CGGamePaintingLevelObject::CleanUp() {
    // The flags are saved and written back afterwards, so whatever the base CleanUp does to them
    // does not last.
    const uint32_t flags = m_nFlags, available = m_nAvailableFlags;
    ReleaseAll();
    CGMiniGameLevelObject::CleanUp();
    m_nFlags = flags;
    m_nAvailableFlags = available;
}

void CGGamePaintingLevelObject::SetPSEffect(CParticleSystem* system) {
    m_pPSEffect.Reset(system);
}

bool CGGamePaintingLevelObject::LoadSounds() {
    return LoadGameSound(m_pSound, m_strSndFilename);
}

// The old cursor texture is released first, so a file that fails to load leaves no texture. Render
// then skips the picture and draws only the cursor geometry, if there is one. A loaded texture
// gets its rect and UVs measured for DrawPenPicture.
void CGGamePaintingLevelObject::LoadCursor(CGPaintData* paint) {
    paint->ReleaseCursor();
    paint->m_pCursorTexture = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(paint->m_strCursorFilename));
    if (!paint->m_pCursorTexture) return;
    MeasurePenPicture(paint->m_pCursorTexture, paint->m_rcCursor, paint->m_vCursorUV);
}

// Every cursor is reloaded after an edit, since any paint's cursor file name may have changed.
void CGGamePaintingLevelObject::OnParamsChanged() {
    CGMiniGameLevelObject::OnParamsChanged();
    for (uint32_t i = 0; i < m_arrPaints.GetCount(); ++i)
        LoadCursor(m_arrPaints.GetAt(i));
}

// ---- Play ----

void CGGamePaintingLevelObject::ToLocal(float& x, float& y) const {
    // Converts a pointer point into game space by subtracting the position and the game rect's
    // top-left corner. Example: with position (100, 50) and the rect's corner at (-200, -150), the
    // point (0, 0) becomes (100, 100).
    x -= m_vPos.x + m_rcGame.left;
    y -= m_vPos.y + m_rcGame.top;
}

int32_t CGGamePaintingLevelObject::PickElement(float x, float y) {
    return PickLast(m_arrElements, &CGPaintingElement::m_pGeometry, x, y);
}

int32_t CGGamePaintingLevelObject::PickPaint(float x, float y) {
    // Paints are hit-tested by their normal geometry even while they show the over or select look.
    return PickLast(m_arrPaints, &CGPaintData::m_pPaintNormalGeometry, x, y);
}

void CGGamePaintingLevelObject::DropHoveredPaint() {
    // Clears the whole state, the pressed bit included.
    if (m_pHoveredPaint) m_pHoveredPaint->m_nState = 0;
    m_pHoveredPaint = nullptr;
}

void CGGamePaintingLevelObject::TakeFirstPaint() {
    // With no paints, the current selection is left as it was.
    if (m_arrPaints.GetCount() == 0) return;
    m_nSelPaintPos = 0;
    m_nSelPaintIndex = m_arrPaints.GetAt(0)->m_nPaintIndex;
    m_dwSelColor = m_arrPaints.GetAt(0)->m_dwColor;
}

// The local point is stored for drawing the cursor. The hover changes only when a different paint
// is under the pointer. Moving off every paint keeps the last hovered one until OnMouseLeave.
bool CGGamePaintingLevelObject::OnMouseOver(float x, float y, uint32_t) {
    ToLocal(x, y);
    m_blMouseInside = true;
    m_vMouse = CGVec2{x, y};
    const int32_t i = PickPaint(x, y);
    if (i >= 0 && PeekPaint(i) != m_pHoveredPaint) {
        DropHoveredPaint();
        m_pHoveredPaint.Reset(PeekPaint(i));
        m_pHoveredPaint->m_nState |= CGPaintData::kStateOver;
    }
    return true;
}

bool CGGamePaintingLevelObject::OnMouseLeave(float, float, uint32_t) {
    m_blMouseInside = false;
    DropHoveredPaint();
    return true;
}

bool CGGamePaintingLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // A count of zero means nothing is left to fix, so clicks are not handled. That is the case
    // once solved, and also straight after Start when there are no elements.
    if (m_nWrongElementsCount == 0) return false;
    ToLocal(x, y);
    // Elements are tested before paints, so an element lying over a paint takes the click.
    const int32_t e = PickElement(x, y);
    if (e >= 0) {
        CGPaintingElement* element = PeekElement(e);
        // Repainting an element with the paint it already has changes nothing, but the click still
        // counts as handled.
        if (element->m_nCurPaintIndex == m_nSelPaintIndex) return true;
        // Only moves into or out of the true paint change the count. Example: an element whose
        // true paint is 2 and whose current paint is 2 goes wrong when painted with 3, so the
        // count rises by 1. Painting it 2 again lowers the count. A change from 3 to 4 leaves the
        // count as it is.
        if (element->m_nCurPaintIndex == element->m_nPaintIndex) {
            ++m_nWrongElementsCount;
        } else if (m_nSelPaintIndex == element->m_nPaintIndex) {
            --m_nWrongElementsCount;
        }
        element->m_nCurPaintIndex = m_nSelPaintIndex;
        element->FadeTo(m_dwSelColor);
        if (m_pSound) m_pSound->Play(true); // without its fade-in
        if (m_pPSEffect) {
            // A fresh copy of the effect is tinted with the selected colour and added at the click
            // point, at the depth opposite to the position's z.
            const auto copy = TRefPtr<CParticleSystem>::Adopt(m_pPSEffect->Clone());
            if (copy) {
                copy->SetColor(ARGBToColor4f(m_dwSelColor));
                m_arrPSInstances.Add(copy, CGVec3{x, y, -m_vPos.z}, nullptr, false);
            }
        }
        if (m_nWrongElementsCount == 0) CompleteGame();
        return true;
    }
    // A paint is picked only when no element was hit. Selecting a paint returns false.
    const int32_t p = PickPaint(x, y);
    if (p >= 0) {
        m_nSelPaintIndex = PeekPaint(p)->m_nPaintIndex;
        m_dwSelColor = PeekPaint(p)->m_dwColor;
        m_nSelPaintPos = p;
        // The pressed look goes to the paint set by the last OnMouseOver, which is not looked up
        // from this click.
        if (m_pHoveredPaint) m_pHoveredPaint->m_nState |= CGPaintData::kStatePressed;
    }
    return false;
}

bool CGGamePaintingLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    if (!m_pHoveredPaint) return false;
    // Only the pressed bit is cleared, so the paint goes back to its over look while it is still
    // hovered.
    m_pHoveredPaint->m_nState &= ~static_cast<uint32_t>(CGPaintData::kStatePressed);
    return true;
}

void CGGamePaintingLevelObject::Start() {
    // Every element gets the default colour at once, with no fade, and paint index -1. Unless an
    // element's true index is -1, that makes each element wrong, matching the count set below.
    for (uint32_t i = 0; i < m_arrElements.GetCount(); ++i) {
        CGPaintingElement* element = m_arrElements.GetAt(i);
        element->m_dwTargetColor = element->m_dwCurColor = m_dwDefaultColor;
        element->m_nCurPaintIndex = -1;
    }
    TakeFirstPaint();
    m_nWrongElementsCount = GetElementCount();
}

void CGGamePaintingLevelObject::Skip() {
    // Each element fades to the colour of the first paint that has its true index. An element with
    // no matching paint keeps its colour. The elements' current paint indexes are not changed.
    for (uint32_t i = 0; i < m_arrElements.GetCount(); ++i) {
        CGPaintingElement* element = m_arrElements.GetAt(i);
        for (uint32_t j = 0; j < m_arrPaints.GetCount(); ++j) {
            if (m_arrPaints.GetAt(j)->m_nPaintIndex != element->m_nPaintIndex) continue;
            element->FadeTo(m_arrPaints.GetAt(j)->m_dwColor);
            break;
        }
    }
    m_nWrongElementsCount = 0;
    CompleteGame();
}

int32_t CGGamePaintingLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // Fades and particle instances advance once per tick after the base update. The result is
    // always 0.
    CGMiniGameLevelObject::OnTimeUpdate(tickId, dt);
    for (uint32_t i = 0; i < m_arrElements.GetCount(); ++i)
        m_arrElements.GetAt(i)->UpdateFade(dt);
    m_arrPSInstances.Update(dt);
    return 0;
}

// ---- Drawing and resources ----

bool CGGamePaintingLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The game's place (with the vibration), scaled by the object's scale about it.
    PushGameMatrix(renderer, m_rcGame.left, m_rcGame.top);
    MultiplyObjectScale(renderer, *this);
    // The object's alpha is applied to each geometry and to the cursor. Particles are drawn at
    // full strength.
    const float alpha = GetAlpha();
    for (uint32_t i = 0; i < m_arrElements.GetCount(); ++i) {
        CGPaintingElement* element = m_arrElements.GetAt(i);
        if (!element->m_pGeometry) continue;
        element->m_pGeometry->SetAlpha(alpha);
        element->m_pGeometry->SetColor(element->m_dwCurColor);
        element->m_pGeometry->Render(renderer);
    }
    for (uint32_t i = 0; i < m_arrPaints.GetCount(); ++i) {
        CGPaintData* paint = m_arrPaints.GetAt(i);
        // Pressed wins over hovered, which wins over normal. A missing look is skipped and does
        // not fall back to the normal geometry.
        CGExpSimpleGeometryR* look =
            (paint->m_nState & CGPaintData::kStatePressed) ? paint->m_pPaintSelectGeometry
            : (paint->m_nState & CGPaintData::kStateOver)  ? paint->m_pPaintOverGeometry
                                                           : paint->m_pPaintNormalGeometry;
        if (!look) continue;
        look->SetAlpha(alpha);
        look->Render(renderer);
    }
    m_arrPSInstances.Draw(renderer, 1.0f);
    // The cursor is drawn only while the pointer is inside and the selected position names an
    // existing paint.
    if (m_blMouseInside && m_nSelPaintPos >= 0 && m_nSelPaintPos < GetPaintCount()) {
        CGPaintData* paint = PeekPaint(m_nSelPaintPos);
        // Subtracting the hot point puts that point of the cursor at the pointer. Its z is negated
        // to give the depth.
        const float px = m_vMouse.x - paint->m_vCursorHotPoint.x,
                    py = m_vMouse.y - paint->m_vCursorHotPoint.y;
        const float pz = -paint->m_vCursorHotPoint.z;
        renderer->PushWorldMatrix();
        if (paint->m_pCursorTexture) {
            const CGRect& rc = paint->m_rcCursor;
            CGMatrix at;
            // The picture is centred on its rect. Example: a 32 by 32 rect moves the picture by
            // (16, 16) from the hot-point-adjusted pointer.
            at.SetTranslation(px + (rc.right - rc.left) / 2.0f, py + (rc.bottom - rc.top) / 2.0f, pz);
            renderer->MultiplyWorldMatrix(at);
            renderer->ApplyFixedFunctionTransforms();
            DrawPenPicture(renderer, paint->m_pCursorTexture, rc, paint->m_vCursorUV, alpha);
        }
        if (paint->m_pCursorGeometry) {
            CGMatrix at;
            at.SetTranslation(px, py, pz);
            // The world matrix is not restored between the two draws. When a texture was drawn
            // too, this translation is applied on top of the picture's translation.
            renderer->MultiplyWorldMatrix(at);
            paint->m_pCursorGeometry->SetAlpha(alpha);
            paint->m_pCursorGeometry->Render(renderer);
        }
        renderer->PopWorldMatrix();
    }
    // The outer pop pairs with the PushGameMatrix at the top of Render.
    renderer->PopWorldMatrix();
    return true;
}

SGameResources CGGamePaintingLevelObject::Resources() {
    // The host gets every geometry slot: the elements first, then four per paint in
    // PaintGeometries order. It also gets the effect and the particle instances.
    SGameResources resources{{}, {m_pPSEffect}, {&m_arrPSInstances}};
    for (uint32_t i = 0; i < m_arrElements.GetCount(); ++i)
        resources.geometries.push_back(&m_arrElements.GetAt(i)->m_pGeometry);
    for (uint32_t i = 0; i < m_arrPaints.GetCount(); ++i) {
        const std::vector<TRefPtr<CGExpSimpleGeometryR>*> slots = PaintGeometries(*m_arrPaints.GetAt(i));
        resources.geometries.insert(resources.geometries.end(), slots.begin(), slots.end());
    }
    return resources;
}

void CGGamePaintingLevelObject::PassResources(CGERenderer* renderer, int32_t kind, EGameResourceStep step) {
    TGameResourceHost::PassResources(renderer, kind, step);
    for (uint32_t i = 0; i < m_arrPaints.GetCount(); ++i) {
        // Cursor textures are reloaded on every recreate pass, but freed only for the managed
        // resource kind.
        if (step == EGameResourceStep::Recreate) LoadCursor(m_arrPaints.GetAt(i));
        if (step == EGameResourceStep::Free && kind == kMiniGameManagedResources)
            m_arrPaints.GetAt(i)->ReleaseCursor();
    }
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGamePaintingLevelObject)

void CGGamePaintingLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The level and state records share one layout. The state record leaves out the effect and all
    // geometries, and writes the paint count straight after the element count.
    WriteFixedGameHead(w, kRecordVersion);
    w.WriteUInt32(m_dwDefaultColor);
    // The wrong count is stored, so a loaded puzzle resumes with the same number of elements left
    // to fix.
    w.WriteInt32(m_nWrongElementsCount);
    if (!state) WriteGameEffect(w, m_pPSEffect);
    w.WriteString(m_strSndFilename);
    w.WriteInt32(GetElementCount());
    if (state) w.WriteInt32(GetPaintCount());
    for (uint32_t i = 0; i < m_arrElements.GetCount() && w.Ok(); ++i) {
        CGPaintingElement* element = m_arrElements.GetAt(i);
        // This is an element's presence word. ReadGame reads it and ignores its value.
        w.WriteInt32(1);
        if (!state) WriteGameGeometry(w, element->m_pGeometry, u"element geometry");
        w.WriteInt32(element->m_nPaintIndex);
        w.WriteInt32(element->m_nCurPaintIndex);
        // Only the target colour is stored. Loading gives it to both the current colour and the
        // target, so an unfinished fade ends at once.
        w.WriteUInt32(element->m_dwTargetColor);
    }
    if (!state) w.WriteInt32(GetPaintCount());
    for (uint32_t i = 0; i < m_arrPaints.GetCount() && w.Ok(); ++i) {
        CGPaintData* paint = m_arrPaints.GetAt(i);
        w.WriteInt32(state ? 1 : kPaintVersion);
        if (!state) {
            WriteGameGeometry(w, paint->m_pPaintNormalGeometry, u"paint geometry");
            WriteGameGeometry(w, paint->m_pPaintOverGeometry, u"paint geometry");
            WriteGameGeometry(w, paint->m_pPaintSelectGeometry, u"paint geometry");
        }
        w.WriteString(paint->m_strCursorFilename);
        w.WriteUInt32(paint->m_dwColor);
        w.WriteVec3(paint->m_vCursorHotPoint);
        w.WriteInt32(paint->m_nPaintIndex);
        if (!state) WriteGameGeometry(w, paint->m_pCursorGeometry, u"paint geometry");
    }
}

void CGGamePaintingLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                         CGSndManager* sound, bool createResources) {
    // Everything is cleared before reading. Any read failure clears it all again at the end, so a
    // failed read leaves an empty puzzle and not a partial one.
    ReleaseAll();
    ReadFixedGameHead(r);
    m_dwDefaultColor = r.ReadUInt32();
    m_nWrongElementsCount = r.ReadInt32();
    if (!state)
        m_pPSEffect = TRefPtr<CParticleSystem>::Adopt(ReadGameEffect(r, renderer, createResources, false));
    r.ReadString(m_strSndFilename);
    // The count is checked against the least number of bytes one element takes in this kind of
    // record.
    const int32_t elements = r.ReadListCount(state ? kElementStateBytes : kElementBytes);
    // In state records the paint count comes before the element list, so it is read here. Level
    // records hold it after the element list.
    const int32_t statePaints = state ? r.ReadListCount(kPaintStateBytes) : 0;
    for (int32_t i = 0; i < elements && r.Ok(); ++i) {
        auto element = TRefPtr<CGPaintingElement>::Adopt(new CGPaintingElement());
        r.ReadInt32();
        if (!state)
            ReadGameGeometry(r, &element->m_pGeometry, renderer, createResources, u"element geometry");
        element->m_nPaintIndex = r.ReadInt32();
        element->m_nCurPaintIndex = r.ReadInt32();
        element->m_dwTargetColor = element->m_dwCurColor = r.ReadUInt32();
        // An element is appended only while the reader is still OK. A failed append marks the
        // reader as failed.
        if (r.Ok() && !m_arrElements.AppendRef(element.Get())) r.Fail(u"element");
    }
    const int32_t paints = state ? statePaints : r.ReadListCount(kPaintBytes);
    for (int32_t i = 0; i < paints && r.Ok(); ++i) {
        auto paint = TRefPtr<CGPaintData>::Adopt(new CGPaintData());
        const int32_t version = r.ReadInt32();
        if (!state) {
            ReadGameGeometry(r, &paint->m_pPaintNormalGeometry, renderer, createResources, u"paint geometry");
            if (r.Ok())
                ReadGameGeometry(r, &paint->m_pPaintOverGeometry, renderer, createResources,
                                 u"paint geometry");
            if (r.Ok())
                ReadGameGeometry(r, &paint->m_pPaintSelectGeometry, renderer, createResources,
                                 u"paint geometry");
        }
        r.ReadString(paint->m_strCursorFilename);
        paint->m_dwColor = r.ReadUInt32();
        paint->m_vCursorHotPoint = r.ReadVec3();
        paint->m_nPaintIndex = r.ReadInt32();
        // Only level records carry a cursor geometry, and only from paint version 2.
        if (!state && version >= 2 && r.Ok())
            ReadGameGeometry(r, &paint->m_pCursorGeometry, renderer, createResources, u"paint geometry");
        if (r.Ok() && !m_arrPaints.AppendRef(paint.Get())) r.Fail(u"paint");
    }
    if (!r.Ok()) {
        ReleaseAll();
        return;
    }
    // Services are set only when a sound manager is given. The sound and every cursor are loaded
    // either way.
    if (sound) SetServices(renderer, sound);
    LoadSounds();
    for (uint32_t i = 0; i < m_arrPaints.GetCount(); ++i)
        LoadCursor(m_arrPaints.GetAt(i));
    // Level loads select the first paint. State loads leave the selection as it is here.
    if (!state) TakeFirstPaint();
}

bool CGGamePaintingLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    // The second stream holds what the state record leaves out: the effect, then each element's
    // presence word and geometry, then each paint's presence word and its normal, over, select and
    // cursor geometries. LoadState reads them back in the same order.
    return WriteStateStream(second, RecordNames().szSaveState, [&](CGRecordWriter& s) {
        WriteGameEffect(s, m_pPSEffect);
        for (uint32_t i = 0; i < m_arrElements.GetCount() && s.Ok(); ++i) {
            s.WriteInt32(1);
            WriteGameGeometry(s, m_arrElements.GetAt(i)->m_pGeometry, u"element geometry");
        }
        for (uint32_t i = 0; i < m_arrPaints.GetCount() && s.Ok(); ++i) {
            CGPaintData* paint = m_arrPaints.GetAt(i);
            s.WriteInt32(1);
            for (CGExpSimpleGeometryR* g : {paint->m_pPaintNormalGeometry, paint->m_pPaintOverGeometry,
                                            paint->m_pPaintSelectGeometry, paint->m_pCursorGeometry})
                WriteGameGeometry(s, g, u"paint geometry");
        }
    });
}

bool CGGamePaintingLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                          CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    // Without an open second stream, the base load is enough and the current geometries stay.
    if (!second || !second->IsOpen()) return true;
    CGRecordReader s(*second, RecordNames().szLoadState);
    // The old effect is released before the new one is read.
    m_pPSEffect = nullptr;
    m_pPSEffect = TRefPtr<CParticleSystem>::Adopt(ReadGameEffect(s, renderer, flag != 0, false));
    for (uint32_t i = 0; i < m_arrElements.GetCount() && s.Ok(); ++i) {
        s.ReadInt32();
        ReadGameGeometry(s, &m_arrElements.GetAt(i)->m_pGeometry, renderer, flag != 0, u"element geometry");
    }
    for (uint32_t i = 0; i < m_arrPaints.GetCount() && s.Ok(); ++i) {
        CGPaintData* paint = m_arrPaints.GetAt(i);
        s.ReadInt32();
        for (TRefPtr<CGExpSimpleGeometryR>* slot :
             {&paint->m_pPaintNormalGeometry, &paint->m_pPaintOverGeometry, &paint->m_pPaintSelectGeometry,
              &paint->m_pCursorGeometry})
            if (s.Ok()) ReadGameGeometry(s, slot, renderer, flag != 0, u"paint geometry");
        // The cursor texture is reloaded from the file name that the state record restored.
        LoadCursor(paint);
    }
    if (!s.Ok()) {
        ReleaseAll();
        return false;
    }
    // Every successful state load selects the first paint again.
    TakeFirstPaint();
    return true;
}

// ---- The arrays ----

namespace {
bool IsPaints(const char16_t* name) {
    return ParamNamesEqual(name, u"m_arrPaints");
}
} // namespace

std::vector<SMiniGameArray> CGGamePaintingLevelObject::EditArrays() {
    // The names match the EPT_ARRAY rows in s_paramRows, so the editor can find both arrays.
    return {MiniGameArray(u"m_arrElements", m_arrElements), MiniGameArray(u"m_arrPaints", m_arrPaints)};
}

bool CGGamePaintingLevelObject::ClearArray(const char16_t* name) {
    // The hovered paint is dropped before the paints are cleared, so no removed paint stays
    // hovered.
    if (IsPaints(name)) DropHoveredPaint();
    return CGMiniGameLevelObject::ClearArray(name);
}

// ---- Properties ----

constinit const CGParamRow CGGamePaintingLevelObject::s_paramRows[] = {
    ParamSection(u"Painting Game"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGamePaintingLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGamePaintingLevelObject::m_rcGame>(),
    ParamRow(u"m_dwDefaultColor", EPT_COLOR, u"Default Color")
        .Member<&CGGamePaintingLevelObject::m_dwDefaultColor>(),
    ParamRow(u"m_arrElements", EPT_ARRAY, u"Elements"),
    ParamRow(u"m_arrPaints", EPT_ARRAY, u"Paints"),
    ParamRow(u"m_pPSEffect", EPT_OBJECT, u"PS Effect")
        .ObjectClass(1)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGGamePaintingLevelObject*>(self)->m_pPSEffect;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            // The object is taken as a particle system and handed to SetPSEffect. The setter
            // always reports success.
            static_cast<CGGamePaintingLevelObject*>(self)->SetPSEffect(static_cast<CParticleSystem*>(object));
            return true;
        }),
    MiniGameSoundRow<&CGGamePaintingLevelObject::m_strSndFilename>(u"m_strSndFilename", u"Sound Effect"),
    MiniGameCommandRow<&CGGamePaintingLevelObject::Start>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGGamePaintingLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamRow(u"m_nWrongElementsCount", EPT_INT, u"Wrong Elements[Read Only]")
        .Member<&CGGamePaintingLevelObject::m_nWrongElementsCount>()
        .ReadOnly(),
    HelpTextRow<kHelpText>(u"Minigame Help"),
    ParamSectionEnd(u"__Painting Game"),
};
// The table is chained to CGLevelObject's table.
constinit const CGParamTable CGGamePaintingLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
