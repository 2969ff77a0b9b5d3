// The event kinds 5-24: records in every version, copying, cloning and property rows.
#include "engine/core/cg_file.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_appear.h"
#include "engine/events/events_misc.h"
#include "engine/events/events_objects.h"
#include "engine/events/events_rules.h"
#include "engine/events/events_transfer.h"
#include "engine/events/sys_command.h"
#include "tests/engine/events/event_test_util.h"
#include "tests/fixtures/events/record_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace DI20;
using events_test::CQuietLog;
using events_test::CRecordBuilder;
using events_test::ExpectCloneEqual;
using events_test::ExpectEventRoundTrip;
using events_test::LoadEvent;
using events_test::SaveBytes;

// Creates an event through the factory and adopts the creation reference, so no extra reference is
// taken. The static_cast is unchecked, so typeId must name a kind whose class is T.
template <class T>
TRefPtr<T> Make(int32_t typeId) {
    return TRefPtr<T>::Adopt(static_cast<T*>(CGEvent::CreateEvent(typeId)));
}

// Copies the string's text into a std::u16string so that gtest can compare it with literals and
// print it when a check fails.
std::u16string Text(const CGString& s) {
    return std::u16string(s.GetText());
}

// Appends an event of typeId to list and answers it (borrowed).
CGEvent* AddTo(TRefArray<CGEvent>& list, int32_t typeId) {
    CGEvent* e = CGEvent::CreateEvent(typeId);
    list.AppendRef(e);
    // AppendRef gives the list its own reference, so dropping the creation reference here leaves
    // the list as the only owner. The pointer that is returned stays valid only while the list
    // holds the event.
    e->Release();
    return e;
}

// Fills the flight part that the replace, add-to-inventory, auto-replace and auto-add kinds all
// use. Each of the three phase lists gets nested events, and the fly list gets two of them, so a
// round trip that lost, reordered or mixed the lists would change the bytes.
void FillFlight(CGFlightEvent& e) {
    e.m_blDelFlyLO = false;
    e.m_blCloneFlyLO = true;
    e.m_blRotateFlyLO = false;
    e.m_blScaleFlyLO = false;
    e.m_nOnStartEventExec = EGEE_AddEvents;
    e.m_nOnFlyEventExec = EGEE_ReplaceEvents;
    e.m_nOnDropEventExec = EGEE_AddEvents;
    // AddTo returns the borrowed event so that SetLOID can be chained onto it. Each list gets a
    // different object id, which makes the lists distinguishable after loading.
    AddTo(e.m_arrOnStartEventsExt, EGLEID_CmdEvent)->SetLOID(u"start");
    AddTo(e.m_arrOnFlyEventsExt, EGLEID_SoundEvent)->SetLOID(u"fly");
    AddTo(e.m_arrOnFlyEventsExt, EGLEID_MoveEvent);
    AddTo(e.m_arrOnDropEventsExt, EGLEID_AppearLOEvent)->SetLOID(u"drop");
    e.m_nSysReplaceLOAddr = EGRA_ByObjectID;
    e.m_strSysReplaceLOID.Assign(u"my_replace");
}

