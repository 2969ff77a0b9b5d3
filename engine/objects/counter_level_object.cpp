// The counter level object.
#include "engine/objects/counter_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/events_objects.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_draw.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/render/text_flags.h"

#include <cmath>

namespace DI20 {

namespace {

// Record version for Save and SaveState. Load reads older versions field by field in
// ReadDisplayFields.
constexpr int32_t kCounterVersion = 5;
// kCounterFlags are the flags a new counter starts with. kCounterAvailable are the bits a parent
// may set or clear on it.
constexpr uint32_t kCounterFlags = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
constexpr uint32_t kCounterAvailable = EGLevObjFlags_AutoLogic | EGLevObjFlags_Visible |
                                       EGLevObjFlags_Enable | EGLevObjFlags_UILogicClick |
                                       EGLevObjFlags_UILogicDrag;

// Moves rc by (x, y). For a rectangle centred on the origin, as m_rcText is, the result is centred
// on (x, y). Example: (-20,-8,20,8) moved by (50,10) gives (30,2,70,18).
CGRect CentredOn(const CGRect& rc, float x, float y) {
    CGRect out = rc;
    out.left += x;
    out.right += x;
    out.top += y;
    out.bottom += y;
    return out;
}

} // namespace

CGCounterLevelObject::CGCounterLevelObject() {
    m_nCLSID = EGLevObjCLSID_Counter;
    m_strID.Assign(u"counter_");
    // The default separator makes a shown total read like 3/10.
    m_strSeparator.Assign(u"/");
    m_nFlags |= kCounterFlags;
    m_nAvailableFlags |= kCounterAvailable;
}

// Passes true, as CleanUp does, so the owned child is dropped with clean-up.
CGCounterLevelObject::~CGCounterLevelObject() {
    ReleaseFont();
    DropChild(true);
}

void CGCounterLevelObject::CleanUp() {
    ReleaseFont();
    DropChild(true);
    CGLevelObject::CleanUp();
}

void CGCounterLevelObject::ReleaseFont() {
    m_pFont = nullptr;
}

// ---- Value and text ----

void CGCounterLevelObject::SetValue(int32_t value) {
    // The text is built as prefix, number, suffix. Example: prefix x, value 3, total 10 and
    // separator / give x3/10 counting forward and x7/10 counting backwards. The unsigned
    // subtraction wraps instead of overflowing, so total 5 and value 7 show -2.
    m_nValue = value;
    m_strText.Assign(m_strPrefix);
    if (m_blShowTotal) {
        // Shown backwards the text is what remains of the total; the difference wraps like the
        // stored numbers do.
        const int32_t shown =
            m_blTotalForwardCounter
                ? value
                : static_cast<int32_t>(static_cast<uint32_t>(m_nTotal) - static_cast<uint32_t>(value));
        m_strText.AppendInt(shown);
        m_strText.Append(m_strSeparator);
        m_strText.AppendInt(m_nTotal);
    } else {
        m_strText.AppendInt(value);
    }
    m_strText.Append(m_strSuffix);

    // Layout is rebuilt only while a font is loaded. Without one, m_rcText and the offset keep
    // their last values, though the offset is still truncated below.
    if (m_pFont) {
        float dx = 0.0f;
        float dy = 0.0f;
        // dx and dy are the child's rectangle centre relative to its position, so the centre
        // choices follow the drawn centre. Example: rectangle (0,0,40,20) at position (10,5) gives
        // dx 10, dy 5.
        if (m_pChild) {
            CGRect rc;
            m_pChild->GetBoundingRect(&rc, false);
            CGVec3 pos;
            m_pChild->GetPos(pos);
            dx = (rc.left + rc.right) * 0.5f - pos.x;
            dy = (rc.top + rc.bottom) * 0.5f - pos.y;
        }
        const CGVec3& cp = m_vCounterPos;
        // Left and top choices use -m_vCounterPos, right and bottom choices use +m_vCounterPos,
        // and centre choices use dx or dy. An unknown type keeps the previous offset.
        switch (m_nCounterPosType) {
            case PosNone:
                m_vTextOffset = CGVec3{};
                break;
            case PosLeftTop:
                m_vTextOffset = CGVec3{-cp.x, -cp.y, 0.0f};
                break;
            case PosCenterTop:
                m_vTextOffset = CGVec3{dx, -cp.y, 0.0f};
                break;
            case PosRightTop:
                m_vTextOffset = CGVec3{cp.x, -cp.y, 0.0f};
                break;
            case PosLeftCenter:
                m_vTextOffset = CGVec3{-cp.x, dy, 0.0f};
                break;
            case PosCenter:
                m_vTextOffset = CGVec3{dx, dy, 0.0f};
                break;
            case PosRightCenter:
                m_vTextOffset = CGVec3{cp.x, dy, 0.0f};
                break;
            case PosLeftBottom:
                m_vTextOffset = CGVec3{-cp.x, cp.y, 0.0f};
                break;
            case PosCenterBottom:
                m_vTextOffset = CGVec3{dx, cp.y, 0.0f};
                break;
            case PosRightBottom:
                m_vTextOffset = CGVec3{cp.x, cp.y, 0.0f};
                break;
            default:
                break;
        }
        // The text rectangle is centred on the origin, with half sizes rounded down. Example:
        // width 41 and height 16 give (-20,-8,20,8).
        const int32_t w = m_pFont->GetTextWidth(m_strText.GetText(), m_strText.GetLength());
        const int32_t h = m_pFont->GetLineHeight();
        const float hw = std::floor(static_cast<float>(w) / 2.0f);
        const float hh = std::floor(static_cast<float>(h) / 2.0f);
        m_rcText = CGRect{-hw, -hh, hw, hh, 0.0f};
    }
    // Only clears Visible. Nothing in SetValue sets it again when the value rises.
    if (m_blInvisibleWhenZero && value <= 0) ChangeFlags(0, EGLevObjFlags_Visible);
    // Each offset is truncated toward zero, so 12.7 becomes 12 and -3.4 becomes -3, and the text
    // lands on whole coordinates.
    m_vTextOffset.x = std::trunc(m_vTextOffset.x);
    m_vTextOffset.y = std::trunc(m_vTextOffset.y);
    m_vTextOffset.z = std::trunc(m_vTextOffset.z);
}

// Without a frame nothing changes, not even the text. Otherwise the font is looked up by name
// again, its reference is adopted, and the text and layout are rebuilt from the current value.
void CGCounterLevelObject::Refresh() {
    if (!m_pFrame) return;
    ReleaseFont();
    m_pFont = TRefPtr<CGImgFontR>::Adopt(m_pFrame->GetFont(m_strFontName.GetText()));
    SetValue(m_nValue);
}

bool CGCounterLevelObject::HandleEvent(CGEvent* event) {
    // Counter events never reach the common handler. Add wraps like unsigned addition, so
    // 2147483647 + 1 gives -2147483648. Any other op code is marked processed but changes nothing.
    if (event && event->GetEventID() == EGLEID_CounterEvent) {
        auto* counter = static_cast<CGCounterEvent*>(event);
        event->SetProcessed(true);
        if (counter->m_nOpCode == CGCounterEvent::OpAdd)
            SetValue(static_cast<int32_t>(static_cast<uint32_t>(m_nValue) +
                                          static_cast<uint32_t>(counter->m_nValue)));
        else if (counter->m_nOpCode == CGCounterEvent::OpSet)
            SetValue(counter->m_nValue);
        return true;
    }
    return CGLevelObject::HandleEvent(event);
}

// ---- The child ----

void CGCounterLevelObject::TakeChild(CGLevelObject* child) {
    TakeOwnedChild(this, m_pChild, child);
}

void CGCounterLevelObject::DropChild(bool cleanUp) {
    DropOwnedChild(this, m_pChild, cleanUp);
}

CGLevelObject* CGCounterLevelObject::GetChild(int32_t index) {
    return GetOwnedChild(m_pChild, index);
}

bool CGCounterLevelObject::AddChild(CGLevelObject* child) {
    const TRefPtr<CGLevelObject> keep(child); // it may be held only by the child being replaced
    // The current child is dropped without clean-up and the layout rebuilt. A null child then ends
    // here with false.
    RemoveChildAt(0);
    if (!child) return false;
    TakeChild(child);
    Refresh();
    return true;
}

// Only index 0 can exist. The child is dropped without clean-up, then the text is laid out again
// without it.
bool CGCounterLevelObject::RemoveChildAt(int32_t index) {
    if (index != 0 || !m_pChild) return false;
    DropChild(false);
    Refresh();
    return true;
}

bool CGCounterLevelObject::RemoveChild(CGLevelObject* child) {
    if (!child || child != m_pChild) return false;
    return RemoveChildAt(0);
}

int32_t CGCounterLevelObject::IndexOfChild(CGLevelObject* child) {
    return child && child == m_pChild ? 0 : -1;
}

// ---- Geometry ----

void CGCounterLevelObject::GetWorldTransform(CGMatrix& out) {
    // The own translation is combined with the common transform, which starts from identity so an
    // unwritten result stays neutral. Scale and angle do not enter it.
    CGMatrix translation;
    translation.SetTranslation(m_vPos.x, m_vPos.y, m_vPos.z);
    CGMatrix parent = kIdentityMatrix;
    CGLevelObject::GetWorldTransform(parent);
    translation.MultiplyTo(out, parent);
}

// The own position plus the child's. Example: (100,100,0) with a child at (5,-2,1) gives
// (105,98,1).
void CGCounterLevelObject::GetPos(CGVec3& out) {
    out = m_vPos;
    if (m_pChild) {
        CGVec3 child;
        m_pChild->GetPos(child);
        out.x += child.x;
        out.y += child.y;
        out.z += child.z;
    }
}

// The point is moved by the position only. With a child only the child is tested and the text area
// is ignored. Without one the text rectangle is tested. Depth is the counter's own z, written only
// on a hit.
bool CGCounterLevelObject::HitTest(float x, float y, float* depth) {
    const float lx = x - m_vPos.x;
    const float ly = y - m_vPos.y;
    bool hit = false;
    if (m_pChild) {
        hit = m_pChild->HitTest(lx, ly, nullptr);
    } else {
        CGRect rc;
        hit = GetBoundingRect(&rc, false) && rc.Contains(lx, ly);
    }
    if (hit && depth) *depth = m_vPos.z;
    return hit;
}

// With a child, the child's rectangle is grown to take in the text rectangle placed at the child's
// centre plus m_vTextOffset. The child's result is not checked. Without a child, m_rcText is moved
// by its own centre plus the offset. The result is true whenever out is given, and world reaches
// only the child.
bool CGCounterLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    if (m_pChild) {
        CGRect child;
        m_pChild->GetBoundingRect(&child, world);
        const CGRect text = CentredOn(m_rcText, (child.left + child.right) * 0.5f + m_vTextOffset.x,
                                      (child.top + child.bottom) * 0.5f + m_vTextOffset.y);
        *out = child;
        if (text.left < out->left) out->left = text.left;
        if (text.top < out->top) out->top = text.top;
        if (text.right > out->right) out->right = text.right;
        if (text.bottom > out->bottom) out->bottom = text.bottom;
        return true;
    }
    *out = CentredOn(m_rcText, (m_rcText.left + m_rcText.right) * 0.5f + m_vTextOffset.x,
                     (m_rcText.top + m_rcText.bottom) * 0.5f + m_vTextOffset.y);
    return true;
}

