// DI20::CGSendMsgToBlackBarLevelObject (class id 50): a template that holds one channel-data event
// carrying a command-string packet. When the logic VM has a message text and no balloon template,
// it takes this object's event from the templates frame, writes the text into the packet and
// sends the event, so that the packet reaches the black message bar of the game's screen. It
// draws nothing and takes no input.
//
// Record, after the common part: int32 version (1), the ID, an int32 presence word, then, when
// present, the event's type id (19) and the event's record. The state record holds the same.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGChanelDataEvent;

class CGSendMsgToBlackBarLevelObject : public CGLevelObject {
public:
    // ID "SendToBlackBar_default", Enable only, holding an event with an empty command-string
    // packet.
    CGSendMsgToBlackBarLevelObject();

    // The event with a new reference for the caller, or null.
    CGChanelDataEvent* GetChanelData();

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1050; }
    DI20_OWN_PARAM_TABLE;

    CGString m_strID;

protected:
    ~CGSendMsgToBlackBarLevelObject() override;

    // The ID, the presence word and the event: shared by both records.
    void SaveOwnFields(CGRecordWriter& w, CGFile& file);
    void LoadOwnFields(CGRecordReader& r, CGFile& file);

    TRefPtr<CGChanelDataEvent> m_pChanelData;
};

} // namespace DI20
