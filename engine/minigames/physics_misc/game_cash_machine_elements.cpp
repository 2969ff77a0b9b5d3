// The coins, notes and receivers of the cash machine.
#include "engine/minigames/physics_misc/game_cash_machine_elements.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/minigame_effect_sound.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/objects/text_string_level_object.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {
// Opens each stored part of an element. Every read discards it.
constexpr int32_t kElementVersion = 1;
// Flying speed in units per second, the distance at which a flying piece fades and the one at which
// it lands.
constexpr float kFlightSpeed = 128.0f;
// Over the last 5 units alpha falls linearly. Example: at 2.5 units from the target it is 0.5.
constexpr float kFlightFade = 5.0f;
constexpr float kFlightLanding = 0.1f;

// A translation matrix, used both for hit tests and for drawing at a position.
CGMatrix Translation(const CGVec3& at) {
    CGMatrix m;
    m.SetTranslation(at.x, at.y, at.z);
    return m;
}

// A new element of source's class copied from it (one reference).
template <class T>
CGGameCashMachineStatic* CopyOf(const T& source) {
    // CopyFrom is the derived class's own, so each class copies its own fields.
    auto* copy = new T();
    copy->CopyFrom(source);
    return copy;
}
} // namespace

// ---- The drawable base ----

CGGameCashMachineStatic::~CGGameCashMachineStatic() {
    // The qualified call runs this class's Clear, which drops the geometries and frees the sound.
    CGGameCashMachineStatic::Clear();
}

CGGameCashMachineStatic* CGGameCashMachineStatic::Clone() {
    // Copies only the shared drawable fields. Coins and receivers clone through CopyOf instead.
    auto* clone = new CGGameCashMachineStatic();
    clone->CopyStaticFrom(*this);
    return clone;
}

void CGGameCashMachineStatic::CopyStaticFrom(const CGGameCashMachineStatic& source) {
    // The new element points at the source's geometry objects. Only the sound file name is copied;
    // the loaded sound, state, alpha and palette index are not.
    m_pNormalGeometry.Reset(source.m_pNormalGeometry);
    m_pOverGeometry.Reset(source.m_pOverGeometry);
    m_pMouseGeometry.Reset(source.m_pMouseGeometry);
    m_strSndFilename.Assign(source.m_strSndFilename);
    m_vPos = source.m_vPos;
}

void CGGameCashMachineStatic::ReleaseSound() {
    // The sound is freed before the reference is dropped.
    if (m_pSound) m_pSound->Free();
    m_pSound = nullptr;
}

bool CGGameCashMachineStatic::LoadSound(CGSndManager* sound) {
    // The old sound is released first, so a failed load leaves no sound. The result tells whether
    // one was obtained.
    ReleaseSound();
    m_pSound = TRefPtr<CGBassSound>::Adopt(GetEffectSound(sound, m_strSndFilename));
    return m_pSound != nullptr;
}

void CGGameCashMachineStatic::Clear() {
    m_pNormalGeometry = nullptr;
    m_pOverGeometry = nullptr;
    m_pMouseGeometry = nullptr;
    ReleaseSound();
}

GameGeometrySlots CGGameCashMachineStatic::Geometries() {
    // The slot list used by the shared build, recreate and free helpers. CGGameCashMachineElement
    // appends its receiver slot to it.
    return {&m_pNormalGeometry, &m_pOverGeometry, &m_pMouseGeometry};
}

void CGGameCashMachineStatic::PrecacheResources(CGERenderer* renderer) {
    BuildGeometries(Geometries(), renderer);
}

void CGGameCashMachineStatic::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    RecreateGeometries(Geometries(), renderer, kind);
}

void CGGameCashMachineStatic::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    FreeGeometries(Geometries(), renderer, kind);
}

bool CGGameCashMachineStatic::HitTest(float x, float y) {
    // Only the normal and over geometries are hit-tested at the piece's position. The mouse
    // geometry never is.
    const CGMatrix at = Translation(m_vPos);
    return (m_pNormalGeometry && m_pNormalGeometry->HitTestUnder(x, y, nullptr, at)) ||
           (m_pOverGeometry && m_pOverGeometry->HitTestUnder(x, y, nullptr, at));
}

