/*
 * Implements the command, logic-flag, sound, animation and command-string event kinds. Each kind's
 * CopyFrom starts from the base fields and copies its own only from a matching source. SaveKind
 * writes the kind's newest version word and fields. LoadKind reads the stored version and only the
 * fields that version holds. Each kind's property table binds its rows to members and chains to
 * the base table, with enum and flag rows taking names and values from the parallel tables here.
 */
#include "engine/events/event_kinds.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"

namespace DI20 {

namespace {

// Name i is paired with kCmdValues[i], so list order is not value order: "AutoHint Disable" stores
// 22 and "Lock Frame" 15.
constexpr const char16_t* kCmdNames[] = {u"None",
                                         u"SetActiveFrame",
                                         u"DeleteObject",
                                         u"LevelComplete",
                                         u"DropDraggedObject",
                                         u"AddTarget",
                                         u"DelTarget",
                                         u"DisableUILogic",
                                         u"EnableUILogic",
                                         u"SendMouseLBtnDown",
                                         u"Close Frame",
                                         u"DoSkip",
                                         u"DoHint",
                                         u"AutoHint Disable",
                                         u"AutoHint Enable",
                                         u"Lock Frame",
                                         u"Unlock Frame",
                                         u"Close all Modal Dialogs",
                                         u"Set TextHint",
                                         u"Update Inventory",
                                         u"Set Cursor Object From Inventory",
                                         u"Set Cursor Object From Active Frm",
                                         u"Arrange Inventory Objects",
                                         u"DoHelp",
                                         u"DoBack",
                                         u"ForceFirstAutoHintMode",
                                         u"DelTextHint",
                                         u"Disable SysCmdExec",
                                         u"Enable SysCmdExec",
                                         u"MoveToTopTextHints",
                                         u"LockDiskoverFrame",
                                         u"UnlockDiskoverFrame"};
// One value per name, 32 in each table, read by index together.
constexpr int32_t kCmdValues[] = {0,  1,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 22, 23, 15,
                                  16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34};

// Shown read-only under the command rows through the str_help getter.
constexpr const char16_t* kCmdHelp = u" <Close Frame> : Arg1 - active frame path; FloatArg - delay time. "
                                     u"\r\n<SetCursorObjectFrom_XXX> : Arg1 - "
                                     u"ObjectID";

// The 26 flag names, each paired by index with one bit of kFlagValues. The bits are not in name
// order: "Enable" is 0x4, "Visible" 0x2 and "AutoLogic" 0x1.
constexpr const char16_t* kFlagNames[] = {u"Enable",
                                          u"Visible",
                                          u"AutoLogic",
                                          u"DragAndDrop",
                                          u"DragPair",
                                          u"Click",
                                          u"UILogicClick",
                                          u"UILogicDrag",
                                          u"MultiAction",
                                          u"CatchUI",
                                          u"WantDropObjects",
                                          u"Draw Over GUI",
                                          u"Hint Inside LO",
                                          u"GlintOff onClick",
                                          u"GlintOff OnDrag",
                                          u"Glint",
                                          u"ConvertDropToClick",
                                          u"AdvModeIgnoreChangeMC",
                                          u"OnClick_ShowModalDialog",
                                          u"ScaleFadeIn",
                                          u"ScaleFadeOut",
                                          u"ChangeMouseCursor",
                                          u"AlphaFadeIn",
                                          u"AlphaFadeOut",
                                          u"WantTU",
                                          u"WantUI"};
constexpr uint32_t kFlagValues[] = {
    0x4,      0x2,       0x1,       0x8,       0x10,      0x20,       0x40,       0x80,      0x100,
    0x200,    0x400,     0x1000,    0x8000,    0x10000,   0x20000,    0x40000,    0x80000,   0x100000,
    0x400000, 0x1000000, 0x2000000, 0x4000000, 0x8000000, 0x10000000, 0x20000000, 0x40000000};

constexpr const char16_t* kSoundNames[] = {
    u"GSound_Cmd_Play",      u"GSound_Cmd_Stop",          u"GSound_Cmd_Pause",
    u"GSound_Cmd_PlayVoice", u"GSound_Cmd_DelayedPlayFX", u"GSound_Cmd_DelayedPlayVoice",
    u"MusicList_Play",       u"MusicList_Stop",           u"Set Music Volume"};
// Paired by index with kSoundNames, so "MusicList_Play", listed seventh, stores 4.
constexpr int32_t kSoundValues[] = {1, 2, 3, 8, 9, 10, 4, 5, 7};

constexpr const char16_t* kAnimNames[] = {u"GAnim_Cmd_Play",
                                          u"GAnim_Cmd_Stop",
                                          u"GAnim_Cmd_Pause",
                                          u"GAnim_Cmd_Reverse",
                                          u"GAnim_Cmd_Forward",
                                          u"GAnim_Cmd_Reset",
                                          u"GAnim_Cmd_DisableParticleBorn",
                                          u"GAnim_Cmd_EnableParticleBorn",
                                          u"GAnim_Cmd_ResetAndPlay",
                                          u"GAnim_Cmd_PlayAndSetVisible",
                                          u"GAnim_Cmd_StopAndSetInvisible"};
// The animation values run 1-11 in list order.
constexpr int32_t kAnimValues[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// A kind version above the newest reads with every gate open.
int32_t ReadKindVersion(CGRecordReader& r) {
    return r.ReadInt32();
}

} // namespace

// ---- Command ----

CGCmdEvent::CGCmdEvent() : CGEvent(EGLEID_CmdEvent) {}

CGCmdEvent* CGCmdEvent::ConstructSetActiveFrame() {
    CGCmdEvent* event = new CGCmdEvent;
    // Only the command is set; the arguments keep their defaults.
    event->m_nCmdID = EGCEC_SetActiveFrame;
    return event;
}

void CGCmdEvent::CopyFrom(CGEvent* source) {
    // CopyBaseFrom copies the address, name and object ids from any source, and answers null
    // unless the source is another command event. Only then do the command and its arguments
    // follow.
    const CGCmdEvent* s = CopyBaseFrom<CGCmdEvent>(source);
    if (!s) return;
    m_nCmdID = s->m_nCmdID;
    m_strArg1.Assign(s->m_strArg1);
    m_strArg2.Assign(s->m_strArg2);
    m_fFloatArg = s->m_fFloatArg;
}

bool CGCmdEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGCmdEvent::Save");
    // Kind version 3 writes the command, both argument strings, then the float argument, in the
    // order LoadKind reads them.
    w.WriteInt32(3);
    w.WriteInt32(m_nCmdID);
    w.WriteString(m_strArg1);
    w.WriteString(m_strArg2);
    w.WriteFloat(m_fFloatArg);
    return w.Ok();
}

bool CGCmdEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGCmdEvent::Load");
    const int32_t version = ReadKindVersion(r);
    const int32_t cmd = r.ReadInt32();
    CGString arg1, arg2;
    float f = 0.0f;
    // A version 1 record holds only the command, so the arguments load empty and the float 0.
    // Version 2 adds the strings, version 3 the float.
    if (version >= 2) {
        r.ReadString(arg1);
        r.ReadString(arg2);
    }
    if (version >= 3) f = r.ReadFloat();
    // Fields change only after every read succeeded, so a short or failed record leaves the event
    // as it was; the other kinds follow the same order.
    if (!r.Ok()) return false;
    m_nCmdID = cmd;
    m_strArg1 = static_cast<CGString&&>(arg1);
    m_strArg2 = static_cast<CGString&&>(arg2);
    m_fFloatArg = f;
    return true;
}

