// Pieces that several controls share: a presence word followed by a geometry record, a message
// array, a channel-data packet or a text label, and the label and array slots themselves.
#pragma once

#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGChanelData;
class CGERenderer;
class CGERTexture;
class CGExpSimpleGeometryR;
class CGFile;
class CGString;
class CGRecordReader;
class CGRecordWriter;
class CGSndManager;
class CGUIControl3;
class CGUIMessageArray;
class CGUIStaticText3;

// Presence word, then the geometry record when there is a geometry.
bool WriteGUIGeometry(CGRecordWriter& w, CGFile& file, CGExpSimpleGeometryR* geometry);
// Presence word, then (when non-zero) a geometry record built for the renderer into the slot,
// which holds it (the old one released). A bad record fails the reader.
bool ReadGUIGeometry(CGRecordReader& r, CGFile& file, CGERenderer* renderer,
                     TRefPtr<CGExpSimpleGeometryR>& slot);

// Presence word 1 and the array, or 0 for none.
bool WriteGUIMessageArray(CGRecordWriter& w, CGFile& file, const CGUIMessageArray* messages);
// Presence word, then (when non-zero) the array's record replacing its contents; the array is made
// when missing. A bad record fails the reader.
bool ReadGUIMessageArray(CGRecordReader& r, CGFile& file, TRefPtr<CGUIMessageArray>& slot);

// Presence word, then the packet record (kind first).
bool WriteGUIChanelData(CGRecordWriter& w, CGFile& file, CGChanelData* packet);
// Presence word, then (when non-zero) a packet held in the slot (the old one released). A bad or
// unknown packet fails the reader.
bool ReadGUIChanelData(CGRecordReader& r, CGFile& file, TRefPtr<CGChanelData>& slot);

// The system-command values 0-33, for the enumeration rows of command properties.
extern const int32_t g_nGUISysCommandValues[34];

// Device events passed on to a control's label and geometries (null entries skipped): recreation
// to the label first, freeing after the control's own answer.
void RecreateGUIParts(CGUIStaticText3* label, const TRefPtr<CGExpSimpleGeometryR>* geometries, int32_t count,
                      CGERenderer* renderer, int32_t kind);
void FreeGUIParts(CGUIStaticText3* label, const TRefPtr<CGExpSimpleGeometryR>* geometries, int32_t count,
                  CGERenderer* renderer, int32_t kind);

// A control's command: the command message from the control, the array, then the packet handed
// to the hosted level with the address. The control and its manager are held meanwhile; false
// when a step cleared the control (the rest is not run).
bool RunGUICommand(CGUIControl3* control, int32_t sysCmd, const CGString& userCmd, CGUIMessageArray* messages,
                   CGChanelData* packet, const CGString& chanelId, uint32_t keys);

// The text-drawing flags of text properties ("<left>" .. "<draw_stroke_8>").
extern const char16_t* const g_szGUITextFlagNames[14];
extern const uint32_t g_nGUITextFlagValues[14];

// The file-dialog filter of picture-file properties.
inline constexpr char16_t kGUIPictureFilter[] =
    u"Image file *.jpg,*.bmp,*.png,*.tga\0*.jpg;*.bmp;*.png;*.tga\0All files *.*\0*.*\0";
// The slot holds the picture file as a shared 32-bit ARGB texture from the data folder (the old
// one released), or null for no renderer, no name or a failed load.
void LoadGUIPicture(CGERenderer* renderer, const CGString& file, TRefPtr<CGERTexture>& slot);

// Copies the array's contents into the slot, making it when missing; nothing for null.
void CopyGUIMessageArray(TRefPtr<CGUIMessageArray>& slot, const CGUIMessageArray* from);

// Makes a label whose parent is the owner when the slot is empty (enable), or clears and drops it.
void EnableGUILabel(TRefPtr<CGUIStaticText3>& slot, CGUIControl3* owner, bool enable);
// The slot holds a clone of the label (parent the owner), or nothing for null.
void CloneGUILabel(TRefPtr<CGUIStaticText3>& slot, CGUIControl3* owner, CGUIStaticText3* from);
// Presence word, then the label's whole control record.
bool WriteGUILabel(CGRecordWriter& w, CGFile& file, CGUIStaticText3* label);
// Presence word, then (when non-zero) the label's record: its class id is read and ignored (always
// a text label). A bad record fails the reader.
bool ReadGUILabel(CGRecordReader& r, CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                  TRefPtr<CGUIStaticText3>& slot, CGUIControl3* owner);

} // namespace DI20
