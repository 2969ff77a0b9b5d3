/*
 * Draws a bar rectangle filled to a fraction. ComputeGUIProgressFill cuts the bar and its texture
 * coordinates to the current fill along one of six directions. Render draws that part in the fill
 * colour over the texture, plus an optional frame around the whole bar. UpdateTexCoords turns the
 * texture's pixel rectangle (x, y, width, height) into normalised coordinates, so it runs whenever
 * the texture or that rectangle changes. SetCurFillPercent clamps the fill to the fill range; the
 * editor row and the DoFill and Reset commands all go through it.
 */
#include "engine/gui/gui_progress_bar.h"

#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <cmath>

namespace DI20 {

namespace {

constexpr int32_t kProgressBlockVersion = 1;
const char16_t* const kModeNames[6] = {u"LeftToRight", u"RightToLeft", u"TopToBottom",
                                       u"BottomToTop", u"CenterToLR",  u"CenterToTB"};
// The values match the GUI_PROGRESS_* constants, index for index with the names.
const int32_t kModeValues[6] = {0, 1, 2, 3, 4, 5};

CGUIProgressBar3* Self(CEditParams* self) {
    return static_cast<CGUIProgressBar3*>(self);
}

float Whole(float v) {
    // Drops the fraction through TruncToInt32. Every bar and fill edge is made whole this way.
    return static_cast<float>(TruncToInt32(v));
}

float Divisor(float extent) {
    // Extents within 0.00001 of zero become 1. A degenerate bar is then divided by 1 rather than
    // by zero when shares of it are taken.
    return std::fabs(extent) <= 0.00001f ? 1.0f : extent;
}

float Mix(float k, float from, float to) {
    // A linear blend: k = 0 gives from, and k = 1 gives to.
    return (1.0f - k) * from + k * to;
}

// One axis of the shown part: low..high (size extent) cut to the fraction f from the low edge (or
// from the high edge), the moved edge whole, and its texture coordinate moved along full0..full1
// by the part's share of the extent.
void CutAxis(bool fromHigh, float low, float high, float extent, float f, float full0, float full1,
             float& partLow, float& partHigh, float& uv0, float& uv1) {
    // From the high edge only partLow moves, and partHigh keeps the value the caller set. Example:
    // bar 0..100 with f = 0.25 gives partLow = 75 and a share of 0.25, so uv0 = 0.75 * full1 +
    // 0.25 * full0, which is 0.75 for full coordinates 0..1.
    if (fromHigh) {
        partLow = Whole(high - extent * f);
        uv0 = Mix((partHigh - partLow) / extent, full1, full0);
    } else {
        // From the low edge only partHigh moves. Example: bar 0..100 with f = 0.25 gives partHigh
        // = 25, so uv1 = 0.75 * full0 + 0.25 * full1. The share uses the made-whole edge, so the
        // texture matches the drawn pixels.
        partHigh = Whole(low + extent * f);
        uv1 = Mix((partHigh - partLow) / extent, full0, full1);
    }
}

} // namespace

bool ComputeGUIProgressFill(int32_t mode, const CGRect& bar, float f, const float fullUV[4], CGRect& rect,
                            float uv[4]) {
    // The bar's corners are made whole first, and the extents come from those corners. rect and uv
    // start as the whole bar and the full coordinates, so each mode only overwrites the edges it
    // cuts. f is used as given; SetCurFillPercent is what keeps it in range.
    const CGRect b{Whole(bar.left), Whole(bar.top), Whole(bar.right), Whole(bar.bottom), bar.z};
    const float w = Divisor(b.right - b.left);
    const float h = Divisor(b.bottom - b.top);
    rect = b;
    for (int i = 0; i < 4; ++i)
        uv[i] = fullUV[i];
    const float cx = (b.left + b.right) * 0.5f;
    const float cy = (b.top + b.bottom) * 0.5f;
    switch (mode) {
        case GUI_PROGRESS_LEFT_TO_RIGHT:
        case GUI_PROGRESS_RIGHT_TO_LEFT:
            CutAxis(mode == GUI_PROGRESS_RIGHT_TO_LEFT, b.left, b.right, w, f, fullUV[0], fullUV[2],
                    rect.left, rect.right, uv[0], uv[2]);
            break;
        case GUI_PROGRESS_TOP_TO_BOTTOM:
        case GUI_PROGRESS_BOTTOM_TO_TOP:
            CutAxis(mode == GUI_PROGRESS_BOTTOM_TO_TOP, b.top, b.bottom, h, f, fullUV[1], fullUV[3], rect.top,
                    rect.bottom, uv[1], uv[3]);
            break;
        case GUI_PROGRESS_CENTER_TO_LR: {
            // The centre modes grow the fill both ways from the middle and set z to 0 instead of
            // the bar's z. Example: bar -128..128 with f = 0.5 gives w = 256 and rect -64..64. k
            // is then 128 / 256 = 0.5, so each u lies halfway between the centre coordinate and
            // its full edge.
            rect = CGRect{Whole(cx - w * f * 0.5f), Whole(cy - h * 0.5f), Whole(cx + w * f * 0.5f),
                          Whole(cy + h * 0.5f), 0.0f};
            // k is the drawn share after the edges are made whole, so the texture follows the
            // whole-pixel edges.
            const float k = (rect.right - rect.left) / w;
            const float c = (fullUV[0] + fullUV[2]) * 0.5f;
            uv[0] = Mix(k, c, fullUV[0]);
            uv[2] = Mix(k, c, fullUV[2]);
            break;
        }
        case GUI_PROGRESS_CENTER_TO_TB: {
            rect = CGRect{Whole(cx - w * 0.5f), Whole(cy - h * f * 0.5f), Whole(cx + w * 0.5f),
                          Whole(cy + h * f * 0.5f), 0.0f};
            const float k = (rect.bottom - rect.top) / h;
            const float c = (fullUV[1] + fullUV[3]) * 0.5f;
            uv[1] = Mix(k, c, fullUV[1]);
            uv[3] = Mix(k, c, fullUV[3]);
            break;
        }
        default:
            // An unknown mode, such as any int32 read from a record, returns false, and Render
            // then draws no fill.
            return false;
    }
    return true;
}

// ---- Properties ----

constinit const CGParamRow CGUIProgressBar3::s_paramRows[] = {
    ParamSection(u"ProgressBar properties"),
    ParamRow(u"m_rcBarRect", EPT_RECT, u"Bar Rect").Member<&CGUIProgressBar3::m_rcBarRect>(),
    ParamRow(u"m_nFillMode", EPT_ENUM, u"Fill mode")
        .Member<&CGUIProgressBar3::m_nFillMode>()
        .Enum(kModeNames, kModeValues),
    ParamRow(u"m_vFillPercentRange", EPT_FLOAT_RANGE, u"Fill % Range")
        .Member<&CGUIProgressBar3::m_vFillPercentRange>(),
    ParamRow(u"m_fCurFillPercent", EPT_FLOAT, u"Cur Fill %")
        .Get(
            [](CEditParams* self, void* out) { *static_cast<float*>(out) = Self(self)->GetCurFillPercent(); })
        .Set([](CEditParams* self, const void* value) {
            // Editor writes go through the clamp to the fill range.
            Self(self)->SetCurFillPercent(*static_cast<const float*>(value));
            return true;
        }),
    ParamRow(u"m_blShowBorder", EPT_BOOL, u"Show Border").Member<&CGUIProgressBar3::m_blShowBorder>(),
    ParamRow(u"m_dwBorderColor", EPT_COLOR, u"Border Color").Member<&CGUIProgressBar3::m_dwBorderColor>(),
    ParamRow(u"m_dwColor", EPT_COLOR, u"Fill Color").Member<&CGUIProgressBar3::m_dwColor>(),
    GUIPictureFileRow<&CGUIProgressBar3::m_strTexFilename, &CGUIProgressBar3::ReloadTexture>(
        u"m_strTexFilename", u"Texture"),
    ParamRow(u"m_rcTexCoordInPixels", EPT_INT_RECT, u"Image rect")
        .Member<&CGUIProgressBar3::m_rcTexCoordInPixels>()
        .Set([](CEditParams* self, const void* value) {
            Self(self)->m_rcTexCoordInPixels = *static_cast<const CGIntRect*>(value);
            // The texture coordinates are recomputed from the new pixel rectangle. Writing the
            // member alone would leave the old coordinates in use.
            Self(self)->UpdateTexCoords();
            return true;
        }),
    ParamSectionEnd(u"__ProgressBar properties"),
};
constinit const CGParamTable CGUIProgressBar3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

// ---- Life ----

CGUIProgressBar3::CGUIProgressBar3() {
    // The same class id is passed to CopyGUIBaseFrom in CopyFrom.
    m_nCLSID = 27;
    m_strID.Assign(u"progress_");
    m_nCtrlStateFlags |= GUI_STATE_NORMAL;
}

CGUIProgressBar3::~CGUIProgressBar3() {
    CGUIProgressBar3::Clear();
}

void CGUIProgressBar3::Clear() {
    m_pTexture = nullptr;
    CGUIControl3::Clear();
}

CGUIControl3* CGUIProgressBar3::Clone() {
    return CloneGUIControl(this);
}

void CGUIProgressBar3::CopyFrom(const CGUIControl3* other) {
    const auto* b = CopyGUIBaseFrom<CGUIControl3>(this, other, 27);
    if (!b) return;
    // The texture is shared with the source. The copied coordinates below already match it, so
    // nothing is recomputed.
    m_pTexture.Reset(b->m_pTexture);
    m_strTexFilename.Assign(b->m_strTexFilename);
    m_nFillMode = b->m_nFillMode;
    m_rcBarRect = b->m_rcBarRect;
    m_fCurFillPercent = b->m_fCurFillPercent;
    m_vFillPercentRange = b->m_vFillPercentRange;
    for (int i = 0; i < 4; ++i)
        m_arrTexCoords[i] = b->m_arrTexCoords[i];
    m_rcTexCoordInPixels = b->m_rcTexCoordInPixels;
    m_dwColor = b->m_dwColor;
    m_dwBorderColor = b->m_dwBorderColor;
    m_blShowBorder = b->m_blShowBorder;
}

void CGUIProgressBar3::SetCurFillPercent(float value) {
    m_fCurFillPercent = value;
    if (m_fCurFillPercent < m_vFillPercentRange.fMin) m_fCurFillPercent = m_vFillPercentRange.fMin;
    // Example with the range 0..1: 1.5 becomes 1 and -0.2 becomes 0. With a reversed range of min
    // 1 and max 0, a value of 0.5 is raised to 1 and then lowered to 0.
    if (m_fCurFillPercent > m_vFillPercentRange.fMax) m_fCurFillPercent = m_vFillPercentRange.fMax;
}

bool CGUIProgressBar3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                     const char16_t* userCmd, int32_t flags) {
    // A message naming another control is refused. A null id, or an empty own ID, lets the message
    // through.
    if (ctrlId && m_strID.HasText() && m_strID.Compare(ctrlId) != 0) return false;
    if (msgId == c_nGUIMsg3_Command && (sysCmd == GUISC_DoFill || sysCmd == GUISC_Reset)) {
        // DoFill sets 1 and Reset sets 0, each then clamped. With the range 0.2..0.8, for example,
        // DoFill leaves 0.8.
        SetCurFillPercent(sysCmd == GUISC_DoFill ? 1.0f : 0.0f);
        return true;
    }
    return CGUIControl3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

// ---- Texture ----

void CGUIProgressBar3::UpdateTexCoords() {
    D3DSURFACE_DESC desc{};
    // A missing or unloaded texture, a failed level query, or a zero-size level sets all four
    // coordinates to zero, so nothing is divided by zero.
    if (!m_pTexture || !m_pTexture->IsLoaded() || !m_pTexture->GetLevelDesc(&desc) || desc.Width == 0 ||
        desc.Height == 0) {
        for (float& c : m_arrTexCoords)
            c = 0.0f;
        return;
    }
    const float w = static_cast<float>(desc.Width);
    const float h = static_cast<float>(desc.Height);
    const CGIntRect& r = m_rcTexCoordInPixels;
    m_arrTexCoords[0] = static_cast<float>(r.left) / w;
    m_arrTexCoords[1] = static_cast<float>(r.top) / h;
    // x + width is summed in 64 bits so that the int32 sum cannot overflow. Example: a 256-wide
    // texture with x = 64 and width = 128 gives u from 0.25 to 0.75.
    m_arrTexCoords[2] = static_cast<float>(static_cast<int64_t>(r.left) + r.right) / w;
    m_arrTexCoords[3] = static_cast<float>(static_cast<int64_t>(r.top) + r.bottom) / h;
}

void CGUIProgressBar3::LoadTextureFile(CGERenderer* renderer) {
    LoadGUIPicture(renderer, m_strTexFilename, m_pTexture);
    // Runs after every load attempt, so the coordinates always follow whatever texture the load
    // left.
    UpdateTexCoords();
}

void CGUIProgressBar3::ReloadTexture() {
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    // Without a manager or a renderer nothing is loaded, and the old texture and coordinates stay.
    if (manager && manager->PeekRenderer()) LoadTextureFile(manager->PeekRenderer());
}

void CGUIProgressBar3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // Only the managed kind reloads the texture. OnFreeResources drops it for that same kind, so
    // the two stay paired.
    if (kind == nEDXRT_Managed && renderer) LoadTextureFile(renderer);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIProgressBar3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    // The coordinates are left as they were; the next LoadTextureFile recomputes them.
    if (kind == nEDXRT_Managed) m_pTexture = nullptr;
    return answer;
}