// ---- Cloning ----

CGCounterLevelObject* CGCounterLevelObject::Clone() {
    // The clone shares the font object instead of loading it again and takes a clone of the child.
    // The text is copied as built, not rebuilt. The common fields come last through CopyFrom.
    CGCounterLevelObject* clone = new CGCounterLevelObject;
    AssignCloneID(clone->m_strID, m_strID);
    if (m_pChild) {
        const auto child = TRefPtr<CGLevelObject>::Adopt(m_pChild->Clone());
        if (child) clone->TakeChild(child);
    }
    clone->m_pFont = m_pFont;
    clone->m_strFontName.Assign(m_strFontName);
    clone->m_strText.Assign(m_strText);
    clone->m_strPrefix.Assign(m_strPrefix);
    clone->m_strSeparator.Assign(m_strSeparator);
    clone->m_strSuffix.Assign(m_strSuffix);
    clone->m_vCounterPos = m_vCounterPos;
    clone->m_nCounterPosType = m_nCounterPosType;
    clone->m_dwFontColor = m_dwFontColor;
    clone->m_dwFontTextParams = m_dwFontTextParams;
    clone->m_nValue = m_nValue;
    clone->m_nTotal = m_nTotal;
    clone->m_blShowTotal = m_blShowTotal;
    clone->m_blTotalForwardCounter = m_blTotalForwardCounter;
    clone->m_blInvisibleWhenZero = m_blInvisibleWhenZero;
    clone->CopyFrom(this);
    return clone;
}