CGExpSimpleGeometryR* CGGameCashMachineStatic::GetNormalGeometry() const {
    return m_pNormalGeometry.NewRef();
}
CGExpSimpleGeometryR* CGGameCashMachineStatic::GetOverGeometry() const {
    return m_pOverGeometry.NewRef();
}
CGExpSimpleGeometryR* CGGameCashMachineStatic::GetMouseGeometry() const {
    return m_pMouseGeometry.NewRef();
}
void CGGameCashMachineStatic::SetMouseGeometry(CGExpSimpleGeometryR* geometry) {
    m_pMouseGeometry.Reset(geometry);
}

void CGGameCashMachineStatic::DrawAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry,
                                     const CGVec3& at) {
    // The matrix is pushed and popped even when there is no geometry, so the renderer's stack
    // stays balanced.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(Translation(at));
    if (geometry) {
        // Alpha is set before each draw, since flying pieces lower it.
        geometry->SetAlpha(m_fAlpha);
        geometry->Render(renderer);
    }
    renderer->PopWorldMatrix();
}

bool CGGameCashMachineStatic::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    CGVec3 at = m_vPos;
    // A held piece is shifted by the centre of its mouse geometry. Example: bounds from 10 to 50
    // in x have centre 30, so at m_vPos.x 100 the piece is drawn from 80 to 120.
    if (m_nState == STATE_HELD && m_pMouseGeometry) {
        // A held piece is centred on the mouse.
        CGRect rc;
        if (m_pMouseGeometry->GetBoundingRect(rc)) {
            at.x -= (rc.left + rc.right) / 2.0f;
            at.y -= (rc.top + rc.bottom) / 2.0f;
        }
    }
    CGExpSimpleGeometryR* geometry = nullptr;
    // Held and flying pieces both show the mouse geometry. Any other state outside these four
    // draws nothing.
    switch (m_nState) {
        case STATE_NORMAL:
            geometry = m_pNormalGeometry;
            break;
        case STATE_OVER:
            geometry = m_pOverGeometry;
            break;
        case STATE_HELD:
        case STATE_FLYING:
            geometry = m_pMouseGeometry;
            break;
        default:
            break;
    }
    DrawAt(renderer, geometry, at);
    return true;
}

void CGGameCashMachineStatic::Update(float dt) {
    if (m_nState != STATE_FLYING) return;
    const float dx = std::fabs(m_vPos.x - m_vFlightTarget.x);
    const float dy = std::fabs(m_vPos.y - m_vFlightTarget.y);
    const float d = std::sqrt(dx * dx + dy * dy);
    // Within 0.1 units the piece lands and returns to normal. Its position stays where it is and
    // is not set to the target.
    if (d < kFlightLanding) {
        m_nState = STATE_NORMAL;
        return;
    }
    // Each axis moves by its share of the distance, so the piece travels straight at 128 units per
    // second. Example: dx 30, dy 40, d 50 and dt 0.1 give moves of 7.68 and 10.24, a step of 12.8.
    m_vPos.x += (m_vPos.x < m_vFlightTarget.x ? 1.0f : -1.0f) * dx * kFlightSpeed * dt / d;
    m_vPos.y += (m_vPos.y < m_vFlightTarget.y ? 1.0f : -1.0f) * dy * kFlightSpeed * dt / d;
    // The fade uses the distance measured before this frame's move.
    if (d < kFlightFade) m_fAlpha = d / kFlightFade;
}

void CGGameCashMachineStatic::WriteFields(CGRecordWriter& w) {
    w.WriteVec3(m_vPos);
    w.WriteString(m_strSndFilename);
    w.WriteInt32(m_nPaletteIndex);
}

void CGGameCashMachineStatic::ReadFields(CGRecordReader& r) {
    m_vPos = r.ReadVec3();
    r.ReadString(m_strSndFilename);
    m_nPaletteIndex = r.ReadInt32();
}

void CGGameCashMachineStatic::Save(CGRecordWriter& w) {
    // Written in this order: version, normal, over and mouse geometry, then WriteFields. Load
    // reads the same order and does not use the sound manager.
    w.WriteInt32(kElementVersion);
    WriteGameGeometry(w, m_pNormalGeometry, u"normal geometry");
    WriteGameGeometry(w, m_pOverGeometry, u"over geometry");
    WriteGameGeometry(w, m_pMouseGeometry, u"mouse geometry");
    WriteFields(w);
}