constinit const CGParamRow CGCmdEvent::s_paramRows[] = {
    ParamSection(u"Command params"),
    ParamRow(u"m_nCmdID", EPT_ENUM, u"Command").Member<&CGCmdEvent::m_nCmdID>().Enum(kCmdNames, kCmdValues),
    ParamRow(u"m_strArg1", EPT_STRING, u"Arg 1").Member<&CGCmdEvent::m_strArg1>(),
    ParamRow(u"m_strArg2", EPT_STRING, u"Arg 2").Member<&CGCmdEvent::m_strArg2>(),
    ParamRow(u"m_fFloatArg", EPT_FLOAT, u"Float Arg").Member<&CGCmdEvent::m_fFloatArg>(),
    ParamRow(u"str_help", EPT_HELP_TEXT, u"Help").ReadOnly().Get([](CEditParams*, void* out) {
        // The help row has no member: its getter writes the fixed help text into the CGString the
        // caller passes.
        static_cast<CGString*>(out)->Assign(kCmdHelp);
    }),
    ParamSectionEnd(u"__Command params"),
};
// Chained to the base table, so the editor shows the common rows as well as these.
constinit const CGParamTable CGCmdEvent::s_paramTable = ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Logic ----

int32_t CGLogicEvent::ConvertStoredFlags(int32_t flags) {
    // A stored word with the top bit clear is used as is. With it set, the top bit is dropped and
    // bits 0x40 and 0x80 are set: 0x80000005 becomes 0xC5.
    if (!(static_cast<uint32_t>(flags) & 0x80000000u)) return flags;
    return static_cast<int32_t>((static_cast<uint32_t>(flags) & 0x7FFFFF3Fu) | 0xC0u);
}

