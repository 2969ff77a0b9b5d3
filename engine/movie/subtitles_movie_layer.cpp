/*
 * Plays a subtitle track as a leaf layer. The track is a list of entries, each shown for its own
 * show delay with a localized text and a style, or a delay block that shows nothing for that time.
 * A second list of styles gives each font name and colour. Restart and SeekTime choose an entry
 * through SetPhase, and Update moves time through fade-in, shown and fade-out, going to the next
 * entry once the current delay has passed. Render multiplies the layer's alpha by that fade.
 * CreateResources restarts the track, loads fonts and texts and rebuilds the optional shade plane
 * drawn behind the text.
 */
#include "engine/movie/subtitles_movie_layer.h"

#include "engine/core/cg_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/movie/movie_chunk.h"
#include "engine/movie/text_movie_layer.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"

#include <cmath>
#include <type_traits>

namespace DI20 {

namespace {

constexpr int32_t kCentredInRect = 3;
constexpr uint32_t kOutlineColor = 0xFF000000u;

// Cast used by the row lambdas, which receive the layer as CEditParams.
CGSubtitlesMovieLayer* Subs(CEditParams* self) {
    return static_cast<CGSubtitlesMovieLayer*>(self);
}
// A fade factor in 0..1; a quotient that is not a number counts as `fallback`.
float FadeFactor(float numerator, float time, float fallback) {
    // The negated test also catches NaN: a zero, negative or NaN time returns the fallback, so a
    // fade-in time of 0 gives 1.
    if (!(time > 0.0f)) return fallback;
    const float f = numerator / time;
    if (!std::isfinite(f)) return fallback;
    // The result is clamped: 0.25 over 0.5 gives 0.5, and 0.75 over 0.5 gives 1.
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

} // namespace

// ---- Styles ----

constinit const CGParamRow CGTextStyle::s_paramRows[] = {
    ParamRow(u"m_strFontName", EPT_STRING, u"Font Name").Member<&CGTextStyle::m_strFontName>(),
    text_rows::FontColor<CGTextStyle>(u"Font Color"),
};
constinit const CGParamTable CGTextStyle::s_paramTable = ParamTable(s_paramRows, nullptr);

CGTextStyle::~CGTextStyle() = default;

void CGTextStyle::Clear() {
    m_pFont = nullptr;
}

void CGTextStyle::TakeFont(CGImgFontR* font) {
    // A null font keeps the font already held, so a failed lookup in RefreshFonts leaves the last
    // font in place.
    if (font) m_pFont.Reset(font);
}

bool CGTextStyle::Save(CGFile& file) {
    if (!file.IsOpen()) return false;
    CGRecordWriter w(file, u"CGTextStyle::Save");
    // Writes version 1, then colour, then name; Load reads in the same order and ignores the
    // version.
    w.WriteInt32(1);
    w.WriteUInt32(m_dwFontColor);
    w.WriteString(m_strFontName);
    return w.Ok();
}

bool CGTextStyle::Load(CGFile& file) {
    if (!file.IsOpen()) return false;
    CGRecordReader r(file, u"CGTextStyle::Load");
    r.ReadInt32();
    m_dwFontColor = r.ReadUInt32();
    r.ReadString(m_strFontName);
    return r.Ok();
}

// ---- Subtitles ----

constinit const CGParamRow CGSubtitlesMovieLayer::CGSubtitle::s_paramRows[] = {
    ParamRow(u"m_strLocID", EPT_STRING, u"Loc ID").Member<&CGSubtitle::m_strLocID>(),
    ParamRow(u"m_nTextStyleIndex", EPT_INT, u"Text Style Index").Member<&CGSubtitle::m_nTextStyleIndex>(),
    ParamRow(u"m_fShowDelay", EPT_FLOAT, u"Show Delay").Member<&CGSubtitle::m_fShowDelay>(),
    ParamRow(u"m_blDelayBlock", EPT_BOOL, u"Delay Block").Member<&CGSubtitle::m_blDelayBlock>(),
};
constinit const CGParamTable CGSubtitlesMovieLayer::CGSubtitle::s_paramTable =
    ParamTable(s_paramRows, nullptr);

bool CGSubtitlesMovieLayer::CGSubtitle::SetParam(const char16_t* name, const CEditParamValue& value) {
    // While the entry is a delay block only the flag itself can change, so clearing the flag is
    // the way back to editing; the captions below mark the same rows.
    if (m_blDelayBlock && !ParamNamesEqual(name, u"m_blDelayBlock")) return false;
    return CEditParams::SetParam(name, value);
}

const char16_t* CGSubtitlesMovieLayer::CGSubtitle::GetParamCaption(const char16_t* name) {
    if (m_blDelayBlock) {
        if (ParamNamesEqual(name, u"m_strLocID")) return u"Loc ID(Read Only)";
        if (ParamNamesEqual(name, u"m_nTextStyleIndex")) return u"Text Style Index(Read Only)";
        if (ParamNamesEqual(name, u"m_fShowDelay")) return u"Show Delay(Read Only)";
    }
    return CEditParams::GetParamCaption(name);
}

bool CGSubtitlesMovieLayer::CGSubtitle::Save(CGFile& file) {
    if (!file.IsOpen()) return false;
    CGRecordWriter w(file, u"CGSubtitle::Save");
    // The text is not written; RefreshTexts rebuilds it from the loc ID.
    w.WriteInt32(1);
    w.WriteFloat(m_fShowDelay);
    w.WriteBool8(m_blDelayBlock);
    w.WriteInt32(m_nTextStyleIndex);
    w.WriteString(m_strLocID);
    return w.Ok();
}

bool CGSubtitlesMovieLayer::CGSubtitle::Load(CGFile& file) {
    if (!file.IsOpen()) return false;
    CGRecordReader r(file, u"CGSubtitle::Load");
    r.ReadInt32();
    m_fShowDelay = r.ReadFloat();
    m_blDelayBlock = r.ReadBool8();
    m_nTextStyleIndex = r.ReadInt32();
    r.ReadString(m_strLocID);
    return r.Ok();
}

// ---- The layer ----

constinit const CGParamRow CGSubtitlesMovieLayer::s_paramRows[] = {
    ParamSection(u"Subtitle Movie Layer"),
    leaf_rows::kPos,
    leaf_rows::kScale,
    leaf_rows::kAngleZ,
    leaf_rows::kVisible,
    leaf_rows::kAlpha,
    text_rows::TextArea<CGSubtitlesMovieLayer>(),
    text_rows::Anchors<CGSubtitlesMovieLayer>(),
    ParamRow(u"m_blDrawRect", EPT_BOOL, u"Draw rect").Member<&CGSubtitlesMovieLayer::m_blDrawRect>(),
    ParamRow(u"m_fTimeFadeIn", EPT_FLOAT, u"FadeIn").Member<&CGSubtitlesMovieLayer::m_fTimeFadeIn>(),
    ParamRow(u"m_fTimeFadeOut", EPT_FLOAT, u"FadeOut").Member<&CGSubtitlesMovieLayer::m_fTimeFadeOut>(),
    ParamRow(u"m_pShadePlaneGeom", EPT_OBJECT, u"Shade Plane Geometry")
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = Subs(self)->PeekShadePlane();
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // The value points at an object pointer; null is accepted and clears the shade plane.
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            // Any other class is refused, and the current plane stays.
            if (object && object->GetClassID() != CGExpSimpleGeometryR::kClassID) return false;
            Subs(self)->SetShadePlane(static_cast<CGExpSimpleGeometryR*>(object));
            return true;
        }),
    ParamRow(u"m_arrSubtitles", EPT_ARRAY, u"Subtitles Array"),
    ParamRow(u"m_arrTextStyles", EPT_ARRAY, u"Text Styles Array"),
    ParamRow(u"SubLength", EPT_FLOAT, u"Subtitles Length(Read Only)")
        .ReadOnly()
        .Get([](CEditParams* self, void* out) { *static_cast<float*>(out) = Subs(self)->GetTotalLength(); }),
    ParamSectionEnd(u"__Subtitle Movie Layer"),
};
// The parent table is CGMovieLayer's; the leaf rows are listed in this table directly.
constinit const CGParamTable CGSubtitlesMovieLayer::s_paramTable =
    ParamTable(s_paramRows, &CGMovieLayer::s_paramTable);