void CGGameCashMachineStatic::Load(CGRecordReader& r, CGERenderer* renderer, CGSndManager*, bool build) {
    r.ReadInt32(); // version
    ReadGameGeometry(r, &m_pNormalGeometry, renderer, build, u"normal geometry");
    ReadGameGeometry(r, &m_pOverGeometry, renderer, build, u"over geometry");
    ReadGameGeometry(r, &m_pMouseGeometry, renderer, build, u"mouse geometry");
    ReadFields(r);
}

void CGGameCashMachineStatic::SaveState(CGRecordWriter& main, CGRecordWriter* second) {
    // State records are split in two. The main writer gets the version and fields; the second
    // writer, when given, gets a version and the geometries. LoadState leaves the geometries
    // untouched when there is no second reader.
    main.WriteInt32(kElementVersion);
    WriteFields(main);
    if (!second) return;
    second->WriteInt32(kElementVersion);
    WriteGameGeometry(*second, m_pNormalGeometry, u"normal geometry");
    WriteGameGeometry(*second, m_pOverGeometry, u"over geometry");
    WriteGameGeometry(*second, m_pMouseGeometry, u"mouse geometry");
}

void CGGameCashMachineStatic::LoadState(CGRecordReader& main, CGRecordReader* second, CGERenderer* renderer,
                                        CGSndManager*, bool build) {
    main.ReadInt32();
    ReadFields(main);
    if (!second) return;
    second->ReadInt32();
    ReadGameGeometry(*second, &m_pNormalGeometry, renderer, build, u"normal geometry");
    ReadGameGeometry(*second, &m_pOverGeometry, renderer, build, u"over geometry");
    ReadGameGeometry(*second, &m_pMouseGeometry, renderer, build, u"mouse geometry");
}

// ---- Coins and notes ----

CGGameCashMachineElement::~CGGameCashMachineElement() = default;

CGGameCashMachineStatic* CGGameCashMachineElement::Clone() {
    // Cloning goes through CopyFrom, so the value, shift, receiver, coin flag and placed flag come
    // along.
    return CopyOf(*this);
}

void CGGameCashMachineElement::CopyFrom(const CGGameCashMachineElement& source) {
    CopyStaticFrom(source);
    m_nValue = source.m_nValue;
    m_fShiftByY = source.m_fShiftByY;
    m_nReceiver = source.m_nReceiver;
    m_blIsCoin = source.m_blIsCoin;
    m_blPlaced = source.m_blPlaced;
    m_pReceiverGeometry.Reset(source.m_pReceiverGeometry);
}

void CGGameCashMachineElement::Clear() {
    // The receiver geometry is dropped before the base clears its own members.
    m_pReceiverGeometry = nullptr;
    CGGameCashMachineStatic::Clear();
}

GameGeometrySlots CGGameCashMachineElement::Geometries() {
    // The base slots, with the receiver geometry appended.
    GameGeometrySlots slots = CGGameCashMachineStatic::Geometries();
    slots.push_back(&m_pReceiverGeometry);
    return slots;
}

void CGGameCashMachineElement::PrecacheResources(CGERenderer* renderer) {
    CGGameCashMachineStatic::PrecacheResources(renderer);
}

CGExpSimpleGeometryR* CGGameCashMachineElement::GetReceiverGeometry() const {
    return m_pReceiverGeometry.NewRef();
}

bool CGGameCashMachineElement::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // A deposited piece shows its receiver geometry at its position. Any other state draws as the
    // base does.
    if (m_nState != STATE_DEPOSITED) return CGGameCashMachineStatic::Render(renderer);
    DrawAt(renderer, m_pReceiverGeometry, m_vPos);
    return true;
}

void CGGameCashMachineElement::WriteFields(CGRecordWriter& w) {
    // Writes its own version, the value, the shift and the coin flag (one byte). The receiver
    // index and placed flag are not stored.
    w.WriteInt32(kElementVersion);
    w.WriteInt32(m_nValue);
    w.WriteFloat(m_fShiftByY);
    w.WriteBool8(m_blIsCoin);
}