// ---- Drawing and geometry ----

bool CGUIProgressBar3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The control's local matrix applies for the rest of Render and is undone when the scope ends.
    const CGUILocalMatrixScope scope(renderer, this);
    const float alpha = GetWorldAlpha();
    renderer->ApplyFixedFunctionTransforms();
    // The frame surrounds the whole bar with its corners made whole. The fill passes the unrounded
    // bar, which ComputeGUIProgressFill rounds the same way.
    const CGRect whole{Whole(m_rcBarRect.left), Whole(m_rcBarRect.top), Whole(m_rcBarRect.right),
                       Whole(m_rcBarRect.bottom), m_rcBarRect.z};
    if (m_blShowBorder) renderer->DrawRectFrame(whole, MultiplyColorAlpha(m_dwBorderColor, alpha));
    CGRect fill;
    float uv[4];
    // Both colours have their alpha scaled by the control's world alpha. An unknown fill mode
    // draws only the frame.
    if (ComputeGUIProgressFill(m_nFillMode, m_rcBarRect, m_fCurFillPercent, m_arrTexCoords, fill, uv))
        renderer->DrawTexturedRect(m_pTexture, fill, MultiplyColorAlpha(m_dwColor, alpha), uv[0], uv[1],
                                   uv[2], uv[3]);
    return true;
}

