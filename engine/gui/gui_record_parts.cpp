#include "engine/gui/gui_record_parts.h"

#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"
#include "engine/events/ui_message.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"

#include <new>

namespace DI20 {

bool WriteGUIGeometry(CGRecordWriter& w, CGFile& file, CGExpSimpleGeometryR* geometry) {
    w.WriteInt32(geometry ? 1 : 0);
    if (geometry && w.Ok() && !geometry->SaveAsData(&file)) w.Fail(u"geometry");
    return w.Ok();
}

bool ReadGUIGeometry(CGRecordReader& r, CGFile& file, CGERenderer* renderer, CGExpSimpleGeometryR*& slot) {
    if (!r.ReadBool32() || !r.Ok()) return r.Ok();
    CGExpGeometry* data = ReadExpGeometry(&file);
    if (!data) {
        r.Fail(u"geometry");
        return false;
    }
    CGExpSimpleGeometryR* geometry = CreateRenderGeometry(data, renderer, true);
    data->Release();
    if (!geometry) {
        r.Fail(u"geometry class");
        return false;
    }
    ReleaseRef(slot);
    slot = geometry;
    return true;
}

bool WriteGUIMessageArray(CGRecordWriter& w, CGFile& file, const CGUIMessageArray* messages) {
    w.WriteInt32(messages ? 1 : 0);
    if (messages && w.Ok() && !messages->Save(file)) w.Fail(u"message array");
    return w.Ok();
}

bool ReadGUIMessageArray(CGRecordReader& r, CGFile& file, CGUIMessageArray*& slot) {
    if (!r.ReadBool32() || !r.Ok()) return r.Ok();
    if (!slot) slot = new (std::nothrow) CGUIMessageArray;
    if (!slot) {
        r.Fail(u"out of memory");
        return false;
    }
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

bool ReadGUIChanelData(CGRecordReader& r, CGFile& file, CGChanelData*& slot) {
    if (!r.ReadBool32() || !r.Ok()) return r.Ok();
    CGChanelData* packet = ReadChanelData(file);
    if (!packet) {
        r.Fail(u"channel data");
        return false;
    }
    ReleaseRef(slot);
    slot = packet;
    return true;
}

} // namespace DI20
