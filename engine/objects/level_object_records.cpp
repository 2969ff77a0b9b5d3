// The common part of the level record (version 36) and of the state record (version 1).
#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/record_io.h"
#include "engine/events/event_array.h"
#include "engine/objects/level_object.h"

namespace DI20 {

namespace {

// A stored flag word with bit 31 set is an old form: bit 31 cleared, UILogicClick and UILogicDrag
// set.
uint32_t ConvertOldFlagWord(uint32_t word) {
    // Example: 0x80000001 is masked to 0x00000001, which clears bit 31 and bits 0x40 and 0x80, and
    // then gets 0xC0 added to become 0x000000C1. A word without bit 31 is returned unchanged.
    return (word & 0x80000000u) ? ((word & 0x7fffff3fu) | 0xC0u) : word;
}

void WriteEventArray(CGRecordWriter& w, CGFile& file, CGEventArray* events) {
    // The presence word is written first. The array then saves directly to the file rather than
    // through the writer, so the two must share one stream position.
    w.WriteBool32(events != nullptr);
    // A failed array save marks the writer as failed, and the caller's Ok() checks then skip any
    // later arrays.
    if (events && w.Ok() && !events->Save(file)) w.Fail(u"event array");
}

// Presence word, then the array when present: created when the object holds none; an absent
// array leaves the object's unchanged.
void ReadEventArray(CGRecordReader& r, TRefPtr<CGEventArray>& events) {
    // If the word is false or the read failed, the function returns without touching the existing
    // array.
    if (!r.ReadBool32() || !r.Ok()) return;
    CGFile* file = r.GetFile();
    if (!file) {
        r.Fail(u"event array without a stream");
        return;
    }
    // An array the object already holds is reused rather than replaced before loading into it.
    if (!events) events = TRefPtr<CGEventArray>::Adopt(new CGEventArray);
    if (!events->LoadAtDepth(*file, 1)) r.Fail(u"event array");
}

} // namespace

// The field order must match LoadCommonFields for the newest version. Fields appear in the order
// their versions added them, not the order of the parameter table; for example, the fade out
// speeds follow the hint position.
void CGLevelObject::SaveCommonFields(CGRecordWriter& w, CGFile& file) {
    w.WriteUInt32(m_nFlags);
    w.WriteUInt32(m_nAvailableFlags);
    w.WriteString(m_strMouseCur);
    w.WriteFloat(m_fFadeAlphaSpeedIn);
    w.WriteFloat(m_fFadeScaleSpeedIn);
    w.WriteInt32(m_nViewMode);
    w.WriteFloat(m_fVibroTime);
    w.WriteFloat(m_fMinAlphaValue);
    w.WriteFloat(m_fMaxAlphaValue);
    w.WriteInt32(m_nInventoryCategory);
    w.WriteVec3(m_vHintPos);
    w.WriteBool32(m_blHintPosEnable);
    w.WriteFloat(m_fFadeAlphaSpeedOut);
    w.WriteFloat(m_fFadeScaleSpeedOut);
    w.WriteString(m_strDisableModalDialog);
    w.WriteString(m_strMouseCurDisable);
    w.WriteString(m_strEnableModalDialog);
    w.WriteString(m_strEnableModalDlgOnCloseVarName);
    w.WriteString(m_strDisableModalDlgOnCloseVarName);
    w.WriteString(m_strEnableSound);
    w.WriteString(m_strDisableSound);
    w.WriteInt32(m_nUserExecFlags);
    w.WriteVec3(m_vInitialPos);
    w.WriteString(m_strInitialPosFramePath);
    // Each event array gets its own Ok() guard because WriteEventArray writes to the file
    // directly.
    if (w.Ok()) WriteEventArray(w, file, m_pArrOnSetToCursorEvents.Get());
    if (w.Ok()) WriteEventArray(w, file, m_pArrOnDropFromCursorEvents.Get());
    w.WriteVec3(m_vDragPosDelta);
    if (w.Ok()) WriteEventArray(w, file, m_pArrOnClickEvents.Get());
    w.WriteString(m_strOnIncorrectDropMsg);
    w.WriteString(m_strOnSetToCursorSndID);
    w.WriteInt32(m_nVisibilityMode);
}

// Each field is read only from the version that introduced it. Fields newer than the record keep
// whatever values the object already held.
void CGLevelObject::LoadCommonFields(CGRecordReader& r, int32_t version) {
    m_nFlags = r.ReadUInt32();
    if (version >= 2) m_nAvailableFlags = r.ReadUInt32();
    if (version >= 3) r.ReadString(m_strMouseCur);
    if (version >= 4) {
        m_fFadeAlphaSpeedIn = r.ReadFloat();
        m_fFadeScaleSpeedIn = r.ReadFloat();
        if (version < 16) {
            // Records older than version 16 carry only the fade in speeds, so the fade out speeds
            // copy them.
            m_fFadeAlphaSpeedOut = m_fFadeAlphaSpeedIn;
            m_fFadeScaleSpeedOut = m_fFadeScaleSpeedIn;
        }
    }
    if (version >= 5) m_nViewMode = r.ReadInt32();
    if (version >= 6) m_fVibroTime = r.ReadFloat();
    if (version >= 7) {
        m_fMinAlphaValue = r.ReadFloat();
        m_fMaxAlphaValue = r.ReadFloat();
        // The current fade alpha starts at the loaded maximum.
        m_fFadeAlpha = m_fMaxAlphaValue;
    }
    if (version >= 8) m_nInventoryCategory = r.ReadInt32();
    if (version >= 9) {
        m_vHintPos = r.ReadVec3();
        m_blHintPosEnable = r.ReadBool32();
    }
    if (version >= 16) {
        m_fFadeAlphaSpeedOut = r.ReadFloat();
        m_fFadeScaleSpeedOut = r.ReadFloat();
    }
    if (version >= 17) r.ReadString(m_strDisableModalDialog);
    if (version >= 18) r.ReadString(m_strMouseCurDisable);
    if (version >= 19) r.ReadString(m_strEnableModalDialog);
    if (version >= 20) {
        r.ReadString(m_strEnableModalDlgOnCloseVarName);
        r.ReadString(m_strDisableModalDlgOnCloseVarName);
    }
    if (version >= 21) {
        r.ReadString(m_strEnableSound);
        r.ReadString(m_strDisableSound);
    }
    if (version >= 22) m_nUserExecFlags = r.ReadInt32();
    if (version >= 23) m_vInitialPos = r.ReadVec3();
    if (version >= 24) r.ReadString(m_strInitialPosFramePath);
    if (version >= 25) {
        ReadEventArray(r, m_pArrOnSetToCursorEvents);
        ReadEventArray(r, m_pArrOnDropFromCursorEvents);
    }
    if (version >= 32) m_vDragPosDelta = r.ReadVec3();
    if (version >= 33) ReadEventArray(r, m_pArrOnClickEvents);
    if (version >= 34) r.ReadString(m_strOnIncorrectDropMsg);
    if (version >= 35) r.ReadString(m_strOnSetToCursorSndID);
    if (version >= 36) m_nVisibilityMode = r.ReadInt32();
}

// The record starts with the class id and then the version. Load begins reading at the version, so
// whoever reads the stream must consume the class id before calling Load.
bool CGLevelObject::Save(CGFile& file) {
    if (!file.IsOpen()) return false;
    CGRecordWriter w(file, u"CGLevelObject::Save");
    w.WriteInt32(m_nCLSID);
    w.WriteInt32(kLevObjRecordVersion);
    SaveCommonFields(w, file);
    return w.Ok();
}

bool CGLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    (void)flag;
    if (!file.IsOpen()) return false;
    SetServices(renderer, sound);
    CGRecordReader r(file, u"CGLevelObject::Load");
    int32_t version = r.ReadInt32();
    // Any newer version is read with the version 36 layout.
    if (version > kLevObjRecordVersion) {
        CoreLogFailure(u"CGLevelObject::Load", u"newer common record version, read as 36");
        version = kLevObjRecordVersion;
    }
    if (r.Ok()) LoadCommonFields(r, version);
    if (!r.Ok()) return false;
    // Both words are converted after reading, whatever the record version.
    m_nAvailableFlags = ConvertOldFlagWord(m_nAvailableFlags);
    m_nFlags = ConvertOldFlagWord(m_nFlags);
    return true;
}