// An event of typeId with a non-default value in every field the kind owns (and in the base).
TRefPtr<CGEvent> MakeFilled(int32_t typeId) {
    // The base fields are set before the switch, so the record of every kind differs from a fresh
    // one at least in its base part. The second id puts two entries in the base's object-id list.
    TRefPtr<CGEvent> event = TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(typeId));
    CGEvent* e = event.Get();
    e->SetLOID(u"obj");
    e->SetFrameID(u"root\\zoom");
    e->AddLOID(u"second");
    e->SetAvailableForDisabledLO(false);
    // Each case casts to the class that belongs to its type id. The cast is static, so a
    // mismatched case label would write into the wrong object.
    switch (typeId) {
        case EGLEID_CreatePSLOEvent: {
            auto* k = static_cast<CGCreatePSLOEvent*>(e);
            k->m_strCreatedLOID.Assign(u"sparks");
            k->m_strEmitterFilename.Assign(u"fx\\sparks.psf2");
            k->m_nPosSrc = vPos_Coords;
            k->m_vPos.Set(1.0f, 2.0f, 3.0f);
            k->m_blPaused = true;
            k->m_blSortFrameObjByZ = true;
            break;
        }
        case EGLEID_CounterEvent: {
            auto* k = static_cast<CGCounterEvent*>(e);
            k->m_nOpCode = CGCounterEvent::OpSet;
            k->m_nValue = -3;
            break;
        }
        case EGLEID_LogicVarEvent: {
            auto* k = static_cast<CGLogicVarEvent*>(e);
            k->m_nCmdID = CGLogicVarEvent::OpNot;
            k->m_blValue = false;
            break;
        }
        case EGLEID_MoveEvent: {
            auto* k = static_cast<CGMoveEvent*>(e);
            k->m_nCmdID = CGMoveEvent::OpAdd;
            // The mask is combined from two named bits, so the saved record carries a mask with
            // more than one bit set.
            k->m_nFieldMask = EGMF_Scale | EGMF_VibroTime;
            k->m_vPos.Set(4.0f, 5.0f, 6.0f);
            k->m_vScale.Set(2.0f, 2.5f, 3.0f);
            k->m_fAngleZ = 0.5f;
            k->m_fVibroTime = 1.25f;
            k->m_blSortByZ = true;
            break;
        }
        case EGLEID_CloneTemplateLOEvent: {
            auto* k = static_cast<CGCloneTemplateLOEvent*>(e);
            k->m_strCreatedLOID.Assign(u"copy");
            k->m_strTemplateID.Assign(u"tmpl");
            k->m_nPosSrc = vPos_Default;
            k->m_blSortFrameObjByZ = true;
            k->m_vPos.Set(7.0f, 8.0f, 9.0f);
            break;
        }
        case EGLEID_ReplaceLOEvent: {
            auto* k = static_cast<CGReplaceLOEvent*>(e);
            k->m_strReplacedLOID.Assign(u"sil");
            k->m_strNewLOID.Assign(u"icon");
            k->m_strFlyLOID.Assign(u"fly");
            k->m_blDelReplacedLO = false;
            // FillFlight runs after the kind's own strings are set, and it only touches the shared
            // flight fields, so the order of these two steps does not matter.
            FillFlight(*k);
            break;
        }
        case EGLEID_AddToInventoryEvent: {
            auto* k = static_cast<CGAddToInventoryEvent*>(e);
            k->m_strNewLOID.Assign(u"icon");
            k->m_strFlyLOID.Assign(u"fly");
            k->m_nInvPosType = EGIP_Last;
            FillFlight(*k);
            break;
        }
        case EGLEID_AppearLOEvent: {
            auto* k = static_cast<CGAppearLOEvent*>(e);
            // Each of the four flag sets gets a different single bit, so if any two of them were
            // swapped on save or load, the comparison of saved bytes would show it.
            k->m_nOn = 0x2;
            k->m_nOff = 0x4;
            k->m_nAvailableOn = 0x40;
            k->m_nAvailableOff = 0x80;
            k->m_blAppear = false;
            k->m_nSysAppearEffectLOAddr = CGAppearLOEvent::AddrByObjectID;
            k->m_strAppearEffectLOID.Assign(u"fx");
            break;
        }
        case EGLEID_ChangePropertyEvent: {
            auto* k = static_cast<CGChangePropertyEvent*>(e);
            k->m_nCmdID = CGChangePropertyEvent::OpSet;
            k->m_nFieldMask = 0x1FF;
            k->m_strMouseCur.Assign(u"cur");
            k->m_strMouseCurDisable.Assign(u"cur_off");
            k->m_strEnableModalDialog.Assign(u"dlg_on");
            k->m_strDisableModalDialog.Assign(u"dlg_off");
            k->m_strEnableModalDlgOnCloseVarName.Assign(u"var_on");
            k->m_strDisableModalDlgOnCloseVarName.Assign(u"var_off");
            k->m_strDisableSound.Assign(u"snd_off");
            k->m_strEnableSound.Assign(u"snd_on");
            k->m_nInventoryCategory = 3;
            break;
        }
        case EGLEID_ShowDialogEvent: {
            auto* k = static_cast<CGShowDialogEvent*>(e);
            k->m_nPosSrc = vPos_ObjectCenter;
            k->m_vPos.Set(1.5f, 2.5f, 0.5f);
            k->m_blPosByAppendix = false;
            k->m_strLocID.Assign(u"loc");
            k->m_strOnCloseVarName.Assign(u"closed");
            k->m_strTemplateDlgName.Assign(u"dlg");
            break;
        }
        case EGLEID_SetHintRuleEvent:
            static_cast<CGSetHintRuleEvent*>(e)->m_blValue = true;
            break;
        case EGLEID_AutoReplaceLOEvent: {
            auto* k = static_cast<CGAutoReplaceLOEvent*>(e);
            k->m_strReplacedLOIDSuff.Assign(u"_s");
            k->m_strNewLOIDSuff.Assign(u"_i");
            k->m_blCutPrefix = false;
            k->m_blDelReplacedLO = false;
            k->m_strISpyListContainerID.Assign(u"list");
            FillFlight(*k);
            break;
        }
        case EGLEID_AutoAddToInventoryEvent: {
            auto* k = static_cast<CGAutoAddToInventoryEvent*>(e);
            k->m_strNewLOIDSuff.Assign(u"_inv");
            k->m_nInvPosType = EGIP_Center;
            FillFlight(*k);
            break;
        }
        case EGLEID_RuleParamsEvent: {
            auto* k = static_cast<CGRuleParamsEvent*>(e);
            k->m_nOn = EGPF_Hint | EGPF_OneTime;
            k->m_nOff = EGPF_Enable;
            break;
        }
        case EGLEID_ChanelDataEvent: {
            auto* k = static_cast<CGChanelDataEvent*>(e);
            k->m_strChanelID.Assign(u"chan");
            // The packet is created by its own factory and adopted, and it is given a command
            // string and a handler. Only then is it handed to the event, so the event's saved
            // bytes include a filled packet.
            auto packet = TRefPtr<CGChanelData>::Adopt(CreateChanelData(EGCDK_CmdString));
            static_cast<CGCmdStringChanelData*>(packet.Get())->m_strCmd.Assign(u"go");
            packet->m_nHdl = EGCDH_ToObject;
            k->SetChanelData(packet.Get());
            break;
        }
        case EGLEID_TargetListEvent: {
            auto* k = static_cast<CGTargetListEvent*>(e);
            k->m_nCmd = CGTargetListEvent::CmdDelTargetList;
            k->AddTarget(u"t1");
            k->AddTarget(u"t2");
            k->AddTarget(u"t3");
            break;
        }
        case EGLEID_ISpyEvent: {
            auto* k = static_cast<CGISpyEvent*>(e);
            k->m_nSubSetElementsCount = 7;
            k->m_blGenerateRootStrings = false;
            k->m_strISpyContainerID.Assign(u"cont");
            k->m_strTemplateStringName.Assign(u"tmpl");
            k->m_strNumberObjectID.Assign(u"num");
            break;
        }
        case EGLEID_ColorEvent: {
            auto* k = static_cast<CGColorEvent*>(e);
            // Builds two colour elements through the array-by-name interface. Element 0 is
            // TypeOver with an empty property name and colour 0x80112233. Element 1 is
            // TypePropertyName with a name and colour 0x80112234.
            for (int32_t i = 0; i < 2; ++i) {
                k->AddArrayElement(u"m_arrColors");
                CGColorEvent::CGColorEventElement* el = k->GetColorAt(i);
                el->m_nPropertyType = i == 0 ? CGColorEvent::CGColorEventElement::TypeOver
                                             : CGColorEvent::CGColorEventElement::TypePropertyName;
                el->m_dwColor = 0x80112233u + static_cast<uint32_t>(i);
                el->m_strPropertyName.Assign(i == 0 ? u"" : u"m_colText");
            }
            break;
        }
        case EGLEID_SysCommandEvent: {
            auto* k = static_cast<CGSysCommandEvent*>(e);
            // The op code is set before the command is used. The op code rule tested further down
            // shows that some op codes leave the event with no command at all.
            k->SetOpCode(CGSysCommandEvent::OpAddSysCommandEvents);
            k->GetSysCommand()->SetCmdID(u"SysCmd_BtnSkip");
            k->GetSysCommand()->SetCmdFlags(EGSCF_OneTime);
            // One nested logic event is put in the command's event array. This lets the copy test
            // check that copying gives the target its own nested events and not the same pointers.
            k->GetSysCommand()->GetEventsArray()->Append(
                TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(EGLEID_LogicEvent)).Get());
            k->m_strSubRoutineFrame.Assign(u"root\\sub");
            k->m_strSubRoutineID.Assign(u"rule1");
            k->m_strCallFrame.Assign(u"root");
            break;
        }
        case EGLEID_FrameParamsEvent: {
            auto* k = static_cast<CGFrameParamsEvent*>(e);
            // The two flag constants are OR-ed together and cast back to int32_t, which is the
            // type of m_nFlags.
            k->m_nFlags = static_cast<int32_t>(EGFF_Discovered | EGFF_AlphaFadeIn);
            k->m_nFlagsOff = EGFF_ShowMapEnable;
            break;
        }
        // This branch is for kinds outside this switch, such as the command event used as a nested
        // record below; those get only the base fields above.
        default:
            break;
    }
    return event;
}

// The kinds built here.
constexpr int32_t kKinds[] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

// ---- Every kind: round trip, clone, factory table ----