// ---- Drawing and resources ----

bool CGCounterLevelObject::Render(CGERenderer* renderer) {
    // With a child, the child draws first. A second matrix then moves the origin to the centre of
    // the child's local rectangle, so the text offset is taken from there. That inner push is
    // popped before the outer one.
    if (!renderer) return false;
    const CGMatrix matrix = BuildTextMatrix(m_vPos, m_fPulseScale, m_fVibroTime);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(matrix);
    if (m_pChild) {
        m_pChild->Render(renderer);
        CGRect rc;
        m_pChild->GetBoundingRect(&rc, false);
        CGMatrix centre;
        centre.SetTranslation((rc.left + rc.right) * 0.5f, (rc.top + rc.bottom) * 0.5f, 0.0f);
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(centre);
    }
    if (m_pFont) {
        // The translation is truncated to whole units before the text draws.
        CGMatrix world = renderer->GetWorldMatrix();
        world.At(3, 0) = std::trunc(world.At(3, 0));
        world.At(3, 1) = std::trunc(world.At(3, 1));
        renderer->SetWorldMatrix(world);
        renderer->ApplyFixedFunctionTransforms();
        const CGDepthTestOff depthTestOff(renderer);
        // Text shows only for a value above 1 or with the total shown, and never with PosNone.
        // Example: a plain counter at 1 draws only its child. The colour's alpha is scaled by
        // GetAlpha() times m_fAlpha.
        if ((m_nValue > 1 || m_blShowTotal) && m_nCounterPosType != PosNone) {
            const uint32_t colour = MultiplyColorAlpha(m_dwFontColor, GetAlpha() * m_fAlpha);
            m_pFont->DrawText(renderer, m_strText.GetText(), m_strText.GetLength(), m_vTextOffset.x,
                              m_vTextOffset.y, m_vTextOffset.z, colour,
                              static_cast<int32_t>(m_dwFontTextParams));
        }
    }
    if (m_pChild) renderer->PopWorldMatrix();
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

bool CGCounterLevelObject::Save(CGFile& file) {
    // Layout: the common record, the version, the ID, the position, the child flag, the child's
    // full record, then the display fields with the total byte.
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGCounterLevelObject::Save");
    w.WriteInt32(kCounterVersion);
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    w.WriteBool32(m_pChild != nullptr);
    if (m_pChild && w.Ok() && !m_pChild->Save(file)) w.Fail(u"child record");
    WriteDisplayFields(w, true);
    return w.Ok();
}

bool CGCounterLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    // The same depth guard as for containers, so counters and containers nested in each other
    // share one count.
    CReadDepthGuard depth;
    if (depth.TooDeep(u"CGCounterLevelObject::Load", u"counters nested too deeply")) return false;
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGCounterLevelObject::Load");
    const int32_t version = r.ReadVersion(kCounterVersion);
    r.ReadString(m_strID);
    NoteNameChange();
    m_vPos = r.ReadVec3();
    const bool hasChild = r.ReadBool32();
    if (hasChild && r.Ok()) {
        const auto child = TRefPtr<CGLevelObject>::Adopt(ReadObjectFromFile(file, renderer, sound, flag));
        if (child) {
            // The old child is dropped without clean-up, and only once the new one has been read.
            DropChild(false);
            TakeChild(child);
        } else {
            // Records carry no length: what follows cannot be read.
            r.Fail(u"child record");
        }
    }
    ReadDisplayFields(r, version, true);
    // Refresh runs only after a complete read, so the font and text are rebuilt from the loaded
    // fields.
    if (!r.Ok()) return false;
    Refresh();
    return true;
}