CGSubtitlesMovieLayer::CGSubtitlesMovieLayer() : CGLeafMovieLayer(MLT_SUBTITLES) {
    m_strID.Assign(u"subtitles_");
    m_arrSubtitles.SetGrowStep(8);
    m_arrTextStyles.SetGrowStep(8);
}

CGSubtitlesMovieLayer::~CGSubtitlesMovieLayer() {
    m_pShadePlaneGeom = nullptr;
    m_arrSubtitles.ReleaseAll();
    m_arrTextStyles.ReleaseAll();
}

void CGSubtitlesMovieLayer::SetShadePlane(CGExpSimpleGeometryR* geometry) {
    m_pShadePlaneGeom.Reset(geometry);
}

void CGSubtitlesMovieLayer::Clear() {
    const TRefPtr<CGMovieLayer> self(this);
    m_pShadePlaneGeom = nullptr;
    m_textBlock.Clear();
    m_arrSubtitles.ReleaseAll();
    for (uint32_t i = 0; i < m_arrTextStyles.GetCount(); ++i)
        if (CGTextStyle* style = m_arrTextStyles.GetAt(i)) style->Clear();
    m_arrTextStyles.ReleaseAll();
    CGLeafMovieLayer::Clear();
}

CGMovieLayer* CGSubtitlesMovieLayer::Clone() {
    auto* copy = new CGSubtitlesMovieLayer();
    // Copies the common and leaf state, the shade plane pointer and the text settings; the
    // subtitle and style lists of the clone start empty.
    CopyCloneInto(*copy);
    copy->SetShadePlane(m_pShadePlaneGeom);
    copy->m_fContentAlpha = m_fContentAlpha;
    copy->m_rcTextArea = m_rcTextArea;
    copy->m_dwFontTextParams = m_dwFontTextParams;
    copy->m_blDrawRect = m_blDrawRect;
    copy->m_fTimeFadeIn = m_fTimeFadeIn;
    copy->m_fTimeFadeOut = m_fTimeFadeOut;
    return copy;
}