struct CKindRow {
    // The event's type id. It is also the key that is passed to CreateEvent and GetEventTypeName.
    int32_t nType;
    // The display name. It must match both GetEventTypeName and the text that the m_nEventID
    // property reports.
    const char16_t* szTypeName;
    // The class id the event reports. Two rows (18 and 21) expect the same value.
    int32_t nClassID;
    // The default event name that a freshly created event of the kind carries.
    const char16_t* szPrefix;
    // The default frame address of a fresh event.
    int32_t nFrameAddr;
    // The default event handler of a fresh event.
    int32_t nHandler;
    // The total number of property rows, counting the base's rows, the kind's section title, its
    // fields and the closing section-end row.
    int32_t nParamCount;
};

// One row per kind from 5 to 24, in id order. Some type names contain a space (for example
// "AppearLO Event"), and they are compared exactly.
constexpr CKindRow kKindRows[] = {
    {5, u"CreatePSLOEvent", 1057, u"create_ps_event_", 3, 3, 19},
    {6, u"CounterEvent", 1058, u"counter_event_", 3, 1, 15},
    {7, u"LogicVarEvent", 1059, u"logicvar_event_", 3, 4, 15},
    {8, u"MoveEvent", 1060, u"move_event_", 3, 1, 20},
    {9, u"CloneTemplateLOEvent", 1064, u"clone_obj_event_", 3, 3, 18},
    {10, u"ReplaceLOEvent", 1065, u"replace_obj_event_", 3, 3, 29},
    {11, u"AddToInventoryEvent", 1067, u"add_to_inv_obj_event_", 3, 3, 28},
    {12, u"AppearLO Event", 1069, u"appear_", 3, 1, 22},
    {13, u"ChangePropertyEvent", 1061, u"change_event_", 3, 1, 24},
    {14, u"ShowDialogEvent", 1062, u"show_dialog_event_", 5, 3, 19},
    {15, u"SetHintRuleEvent", 1063, u"hint_event_", 3, 3, 14},
    {16, u"AutoReplaceLOEvent", 1066, u"autoreplace_obj_event_", 3, 3, 30},
    {17, u"AutoAddToInventoryEvent", 1068, u"autoadd_to_inv_obj_event_", 3, 3, 27},
    {18, u"RuleParamsEvent", 1070, u"rule_event_", 3, 1, 15},
    {19, u"ChanelDataEvent", 1071, u"chanel_event_", 5, 3, 15},
    {20, u"TargetList Event", 1072, u"targetlist_event_", 3, 1, 15},
    {21, u"ISpy Event", 1070, u"ispy_event_", 3, 4, 18},
    {22, u"Color Event", 1073, u"color_event_", 3, 1, 14},
    {23, u"SysCommand Event", 1077, u"syscmd_event_", 5, 3, 18},
    {24, u"FrameParams Event", 1078, u"frame_event_", 3, 4, 15},
};

// Creates a fresh event of every kind and checks its identity and defaults against the table. It
// also checks the layout of its property rows: the kind's own section starts at row 11 and ends
// with a section-end row at nParamCount - 1.
TEST(EventKindsMore, DefaultsNamesAddressesAndPropertyCounts) {
    for (const CKindRow& row : kKindRows) {
        SCOPED_TRACE(row.nType);
        TRefPtr<CGEvent> e = TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(row.nType));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetEventID(), row.nType);
        EXPECT_EQ(std::u16string(CGEvent::GetEventTypeName(row.nType)), row.szTypeName);
        EXPECT_EQ(e->GetClassID(), row.nClassID);
        EXPECT_EQ(Text(e->GetEventName()), row.szPrefix);
        EXPECT_EQ(e->GetFrameAddr(), row.nFrameAddr);
        EXPECT_EQ(e->GetEventHandler(), row.nHandler);
        EXPECT_EQ(e->GetParamCount(), row.nParamCount);
        // The own section closes with its title behind two underscores.
        const std::u16string first = e->GetParamName(11);
        const std::u16string last = e->GetParamName(row.nParamCount - 1);
        // The appear event is left out of the title match. Only its last row's type is checked
        // below.
        if (row.nType != EGLEID_AppearLOEvent) {
            EXPECT_EQ(u"__" + first, last);
        }
        EXPECT_EQ(e->GetParamType(e->GetParamName(row.nParamCount - 1)), EPT_SECTION_END);
        CEditParamValue v;
        // The event-id property reports its value as the type name text rather than the number.
        ASSERT_TRUE(e->GetParam(u"m_nEventID", v));
        EXPECT_EQ(Text(v.m_strValue), row.szTypeName);
    }
}

// For every kind, saves a filled event and a fresh one and requires their bytes to differ, which
// proves the fill reached the record. It then round-trips and clones the event with the shared
// helpers, and checks that changing the clone's lists does not touch the source.
TEST(EventKindsMore, EveryKindRoundTripsAndClonesIndependently) {
    for (int32_t type : kKinds) {
        SCOPED_TRACE(type);
        TRefPtr<CGEvent> e = MakeFilled(type);
        const std::vector<uint8_t> defaults = SaveBytes(*TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(type)));
        const std::vector<uint8_t> filled = SaveBytes(*e);
        EXPECT_NE(filled, defaults);
        TRefPtr<CGEvent> loaded = ExpectEventRoundTrip(*e);
        TRefPtr<CGEvent> clone = ExpectCloneEqual(*e);
        ASSERT_TRUE(clone);
        // Changing the clone leaves the source.
        clone->ClearLOIDs();
        // The same list names are cleared on every kind, whichever of them the kind has. Only the
        // lists that a kind owns affect its bytes.
        clone->ClearArray(u"m_arrOnFlyEventsExt");
        clone->ClearArray(u"m_arrColors");
        clone->ClearArray(u"m_arrTargets");
        // The system-command event keeps its nested events inside its command rather than in a
        // named list, so that array is cleared directly.
        if (type == EGLEID_SysCommandEvent)
            static_cast<CGSysCommandEvent*>(clone.Get())->GetSysCommand()->GetEventsArray()->Clear();
        // The source must still save to the bytes it had before the clone was changed. If the
        // clone shared any list or nested command with the source, this check would fail.
        EXPECT_EQ(SaveBytes(*e), filled);
    }
}

