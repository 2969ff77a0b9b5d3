// DI20::CGSubtitlesMovieLayer (layer type 8): localised subtitles shown one after another in a
// text area, each for its show delay, fading in and out, optionally over a shade plane. The layer
// keeps its own clock, advanced by the chunk's updates. Entry i occupies [S(i), S(i) + D(i)) of
// that clock, D(i) its show delay and S(i) the sum of the delays before it.
//
// Phases of the current entry: 0 stopped, 1 advance (transient), 2 fading in, 3 shown, 4 fading
// out, 5 pause (delay block). A fade time of 0 or less gives a factor of 1 while fading in and 0
// at the end of fading out; every factor lies in 0..1.
//
// Record after the common one: int32 1, the ID again, the five leaf values, f32 content alpha, 5
// f32 text area, u32 flags, u8 draw rect, f32 fade in, f32 fade out, u32 present [geometry], u32
// n, n x (u32 present [subtitle]), u32 m, m x (u32 present [style]); a subtitle is int32 1, f32
// show delay, u8 delay block, int32 style, loc ID; a style int32 1, u32 colour, font name.
#pragma once

#include "engine/movie/leaf_movie_layer.h"
#include "engine/render/text_block.h"

namespace DI20 {

class CGExpSimpleGeometryR;

// A font name and colour the subtitles refer to by index; the font is resolved by the layer.
class CGTextStyle : public CEditParams {
public:
    int32_t GetClassID() override { return 0; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    virtual void Clear();
    virtual bool Save(CGFile& file);
    virtual bool Load(CGFile& file);
    // Replaces the font (null leaves the one held).
    void TakeFont(CGImgFontR* font);
    CGImgFontR* PeekFont() const { return m_pFont; }

    CGString m_strFontName;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGTextStyle() override;

private:
    TRefPtr<CGImgFontR> m_pFont;
};

class CGSubtitlesMovieLayer : public CGLeafMovieLayer {
public:
    // One entry: a string key shown with a style for its show delay, or a pause (delay block).
    class CGSubtitle : public CEditParams {
    public:
        int32_t GetClassID() override { return 0; }
        CEditParams* GetObjectPtr() override { return this; }
        const CGParamTable* GetParamTable() override { return &s_paramTable; }
        // While a delay block, the key, style and delay refuse to be set and say so in their
        // captions.
        bool SetParam(const char16_t* name, const CEditParamValue& value) override;
        const char16_t* GetParamCaption(const char16_t* name) override;
        virtual bool Save(CGFile& file);
        virtual bool Load(CGFile& file);

        CGString m_strLocID;
        int32_t m_nTextStyleIndex = 0;
        float m_fShowDelay = 5.0f;
        bool m_blDelayBlock = false;
        CGString m_strText; // resolved by RefreshTexts

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

    protected:
        ~CGSubtitle() override = default;
    };

    enum EPhase : int32_t {
        PH_STOPPED,
        PH_ADVANCE,
        PH_FADE_IN,
        PH_SHOWN,
        PH_FADE_OUT,
        PH_PAUSE
    };

    CGSubtitlesMovieLayer();

    int32_t GetClassID() override { return 523; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // "m_arrSubtitles" and "m_arrTextStyles": lists of object elements; adding appends a default
    // entry.
    DI20_EDIT_PARAM_LIST_OVERRIDES;

    void Clear() override;
    // Clone: without subtitles and styles.
    DI20_MOVIE_LAYER_RECORD_OVERRIDES;
    float GetAlpha() override { return LeafAlpha(m_fContentAlpha); }
    void RefreshTexts() override;
    void SetContentAlpha(float alpha) override;
    void SetContentColor(uint32_t argb) override;
    bool SeekTime(float t) override;
    // HitTest: inside the text area as stored; the depth is not written.
    DI20_MOVIE_LAYER_DRAW_OVERRIDES;
    void Update(float dt) override;
    // CreateResources: restarts the sequence and refreshes the texts; the shade plane's outcome.
    DI20_MOVIE_LAYER_RESOURCE_OVERRIDES;

    virtual void RefreshFonts();
    virtual bool Restart();
    virtual bool SelectSubtitle(int32_t index);
    virtual int32_t GetSubtitlePhase(float t, int32_t index);
    virtual int32_t SetPhase(int32_t phase, float t);
    virtual float GetTotalLength();
    virtual float GetShowDelay(int32_t index);
    virtual const char16_t* GetLocID(int32_t index);
    virtual const char16_t* GetText(int32_t index);
    virtual bool IsDelayBlock(int32_t index);
    virtual int32_t GetSubtitleCount() { return static_cast<int32_t>(m_arrSubtitles.GetCount()); }
    virtual void MoveSubtitle(int32_t from, int32_t to);
    // A new reference, or null.
    virtual CGSubtitle* GetSubtitle(int32_t index);
    virtual bool AddSubtitle(CGSubtitle* subtitle);
    virtual bool RemoveSubtitleAt(int32_t index);

    bool AddTextStyle(CGTextStyle* style) { return style && m_arrTextStyles.AppendRef(style); }
    void SetShadePlane(CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekShadePlane() const { return m_pShadePlaneGeom; }
    const CGTextBlock& GetTextBlock() const { return m_textBlock; }
    int32_t GetPhase() const { return m_nPhase; }
    int32_t GetCurrentIndex() const { return m_nCurrent; }
    float GetFadeFactor() const { return m_fFade; }
    float GetTimeInEntry() const { return m_fTimeInEntry; }

    CGRect m_rcTextArea = {-16.0f, -16.0f, 16.0f, 16.0f, 0.0f};
    uint32_t m_dwFontTextParams = 0;
    bool m_blDrawRect = false;
    float m_fTimeFadeIn = 0.5f;
    float m_fTimeFadeOut = 0.5f;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSubtitlesMovieLayer() override;

private:
    CGSubtitle* PeekSubtitle(int32_t index) const;
    // Runs f on the list behind an array property name; `none` for other names.
    template <class R, class F>
    R WithArray(const char16_t* name, R none, F f);
    CGTextStyle* PeekStyle(const CGSubtitle& subtitle) const;
    // Lays the entry's text out with its style's font (nothing for a pause or without a font).
    void LayOut(const CGSubtitle& subtitle);
    void Draw(CGERenderer* renderer, float alpha);

    TRefPtr<CGExpSimpleGeometryR> m_pShadePlaneGeom;
    TRefArray<CGSubtitle> m_arrSubtitles;
    TRefArray<CGTextStyle> m_arrTextStyles;
    CGTextBlock m_textBlock;
    float m_fContentAlpha = 1.0f;
    float m_fTotalTime = 0.0f;
    float m_fTimeInEntry = 0.0f;
    int32_t m_nCurrent = 0;
    float m_fFade = 0.0f;
    int32_t m_nPhase = PH_ADVANCE;
};

// Registers layer type 8.
void RegisterSubtitlesMovieLayerType();

} // namespace DI20