void CGCounterLevelObject::WriteDisplayFields(CGRecordWriter& w, bool totalByte) {
    w.WriteString(m_strFontName);
    w.WriteString(m_strPrefix);
    w.WriteString(m_strSuffix);
    w.WriteVec3(m_vCounterPos);
    w.WriteInt32(m_nCounterPosType);
    w.WriteUInt32(m_dwFontColor);
    w.WriteUInt32(m_dwFontTextParams);
    w.WriteInt32(m_nValue);
    w.WriteBool8(m_blInvisibleWhenZero);
    // Readers of versions 3 and 4 get the low byte of the total. Example: 300 is written as 44
    // here and as 300 in full at the end.
    if (totalByte) w.WriteByte(static_cast<uint8_t>(m_nTotal & 0xFF));
    w.WriteString(m_strSeparator);
    w.WriteBool8(m_blShowTotal);
    w.WriteBool8(m_blTotalForwardCounter);
    w.WriteInt32(m_nTotal);
}

// Fields from later versions are read only when the record has them, and missing ones keep their
// current values. For version 5 the total byte is read and then overwritten by the full int32.
void CGCounterLevelObject::ReadDisplayFields(CGRecordReader& r, int32_t version, bool totalByte) {
    r.ReadString(m_strFontName);
    r.ReadString(m_strPrefix);
    r.ReadString(m_strSuffix);
    m_vCounterPos = r.ReadVec3();
    m_nCounterPosType = r.ReadInt32();
    m_dwFontColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadUInt32();
    m_nValue = r.ReadInt32();
    if (version >= 2) m_blInvisibleWhenZero = r.ReadBool8();
    if (version >= 3) {
        if (totalByte) m_nTotal = r.ReadByte();
        r.ReadString(m_strSeparator);
        m_blShowTotal = r.ReadBool8();
    }
    if (version >= 4) m_blTotalForwardCounter = r.ReadBool8();
    if (version >= 5) m_nTotal = r.ReadInt32();
}

