// DI20::CGTextMovieLayer (layer type 1): localised text under the leaf transform. Its string IDs
// are looked up in the movie's tables and word-wrapped to the text area's width only when the
// texts are refreshed; drawing uses the prepared lines, centred in the area, in the font colour
// with its alpha scaled by the layer's alpha and a black outline.
//
// Record after the common one: int32 3, the five leaf values, 5 f32 text area, font name, u32
// colour, u32 flags, u8 draw rect, (version 2 only) u8 viewport space, u32 n, n string IDs.
// m_nVisible is stored and driven but not consulted when drawing: stored movies rely on that.
#pragma once

#include "engine/movie/leaf_movie_layer.h"
#include "engine/render/text_block.h"
#include "engine/render/text_flags.h"

namespace DI20 {

class CGTextMovieLayer : public CGLeafMovieLayer {
public:
    CGTextMovieLayer();

    int32_t GetClassID() override { return 522; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    void Clear() override;
    // Clone: without the string IDs; the copy's text stays empty until its texts are refreshed.
    DI20_MOVIE_LAYER_RECORD_OVERRIDES;
    // Inside a parent layer the parent's alpha x m_fAlpha x the content alpha; m_fAlpha at the top.
    float GetAlpha() override { return LeafAlpha(m_fContentAlpha); }
    // Takes the font, then looks up and wraps every string ID.
    void RefreshTexts() override;
    void SetContentAlpha(float alpha) override { m_fContentAlpha = alpha; }
    void SetContentColor(uint32_t argb) override { m_dwFontColor = argb; }
    // HitTest: inside the text area under the local matrix; depth = the area's z + m_vPos.z.
    // GetBoundingRect: the text area as stored.
    DI20_MOVIE_LAYER_DRAW_OVERRIDES;

    // Releases the held font and takes the movie's font of m_strFontName (borrowed answer).
    virtual CGImgFontR* RefreshFont();

    const CGTextBlock& GetTextBlock() const { return m_textBlock; }
    float GetContentAlpha() const { return m_fContentAlpha; }

    CGStringArray m_arrStrIDList;
    CGString m_strFontName;
    CGRect m_rcTextArea;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 0;
    bool m_blDrawRect = false;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGTextMovieLayer() override;

private:
    // Matrices set: the frame and the lines.
    void DrawText(CGERenderer* renderer);

    TRefPtr<CGImgFontR> m_pFont;
    CGTextBlock m_textBlock;
    float m_fContentAlpha = 1.0f;
};

// Before text is drawn under the matrices set: the fixed-function transforms loaded, the depth
// test off and, when asked, the area outlined in white.
void BeginTextDraw(CGERenderer* renderer, const CGRect& area, bool drawRect);

// Property rows the text and subtitles layers (and the subtitles' styles) share.
namespace text_rows {
// "m_dwFontColor": four floats in the protocol, ARGB in storage.
template <class T>
constexpr CGParamRow FontColor(const char16_t* caption) {
    return ParamRow(u"m_dwFontColor", EPT_COLOR, caption)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CGColor*>(out) = ARGBToColor4f(static_cast<T*>(self)->m_dwFontColor);
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<T*>(self)->m_dwFontColor = Color4fToARGB(*static_cast<const CGColor*>(value));
            return true;
        });
}
// "m_rcTextArea": a change lays the texts out again.
template <class T>
constexpr CGParamRow TextArea() {
    return ParamRow(u"m_rcTextArea", EPT_RECT, u"Text area rect")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CGRect*>(out) = static_cast<T*>(self)->m_rcTextArea;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<T*>(self)->m_rcTextArea = *static_cast<const CGRect*>(value);
            static_cast<T*>(self)->RefreshTexts();
            return true;
        });
}
// "m_dwFontTextParams": the GUI text flags; a change lays the texts out again.
template <class T>
constexpr CGParamRow Anchors() {
    return ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Text anchors")
        .Flags(kTextFlagNames, kTextFlagValues)
        .Get([](CEditParams* self, void* out) {
            *static_cast<int32_t*>(out) = static_cast<int32_t>(static_cast<T*>(self)->m_dwFontTextParams);
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<T*>(self)->m_dwFontTextParams =
                static_cast<uint32_t>(*static_cast<const int32_t*>(value));
            static_cast<T*>(self)->RefreshTexts();
            return true;
        });
}
} // namespace text_rows

// Registers layer type 1.
void RegisterTextMovieLayerType();

} // namespace DI20