// Copies from an event of a different kind into each kind. Only the base part should carry over:
// the target must save exactly like a fresh event of its own kind that holds the other event's
// base fields.
TEST(EventKindsMore, CopyAcrossKindsTakesOnlyTheBase) {
    for (int32_t type : kKinds) {
        SCOPED_TRACE(type);
        TRefPtr<CGEvent> other =
            MakeFilled(type == EGLEID_CounterEvent ? EGLEID_MoveEvent : EGLEID_CounterEvent);
        TRefPtr<CGEvent> target = TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(type));
        target->CopyFrom(other.Get());
        // Expected: a fresh event of the kind carrying the other's base fields.
        TRefPtr<CGEvent> expected = TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(type));
        // The name, frame address and handler are read from the other event, so the target is
        // expected to take on the other kind's defaults for these fields and lose its own.
        expected->SetEventName(other->GetEventName().GetText());
        expected->SetFrameAddr(other->GetFrameAddr());
        expected->SetEventHandler(other->GetEventHandler());
        // These four values repeat the base fields that MakeFilled writes into the other event.
        expected->SetFrameID(u"root\\zoom");
        expected->SetLOID(u"obj");
        expected->AddLOID(u"second");
        expected->SetAvailableForDisabledLO(false);
        EXPECT_EQ(SaveBytes(*target), SaveBytes(*expected));
    }
}

// ---- Old versions keep their defaults ----

// A version-3 base part with no object ids.
CRecordBuilder& Base(CRecordBuilder& b, int32_t type) {
    // Writes the base part shared by every hand-built record. The type id comes first and the
    // remaining values are fixed, so each test appends only the kind's version and fields after
    // it.
    return b.Int32(type)
        .Int32(3)
        .Int32(0)
        .Int32(3)
        .Int32(1)
        .String(u"")
        .String(u"id")
        .String(u"name")
        .Int32(1)
        .Int32(0);
}

template <class T>
TRefPtr<T> LoadBuilt(CRecordBuilder& b) {
    // LoadEvent returns null when a record fails to load. The static_cast of null is null, so the
    // caller's ASSERT_TRUE catches failed loads.
    TRefPtr<CGEvent> e = LoadEvent(b.GetBytes());
    // The plain constructor is used here, not Adopt as in Make. This is because e still holds its
    // own reference and releases it when the function returns.
    return TRefPtr<T>(static_cast<T*>(e.Get()));
}

// Each block builds a record in an older version of one kind and checks two things: fields present
// in that version load, and fields added later keep the constructor's defaults.
TEST(EventKindsMore, OldObjectRecordsKeepDefaults) {
    {
        CRecordBuilder b;
        // A version-1 particle-system record: two strings, a position source, three coordinates
        // and one more int32. It carries no sort-by-z flag, so that flag stays false.
        Base(b, EGLEID_CreatePSLOEvent).Int32(1).String(u"ps").String(u"e.psf2").Int32(1);
        b.Float32(1).Float32(2).Float32(3).Int32(7);
        auto e = LoadBuilt<CGCreatePSLOEvent>(b);
        ASSERT_TRUE(e);
        EXPECT_TRUE(e->m_blPaused);
        EXPECT_FALSE(e->m_blSortFrameObjByZ);
    }
    // Version 1 of the move record ends at the angle, and version 2 adds the vibration time.
    // Neither version carries the sort flag.
    for (int32_t version : {1, 2}) {
        CRecordBuilder b;
        // After the version come the command (1) and the field mask (7). The six floats that
        // follow are the position and then the scale, so the scale's z reads as the sixth float,
        // 6.
        Base(b, EGLEID_MoveEvent).Int32(version).Int32(1).Int32(7);
        b.Float32(1).Float32(2).Float32(3).Float32(4).Float32(5).Float32(6).Float32(0.25f);
        if (version == 2) b.Float32(2.0f);
        auto e = LoadBuilt<CGMoveEvent>(b);
        ASSERT_TRUE(e) << version;
        EXPECT_EQ(e->m_nFieldMask, 7);
        EXPECT_FLOAT_EQ(e->m_vScale.z, 6.0f);
        EXPECT_FLOAT_EQ(e->m_fAngleZ, 0.25f);
        // The vibration time is 2 only where version 2 wrote it. In version 1 it stays at 0.
        EXPECT_FLOAT_EQ(e->m_fVibroTime, version == 2 ? 2.0f : 0.0f);
        EXPECT_FALSE(e->m_blSortByZ);
    }
    {
        CRecordBuilder b;
        // A version-1 clone record: created id, template id, position source 4 and a position. It
        // has no sort flag.
        Base(b, EGLEID_CloneTemplateLOEvent).Int32(1).String(u"c").String(u"t").Int32(4);
        b.Float32(1).Float32(2).Float32(3);
        auto e = LoadBuilt<CGCloneTemplateLOEvent>(b);
        ASSERT_TRUE(e);
        EXPECT_EQ(Text(e->m_strTemplateID), u"t");
        EXPECT_FALSE(e->m_blSortFrameObjByZ);
    }
    {
        CRecordBuilder b;
        // A version-1 counter record holds only the value. The op code is not stored, so it stays
        // at its default, OpAdd.
        Base(b, EGLEID_CounterEvent).Int32(1).Int32(-3);
        auto e = LoadBuilt<CGCounterEvent>(b);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->m_nValue, -3);
        EXPECT_EQ(e->m_nOpCode, CGCounterEvent::OpAdd);
    }
    {
        // A logic-variable value stored as a non-zero int32 other than 1 reads true.
        CRecordBuilder b;
        Base(b, EGLEID_LogicVarEvent).Int32(1).Int32(CGLogicVarEvent::OpXor).Int32(5);
        auto e = LoadBuilt<CGLogicVarEvent>(b);
        ASSERT_TRUE(e);
        EXPECT_TRUE(e->m_blValue);
    }
}

// Checks change-property records in versions 1 and 4. Version 1 has the two cursor strings and the
// disable-dialog string. Version 4 adds the enable dialog, two variable names and the inventory
// category. The sound strings are absent from both and stay empty.
TEST(EventKindsMore, OldAppearRecordsKeepDefaults) {
    for (int32_t version : {1, 4}) {
        CRecordBuilder b;
        Base(b, EGLEID_ChangePropertyEvent).Int32(version).Int32(0).Int32(0x41);
        b.String(u"cur").String(u"cur_off").String(u"dlg_off");
        // In version 4 the strings load in order as the enable dialog, then the enable and disable
        // variable names ("v1", "v2"), followed by the category 5.
        if (version == 4) b.String(u"dlg_on").String(u"v1").String(u"v2").Int32(5);
        auto e = LoadBuilt<CGChangePropertyEvent>(b);
        ASSERT_TRUE(e) << version;
        EXPECT_EQ(Text(e->m_strMouseCur), u"cur");
        EXPECT_EQ(Text(e->m_strMouseCurDisable), u"cur_off");
        EXPECT_EQ(Text(e->m_strDisableModalDialog), u"dlg_off");
        EXPECT_EQ(Text(e->m_strEnableModalDialog), version == 4 ? u"dlg_on" : u"");
        EXPECT_EQ(Text(e->m_strDisableModalDlgOnCloseVarName), version == 4 ? u"v2" : u"");
        EXPECT_EQ(e->m_nInventoryCategory, version == 4 ? 5 : 0);
        EXPECT_EQ(Text(e->m_strEnableSound), u"");
        EXPECT_EQ(Text(e->m_strDisableSound), u"");
    }
    {
        CRecordBuilder b;
        // A version-1 show-dialog record: position source, three coordinates and three strings.
        // The by-appendix flag is not stored, so it stays true.
        Base(b, EGLEID_ShowDialogEvent).Int32(1).Int32(1).Float32(1).Float32(2).Float32(3);
        b.String(u"loc").String(u"var").String(u"tmpl");
        auto e = LoadBuilt<CGShowDialogEvent>(b);
        ASSERT_TRUE(e);
        EXPECT_EQ(Text(e->m_strTemplateDlgName), u"tmpl");
        EXPECT_TRUE(e->m_blPosByAppendix);
    }
}