CGLogicEvent* CGLogicEvent::CreateFrom(CGEvent* event) {
    // Answers null for a null event. Otherwise it makes a new logic event carrying the source's
    // base fields, plus its flag sets when the source is a logic or appear-object event.
    if (!event) return nullptr;
    CGLogicEvent* logic = new CGLogicEvent;
    logic->CopyFrom(event);
    return logic;
}

void CGLogicEvent::CopyFlagSets(const CGLogicEvent& source) {
    m_nOn = source.m_nOn;
    m_nOff = source.m_nOff;
    m_nAvailableOn = source.m_nAvailableOn;
    m_nAvailableOff = source.m_nAvailableOff;
}

void CGLogicEvent::CopyFrom(CGEvent* source) {
    CGEvent::CopyFrom(source);
    // The base copy runs first and handles null itself. Unlike the other kinds, the flag sets are
    // also taken from an appear-object source, read through CGLogicEvent.
    if (!source || source == this) return;
    const int32_t id = source->GetEventID();
    if (id == EGLEID_LogicEvent || id == EGLEID_AppearLOEvent)
        CopyFlagSets(*static_cast<CGLogicEvent*>(source));
}

bool CGLogicEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGLogicEvent::Save");
    // Kind version 2 writes the ON and OFF sets, then the available ON and OFF sets.
    w.WriteInt32(2);
    w.WriteInt32(m_nOn);
    w.WriteInt32(m_nOff);
    w.WriteInt32(m_nAvailableOn);
    w.WriteInt32(m_nAvailableOff);
    return w.Ok();
}

bool CGLogicEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGLogicEvent::Load");
    const int32_t version = ReadKindVersion(r);
    const int32_t on = r.ReadInt32();
    const int32_t off = r.ReadInt32();
    int32_t availableOn = 0, availableOff = 0;
    // A version 1 record has no available sets, so they load as 0.
    if (version >= 2) {
        availableOn = r.ReadInt32();
        availableOff = r.ReadInt32();
    }
    if (!r.Ok()) return false;
    // Each of the four words passes through ConvertStoredFlags on load, so SaveKind writes back
    // the converted words.
    m_nOn = ConvertStoredFlags(on);
    m_nOff = ConvertStoredFlags(off);
    m_nAvailableOn = ConvertStoredFlags(availableOn);
    m_nAvailableOff = ConvertStoredFlags(availableOff);
    return true;
}

constinit const CGParamRow CGLogicEvent::s_paramRows[] = {
    ParamSection(u"Logic properties"),
    ParamRow(u"m_nOn", EPT_FLAGS, u"Flags ON").Member<&CGLogicEvent::m_nOn>().Flags(kFlagNames, kFlagValues),
    ParamRow(u"m_nOff", EPT_FLAGS, u"Flags OFF")
        .Member<&CGLogicEvent::m_nOff>()
        .Flags(kFlagNames, kFlagValues),
    ParamRow(u"m_nAvailableOn", EPT_FLAGS, u"Available flags ON")
        .Member<&CGLogicEvent::m_nAvailableOn>()
        .Flags(kFlagNames, kFlagValues),
    ParamRow(u"m_nAvailableOff", EPT_FLAGS, u"Available flags OFF")
        .Member<&CGLogicEvent::m_nAvailableOff>()
        .Flags(kFlagNames, kFlagValues),
    ParamSectionEnd(u"__Logic properties"),
};
constinit const CGParamTable CGLogicEvent::s_paramTable = ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Sound ----

CGSoundEvent::CGSoundEvent() : CGEvent(EGLEID_SoundEvent) {}

void CGSoundEvent::CopyFrom(CGEvent* source) {
    const CGSoundEvent* s = CopyBaseFrom<CGSoundEvent>(source);
    if (!s) return;
    m_strSoundID.Assign(s->m_strSoundID);
    m_nCmdID = s->m_nCmdID;
    m_fVolume = s->m_fVolume;
    m_fDelay = s->m_fDelay;
}

const char16_t* CGSoundEvent::GetParamCaption(const char16_t* name) {
    // Only the frame path row gets its own caption here; every other name keeps the base caption.
    if (ParamNamesEqual(name, u"m_strFrameID")) return u"Frame ID";
    return CGEvent::GetParamCaption(name);
}

bool CGSoundEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGSoundEvent::Save");
    // Kind version 3 writes the command, sound id, volume and start delay.
    w.WriteInt32(3);
    w.WriteInt32(m_nCmdID);
    w.WriteString(m_strSoundID);
    w.WriteFloat(m_fVolume);
    w.WriteFloat(m_fDelay);
    return w.Ok();
}

