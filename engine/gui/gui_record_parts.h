// Pieces that several control records share: a presence word followed by a geometry record, a
// message array or a channel-data packet.
#pragma once

#include <cstdint>

namespace DI20 {

class CGChanelData;
class CGERenderer;
class CGExpSimpleGeometryR;
class CGFile;
class CGRecordReader;
class CGRecordWriter;
class CGUIMessageArray;

// Presence word, then the geometry record when there is a geometry.
bool WriteGUIGeometry(CGRecordWriter& w, CGFile& file, CGExpSimpleGeometryR* geometry);
// Presence word, then (when non-zero) a geometry record built for the renderer into the slot,
// which holds it (the old one released). A bad record fails the reader.
bool ReadGUIGeometry(CGRecordReader& r, CGFile& file, CGERenderer* renderer, CGExpSimpleGeometryR*& slot);

// Presence word 1 and the array, or 0 for none.
bool WriteGUIMessageArray(CGRecordWriter& w, CGFile& file, const CGUIMessageArray* messages);
// Presence word, then (when non-zero) the array's record replacing its contents; the array is made
// when missing. A bad record fails the reader.
bool ReadGUIMessageArray(CGRecordReader& r, CGFile& file, CGUIMessageArray*& slot);

// Presence word, then the packet record (kind first).
bool WriteGUIChanelData(CGRecordWriter& w, CGFile& file, CGChanelData* packet);
// Presence word, then (when non-zero) a packet held in the slot (the old one released). A bad or
// unknown packet fails the reader.
bool ReadGUIChanelData(CGRecordReader& r, CGFile& file, CGChanelData*& slot);

} // namespace DI20