void CGGameCashMachineElement::ReadFields(CGRecordReader& r) {
    r.ReadInt32(); // version
    m_nValue = r.ReadInt32();
    m_fShiftByY = r.ReadFloat();
    m_blIsCoin = r.ReadBool8();
}

void CGGameCashMachineElement::Save(CGRecordWriter& w) {
    // The receiver geometry comes after the fields, and Load reads it in the same place.
    CGGameCashMachineStatic::Save(w);
    WriteFields(w);
    WriteGameGeometry(w, m_pReceiverGeometry, u"receiver geometry");
}

void CGGameCashMachineElement::Load(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound,
                                    bool build) {
    CGGameCashMachineStatic::Load(r, renderer, sound, build);
    ReadFields(r);
    ReadGameGeometry(r, &m_pReceiverGeometry, renderer, build, u"receiver geometry");
}

void CGGameCashMachineElement::SaveState(CGRecordWriter& main, CGRecordWriter* second) {
    // The second writer gets one more version and then the receiver geometry. LoadState reads them
    // back in that order.
    CGGameCashMachineStatic::SaveState(main, second);
    WriteFields(main);
    if (!second) return;
    second->WriteInt32(kElementVersion);
    WriteGameGeometry(*second, m_pReceiverGeometry, u"receiver geometry");
}

void CGGameCashMachineElement::LoadState(CGRecordReader& main, CGRecordReader* second, CGERenderer* renderer,
                                         CGSndManager* sound, bool build) {
    CGGameCashMachineStatic::LoadState(main, second, renderer, sound, build);
    ReadFields(main);
    if (!second) return;
    second->ReadInt32();
    ReadGameGeometry(*second, &m_pReceiverGeometry, renderer, build, u"receiver geometry");
}

// ---- Receivers ----

CGGameCashMachineReceiverElement::~CGGameCashMachineReceiverElement() {
    // Cleans up the label and drops it.
    ResetLabel(false);
}

CGGameCashMachineStatic* CGGameCashMachineReceiverElement::Clone() {
    return CopyOf(*this);
}

void CGGameCashMachineReceiverElement::CopyFrom(const CGGameCashMachineReceiverElement& source) {
    CopyStaticFrom(source);
    m_nFinishValue = source.m_nFinishValue;
    m_nSum = source.m_nSum;
    m_v3Margin = source.m_v3Margin;
    m_blLabel = source.m_blLabel;
    // A label is cloned only when the source has one. A source without a label leaves this
    // receiver's own label in place.
    if (source.m_pLabel) {
        ResetLabel(false);
        m_pLabel = TRefPtr<CGTextStringLevelObject>::Adopt(source.m_pLabel->Clone());
    }
}

void CGGameCashMachineReceiverElement::ResetLabel(bool make) {
    // CleanUp runs before the reference is dropped. When make is true, a new empty label takes its
    // place.
    if (m_pLabel) m_pLabel->CleanUp();
    m_pLabel = nullptr;
    if (make) m_pLabel = TRefPtr<CGTextStringLevelObject>::Adopt(new CGTextStringLevelObject());
}

bool CGGameCashMachineReceiverElement::SetLabelFrame(IGLevelFrame* frame) {
    return m_pLabel && m_pLabel->SetFrame(frame);
}

void CGGameCashMachineReceiverElement::Clear() {
    // Clears only the base members. The label survives Clear and is dropped by the destructor.
    CGGameCashMachineStatic::Clear();
}

void CGGameCashMachineReceiverElement::PrecacheResources(CGERenderer* renderer) {
    // The label is precached before the base geometries, with no sound manager. Recreate and free
    // handle the base first.
    if (m_pLabel) m_pLabel->PrecacheResources(renderer, nullptr);
    CGGameCashMachineStatic::PrecacheResources(renderer);
}

void CGGameCashMachineReceiverElement::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGGameCashMachineStatic::OnRecreateResources(renderer, kind);
    if (m_pLabel) m_pLabel->OnRecreateResources(renderer, kind);
}