CGSubtitlesMovieLayer::CGSubtitle* CGSubtitlesMovieLayer::PeekSubtitle(int32_t index) const {
    // A negative index, such as the -1 of a stopped track, gives null.
    return index >= 0 ? m_arrSubtitles.GetAt(static_cast<uint32_t>(index)) : nullptr;
}

CGTextStyle* CGSubtitlesMovieLayer::PeekStyle(const CGSubtitle& subtitle) const {
    const int32_t i = subtitle.m_nTextStyleIndex;
    return i >= 0 ? m_arrTextStyles.GetAt(static_cast<uint32_t>(i)) : nullptr;
}

void CGSubtitlesMovieLayer::LayOut(const CGSubtitle& subtitle) {
    // A delay block has no text, so the last layout stays; the same happens when the style or its
    // font is missing.
    if (subtitle.m_blDelayBlock) return;
    CGTextStyle* style = PeekStyle(subtitle);
    if (style && style->PeekFont()) m_textBlock.SetText(subtitle.m_strText.GetText(), style->PeekFont());
}

void CGSubtitlesMovieLayer::RefreshFonts() {
    for (uint32_t i = 0; i < m_arrTextStyles.GetCount(); ++i) {
        CGTextStyle* style = m_arrTextStyles.GetAt(i);
        if (!style) continue;
        // The style's font name is looked up again on every refresh, and the smart pointer takes
        // over the returned font.
        style->TakeFont(TRefPtr<CGImgFontR>::Adopt(GetFont(style->m_strFontName.GetText())));
    }
}

