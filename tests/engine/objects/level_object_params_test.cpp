// The common properties and the class sections of the container and the active rectangle.
#include "engine/events/event_array.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/container_level_object.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;

namespace {

// Records each flag notice without changing the flags, so the parameter tests can see whether
// SetParam notified.
class CNoticeSpy : public CGLevelObject {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override { m_calls.push_back({set, cleared}); }
    std::vector<std::pair<uint32_t, uint32_t>> m_calls;
};

} // namespace

// Each case runs on a fresh spy, which is destroyed afterwards so no state passes to the next
// case.
TEST(LevelObjectParams, EdgeCases) {
    struct SCase {
        const char* what;
        void (*run)(CNoticeSpy* o);
    };
    const SCase cases[] = {
        {"flags: an unavailable bit stays clear and is not told",
         [](CNoticeSpy* o) {
             // Writing m_nFlags as an EPT_FLAGS value goes through the available-mask check. The
             // unavailable Visible bit is dropped, and only Enable is reported as newly set.
             o->m_nAvailableFlags = EGLevObjFlags_Enable;
             CEditParamValue v;
             v.m_nType = EPT_FLAGS;
             v.m_nValue = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
             EXPECT_TRUE(o->SetParam(u"m_nFlags", v));
             EXPECT_EQ(o->m_nFlags, static_cast<uint32_t>(EGLevObjFlags_Enable));
             ASSERT_EQ(o->m_calls.size(), 1u);
             EXPECT_EQ(o->m_calls[0].first, static_cast<uint32_t>(EGLevObjFlags_Enable));
         }},
        {"available flags 0 clears the flags without notice",
         [](CNoticeSpy* o) {
             // Writing 0 to the available mask clears the flags directly, with no OnFlagsChanged
             // call.
             o->m_nFlags = 6;
             testsupport::SIntValue v(0);
             EXPECT_TRUE(o->SetParam(u"m_nAvailableFlags", v));
             EXPECT_EQ(o->m_nFlags, 0u);
             EXPECT_EQ(o->m_nAvailableFlags, 0u);
             EXPECT_TRUE(o->m_calls.empty());
         }},
        {"flags with a float value are refused",
         [](CNoticeSpy* o) {
             // A float value for a flag row is refused, and the flags and notices stay untouched.
             testsupport::SFloatValue v(2.0f);
             EXPECT_FALSE(o->SetParam(u"m_nFlags", v));
             EXPECT_EQ(o->m_nFlags, 0u);
             EXPECT_TRUE(o->m_calls.empty());
         }},
        {"flag and enumeration rows read as int and write back",
         [](CNoticeSpy* o) {
             // Flag and enumeration rows read back as EPT_INT and accept that same value when
             // written. The round trip leaves the visibility mode at 2.
             o->SetVisibilityMode(2);
             for (const char16_t* name : {u"m_nFlags", u"m_nAvailableFlags", u"m_nVisibilityMode",
                                          u"m_nViewMode", u"m_nInventoryCategory"}) {
                 CEditParamValue v;
                 ASSERT_TRUE(o->GetParam(name, v));
                 EXPECT_EQ(v.m_nType, EPT_INT);
                 EXPECT_TRUE(o->SetParam(name, v));
             }
             EXPECT_EQ(o->GetVisibilityMode(), 2);
         }},
        {"array switch creates the array yet answers false",
         [](CNoticeSpy* o) {
             // Switching the bool_ row on creates the click-event array, yet SetParam returns
             // false. Reading the array row returns the object's array with a reference the caller
             // releases. Switching the row off removes the array.
             testsupport::SBoolValue v(true);
             EXPECT_FALSE(o->SetParam(u"bool_m_pArrOnClickEvents", v));
             ASSERT_NE(o->PeekOnClickEvents(), nullptr);
             CEditParamValue r;
             ASSERT_TRUE(o->GetParam(u"bool_m_pArrOnClickEvents", r));
             EXPECT_TRUE(r.m_blValue);
             CEditParamValue arr;
             ASSERT_TRUE(o->GetParam(u"m_pArrOnClickEvents", arr));
             CEditParams* held = arr.GetObject();
             EXPECT_EQ(held, o->PeekOnClickEvents());
             if (held) held->Release();
             v.m_blValue = false;
             EXPECT_FALSE(o->SetParam(u"bool_m_pArrOnClickEvents", v));
             EXPECT_EQ(o->PeekOnClickEvents(), nullptr);
         }},
        {"captions and names",
         [](CNoticeSpy* o) {
             // A section name is its own caption, and read-only rows get a "(read only) " prefix.
             // The base has 39 rows, the last being the section marker at index 38; index 39
             // returns null.
             EXPECT_EQ(Text(o->GetParamCaption(u"Common properties")), u"Common properties");
             EXPECT_EQ(Text(o->GetParamCaption(u"m_nOBJID")), u"Object ID");
             EXPECT_EQ(Text(o->GetParamCaption(u"m_real_Z")), u"(read only) Real Z");
             EXPECT_EQ(o->GetParamCount(), 39);
             EXPECT_EQ(Text(o->GetParamName(38)), u"__Common properties");
             EXPECT_EQ(o->GetParamName(39), nullptr);
             EXPECT_EQ(o->GetClassID(), 1079);
             EXPECT_EQ(Text(o->GetParamEditorType(u"m_strEnableModalDialog")),
                       u"CGString_TemplateObjectName");
             EXPECT_EQ(Text(o->GetParamEditorType(u"m_strDisableModalDlgOnCloseVarName")),
                       u"CGString_ObjectName");
             EXPECT_EQ(o->GetParamFlagCount(u"m_nAvailableFlags"), 28);
             EXPECT_EQ(o->GetParamEnumCount(u"m_nInventoryCategory"), 7);
         }},
        {"read-only rows, sections and unknown names",
         [](CNoticeSpy* o) {
             // Section names and names in the wrong case cannot be read. m_nCLSID reads as the
             // class name, and m_real_Z reads as 1e38; neither can be written.
             CEditParamValue v;
             EXPECT_FALSE(o->GetParam(u"Common properties", v));
             EXPECT_FALSE(o->GetParam(u"m_nflags", v)); // case matters
             ASSERT_TRUE(o->GetParam(u"m_nCLSID", v));
             EXPECT_EQ(v.m_strValue.Compare(u"GLevelObject"), 0);
             EXPECT_FALSE(o->SetParam(u"m_nCLSID", v));
             CEditParamValue z;
             ASSERT_TRUE(o->GetParam(u"m_real_Z", z));
             EXPECT_FLOAT_EQ(z.m_fValue, 1e38f);
             EXPECT_FALSE(o->SetParam(u"m_real_Z", z));
             EXPECT_FALSE(o->IsControllableParam(u"m_fVibroTime"));
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CNoticeSpy* object = new CNoticeSpy;
        c.run(object);
        Destroy(object);
    }
}

// On the container, m_fAngleZ is edited in degrees and stored in radians: 90 becomes about
// 1.5707963, and reading it back gives 90.
TEST(LevelObjectParams, ClassSections) {
    CGContainerLevelObject* box = new CGContainerLevelObject;
    EXPECT_EQ(box->GetParamCount(), 46);
    EXPECT_EQ(box->GetClassID(), 1027);
    testsupport::SFloatValue v(90.0f);
    EXPECT_TRUE(box->SetParam(u"m_fAngleZ", v));
    EXPECT_NEAR(box->m_fAngleZ, 1.5707963f, 1e-6f);
    CEditParamValue back;
    ASSERT_TRUE(box->GetParam(u"m_fAngleZ", back));
    EXPECT_NEAR(back.m_fValue, 90.0f, 1e-4f);
    CEditParamValue id;
    id.SetString(u"box");
    // The ID is set from a string value and read back through GetID.
    EXPECT_TRUE(box->SetParam(u"m_strID", id));
    EXPECT_EQ(std::u16string(box->GetID()), u"box");
    // The float value does not match the vector row, so the write is refused.
    EXPECT_FALSE(box->SetParam(u"m_vScale", v)); // wrong type
    EXPECT_TRUE(box->IsControllableParam(u"m_vPos"));
    // For a controllable row, GetParamPtr returns the address of the member itself.
    EXPECT_EQ(box->GetParamPtr(u"m_vPos"), &box->m_vPos);
    Destroy(box);

    CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
    // The active rectangle has 44 rows. Its default rectangle has a left edge of -16, and unlike
    // the container its m_vPos is not controllable.
    EXPECT_EQ(rect->GetParamCount(), 44);
    EXPECT_EQ(rect->GetClassID(), 1025);
    CEditParamValue rc;
    ASSERT_TRUE(rect->GetParam(u"m_rcActiveRect", rc));
    EXPECT_FLOAT_EQ(rc.GetRect().left, -16.0f);
    EXPECT_FALSE(rect->IsControllableParam(u"m_vPos"));
    Destroy(rect);
}