// Checks replace records in versions 1 and 2. Both carry three strings and five flag bytes. Here
// the first two bytes load into delete-replaced as false, and the third into clone-fly as true.
TEST(EventKindsMore, OldTransferRecordsKeepDefaults) {
    for (int32_t version : {1, 2}) {
        CRecordBuilder b;
        Base(b, EGLEID_ReplaceLOEvent).Int32(version).String(u"s").String(u"n").String(u"f");
        b.UInt8(0).UInt8(0).UInt8(1).UInt8(0).UInt8(0);
        TRefPtr<CGEvent> nested = MakeFilled(EGLEID_CmdEvent);
        // Version 2 adds the fly mode (2) and the drop mode (1), then a fly list holding one
        // nested command record, then an empty drop list. The start mode, the replace address and
        // the replace id keep their defaults.
        if (version == 2) b.Int32(2).Int32(1).Int32(1).Record(*nested).Int32(0);
        auto e = LoadBuilt<CGReplaceLOEvent>(b);
        ASSERT_TRUE(e) << version;
        EXPECT_EQ(Text(e->m_strFlyLOID), u"f");
        EXPECT_FALSE(e->m_blDelReplacedLO);
        EXPECT_TRUE(e->m_blCloneFlyLO);
        EXPECT_EQ(e->m_nOnFlyEventExec, version == 2 ? 2 : 0);
        EXPECT_EQ(e->m_nOnDropEventExec, version == 2 ? 1 : 0);
        EXPECT_EQ(event_list_params::GetSize(e->m_arrOnFlyEventsExt), version == 2 ? 1 : 0);
        EXPECT_EQ(e->m_nOnStartEventExec, 0);
        EXPECT_EQ(e->m_nSysReplaceLOAddr, 0);
        EXPECT_EQ(Text(e->m_strSysReplaceLOID), u"");
    }
    for (int32_t version : {1, 2}) {
        CRecordBuilder b;
        // In both versions of the auto-replace record, the flag bytes, the ints and the trailing
        // "rep" string load the same way. Only version 2 appends the cut-prefix byte.
        Base(b, EGLEID_AutoReplaceLOEvent).Int32(version).String(u"_s").String(u"_n");
        b.UInt8(1).UInt8(1).UInt8(0).UInt8(1).UInt8(1).Int32(0).Int32(0).Int32(0).Int32(0);
        b.Int32(1).Int32(0).Int32(1).String(u"rep");
        // Version 2 stores cut-prefix as 0. Version 1 leaves it at its default, true, which is why
        // the check below compares it with version == 1.
        if (version == 2) b.UInt8(0);
        auto e = LoadBuilt<CGAutoReplaceLOEvent>(b);
        ASSERT_TRUE(e) << version;
        EXPECT_EQ(Text(e->m_strSysReplaceLOID), u"rep");
        EXPECT_EQ(e->m_blCutPrefix, version == 1);
        EXPECT_EQ(Text(e->m_strISpyListContainerID), u"");
    }
}

TEST(EventKindsMore, OldRuleAndFrameRecordsKeepDefaults) {
    // Version 1 of the i-spy record has a flag byte and the template string. Version 2 adds the
    // subset count, and version 3 adds the container id. The number-object id is never present, so
    // it stays empty.
    for (int32_t version : {1, 2, 3}) {
        CRecordBuilder b;
        Base(b, EGLEID_ISpyEvent).Int32(version).UInt8(0).String(u"tmpl");
        if (version >= 2) b.Int32(6);
        if (version >= 3) b.String(u"cont");
        auto e = LoadBuilt<CGISpyEvent>(b);
        ASSERT_TRUE(e) << version;
        EXPECT_FALSE(e->m_blGenerateRootStrings);
        EXPECT_EQ(Text(e->m_strTemplateStringName), u"tmpl");
        EXPECT_EQ(e->m_nSubSetElementsCount, version >= 2 ? 6 : 0);
        EXPECT_EQ(Text(e->m_strISpyContainerID), version >= 3 ? u"cont" : u"");
        EXPECT_EQ(Text(e->m_strNumberObjectID), u"");
    }
    {
        CRecordBuilder b;
        // A version-1 frame-parameters record holds only the flags. The flags-off set keeps its
        // default, 0.
        Base(b, EGLEID_FrameParamsEvent).Int32(1).Int32(0x10);
        auto e = LoadBuilt<CGFrameParamsEvent>(b);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->m_nFlags, 0x10);
        EXPECT_EQ(e->m_nFlagsOff, 0);
    }
    {
        // Presence 0: the constructor's empty command stays; version 1 has no strings.
        CRecordBuilder b;
        Base(b, EGLEID_SysCommandEvent).Int32(1).Int32(CGSysCommandEvent::OpDeleteSysCommand).Int32(0);
        auto e = LoadBuilt<CGSysCommandEvent>(b);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->m_nOpCode, CGSysCommandEvent::OpDeleteSysCommand);
        ASSERT_TRUE(e->GetSysCommand());
        EXPECT_EQ(Text(e->GetSysCommand()->GetCmdID()), u"SysCmd_");
        EXPECT_EQ(e->GetSysCommand()->GetEventsArray()->GetCount(), 0);
    }
}

// Version 9 is higher than any version the tests above use. The reader must still take every
// optional field, including the vibration time 3.0 and the trailing sort byte 1.
TEST(EventKindsMore, NewerKindVersionsReadWithEveryGateOpen) {
    CRecordBuilder b;
    // After version 9 come the command (0) and the mask (1), followed by the same float layout as
    // the version-2 record above.
    Base(b, EGLEID_MoveEvent).Int32(9).Int32(0).Int32(1);
    b.Float32(1).Float32(2).Float32(3).Float32(4).Float32(5).Float32(6).Float32(0.5f).Float32(3.0f).UInt8(1);
    auto e = LoadBuilt<CGMoveEvent>(b);
    ASSERT_TRUE(e);
    EXPECT_FLOAT_EQ(e->m_fVibroTime, 3.0f);
    EXPECT_TRUE(e->m_blSortByZ);
}

// ---- Appear and logic flag sets ----