void CGSubtitlesMovieLayer::RefreshTexts() {
    RefreshFonts();
    // Lines wrap at the width of the text area: left 100 and right 500 give 400.
    m_textBlock.m_fWrapWidth = m_rcTextArea.right - m_rcTextArea.left;
    for (uint32_t i = 0; i < m_arrSubtitles.GetCount(); ++i) {
        CGSubtitle* subtitle = m_arrSubtitles.GetAt(i);
        if (subtitle) subtitle->m_strText.Assign(GetLocString(subtitle->m_strLocID.GetText()));
    }
    // Fonts and texts have changed under the current entry, so it is laid out again.
    if (CGSubtitle* current = PeekSubtitle(m_nCurrent)) LayOut(*current);
}

void CGSubtitlesMovieLayer::SetContentAlpha(float alpha) {
    m_fContentAlpha = alpha;
    // Draw overwrites the plane's alpha with the drawn alpha each time; m_fContentAlpha itself is
    // the value Save writes.
    if (m_pShadePlaneGeom) m_pShadePlaneGeom->SetAlpha(alpha);
}

void CGSubtitlesMovieLayer::SetContentColor(uint32_t argb) {
    // Only the plane is tinted; the text colour comes from the style.
    if (m_pShadePlaneGeom) m_pShadePlaneGeom->SetColor(argb);
}

// ---- The timeline ----

int32_t CGSubtitlesMovieLayer::SetPhase(int32_t phase, float t) {
    switch (phase) {
        case PH_STOPPED:
            m_fFade = 0.0f;
            m_nCurrent = -1;
            m_textBlock.ClearLines();
            m_nPhase = PH_STOPPED;
            break;
        case PH_ADVANCE:
            // Selects the next entry and picks its phase from t. If that phase is PH_ADVANCE
            // again, the call recurses: an entry with show delay 0 at t 0 is skipped. Past the
            // last entry the track stops.
            if (!SelectSubtitle(m_nCurrent + 1)) return SetPhase(PH_STOPPED, 0.0f);
            return SetPhase(GetSubtitlePhase(t, m_nCurrent), 0.0f);
        case PH_FADE_IN:
            // Entering fade-in starts the factor at 0 whatever t was; Update raises it on the next
            // frame.
            m_nPhase = phase;
            // Without a fade-in time the entry shows at once.
            m_fFade = FadeFactor(0.0f, m_fTimeFadeIn, 1.0f);
            break;
        case PH_SHOWN:
        case PH_FADE_OUT:
            // Fade-out starts fully shown; Update lowers the factor from the entry's remaining
            // time.
            m_nPhase = phase;
            m_fFade = 1.0f;
            break;
        case PH_PAUSE:
            m_nPhase = phase;
            // A delay block draws nothing, because a fade of 0 drops Render's alpha below
            // kMinDrawnAlpha.
            m_fFade = 0.0f;
            break;
        default:
            // An unknown value changes nothing and returns the current phase.
            break;
    }
    return m_nPhase;
}

int32_t CGSubtitlesMovieLayer::GetSubtitlePhase(float t, int32_t index) {
    CGSubtitle* subtitle = PeekSubtitle(index);
    if (!subtitle) return PH_ADVANCE;
    // t is stored before the delay-block test, so the time of a block also starts at t.
    m_fTimeInEntry = t;
    if (subtitle->m_blDelayBlock) return PH_PAUSE;
    const float d = subtitle->m_fShowDelay;
    // Past the delay, or with a negative or NaN t, the phase is PH_ADVANCE. With show delay 3 and
    // both fades 0.5: t 0.3 fades in, 1 is shown, 2.7 fades out and 3 moves on.
    if (!(t >= 0.0f) || t >= d) return PH_ADVANCE;
    if (t <= m_fTimeFadeIn) return PH_FADE_IN;
    if (t < d - m_fTimeFadeOut) return PH_SHOWN;
    return PH_FADE_OUT;
}