void CGGameCashMachineReceiverElement::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGGameCashMachineStatic::OnFreeResources(renderer, kind);
    if (m_pLabel) m_pLabel->OnFreeResources(renderer, kind);
}

bool CGGameCashMachineReceiverElement::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The label is drawn first, so the receiver's geometry lies over it.
    if (m_pLabel) m_pLabel->Render(renderer);
    return CGGameCashMachineStatic::Render(renderer);
}

void CGGameCashMachineReceiverElement::Update(float dt) {
    if (m_pLabel) m_pLabel->OnTimeUpdate(-1, dt);
    CGGameCashMachineStatic::Update(dt);
}

void CGGameCashMachineReceiverElement::UpdateLabel() {
    if (!m_pLabel) return;
    CGString text;
    text.AppendInt(m_nSum);
    // Example: a sum of 30 with a finish value of 50 gives "30 < 50".
    text.Append(m_nSum < m_nFinishValue ? u" < " : m_nSum == m_nFinishValue ? u" = " : u" > ");
    text.AppendInt(m_nFinishValue);
    m_pLabel->SetText(text.GetText());
}

void CGGameCashMachineReceiverElement::ClearContents() {
    // Empties the receiver: the sum becomes 0, column and row become −1, and the label shows the
    // new sum.
    m_nSum = 0;
    m_nColumn = -1;
    m_nRow = -1;
    UpdateLabel();
}

void CGGameCashMachineReceiverElement::GetInnerRect(CGRect& out) const {
    // Without a normal geometry the rect starts out empty.
    out = CGRect{};
    if (m_pNormalGeometry) m_pNormalGeometry->GetBoundingRect(out);
    // Margin x trims the left, y trims the right, and z trims both top and bottom. Example: bounds
    // 0..100 by 0..60 with margin (5, 10, 4) give 5..90 by 4..56.
    out.left += m_v3Margin.x;
    out.top += m_v3Margin.z;
    out.right -= m_v3Margin.y;
    out.bottom -= m_v3Margin.z;
}

void CGGameCashMachineReceiverElement::WriteFields(CGRecordWriter& w) {
    w.WriteInt32(kElementVersion);
    w.WriteInt32(m_nFinishValue);
    w.WriteVec3(m_v3Margin);
    w.WriteBool8(m_blLabel);
    // The last value tells whether a label record follows. The sum is not stored.
    w.WriteBool32(m_pLabel != nullptr);
}

bool CGGameCashMachineReceiverElement::ReadFields(CGRecordReader& r) {
    r.ReadInt32(); // version
    m_nFinishValue = r.ReadInt32();
    m_v3Margin = r.ReadVec3();
    m_blLabel = r.ReadBool8();
    // The result is the presence flag from the record, not m_blLabel.
    return r.ReadBool32();
}

bool CGGameCashMachineReceiverElement::ReadLabelClass(CGRecordReader& r) {
    // The label's record opens with its class id.
    if (r.ReadInt32() != EGLevObjCLSID_TextString) {
        r.Fail(u"label class id");
        return false;
    }
    if (!m_pLabel) m_pLabel = TRefPtr<CGTextStringLevelObject>::Adopt(new CGTextStringLevelObject());
    return true;
}

void CGGameCashMachineReceiverElement::Save(CGRecordWriter& w) {
    CGGameCashMachineStatic::Save(w);
    WriteFields(w);
    // When a label exists and the writer is still ok, the label writes itself through the writer's
    // file after the fields. A missing file or a failed save marks the writer failed.
    if (m_pLabel && w.Ok() && (!w.GetFile() || !m_pLabel->Save(*w.GetFile()))) w.Fail(u"label record");
}

void CGGameCashMachineReceiverElement::Load(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound,
                                            bool build) {
    CGGameCashMachineStatic::Load(r, renderer, sound, build);
    // Stops when no label was stored or when reading has failed. Otherwise the class id is
    // checked, then the label record is read.
    if (!ReadFields(r) || !r.Ok() || !ReadLabelClass(r)) return;
    if (!r.GetFile() || !m_pLabel->Load(*r.GetFile(), renderer, sound, build ? 1 : 0))
        r.Fail(u"label record");
}