bool CGLevelObject::SaveState(CGFile* main, CGFile* second) {
    // With no main file, only the state version goes to the second file. The function still
    // returns false, so subclasses that check this result stop at this point.
    if (!main) {
        if (second && second->IsOpen()) {
            CGRecordWriter w(*second, u"CGLevelObject::SaveState");
            w.WriteInt32(1);
        }
        return false;
    }
    if (!main->IsOpen()) return false;
    CGRecordWriter w(*main, u"CGLevelObject::SaveState");
    w.WriteInt32(m_nCLSID);
    w.WriteInt32(1);
    w.WriteInt32(m_nStateBlockPos);
    // The second file's current position is stored, or -1 when no open second file is available.
    w.WriteInt32(second && second->IsOpen() ? static_cast<int32_t>(second->Tell()) : -1);
    // The common fields of a state record always use the full current layout, even though the
    // state version is 1.
    SaveCommonFields(w, *main);
    return w.Ok();
}

bool CGLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                              int32_t flag) {
    (void)flag;
    if (!main) {
        // Without a main file, the second stream is positioned at the stored block and its version
        // word is read. The function still returns false.
        if (second && second->IsOpen() && m_nStateBlockPos >= 0) {
            second->Seek(m_nStateBlockPos, SEEK_ORIGIN_BEGIN);
            CGRecordReader r(*second, u"CGLevelObject::LoadState");
            r.ReadInt32();
        }
        return false;
    }
    if (!main->IsOpen()) return false;
    SetServices(renderer, sound);
    CGRecordReader r(*main, u"CGLevelObject::LoadState");
    r.ReadInt32(); // the version, not used
    m_nStateBlockPos = r.ReadInt32();
    const int32_t secondPos = r.ReadInt32();
    // A stored second file position other than -1 replaces the block position that was just read.
    if (r.Ok() && secondPos != -1) m_nStateBlockPos = secondPos;
    // State records are always read with the full current common layout.
    if (r.Ok()) LoadCommonFields(r, kLevObjRecordVersion);
    return r.Ok();
}

} // namespace DI20
