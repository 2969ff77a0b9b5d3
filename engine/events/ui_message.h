// GUI messages as data: the plain message record, the reference-counted message the editor and
// message arrays hold, and the message array with its record (int32 version 1, int32 count, then
// per message int32 message id, int32 system command, int32 flags, control id, user command).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"

#include <cstdint>

namespace DI20 {

class CGFile;

struct CGUIMessageRecord {
    int32_t m_nMsgID = 0;
    int32_t m_nSysCmdID = 0;
    int32_t m_nFlags = 0;
    CGString m_strCtrlID;
    CGString m_strUserCmdID;
};

class CGUIMessage3CPI : public CEditParams {
public:
    // All numbers 0, both strings empty, reference count 1.
    CGUIMessage3CPI() = default;

    CGUIMessageRecord m_msg;

    // Copies every field of source (null: nothing).
    void CopyFrom(const CGUIMessage3CPI* source);

    int32_t GetClassID() override { return 0x717; }
    CEditParams* GetObjectPtr() override { return this; }

protected:
    ~CGUIMessage3CPI() override = default;
};

class CGUIMessageArray : public CEditParams {
public:
    CGUIMessageArray();

    int32_t GetMessageCount() const { return static_cast<int32_t>(m_arrMessages.GetCount()); }
    // Message index, null past the end.
    CGUIMessageRecord* GetMessage(int32_t index) const;
    // The message object index (borrowed), null past the end.
    CGUIMessage3CPI* GetMessageObject(int32_t index) const;
    // Appends message with a new reference; false for null.
    bool AppendMessage(CGUIMessage3CPI* message);
    // Releases every message.
    void Clear();
    // Empties the array, then appends a copy of each of other's messages; false for null.
    bool CopyFrom(const CGUIMessageArray* other);
    bool Save(CGFile& file) const;
    // Reads the record and appends its messages (the array is not emptied first).
    bool Load(CGFile& file);

    int32_t GetClassID() override { return 0x718; }
    CEditParams* GetObjectPtr() override { return this; }

protected:
    ~CGUIMessageArray() override;

    TRefArray<CGUIMessage3CPI> m_arrMessages;
};

} // namespace DI20