// Unlike Save, the display fields come before the child flag and carry no total byte, and a
// second-stream header comes before the child's state.
bool CGCounterLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGCounterLevelObject::SaveState");
    w.WriteInt32(kCounterVersion);
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    WriteDisplayFields(w, false);
    w.WriteBool32(m_pChild != nullptr);
    WriteSecondHeader(w, second, u"CGCounterLevelObject::SaveState", {kCounterVersion});
    if (m_pChild && w.Ok() && !m_pChild->SaveState(main, second)) w.Fail(u"child state");
    return w.Ok();
}

bool CGCounterLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                     int32_t flag) {
    CReadDepthGuard depth;
    if (depth.TooDeep(u"CGCounterLevelObject::LoadState", u"counters nested too deeply")) return false;
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGCounterLevelObject::LoadState");
    r.ReadVersion(kCounterVersion);
    r.ReadString(m_strID);
    NoteNameChange();
    m_vPos = r.ReadVec3();
    // Read as the current version, since SaveState always writes that one. This makes every field
    // present.
    ReadDisplayFields(r, kCounterVersion, false);
    const bool hasChild = r.ReadBool32();
    SkipSecondHeader(r, second, u"CGCounterLevelObject::LoadState", 1);
    if (hasChild && r.Ok()) {
        const auto child =
            TRefPtr<CGLevelObject>::Adopt(ReadObjectStateFromFile(main, second, renderer, sound, flag));
        if (child) {
            DropChild(false);
            TakeChild(child);
        } else {
            r.Fail(u"child state");
        }
    }
    if (!r.Ok()) return false;
    // Font and text are rebuilt only when a second stream is open.
    if (second && second->IsOpen()) Refresh();
    return true;
}

// ---- Properties ----

namespace {

// Editor choices for m_nCounterPosType. The name at position i stores the value at position i.
constexpr const char16_t* kPosTypeNames[] = {
    u"None",   u"Left-Top",     u"Center-Top",  u"Right-Top",     u"Left-Center",
    u"Center", u"Right-Center", u"Left-Bottom", u"Center-Bottom", u"Right-Bottom"};
constexpr int32_t kPosTypeValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// CGString targets are assigned. Every other target takes a static_cast, such as the int32
// parameter stored into the uint32 m_dwFontTextParams.
void Store(CGString& to, const CGString& from) {
    to.Assign(from);
}
template <class T, class P>
void Store(T& to, const P& from) {
    to = static_cast<T>(from);
}

// Writes the member, then rebuilds the text with the current value.
template <auto M, class P>
bool SetAndRebuild(CEditParams* self, const void* value) {
    auto* counter = static_cast<CGCounterLevelObject*>(self);
    // SetValue with the stored value rebuilds the text and layout after the display field changes.
    // It may also hide the counter when invisible-when-zero applies.
    Store(counter->*M, *static_cast<const P*>(value));
    counter->SetValue(counter->m_nValue);
    return true;
}

} // namespace