TEST(EventKindsMore, AppearTakesFlagSetsFromLogicAndLogicFromAppear) {
    // CopyFrom from a logic event fills the appear event's four flag sets, while its own appear
    // fields keep their defaults.
    auto logic = Make<CGLogicEvent>(EGLEID_LogicEvent);
    logic->m_nOn = 1;
    logic->m_nOff = 2;
    logic->m_nAvailableOn = 3;
    logic->m_nAvailableOff = 4;
    auto appear = Make<CGAppearLOEvent>(EGLEID_AppearLOEvent);
    appear->CopyFrom(logic.Get());
    EXPECT_EQ(appear->m_nOn, 1);
    EXPECT_EQ(appear->m_nOff, 2);
    EXPECT_EQ(appear->m_nAvailableOn, 3);
    EXPECT_EQ(appear->m_nAvailableOff, 4);
    EXPECT_TRUE(appear->m_blAppear); // its own fields only come from an appear event

    auto filled = MakeFilled(EGLEID_AppearLOEvent);
    // CreateFrom builds a new logic event from the appear event's flag sets. Its creation
    // reference is adopted, so flags is the only owner.
    TRefPtr<CGLogicEvent> flags = TRefPtr<CGLogicEvent>::Adopt(CGLogicEvent::CreateFrom(filled.Get()));
    ASSERT_TRUE(flags);
    EXPECT_EQ(flags->GetEventID(), EGLEID_LogicEvent);
    EXPECT_EQ(flags->m_nAvailableOff, 0x80);
}

// A version-2 appear record whose first and third flag sets have the top bit set. In this record
// 0x80000001 loads as 0xC1 and 0x800000C4 loads as 0xC4, while the sets without the top bit (0x2
// and 0x41) load unchanged.
TEST(EventKindsMore, AppearLoadConvertsOldFlagSets) {
    CRecordBuilder b;
    Base(b, EGLEID_AppearLOEvent).Int32(2);
    b.Int32(static_cast<int32_t>(0x80000001u))
        .Int32(0x2)
        .Int32(static_cast<int32_t>(0x800000C4u))
        .Int32(0x41);
    // After the flag sets: an int32, the appear byte 0 (which loads as false), the effect address
    // and the effect object id "fx".
    b.Int32(1).UInt8(0).Int32(1).String(u"fx");
    auto e = LoadBuilt<CGAppearLOEvent>(b);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_nOn, 0xC1);
    EXPECT_EQ(e->m_nOff, 0x2);
    EXPECT_EQ(e->m_nAvailableOn, 0xC4);
    EXPECT_EQ(e->m_nAvailableOff, 0x41);
    EXPECT_FALSE(e->m_blAppear);
    EXPECT_EQ(Text(e->m_strAppearEffectLOID), u"fx");
}

// ---- Holders of nested objects ----

TEST(EventKindsMore, ChanelDataEventCloneOwnsItsPacket) {
    // The clone must hold a packet of its own. Its pointer differs from the source's, and it stays
    // readable and saves the same bytes after the source's last reference is dropped.
    auto e = MakeFilled(EGLEID_ChanelDataEvent);
    TRefPtr<CGChanelDataEvent> clone =
        TRefPtr<CGChanelDataEvent>::Adopt(static_cast<CGChanelDataEvent*>(e->Clone()));
    CGChanelData* copied = clone->GetChanelData();
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, static_cast<CGChanelDataEvent*>(e.Get())->GetChanelData());
    const std::vector<uint8_t> bytes = SaveBytes(*clone);
    e = nullptr; // releasing the source leaves the clone's packet intact
    EXPECT_EQ(Text(static_cast<CGCmdStringChanelData*>(copied)->m_strCmd), u"go");
    EXPECT_EQ(SaveBytes(*clone), bytes);
    EXPECT_TRUE(CGChanelDataEvent::IsChanelDataEvent(clone.Get()));
    // Passing null to IsChanelDataEvent returns false rather than failing.
    EXPECT_FALSE(CGChanelDataEvent::IsChanelDataEvent(nullptr));

    // Without a packet: presence 0, loads with none; copying from it drops the packet.
    auto empty = Make<CGChanelDataEvent>(EGLEID_ChanelDataEvent);
    TRefPtr<CGEvent> loaded = ExpectEventRoundTrip(*empty);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(static_cast<CGChanelDataEvent*>(loaded.Get())->GetChanelData(), nullptr);
    // Copying from an event with no packet replaces the clone's packet with none, so the copy does
    // not keep its old packet.
    clone->CopyFrom(empty.Get());
    EXPECT_EQ(clone->GetChanelData(), nullptr);
}

// Checks the packet property as an object of selectable kind. Four kinds are offered, and index 3
// is named "GUI Message". Creating the kind at index 1 gives a GUI-button packet.
TEST(EventKindsMore, ChanelDataEventPacketProperty) {
    auto e = Make<CGChanelDataEvent>(EGLEID_ChanelDataEvent);
    EXPECT_EQ(e->GetObjectKindCount(u"m_pChanelData"), 4);
    EXPECT_EQ(std::u16string(e->GetObjectKindName(u"m_pChanelData", 3)), u"GUI Message");
    ASSERT_TRUE(e->CreateObjectOfKind(u"m_pChanelData", e->GetObjectKindID(u"m_pChanelData", 1)));
    ASSERT_TRUE(e->GetChanelData());
    EXPECT_EQ(e->GetChanelData()->GetKind(), EGCDK_GUIButton);
    CEditParamValue wrong;
    // An event of type 0 is offered as the packet object, and SetParam refuses it.
    wrong.SetObject(TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(0)).Get());
    wrong.m_nType = EPT_OBJECT;
    EXPECT_FALSE(e->SetParam(u"m_pChanelData", wrong));
    CEditParamValue v;
    ASSERT_TRUE(e->GetParam(u"m_pChanelData", v));
    // GetParam hands back the packet with a reference, which is adopted here so that it is
    // released at the end of the test.
    TRefPtr<CEditParams> held = TRefPtr<CEditParams>::Adopt(v.GetObject());
    EXPECT_EQ(held.Get(), e->GetChanelData());
}

TEST(EventKindsMore, TargetListKeepsCommandAndOrderAndCopyAppends) {
    auto e = MakeFilled(EGLEID_TargetListEvent);
    TRefPtr<CGEvent> loaded = ExpectEventRoundTrip(*e);
    auto* t = static_cast<CGTargetListEvent*>(loaded.Get());
    EXPECT_EQ(t->m_nCmd, CGTargetListEvent::CmdDelTargetList);
    ASSERT_EQ(t->GetTargetCount(), 3);
    EXPECT_EQ(Text(*t->GetTargetAt(0)), u"t1");
    EXPECT_EQ(Text(*t->GetTargetAt(2)), u"t3");
    // CopyFrom appends the source's three targets after the three that were loaded, so the list
    // grows to 6 instead of being replaced.
    t->CopyFrom(e.Get());
    EXPECT_EQ(t->GetTargetCount(), 6);
    EXPECT_TRUE(t->SwapArrayElements(u"m_arrTargets", 0, 2));
    EXPECT_EQ(Text(*t->GetTargetAt(0)), u"t3");
    // The valid indexes run from 0 to 5, so removing index 6 fails. AddArrayElement then returns
    // the new element's index, 6.
    EXPECT_FALSE(t->RemoveArrayElement(u"m_arrTargets", 6));
    EXPECT_EQ(t->AddArrayElement(u"m_arrTargets"), 6);
}