bool CGSubtitlesMovieLayer::SelectSubtitle(int32_t index) {
    CGSubtitle* subtitle = PeekSubtitle(index);
    if (!subtitle) return false;
    // The entry is laid out before m_nCurrent changes; a missing index leaves the current entry as
    // it was.
    LayOut(*subtitle);
    m_nCurrent = index;
    return true;
}

bool CGSubtitlesMovieLayer::Restart() {
    m_fTotalTime = 0.0f;
    m_fTimeInEntry = 0.0f;
    m_fFade = 0.0f;
    m_nCurrent = -1;
    // Ends on the phase of the first entry, or stopped when the list is empty.
    SetPhase(PH_ADVANCE, 0.0f);
    return true;
}

bool CGSubtitlesMovieLayer::SeekTime(float t) {
    float start = 0.0f;
    for (int32_t i = 0; i < GetSubtitleCount(); ++i) {
        const float d = GetShowDelay(i);
        // Entries lie end to end. With delays 2, 3 and 1, t 4 falls in entry 1, 2 s in. A zero
        // delay gives an empty span that never matches.
        if (start <= t && t < start + d) {
            m_fTimeInEntry = t - start;
            // Set to one before i, because PH_ADVANCE selects m_nCurrent + 1.
            m_nCurrent = i - 1;
            SetPhase(PH_ADVANCE, t - start);
            m_fTotalTime = t;
            return true;
        }
        start += d;
    }
    // A time past the total (6 for the delays above) or a negative time stops the track.
    SetPhase(PH_STOPPED, 0.0f);
    return false;
}

void CGSubtitlesMovieLayer::Update(float dt) {
    CGSubtitle* subtitle = PeekSubtitle(m_nCurrent);
    // A stopped track does not count time.
    if (!subtitle) return;
    m_fTotalTime += dt;
    m_fTimeInEntry += dt;
    const float d = subtitle->m_fShowDelay;
    // The strict test keeps the entry at exactly its delay. Beyond that, the seek carries the
    // overshoot on: 1.9 s into a first entry of 2 s, dt 0.3 seeks 2.2, which lands 0.2 s into the
    // next entry.
    if (m_fTimeInEntry > d) {
        SeekTime(m_fTotalTime);
        return;
    }
    switch (m_nPhase) {
        case PH_FADE_IN:
            // The factor rises with time in the entry: 0.2 s into a 0.5 s fade-in gives 0.4.
            m_fFade = FadeFactor(m_fTimeInEntry, m_fTimeFadeIn, 1.0f);
            if (m_fTimeInEntry > m_fTimeFadeIn) SetPhase(PH_SHOWN, 0.0f);
            break;
        case PH_SHOWN:
            if (m_fTimeInEntry > d - m_fTimeFadeOut) SetPhase(PH_FADE_OUT, 0.0f);
            break;
        case PH_FADE_OUT:
            // The factor falls with the time left: delay 3, fade-out 0.5 and 2.8 s in give 0.4.
            m_fFade = FadeFactor(d - m_fTimeInEntry, m_fTimeFadeOut, 0.0f);
            break;
        default:
            break;
    }
}

float CGSubtitlesMovieLayer::GetTotalLength() {
    float total = 0.0f;
    for (int32_t i = 0; i < GetSubtitleCount(); ++i)
        total += GetShowDelay(i);
    return total;
}

float CGSubtitlesMovieLayer::GetShowDelay(int32_t index) {
    CGSubtitle* subtitle = PeekSubtitle(index);
    return subtitle ? subtitle->m_fShowDelay : 0.0f;
}

const char16_t* CGSubtitlesMovieLayer::GetLocID(int32_t index) {
    CGSubtitle* subtitle = PeekSubtitle(index);
    return subtitle ? subtitle->m_strLocID.GetText() : nullptr;
}

const char16_t* CGSubtitlesMovieLayer::GetText(int32_t index) {
    CGSubtitle* subtitle = PeekSubtitle(index);
    return subtitle ? subtitle->m_strText.GetText() : nullptr;
}

