// The speech-balloon frame that balloon messages and balloon containers draw around a rectangle:
// a middle, four edges, four corners, an optional appendix (the pointer) on one of eight half
// sides, optional ornaments at the middle of the top and bottom edges and optional extra corners.
// Every piece is a tile of one texture cut into a 4 x 4 grid of squares of the tile size, tiled
// (never stretched) over its rectangle. Both controls hold the settings below under the same
// property names.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/param_rows.h"
#include "engine/gui/gui_record_parts.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGERTexture;
class CGUIControl3;
class CGRecordReader;
class CGRecordWriter;

// Appendix types: "None" 0, then "Left-Top" .. "Bottom-Right" 1-8.
inline constexpr int32_t kGUIAppendixTypeCount = 9;
extern const char16_t* const g_szGUIAppendixNames[kGUIAppendixTypeCount];
extern const int32_t g_nGUIAppendixValues[kGUIAppendixTypeCount];
extern const char16_t* const g_szGUITileSizeNames[4];
extern const int32_t g_nGUITileSizeValues[4];

// Receives the pieces of a frame: a rectangle and the texture coordinates of its tile (u0, v0 at
// the top left), in one colour. False stops the drawing.
class IGUIBalloonPieceSink {
public:
    virtual bool AddPiece(const CGRect& rect, float u0, float v0, float u1, float v1, uint32_t colour) = 0;

protected:
    ~IGUIBalloonPieceSink() = default;
};

// The most pieces one rectangle is cut into; the rest is left out with a log line.
inline constexpr int64_t kGUIMaxBalloonPieces = 65536;

class CGUIBalloonFrame {
public:
    CGUIBalloonFrame();
    ~CGUIBalloonFrame();
    CGUIBalloonFrame(const CGUIBalloonFrame&) = delete;
    CGUIBalloonFrame& operator=(const CGUIBalloonFrame&) = delete;

    // Releases the held texture, then loads m_strTexName from the data folder as a shared ARGB
    // texture and keeps its level-0 size; a failed load keeps no texture and the last size.
    void ReloadTexture(CGERenderer* renderer);
    void ReleaseTexture();
    CGERTexture* PeekTexture() const { return m_pTexture; }
    float GetTexWidth() const { return m_fTexWidth; }
    float GetTexHeight() const { return m_fTexHeight; }
    // The settings that the controls' Clear resets (the texture is released).
    void ResetSettings();
    // Every setting, the texture (shared) and its size.
    void CopyFrameFrom(const CGUIBalloonFrame& other);

    // Record parts both controls write: the tiles (delay, tile size, texture name, extra corners),
    // the appendix, and the middle ornaments.
    void WriteTiles(CGRecordWriter& w) const;
    void ReadTiles(CGRecordReader& r);
    void WriteAppendix(CGRecordWriter& w) const;
    void ReadAppendix(CGRecordReader& r);
    void WriteCenters(CGRecordWriter& w) const;
    void ReadCenters(CGRecordReader& r);

    // Gives the sink every piece of the frame around rect: middle in back, the rest in border.
    void ForEachPiece(const CGRect& rect, uint32_t back, uint32_t border, IGUIBalloonPieceSink& sink) const;
    // Fills a rectangle with copies of one tile; false when the sink stopped.
    bool DrawTiles(const CGRect& rect, int32_t column, int32_t row, uint32_t colour, bool mirrorX,
                   bool mirrorY, IGUIBalloonPieceSink& sink) const;
    // Pushes the world matrix with the owner's local matrix (the caller pops it) and draws the frame
    // around rect with the alpha in the renderer's dynamic vertex buffer.
    void Draw(CGERenderer* renderer, const CGUIControl3& owner, const CGRect& rect, float alpha) const;

    CGString m_strTexName;
    int32_t m_nTileSize = 32;
    uint32_t m_dwBackColor = 0xFFFFFFFFu;
    uint32_t m_dwBorderColor = 0xFFFFFFFFu;
    float m_fBorderMarginH = 0.0f;
    float m_fBorderMarginV = 0.0f;
    bool m_blFullScreenRect = true;
    bool m_blEnableAddCorner = false;
    int32_t m_nAddCornerDX = 0;
    int32_t m_nAddCornerDY = 0;
    int32_t m_nAppendixType = 0;
    float m_fAppendixPos = 0.5f;
    bool m_blEnableTopCenter = false;
    bool m_blEnableBtmCenter = false;
    int32_t m_nCenterDX = 0;
    int32_t m_nCenterDY = 0;
    float m_fDelayComplete = 0.0f;

private:
    TRefPtr<CGERTexture> m_pTexture;
    float m_fTexWidth = 1.0f;
    float m_fTexHeight = 1.0f;
};

namespace gui_balloon_detail {

// The address of the frame setting M inside the control self (a C holding m_frame).
template <class C, auto M>
void* FrameMemberAddress(CEditParams* self) {
    return &(static_cast<C*>(self)->m_frame.*M);
}

} // namespace gui_balloon_detail

// A property row stored in the frame setting M of a control C (which holds a CGUIBalloonFrame
// m_frame).
template <class C, auto M>
constexpr CGParamRow BalloonFrameRow(const char16_t* name, int32_t type, const char16_t* caption) {
    using Info = param_rows_detail::TMemberOf<decltype(M)>;
    CGParamRow row = ParamRow(name, type, caption);
    row.nStorage = ParamStorageOf(static_cast<const typename Info::Type*>(nullptr));
    row.pfnMember = &gui_balloon_detail::FrameMemberAddress<C, M>;
    return row;
}

// Clamps a value set through the property protocol to 0..1 (NaN gives 0).
float ClampGUIAppendixPos(float value);