bool CGSoundEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGSoundEvent::Load");
    const int32_t version = ReadKindVersion(r);
    const int32_t cmd = r.ReadInt32();
    CGString sound;
    r.ReadString(sound);
    // Defaults for older records: a version 1 sound has volume 1 and no delay. Version 2 adds the
    // volume and version 3 the delay.
    float volume = 1.0f, delay = 0.0f;
    if (version >= 2) volume = r.ReadFloat();
    if (version >= 3) delay = r.ReadFloat();
    if (!r.Ok()) return false;
    m_nCmdID = cmd;
    m_strSoundID = static_cast<CGString&&>(sound);
    m_fVolume = volume;
    m_fDelay = delay;
    return true;
}

// The editor shows the rows in this order, which is not the record order.
constinit const CGParamRow CGSoundEvent::s_paramRows[] = {
    ParamSection(u"Sound properties"),
    ParamRow(u"m_fDelay", EPT_FLOAT, u"Start Delay").Member<&CGSoundEvent::m_fDelay>(),
    ParamRow(u"m_strSoundID", EPT_STRING, u"Sound ID").Member<&CGSoundEvent::m_strSoundID>(),
    ParamRow(u"m_fVolume", EPT_FLOAT, u"Volume").Member<&CGSoundEvent::m_fVolume>(),
    ParamRow(u"m_nCmdID", EPT_ENUM, u"Command")
        .Member<&CGSoundEvent::m_nCmdID>()
        .Enum(kSoundNames, kSoundValues),
    ParamSectionEnd(u"__Sound properties"),
};
constinit const CGParamTable CGSoundEvent::s_paramTable = ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Animation ----

void CGAnimationEvent::CopyFrom(CGEvent* source) {
    const CGAnimationEvent* s = CopyBaseFrom<CGAnimationEvent>(source);
    if (!s) return;
    m_strAnimID.Assign(s->m_strAnimID);
    m_nCmdID = s->m_nCmdID;
}

bool CGAnimationEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGAnimationEvent::Save");
    w.WriteInt32(1);
    w.WriteInt32(m_nCmdID);
    w.WriteString(m_strAnimID);
    return w.Ok();
}

bool CGAnimationEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGAnimationEvent::Load");
    // The version is read but gates nothing: every record holds the command and the animation id.
    ReadKindVersion(r);
    const int32_t cmd = r.ReadInt32();
    CGString anim;
    r.ReadString(anim);
    if (!r.Ok()) return false;
    m_nCmdID = cmd;
    m_strAnimID = static_cast<CGString&&>(anim);
    return true;
}

constinit const CGParamRow CGAnimationEvent::s_paramRows[] = {
    ParamSection(u"Animation properties"),
    ParamRow(u"m_strAnimID", EPT_STRING, u"Animation ID").Member<&CGAnimationEvent::m_strAnimID>(),
    ParamRow(u"m_nCmdID", EPT_ENUM, u"Command")
        .Member<&CGAnimationEvent::m_nCmdID>()
        .Enum(kAnimNames, kAnimValues),
    ParamSectionEnd(u"__Animation properties"),
};
constinit const CGParamTable CGAnimationEvent::s_paramTable = ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Command string ----

void CGCmdStringEvent::CopyFrom(CGEvent* source) {
    const CGCmdStringEvent* s = CopyBaseFrom<CGCmdStringEvent>(source);
    if (!s) return;
    m_strCmdID.Assign(s->m_strCmdID);
    m_strSecondCmdID.Assign(s->m_strSecondCmdID);
}

bool CGCmdStringEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGCmdStringEvent::Save");
    // Kind version 2 writes a second command string after the first.
    w.WriteInt32(2);
    w.WriteString(m_strCmdID);
    w.WriteString(m_strSecondCmdID);
    return w.Ok();
}

bool CGCmdStringEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGCmdStringEvent::Load");
    const int32_t version = ReadKindVersion(r);
    CGString cmd, second;
    r.ReadString(cmd);
    // A version 1 record leaves the second command string empty.
    if (version >= 2) r.ReadString(second);
    if (!r.Ok()) return false;
    m_strCmdID = static_cast<CGString&&>(cmd);
    m_strSecondCmdID = static_cast<CGString&&>(second);
    return true;
}

constinit const CGParamRow CGCmdStringEvent::s_paramRows[] = {
    ParamSection(u"Command string properties"),
    ParamRow(u"m_strCmdID", EPT_STRING, u"Command String").Member<&CGCmdStringEvent::m_strCmdID>(),
    ParamRow(u"m_strSecondCmdID", EPT_STRING, u"Command 2 String")
        .Member<&CGCmdStringEvent::m_strSecondCmdID>(),
    ParamSectionEnd(u"__Command string properties"),
};
constinit const CGParamTable CGCmdStringEvent::s_paramTable = ParamTable(s_paramRows, &CGEvent::s_paramTable);

} // namespace DI20