void CGGameCashMachineReceiverElement::SaveState(CGRecordWriter& main, CGRecordWriter* second) {
    CGGameCashMachineStatic::SaveState(main, second);
    WriteFields(main);
    // The second writer gets a version even without a label, and LoadState reads it
    // unconditionally to match.
    if (second) second->WriteInt32(kElementVersion);
    if (m_pLabel && main.Ok() &&
        (!main.GetFile() || !m_pLabel->SaveState(main.GetFile(), second ? second->GetFile() : nullptr)))
        main.Fail(u"label state record");
}

void CGGameCashMachineReceiverElement::LoadState(CGRecordReader& main, CGRecordReader* second,
                                                 CGERenderer* renderer, CGSndManager* sound, bool build) {
    CGGameCashMachineStatic::LoadState(main, second, renderer, sound, build);
    const bool label = ReadFields(main);
    if (second) second->ReadInt32();
    if (!label || !main.Ok() || !ReadLabelClass(main)) return;
    if (!main.GetFile() || !m_pLabel->LoadState(main.GetFile(), second ? second->GetFile() : nullptr,
                                                renderer, sound, build ? 1 : 0))
        main.Fail(u"label state record");
}

// ---- Properties ----

namespace {
using Static = CGGameCashMachineStatic;
using Coin = CGGameCashMachineElement;
using Receiver = CGGameCashMachineReceiverElement;

bool SetLabelFlag(CEditParams* self, const void* value) {
    // Setting the flag in the editor makes a fresh label or drops the current one at once.
    auto* receiver = static_cast<Receiver*>(self);
    receiver->m_blLabel = *static_cast<const bool*>(value);
    receiver->ResetLabel(receiver->m_blLabel);
    return true;
}

// Hands the editor the label object, which is null when there is none.
void GetLabel(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = static_cast<Receiver*>(self)->PeekLabel();
}
} // namespace

constinit const CGParamRow Static::s_paramRows[] = {
    ParamRow(u"m_vPos", EPT_VEC3, u"Pos").Member<&Static::m_vPos>(),
    GameGeometryRow<&Static::m_pNormalGeometry>(u"m_pNormalGeometry", u"Normal Geometry"),
    GameGeometryRow<&Static::m_pOverGeometry>(u"m_pOverGeometry", u"Over Geometry"),
    GameGeometryRow<&Static::m_pMouseGeometry>(u"m_pMouseGeometry", u"Mouse Geometry"),
    ParamRow(u"m_strSndFilename", EPT_STRING, u"Sound").Member<&Static::m_strSndFilename>(),
    ParamRow(u"m_blGameOverCondition", EPT_NONE),
};
constinit const CGParamTable Static::s_paramTable = ParamTable(s_paramRows, nullptr);

constinit const CGParamRow Coin::s_paramRows[] = {
    GameGeometryRow<&Coin::m_pReceiverGeometry>(u"m_pReceiverGeometry", u"Receiver Geometry"),
    ParamRow(u"m_nValue", EPT_INT, u"Value").Member<&Coin::m_nValue>(),
    ParamRow(u"m_fShiftByY", EPT_FLOAT, u"Shift by Y").Member<&Coin::m_fShiftByY>(),
    ParamRow(u"m_blIsCoin", EPT_BOOL, u"Is Coin").Member<&Coin::m_blIsCoin>(),
};
// The coin and receiver tables chain to the static table, so their editors list the base rows too.
constinit const CGParamTable Coin::s_paramTable = ParamTable(s_paramRows, &Static::s_paramTable);

constinit const CGParamRow Receiver::s_paramRows[] = {
    ParamRow(u"m_nFinishValue", EPT_INT, u"Destanation Value").Member<&Receiver::m_nFinishValue>(),
    ParamRow(u"m_v3Margin", EPT_VEC3, u"Margin Left,Right,Bottom").Member<&Receiver::m_v3Margin>(),
    ParamRow(u"m_blLabel", EPT_BOOL, u"Enable Text").Member<&Receiver::m_blLabel>().Set(&SetLabelFlag),
    ParamRow(u"m_pLabel", EPT_OBJECT, u"Label").Get(&GetLabel),
};
constinit const CGParamTable Receiver::s_paramTable = ParamTable(s_paramRows, &Static::s_paramTable);

} // namespace DI20