bool CGSubtitlesMovieLayer::IsDelayBlock(int32_t index) {
    CGSubtitle* subtitle = PeekSubtitle(index);
    return subtitle && subtitle->m_blDelayBlock;
}

void CGSubtitlesMovieLayer::MoveSubtitle(int32_t from, int32_t to) {
    const int32_t last = GetSubtitleCount() - 1;
    if (from < 0 || from > last || to < 0) return;
    // A target past the end is clamped to the last entry; a bad source or a negative target does
    // nothing.
    if (to > last) to = last;
    // Adjacent swaps shift the entries in between: moving 0 to 3 in A B C D E gives B C D A E.
    for (; from < to; ++from)
        m_arrSubtitles.Swap(static_cast<uint32_t>(from), static_cast<uint32_t>(from + 1));
    for (; from > to; --from)
        m_arrSubtitles.Swap(static_cast<uint32_t>(from), static_cast<uint32_t>(from - 1));
}

CGSubtitlesMovieLayer::CGSubtitle* CGSubtitlesMovieLayer::GetSubtitle(int32_t index) {
    return index >= 0 ? m_arrSubtitles.GetRefAt(static_cast<uint32_t>(index)) : nullptr;
}

bool CGSubtitlesMovieLayer::AddSubtitle(CGSubtitle* subtitle) {
    return subtitle && m_arrSubtitles.AppendRef(subtitle);
}

bool CGSubtitlesMovieLayer::RemoveSubtitleAt(int32_t index) {
    return index >= 0 && m_arrSubtitles.RemoveRefAt(static_cast<uint32_t>(index));
}

// ---- Array properties ----

template <class R, class F>
R CGSubtitlesMovieLayer::WithArray(const char16_t* name, R none, F f) {
    // Calls f on the array the name selects. f is generic because the two arrays hold different
    // types, and any other name returns none.
    if (ParamNamesEqual(name, u"m_arrSubtitles")) return f(m_arrSubtitles);
    if (ParamNamesEqual(name, u"m_arrTextStyles")) return f(m_arrTextStyles);
    return none;
}

int32_t CGSubtitlesMovieLayer::GetArrayElementType(const char16_t* name) {
    return WithArray(name, CEditParams::GetArrayElementType(name), [](auto&) { return int32_t{EPT_OBJECT}; });
}

int32_t CGSubtitlesMovieLayer::GetArraySize(const char16_t* name) {
    return WithArray(name, CEditParams::GetArraySize(name),
                     [](auto& list) { return static_cast<int32_t>(list.GetCount()); });
}

bool CGSubtitlesMovieLayer::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    return WithArray(name, false, [&](auto& list) {
        CEditParams* item = index >= 0 ? list.GetAt(static_cast<uint32_t>(index)) : nullptr;
        if (!item) return false;
        value.SetObject(item);
        return true;
    });
}

int32_t CGSubtitlesMovieLayer::AddArrayElement(const char16_t* name) {
    return WithArray(name, int32_t{-1}, [](auto& list) {
        using T = std::remove_pointer_t<decltype(list.GetAt(0))>;
        const TRefPtr<T> item = TRefPtr<T>::Adopt(new T());
        // Returns the new index (3 when three entries were already there), or -1 when appending
        // fails.
        return list.AppendRef(item.Get()) ? static_cast<int32_t>(list.GetCount()) - 1 : -1;
    });
}

bool CGSubtitlesMovieLayer::RemoveArrayElement(const char16_t* name, int32_t index) {
    return WithArray(name, false, [&](auto& list) {
        return index >= 0 && list.RemoveRefAt(static_cast<uint32_t>(index));
    });
}

bool CGSubtitlesMovieLayer::ClearArray(const char16_t* name) {
    return WithArray(name, false, [](auto& list) {
        // Unlike Clear, this releases styles without dropping their fonts first.
        list.ReleaseAll();
        return true;
    });
}