bool CGCounterLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    bool handled = false;
    // handled tells whether this table took the name. If not, the common object gets the
    // parameter.
    const bool result = WriteIntAsTypedRow(this, &s_paramTable, name, value, &handled);
    return handled ? result : CGLevelObject::SetParam(name, value);
}

const CGParamTable* CGCounterLevelObject::GetParamTable() {
    return &s_paramTable;
}

// Most display rows rebuild through SetAndRebuild. The font name reloads through Refresh, the
// value goes straight to SetValue, and the colour and invisible-when-zero rows store without a
// rebuild.
constinit const CGParamRow CGCounterLevelObject::s_paramRows[] = {
    ParamSection(u"Counter Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGCounterLevelObject::m_vPos>().Controllable(),
    ParamRow(u"m_nCounterPosType", EPT_ENUM, u"Counter Pos Type")
        .Member<&CGCounterLevelObject::m_nCounterPosType>()
        .Enum(kPosTypeNames, kPosTypeValues)
        .Set(&SetAndRebuild<&CGCounterLevelObject::m_nCounterPosType, int32_t>),
    ParamRow(u"m_vCounterPos", EPT_VEC3, u"Counter Pos")
        .Member<&CGCounterLevelObject::m_vCounterPos>()
        .Set(&SetAndRebuild<&CGCounterLevelObject::m_vCounterPos, CGVec3>),
    ParamRow(u"m_fAlpha", EPT_FLOAT, u"Alpha").Member<&CGCounterLevelObject::m_fAlpha>().Controllable(),
    ParamRow(u"m_strFontName", EPT_STRING, u"Font name")
        .Member<&CGCounterLevelObject::m_strFontName>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* counter = static_cast<CGCounterLevelObject*>(self);
            counter->m_strFontName.Assign(*static_cast<const CGString*>(value));
            // Refresh needs a frame. Without one only the name changes.
            counter->Refresh();
            return true;
        }),
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font color").Member<&CGCounterLevelObject::m_dwFontColor>(),
    ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Text anchors")
        .Member<&CGCounterLevelObject::m_dwFontTextParams>()
        .Flags(kTextFlagNames, kTextFlagValues)
        .Set(&SetAndRebuild<&CGCounterLevelObject::m_dwFontTextParams, int32_t>),
    ParamRow(u"m_strPrefix", EPT_STRING, u"Prefix")
        .Member<&CGCounterLevelObject::m_strPrefix>()
        .Set(&SetAndRebuild<&CGCounterLevelObject::m_strPrefix, CGString>),
    ParamRow(u"m_strSeparator", EPT_STRING, u"Separator")
        .Member<&CGCounterLevelObject::m_strSeparator>()
        .Set(&SetAndRebuild<&CGCounterLevelObject::m_strSeparator, CGString>),
    ParamRow(u"m_strSuffix", EPT_STRING, u"Suffix")
        .Member<&CGCounterLevelObject::m_strSuffix>()
        .Set(&SetAndRebuild<&CGCounterLevelObject::m_strSuffix, CGString>),
    ParamRow(u"m_nValue", EPT_INT, u"Value")
        .Member<&CGCounterLevelObject::m_nValue>()
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<CGCounterLevelObject*>(self)->SetValue(*static_cast<const int32_t*>(value));
            return true;
        }),
    ParamRow(u"m_nTotal", EPT_INT, u"Total")
        .Member<&CGCounterLevelObject::m_nTotal>()
        .Set(&SetAndRebuild<&CGCounterLevelObject::m_nTotal, int32_t>),
    ParamRow(u"m_blShowTotal", EPT_BOOL, u"Show Total")
        .Member<&CGCounterLevelObject::m_blShowTotal>()
        .Set(&SetAndRebuild<&CGCounterLevelObject::m_blShowTotal, bool>),
    ParamRow(u"m_blTotalForwardCounter", EPT_BOOL, u"Is Total Forward Counter")
        .Member<&CGCounterLevelObject::m_blTotalForwardCounter>()
        .Set(&SetAndRebuild<&CGCounterLevelObject::m_blTotalForwardCounter, bool>),
    ParamRow(u"m_blInvisibleWhenZero", EPT_BOOL, u"Invisible if (value <= 0)")
        .Member<&CGCounterLevelObject::m_blInvisibleWhenZero>(),
    ParamSectionEnd(u"__Counter Level Object"),
};
// The table chains to the common level-object table for the rows it does not list.
constinit const CGParamTable CGCounterLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