bool CGUIProgressBar3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    // The hit area is the whole bar, whatever the fill.
    return HitLocalRect(m_rcBarRect, x, y, depth, visibleOnly);
}

bool CGUIProgressBar3::GetRect(CGRect& out) {
    out = LocalRectBounds(this, m_rcBarRect);
    return true;
}

// ---- Records ----

bool CGUIProgressBar3::Save(CGFile& file) {
    // The bar block follows the base control's block in the same file.
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIProgressBar3::Save");
    w.WriteInt32(kProgressBlockVersion);
    w.WriteString(m_strTexFilename);
    w.WriteRect(m_rcBarRect);
    w.WriteInt32(m_nFillMode);
    w.WriteUInt32(m_dwColor);
    w.WriteUInt32(m_dwBorderColor);
    w.WriteBool8(m_blShowBorder);
    w.WriteFloat(m_vFillPercentRange.fMin);
    w.WriteFloat(m_vFillPercentRange.fMax);
    w.WriteInt32(m_rcTexCoordInPixels.left);
    w.WriteInt32(m_rcTexCoordInPixels.top);
    w.WriteInt32(m_rcTexCoordInPixels.right);
    w.WriteInt32(m_rcTexCoordInPixels.bottom);
    return w.Ok();
}

bool CGUIProgressBar3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIProgressBar3::Load");
    // The version is read but not checked, so every record is read with the version 1 layout.
    r.ReadInt32(); // version 1
    r.ReadString(m_strTexFilename);
    m_rcBarRect = r.ReadRect();
    m_nFillMode = r.ReadInt32();
    m_dwColor = r.ReadUInt32();
    m_dwBorderColor = r.ReadUInt32();
    m_blShowBorder = r.ReadBool8();
    m_vFillPercentRange.fMin = r.ReadFloat();
    m_vFillPercentRange.fMax = r.ReadFloat();
    m_rcTexCoordInPixels.left = r.ReadInt32();
    m_rcTexCoordInPixels.top = r.ReadInt32();
    m_rcTexCoordInPixels.right = r.ReadInt32();
    m_rcTexCoordInPixels.bottom = r.ReadInt32();
    // On a failed read, the fields already read stay overwritten and no texture is loaded.
    if (!r.Ok()) return false;
    // With a renderer given, the texture loads through it. Otherwise it loads through the
    // manager's renderer, when there is one.
    if (renderer) {
        LoadTextureFile(renderer);
    } else {
        ReloadTexture();
    }
    return true;
}

} // namespace DI20
