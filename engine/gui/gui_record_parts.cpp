/*
 * Reads and writes the optional sub-records that controls embed, and manages the slots that hold
 * them. Each sub-record is a presence word, followed by its record only when the word is non-zero.
 * The record can be a geometry, message array, channel packet or text label. A read replaces a
 * slot only on success and marks the shared reader with a name on failure, so callers check r.Ok()
 * once the whole block has been read. The file also passes device events to a control's parts,
 * runs a control's command in steps that stop when the control is cleared, loads pictures and
 * holds the lookup tables used by property rows.
 */
#include "engine/gui/gui_record_parts.h"

#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"
#include "engine/events/ui_message.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_static_text.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/material_services.h"
#include "engine/render/texture.h"

#include <utility>

namespace DI20 {

bool WriteGUIGeometry(CGRecordWriter& w, CGFile& file, CGExpSimpleGeometryR* geometry) {
    // The presence word is written even when the writer has already failed; the geometry's data is
    // saved only while the writer is still sound.
    w.WriteInt32(geometry ? 1 : 0);
    if (geometry && w.Ok() && !geometry->SaveAsData(&file)) w.Fail(u"geometry");
    return w.Ok();
}

bool ReadGUIGeometry(CGRecordReader& r, CGFile& file, CGERenderer* renderer,
                     TRefPtr<CGExpSimpleGeometryR>& slot) {
    // With a zero word, or a reader that has already failed, the slot is left as it was and the
    // reader's state is returned.
    if (!r.ReadBool32() || !r.Ok()) return r.Ok();
    const auto data = TRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(&file));
    if (!data) {
        r.Fail(u"geometry");
        return false;
    }
    auto geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(data, renderer, true));
    if (!geometry) {
        r.Fail(u"geometry class");
        return false;
    }
    // The slot changes only here; after a failed read or build, the previous geometry stays in
    // place.
    slot = std::move(geometry);
    return true;
}

bool WriteGUIMessageArray(CGRecordWriter& w, CGFile& file, const CGUIMessageArray* messages) {
    w.WriteInt32(messages ? 1 : 0);
    if (messages && w.Ok() && !messages->Save(file)) w.Fail(u"message array");
    return w.Ok();
}

bool ReadGUIMessageArray(CGRecordReader& r, CGFile& file, TRefPtr<CGUIMessageArray>& slot) {
    if (!r.ReadBool32() || !r.Ok()) return r.Ok();
    // An existing array is reused; Clear runs before Load so old entries don't mix with the loaded
    // ones.
    if (!slot) slot = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    slot->Clear();
    if (!slot->Load(file)) {
        r.Fail(u"message array");
        return false;
    }
    return true;
}

bool WriteGUIChanelData(CGRecordWriter& w, CGFile& file, CGChanelData* packet) {
    w.WriteInt32(packet ? 1 : 0);
    if (packet && w.Ok() && !packet->Save(file)) w.Fail(u"channel data");
    return w.Ok();
}

bool ReadGUIChanelData(CGRecordReader& r, CGFile& file, TRefPtr<CGChanelData>& slot) {
    if (!r.ReadBool32() || !r.Ok()) return r.Ok();
    auto packet = TRefPtr<CGChanelData>::Adopt(ReadChanelData(file));
    if (!packet) {
        r.Fail(u"channel data");
        return false;
    }
    // The old packet is released only after a new one has been read successfully.
    slot = std::move(packet);
    return true;
}

// Maps each index to its own value (entry i holds i).
constinit const int32_t g_nGUISysCommandValues[34] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                      12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                                      24, 25, 26, 27, 28, 29, 30, 31, 32, 33};

void RecreateGUIParts(CGUIStaticText3* label, const TRefPtr<CGExpSimpleGeometryR>* geometries, int32_t count,
                      CGERenderer* renderer, int32_t kind) {
    if (label) label->OnRecreateResources(renderer, kind);
    for (int32_t i = 0; i < count; ++i)
        if (geometries[i]) geometries[i]->OnCreateResources(renderer, kind);
}

void FreeGUIParts(CGUIStaticText3* label, const TRefPtr<CGExpSimpleGeometryR>* geometries, int32_t count,
                  CGERenderer* renderer, int32_t kind) {
    if (label) label->OnFreeResources(renderer, kind);
    for (int32_t i = 0; i < count; ++i)
        if (geometries[i]) geometries[i]->OnReleaseResources(renderer, kind);
}