TEST(EventKindsMore, ColourEventCopyHoldsClonesOfElements) {
    auto source = MakeFilled(EGLEID_ColorEvent);
    auto* src = static_cast<CGColorEvent*>(source.Get());
    auto target = Make<CGColorEvent>(EGLEID_ColorEvent);
    // The target starts with one default element, white (0xFFFFFFFF). CopyFrom appends clones of
    // the source's two elements after it, so the count is 3 and the copies sit at indexes 1 and 2.
    target->AddArrayElement(u"m_arrColors");
    target->CopyFrom(source.Get());
    ASSERT_EQ(target->GetColorCount(), 3);
    for (int32_t i = 0; i < 2; ++i) {
        CGColorEvent::CGColorEventElement* copy = target->GetColorAt(i + 1);
        EXPECT_NE(copy, src->GetColorAt(i));
        EXPECT_EQ(copy->m_dwColor, src->GetColorAt(i)->m_dwColor);
        EXPECT_EQ(copy->m_nPropertyType, src->GetColorAt(i)->m_nPropertyType);
        EXPECT_EQ(Text(copy->m_strPropertyName), Text(src->GetColorAt(i)->m_strPropertyName));
    }
    EXPECT_EQ(target->GetColorAt(0)->m_dwColor, 0xFFFFFFFFu);
    // The colour property travels as four floats and is stored as ARGB.
    CEditParamValue v;
    // With the colour {1, 0, 0, 1} set as the property value, the stored word is 0xFFFF0000. The
    // last float goes to the top byte and the first float goes to the byte below it.
    v.SetColor(CGColor{1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(target->GetColorAt(0)->SetParam(u"m_dwColor", v));
    EXPECT_EQ(target->GetColorAt(0)->m_dwColor, 0xFFFF0000u);
    EXPECT_EQ(target->GetColorAt(0)->GetClassID(), 1074);
}

TEST(EventKindsMore, SysCommandEventOpCodeRuleAndCopy) {
    auto e = Make<CGSysCommandEvent>(EGLEID_SysCommandEvent);
    ASSERT_TRUE(e->GetSysCommand());
    CEditParamValue v;
    // Setting the op code to OpExecSubRoutine through SetParam leaves the event with no command.
    v.m_nValue = CGSysCommandEvent::OpExecSubRoutine;
    v.m_nType = EPT_ENUM;
    ASSERT_TRUE(e->SetParam(u"m_nOpCode", v));
    EXPECT_EQ(e->m_nOpCode, CGSysCommandEvent::OpExecSubRoutine);
    EXPECT_EQ(e->GetSysCommand(), nullptr);
    // No command: presence 0 is written, and the reader keeps the constructor's command then.
    TRefPtr<CGEvent> loaded = LoadEvent(SaveBytes(*e));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(static_cast<CGSysCommandEvent*>(loaded.Get())->m_nOpCode, CGSysCommandEvent::OpExecSubRoutine);
    EXPECT_TRUE(static_cast<CGSysCommandEvent*>(loaded.Get())->GetSysCommand());
    // Switching back to OpSetSysCommand creates a fresh command with the default id "SysCmd_".
    v.m_nValue = CGSysCommandEvent::OpSetSysCommand;
    ASSERT_TRUE(e->SetParam(u"m_nOpCode", v));
    ASSERT_TRUE(e->GetSysCommand());
    EXPECT_EQ(Text(e->GetSysCommand()->GetCmdID()), u"SysCmd_");

    // The clone's command and its events are its own.
    auto filled = MakeFilled(EGLEID_SysCommandEvent);
    auto* src = static_cast<CGSysCommandEvent*>(filled.Get());
    // CopyFrom gives e its own command and its own nested event: both pointers differ from the
    // source's, while the id and the subroutine strings carry over.
    e->CopyFrom(filled.Get());
    ASSERT_TRUE(e->GetSysCommand());
    EXPECT_NE(e->GetSysCommand(), src->GetSysCommand());
    EXPECT_NE(e->GetSysCommand()->GetEventsArray()->GetAt(0),
              src->GetSysCommand()->GetEventsArray()->GetAt(0));
    EXPECT_EQ(Text(e->GetSysCommand()->GetCmdID()), u"SysCmd_BtnSkip");
    EXPECT_EQ(Text(e->m_strSubRoutineID), u"rule1");
}

TEST(EventKindsMore, PresenceWordsAreWrittenAsOne) {
    // The system-command event's presence word follows its version and operation.
    auto e = Make<CGSysCommandEvent>(EGLEID_SysCommandEvent);
    // The rule event is given the system-command event's default name, so its base part has the
    // same size as e's.
    auto base = Make<CGRuleParamsEvent>(EGLEID_RuleParamsEvent);
    base->SetEventName(u"syscmd_event_");
    const std::vector<uint8_t> bytes = SaveBytes(*e);
    // The rule event's record minus its own 12 bytes is a base part of the same size.
    const size_t baseSize = SaveBytes(*base).size() - 12;
    ASSERT_GT(bytes.size(), baseSize + 12);
    int32_t presence = 0;
    // The presence word comes 8 bytes past the base part, after the 4-byte version and the 4-byte
    // operation.
    std::memcpy(&presence, bytes.data() + baseSize + 8, 4);
    EXPECT_EQ(presence, 1);
}

TEST(EventKindsMore, FlightEventListsAreEditedByName) {
    auto e = Make<CGReplaceLOEvent>(EGLEID_ReplaceLOEvent);
    // The three flight lists are edited only by name: elements are objects, and the kinds offered
    // for them come from a table of 25.
    EXPECT_EQ(e->GetArrayElementType(u"m_arrOnDropEventsExt"), EPT_OBJECT);
    EXPECT_EQ(e->GetArrayKindCount(u"m_arrOnStartEventsExt"), 25);
    // AddArrayElementOfKind returns the index of the new element: 0 for the first one and 1 for
    // the second.
    EXPECT_EQ(e->AddArrayElementOfKind(u"m_arrOnStartEventsExt", EGLEID_ChanelDataEvent), 0);
    EXPECT_EQ(e->AddArrayElementOfKind(u"m_arrOnStartEventsExt", EGLEID_CmdEvent), 1);
    EXPECT_EQ(e->GetArraySize(u"m_arrOnStartEventsExt"), 2);
    EXPECT_EQ(e->GetArraySize(u"m_arrOnFlyEventsExt"), 0);
    EXPECT_TRUE(e->SwapArrayElements(u"m_arrOnStartEventsExt", 0, 1));
    EXPECT_EQ(e->m_arrOnStartEventsExt.GetAt(0)->GetEventID(), EGLEID_CmdEvent);
    EXPECT_TRUE(e->RemoveArrayElement(u"m_arrOnStartEventsExt", 1));
    // After the first removal only index 0 is left, so removing index 1 a second time fails.
    EXPECT_FALSE(e->RemoveArrayElement(u"m_arrOnStartEventsExt", 1));
    // Kind id 25 is refused with -1.
    EXPECT_EQ(e->AddArrayElementOfKind(u"m_arrOnStartEventsExt", 25), -1);
    // The base's list still answers.
    EXPECT_EQ(e->AddArrayElement(u"m_arrStrLOIDS"), 0);
}

// ---- Properties ----

TEST(EventKindsMore, MoveAngleIsEditedInDegrees) {
    auto e = Make<CGMoveEvent>(EGLEID_MoveEvent);
    CEditParamValue v;
    // The property value is in degrees, while the field stores radians. So 90 is stored as about
    // 1.5708 and reads back as about 90.
    v.m_fValue = 90.0f;
    v.m_nType = EPT_FLOAT;
    ASSERT_TRUE(e->SetParam(u"m_fAngleZ", v));
    EXPECT_NEAR(e->m_fAngleZ, 1.5708f, 1e-4f);
    CEditParamValue out;
    ASSERT_TRUE(e->GetParam(u"m_fAngleZ", out));
    EXPECT_NEAR(out.m_fValue, 90.0f, 1e-3f);
    // A value of another type code is refused.
    CEditParamValue wrong;
    wrong.m_nValue = 90;
    wrong.m_nType = EPT_INT;
    // An int-typed value is refused both for the float field and for the bool field.
    EXPECT_FALSE(e->SetParam(u"m_fAngleZ", wrong));
    EXPECT_FALSE(e->SetParam(u"m_blSortByZ", wrong));
    // The move event's field mask is offered as 4 editable flag rows.
    EXPECT_EQ(e->GetParamFlagCount(u"m_nFieldMask"), 4);
}

TEST(EventKindsMore, EmitterFileNameTakesAFileNameOrAString) {
    auto e = Make<CGCreatePSLOEvent>(EGLEID_CreatePSLOEvent);
    CEditParamValue v;
    // The emitter file accepts either a plain string value or a file-name value. Both end up as
    // the same stored text.
    v.SetString(u"a.psf2");
    ASSERT_TRUE(e->SetParam(u"m_strEmitterFilename", v));
    EXPECT_EQ(Text(e->m_strEmitterFilename), u"a.psf2");
    CEditParamValue f;
    f.SetFileName(u"b.psf2", nullptr, 0);
    ASSERT_TRUE(e->SetParam(u"m_strEmitterFilename", f));
    EXPECT_EQ(Text(e->m_strEmitterFilename), u"b.psf2");
    CEditParamValue wrong;
    wrong.m_nType = EPT_INT;
    // An int-typed value is refused for the emitter file and for the created-object id.
    EXPECT_FALSE(e->SetParam(u"m_strEmitterFilename", wrong));
    EXPECT_FALSE(e->SetParam(u"m_strCreatedLOID", wrong));
}

// ---- Bad input ----

TEST(EventKindsMore, EveryCutOfAnArrayOfAllKindsFails) {
    // Saves one filled event of each kind from 5 to 24 into a single array. The helper then
    // requires every truncated copy of those bytes to fail to load.
    auto array = TRefPtr<CGEventArray>::Adopt(new CGEventArray);
    for (int32_t type : kKinds)
        array->Append(MakeFilled(type).Get());
    events_test::ExpectEveryCutFails(SaveBytes(*array), events_test::LoadArrayFrom);
}

TEST(EventKindsMore, BadNestedRecordsFailTheHolder) {
    CQuietLog quiet;
    {
        // An unknown type id inside an extension list.
        CRecordBuilder b;
        // A version-1 auto-add record. Its first extension list has count 1 followed by type id
        // 99, which is not a known kind, so the whole record must fail to load.
        Base(b, EGLEID_AutoAddToInventoryEvent).Int32(1).String(u"_i").UInt8(1).UInt8(0).UInt8(1).UInt8(1);
        b.Int32(0).Int32(0).Int32(0).Int32(1).Int32(99).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).String(
            u"");
        EXPECT_FALSE(LoadEvent(b.GetBytes()));
    }
    {
        // An unknown packet kind in a channel-data event.
        CRecordBuilder b;
        // Presence 1 followed by packet kind 7, which is not a known kind, so the channel-data
        // event must fail to load.
        Base(b, EGLEID_ChanelDataEvent).Int32(1).String(u"").Int32(1).Int32(7).Int32(1).Int32(1).Int32(0);
        EXPECT_FALSE(LoadEvent(b.GetBytes()));
    }
    {
        // Huge counts are refused before anything is allocated.
        CRecordBuilder b;
        // A target count of 0x7FFFFFFF is refused, while a negative colour count loads as an empty
        // list.
        Base(b, EGLEID_TargetListEvent).Int32(1).Int32(1).Int32(0x7FFFFFFF);
        EXPECT_FALSE(LoadEvent(b.GetBytes()));
        CRecordBuilder c;
        Base(c, EGLEID_ColorEvent).Int32(1).Int32(-1);
        EXPECT_TRUE(LoadEvent(c.GetBytes())); // a negative count reads as an empty list
    }
    {
        // Replace events nested in each other's lists: the depth bound stops the chain.
        TRefPtr<CGEvent> chain = TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(EGLEID_CmdEvent));
        // Wraps the command event in one more replace event on each pass, putting the previous
        // chain in the new event's fly list. The loop builds 19 levels in all.
        int32_t levels = 1;
        for (; levels < 20; ++levels) {
            TRefPtr<CGEvent> outer = TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(EGLEID_ReplaceLOEvent));
            static_cast<CGReplaceLOEvent*>(outer.Get())->m_arrOnFlyEventsExt.AppendRef(chain.Get());
            chain = outer;
            // Each level adds an event and its list: shallow chains load, deep ones are refused.
            if (levels == 5) {
                // A chain of five replace levels around the command event still loads.
                EXPECT_TRUE(LoadEvent(SaveBytes(*chain)));
            }
        }
        // At 19 levels the nesting goes past the reader's depth bound, so the load must fail.
        EXPECT_FALSE(LoadEvent(SaveBytes(*chain)));
    }
}

} // namespace