bool CGSubtitlesMovieLayer::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    return WithArray(name, false, [&](auto& list) {
        return i >= 0 && j >= 0 && list.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    });
}

// ---- Drawing ----

void CGSubtitlesMovieLayer::Draw(CGERenderer* renderer, float alpha) {
    BeginTextDraw(renderer, m_rcTextArea, m_blDrawRect);
    // The shade plane is drawn first so the text appears over it.
    if (m_pShadePlaneGeom) {
        m_pShadePlaneGeom->SetAlpha(alpha);
        m_pShadePlaneGeom->Render(renderer);
    }
    // Render and RenderInRect return before Draw when there is no current entry, so this
    // dereference has an entry in those paths.
    CGTextStyle* style = PeekStyle(*PeekSubtitle(m_nCurrent));
    if (style && style->PeekFont()) {
        // The alpha of the style colour is scaled by the drawn alpha, the same alpha given to the
        // shade plane.
        m_textBlock.Draw(renderer, style->PeekFont(), m_rcTextArea, kCentredInRect,
                         static_cast<int32_t>(m_dwFontTextParams),
                         MultiplyColorAlpha(style->m_dwFontColor, alpha), kOutlineColor);
    }
}

bool CGSubtitlesMovieLayer::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The fade multiplies the layer alpha, so 0.8 times 0.5 draws at 0.4; a NaN also fails the
    // test below.
    const float alpha = GetAlpha() * m_fFade;
    if (!(alpha >= kMinDrawnAlpha)) return false;
    // With no current entry the call still reports success while drawing nothing.
    if (!PeekSubtitle(m_nCurrent)) return true;
    PushLocalWorld(renderer);
    Draw(renderer, alpha);
    renderer->PopWorldMatrix();
    return true;
}

bool CGSubtitlesMovieLayer::RenderInRect(CGERenderer* renderer, const CGRect& target) {
    if (!renderer) return false;
    const float alpha = GetAlpha() * m_fFade;
    if (!(alpha >= kMinDrawnAlpha)) return false;
    if (!PeekSubtitle(m_nCurrent)) return true;
    PushLocalWorldInRect(renderer, m_rcTextArea, target);
    Draw(renderer, alpha);
    renderer->PopProjectionMatrix();
    renderer->PopWorldMatrix();
    return true;
}

bool CGSubtitlesMovieLayer::HitTest(float x, float y, float&) {
    // Edges count as hits; x and y are compared with the text area as given, without a transform,
    // and the third argument is unused.
    return m_rcTextArea.left <= x && x <= m_rcTextArea.right && m_rcTextArea.top <= y &&
           y <= m_rcTextArea.bottom;
}

bool CGSubtitlesMovieLayer::GetBoundingRect(CGRect& out) {
    out = m_rcTextArea;
    return true;
}

bool CGSubtitlesMovieLayer::CreateResources(CGERenderer* renderer) {
    // Restart lays out before the texts exist; RefreshTexts then lays the current entry out again
    // with the loaded fonts and strings.
    Restart();
    RefreshTexts();
    // The result is that of rebuilding the shade plane, and false when there is none.
    return m_pShadePlaneGeom && m_pShadePlaneGeom->Rebuild(renderer);
}

void CGSubtitlesMovieLayer::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    if (m_pShadePlaneGeom) m_pShadePlaneGeom->OnCreateResources(renderer, kind);
}

void CGSubtitlesMovieLayer::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    if (m_pShadePlaneGeom) m_pShadePlaneGeom->OnReleaseResources(renderer, kind);
}

// ---- Records ----