// The frame's property rows with a step of their own, for a control C that holds m_frame and
// answers LoadResources (after the texture name is set) and OnFrameMarginChanged (after a margin
// is set); the runs below list them with the plain rows.
template <class C>
struct TBalloonFrameRows {
    template <auto M>
    static constexpr CGParamRow Row(const char16_t* name, int32_t type, const char16_t* caption) {
        return BalloonFrameRow<C, M>(name, type, caption);
    }
    template <auto M>
    static constexpr CGParamRow Margin(const char16_t* name, const char16_t* caption) {
        return Row<M>(name, EPT_FLOAT, caption).Set([](CEditParams* self, const void* value) {
            static_cast<C*>(self)->m_frame.*M = *static_cast<const float*>(value);
            static_cast<C*>(self)->OnFrameMarginChanged();
            return true;
        });
    }
    static constexpr CGParamRow DelayComplete() {
        return Row<&CGUIBalloonFrame::m_fDelayComplete>(u"m_fDelayComplete", EPT_FLOAT, u"Delay Complete");
    }
    static constexpr CGParamRow TexName() {
        return Row<&CGUIBalloonFrame::m_strTexName>(u"m_strTexName", EPT_FILE_NAME, u"Tiles texture")
            .Filter(kGUIPictureFilter)
            .Set([](CEditParams* self, const void* value) {
                static_cast<C*>(self)->m_frame.m_strTexName.Assign(*static_cast<const CGString*>(value));
                static_cast<C*>(self)->LoadResources();
                return true;
            });
    }
    static constexpr CGParamRow AppendixPos() {
        return Row<&CGUIBalloonFrame::m_fAppendixPos>(u"m_fAppendixPos", EPT_FLOAT, u"Appendix pos [0, 1]")
            .Set([](CEditParams* self, const void* value) {
                static_cast<C*>(self)->m_frame.m_fAppendixPos =
                    ClampGUIAppendixPos(*static_cast<const float*>(value));
                return true;
            });
    }
};

// The frame's rows that both balloon tables list, each run in one place: the colours and margins,
// then (after the message's own icon margin) the tiles, extra corners, appendix and ornaments.
// clang-format off
#define DI20_BALLOON_FRAME_COLOR_ROWS(C) \
    BalloonFrameRow<C, &CGUIBalloonFrame::m_dwBackColor>(u"m_dwBackColor", EPT_COLOR, u"Back color"), \
    BalloonFrameRow<C, &CGUIBalloonFrame::m_dwBorderColor>(u"m_dwBorderColor", EPT_COLOR, \
                                                           u"Border color"), \
    TBalloonFrameRows<C>::Margin<&CGUIBalloonFrame::m_fBorderMarginH>(u"m_fBorderMarginH", \
                                                                      u"Horisontal margin"), \
    TBalloonFrameRows<C>::Margin<&CGUIBalloonFrame::m_fBorderMarginV>(u"m_fBorderMarginV", \
                                                                      u"Verical margin")
#define DI20_BALLOON_FRAME_TILE_ROWS(C) \
    BalloonFrameRow<C, &CGUIBalloonFrame::m_blFullScreenRect>(u"m_blFullScreenRect", EPT_BOOL, \
                                                              u"Fullscreen rect"), \
    TBalloonFrameRows<C>::TexName(), \
    BalloonFrameRow<C, &CGUIBalloonFrame::m_nTileSize>(u"m_nTileSize", EPT_ENUM, u"TexTile size") \
        .Enum(g_szGUITileSizeNames, g_nGUITileSizeValues), \
    BalloonFrameRow<C, &CGUIBalloonFrame::m_blEnableAddCorner>(u"m_blEnableAddCorner", EPT_BOOL, \
                                                               u"Enable Add Corners"), \
    BalloonFrameRow<C, &CGUIBalloonFrame::m_nAddCornerDX>(u"m_nAddCornerDX", EPT_INT, u"Add Corner DX"), \
    BalloonFrameRow<C, &CGUIBalloonFrame::m_nAddCornerDY>(u"m_nAddCornerDY", EPT_INT, u"Add Corner DY"), \
    BalloonFrameRow<C, &CGUIBalloonFrame::m_nAppendixType>(u"m_nAppendixType", EPT_ENUM, u"Appendix type") \
        .Enum(g_szGUIAppendixNames, g_nGUIAppendixValues), \
    TBalloonFrameRows<C>::AppendixPos(), \
    BalloonFrameRow<C, &CGUIBalloonFrame::m_blEnableTopCenter>(u"m_blEnableTopCenter", EPT_BOOL, \
                                                               u"Enable Top Center"), \
    BalloonFrameRow<C, &CGUIBalloonFrame::m_blEnableBtmCenter>(u"m_blEnableBtmCenter", EPT_BOOL, \
                                                               u"Enable Bottom Center"), \
    BalloonFrameRow<C, &CGUIBalloonFrame::m_nCenterDX>(u"m_nCenterDX", EPT_INT, u"Center DX"), \
    BalloonFrameRow<C, &CGUIBalloonFrame::m_nCenterDY>(u"m_nCenterDY", EPT_INT, u"Center DY")
// clang-format on

// Sets the texture name from a plain string (the row itself takes a file name) and reloads; false
// for another property or value type.
template <class C>
bool SetBalloonTexNameFromString(C* control, const char16_t* name, const CEditParamValue& value) {
    if (!ParamNamesEqual(name, u"m_strTexName") || value.m_nType != EPT_STRING) return false;
    control->m_frame.m_strTexName.Assign(value.m_strValue);
    control->LoadResources();
    return true;
}

} // namespace DI20