void CopyGUIMessageArray(TRefPtr<CGUIMessageArray>& slot, const CGUIMessageArray* from) {
    if (!from) return;
    if (!slot) slot = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    slot->CopyFrom(from);
}

void EnableGUILabel(TRefPtr<CGUIStaticText3>& slot, CGUIControl3* owner, bool enable) {
    if (enable) {
        if (slot) return;
        slot = TRefPtr<CGUIStaticText3>::Adopt(new CGUIStaticText3);
        slot->SetParent(owner);
        return;
    }
    if (!slot) return;
    // The label is moved out first, so the slot is already empty while the label is cleared; the
    // label is released when `label` goes out of scope.
    const TRefPtr<CGUIStaticText3> label = std::move(slot);
    label->Clear();
}

void CloneGUILabel(TRefPtr<CGUIStaticText3>& slot, CGUIControl3* owner, CGUIStaticText3* from) {
    // Any current label is cleared and dropped first. If Clone returns null, the slot stays empty.
    EnableGUILabel(slot, owner, false);
    if (!from) return;
    slot = TRefPtr<CGUIStaticText3>::Adopt(static_cast<CGUIStaticText3*>(from->Clone()));
    if (slot) slot->SetParent(owner);
}

bool WriteGUILabel(CGRecordWriter& w, CGFile& file, CGUIStaticText3* label) {
    w.WriteInt32(label ? 1 : 0);
    if (label && w.Ok() && !label->Save(file)) w.Fail(u"label");
    return w.Ok();
}

bool ReadGUILabel(CGRecordReader& r, CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                  TRefPtr<CGUIStaticText3>& slot, CGUIControl3* owner) {
    if (!r.ReadBool32() || !r.Ok()) return r.Ok();
    // A label that already exists is kept and loaded over, rather than replaced.
    EnableGUILabel(slot, owner, true);
    r.ReadInt32(); // the label's class id
    if (!slot || !r.Ok() || !slot->Load(file, renderer, sound)) {
        r.Fail(u"label");
        return false;
    }
    return true;
}

bool RunGUICommand(CGUIControl3* control, int32_t sysCmd, const CGString& userCmd, CGUIMessageArray* messages,
                   CGChanelData* packet, const CGString& chanelId, uint32_t keys) {
    TRefPtr<CGUIControl3> keep(control);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(control->GetManager());
    // A snapshot of the control's clear count. After each step, a changed count means the step
    // cleared the control, and the remaining steps are skipped.
    const uint32_t clears = control->GetClearCount();
    CGString id;
    // The id and user command are copied into local strings, and those copies' buffers are what
    // get posted.
    id.Assign(control->GetID());
    CGString user;
    user.Assign(userCmd);
    control->PostMessage(id.GetBuffer(), c_nGUIMsg3_Command, sysCmd, user.GetBuffer(),
                         static_cast<int32_t>(keys));
    if (control->GetClearCount() != clears) return false;
    if (messages) {
        // The array is held for as long as its messages are being posted.
        TRefPtr<CGUIMessageArray> held(messages);
        PostAll(held.Get(), control);
        if (control->GetClearCount() != clears) return false;
    }
    // The packet is sent only when the control has a manager; with no manager this step is
    // skipped, and true is still returned.
    if (packet && manager) {
        TRefPtr<CGChanelData> held(packet);
        CGString address;
        address.Assign(chanelId);
        manager->SendChanelDataToLevel(address.GetBuffer(), held.Get());
        if (control->GetClearCount() != clears) return false;
    }
    return true;
}

void LoadGUIPicture(CGERenderer* renderer, const CGString& file, TRefPtr<CGERTexture>& slot) {
    // The old texture is released before the new load begins.
    slot = nullptr;
    slot = TRefPtr<CGERTexture>::Adopt(
        MaterialLoadTexture(renderer, file.GetText(), u"", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
}

const char16_t* const g_szGUITextFlagNames[14] = {
    u"<left>",        u"<top>",          u"<hcenter>",         u"<vcenter>",       u"<right>",
    u"<bottom>",      u"<top_baseline>", u"<bottom_baseline>", u"<draw_filtered>", u"<draw_z_enable>",
    u"<draw_shadow>", u"<draw_bright>",  u"<draw_stroke_4>",   u"<draw_stroke_8>"};
// Pairs by index with the names: <left> and <top> both map to 0, so they add no bits.
const uint32_t g_nGUITextFlagValues[14] = {0,    0,    0x1,  0x2,   0x4,   0x8,   0x10,
                                           0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800};

} // namespace DI20