bool CGSubtitlesMovieLayer::Save(CGFile& file) {
    if (!CGMovieLayer::Save(file)) return false;
    {
        CGRecordWriter w(file, u"CGSubtitlesMovieLayer::Save");
        w.WriteInt32(1);
        w.WriteString(m_strID);
        WriteLeafValues(w);
        w.WriteFloat(m_fContentAlpha);
        w.WriteRect(m_rcTextArea);
        w.WriteUInt32(m_dwFontTextParams);
        w.WriteBool8(m_blDrawRect);
        w.WriteFloat(m_fTimeFadeIn);
        w.WriteFloat(m_fTimeFadeOut);
        // Presence word for the shade plane; its own data follows this block.
        w.WriteUInt32(m_pShadePlaneGeom ? 1u : 0u);
        if (!w.Ok()) return false;
    }
    // The geometry writes itself to the file between the two writers.
    if (m_pShadePlaneGeom && !m_pShadePlaneGeom->SaveAsData(&file)) return false;
    CGRecordWriter w(file, u"CGSubtitlesMovieLayer::Save");
    w.WriteUInt32(m_arrSubtitles.GetCount());
    for (uint32_t i = 0; i < m_arrSubtitles.GetCount(); ++i) {
        CGSubtitle* subtitle = m_arrSubtitles.GetAt(i);
        // Each slot gets a presence word, followed by the entry's own record.
        w.WriteUInt32(subtitle ? 1u : 0u);
        if (subtitle && !subtitle->Save(file)) return false;
    }
    w.WriteUInt32(m_arrTextStyles.GetCount());
    for (uint32_t i = 0; i < m_arrTextStyles.GetCount(); ++i) {
        CGTextStyle* style = m_arrTextStyles.GetAt(i);
        w.WriteUInt32(style ? 1u : 0u);
        if (style && !style->Save(file)) return false;
    }
    return w.Ok();
}

namespace {

// Entries each behind a presence word; empty slots are skipped.
template <class T>
bool ReadPresentEntries(CGFile& file, TRefArray<T>& into) {
    CGRecordReader r(file, u"CGSubtitlesMovieLayer::Load");
    const int32_t count = ReadMovieCount(r, 4);
    if (!r.Ok()) return false;
    for (int32_t i = 0; i < count; ++i) {
        // An empty slot adds nothing, so the loaded array holds only the present entries, in
        // order.
        if (r.ReadUInt32() == 0) {
            if (!r.Ok()) return false;
            continue;
        }
        const TRefPtr<T> entry = TRefPtr<T>::Adopt(new T());
        // Each entry reads its own record from the file; a failed read or a failed append fails
        // the whole load.
        if (!entry->Load(file) || !into.AppendRef(entry.Get())) return false;
    }
    return r.Ok();
}

} // namespace

bool CGSubtitlesMovieLayer::Load(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer,
                                 CGSndManager* sound) {
    if (!CGMovieLayer::Load(file, chunk, renderer, sound)) return false;
    uint32_t present = 0;
    {
        CGRecordReader r(file, u"CGSubtitlesMovieLayer::Load");
        r.ReadInt32();
        r.ReadString(m_strID);
        ReadLeafValues(r);
        m_fContentAlpha = r.ReadFloat();
        m_rcTextArea = r.ReadRect();
        m_dwFontTextParams = r.ReadUInt32();
        m_blDrawRect = r.ReadBool8();
        m_fTimeFadeIn = r.ReadFloat();
        m_fTimeFadeOut = r.ReadFloat();
        present = r.ReadUInt32();
        if (!r.Ok()) return false;
    }
    if (present) {
        // Read only when the presence word was non-zero; geometry that cannot be read logs the
        // layer's ID and fails the load.
        const auto data = TRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(&file));
        if (!data) {
            WriteLog(u"CGSubtitlesMovieLayer::Load: the shade plane of '%s' could not be read\n",
                     m_strID.GetText());
            return false;
        }
        SetShadePlane(TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(data, renderer, false)));
    }
    // Subtitles are read before styles, the order in which Save writes them.
    return ReadPresentEntries(file, m_arrSubtitles) && ReadPresentEntries(file, m_arrTextStyles);
}

void RegisterSubtitlesMovieLayerType() {
    RegisterMovieLayerType(
        MLT_SUBTITLES, []() -> CGMovieLayer* { return new CGSubtitlesMovieLayer(); },
        u"Subtitles_Movie_Layer");
}

} // namespace DI20
