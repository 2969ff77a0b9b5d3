// Flights onto hidden-object list entries: the test mode's report of each find and the drop that
// counts an entry down, greys it at zero and only then shows the new object.
#include "engine/events/event_kinds.h"
#include "engine/events/events_transfer.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/text_string_level_object.h"
#include "engine/scene/logic_vm.h"
#include "tests/engine/scene/flight_fixture.h"

#include <filesystem>
#include <string>

using namespace DI20;
using flighttest::CFlightTest;
using sampledata::MakeEvent;

namespace {

// Fixture: a root container "list" holding the text-string entry "apple_i" with a counter of 2,
// plus an "apple_icon" rect that the drop reveals.
class HiddenObjectFlight : public CFlightTest {
protected:
    void SetUp() override {
        CFlightTest::SetUp();
        m_gui->m_pTable->SetString(u"apple_i", u"Apple");
        auto* list = new CGContainerLevelObject;
        list->SetID(u"list");
        root->AddChild(list);
        // Root now holds the container, so the reference taken by new is released; the same holds
        // for the entry, which stays reachable through the fixture pointer while the list keeps
        // it.
        list->Release();
        entry = new CGTextStringLevelObject;
        entry->SetID(u"apple_i");
        // A count of 2 means two finds are needed before the entry reaches zero, greys and reveals
        // the icon.
        entry->m_nCounter = 2;
        list->AddChild(entry);
        entry->Release();
        entry->RebuildText();
        // Starts hidden, so the first drop leaving the counter at 1 can be seen not to show it.
        icon = AddRect(*root, u"apple_icon", 0.0f, 0.0f, false);
    }
    // An auto-replace of the piece onto its list entry.
    void Find(const char16_t* piece) {
        // The piece itself must exist in the current frame for the auto-replace to start a flight
        // from it.
        AddRect(*cur, piece, 0.0f, 0.0f);
        auto e = MakeEvent<CGAutoReplaceLOEvent>(EGLEID_AutoReplaceLOEvent);
        e->SetLOID(piece);
        e->m_blCutPrefix = true;
        e->m_strReplacedLOIDSuff.Assign(u"_i");
        e->m_strNewLOIDSuff.Assign(u"_icon");
        e->m_strISpyListContainerID.Assign(u"list");
        e->m_blDelReplacedLO = false;
        ASSERT_TRUE(Send(e.Get()));
        // The event leaves exactly one pending system handler, the flight; RunFlights later
        // finishes it and performs the drop.
        ASSERT_EQ(vm->GetSysHandlerCount(), 1);
        EXPECT_EQ(Handler()->PeekReplacedLO(), entry);
    }
    bool TestLogHas(const std::u16string& text) {
        std::ifstream in(m_folder + "/HO_test.txt", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The needle is the string's raw UTF-16 code units, two bytes each, so "Apple" alone is 10
        // bytes; the log is matched byte for byte, not as text.
        std::string needle(reinterpret_cast<const char*>(text.data()), text.size() * 2);
        return bytes.find(needle) != std::string::npos;
    }

    CGTextStringLevelObject* entry = nullptr;
    flighttest::CFlyRect* icon = nullptr;
};

TEST_F(HiddenObjectFlight, TheTestModeReportsEachFind) {
    level->SetSystemVariable(u"SysVar_HOTestMode", true, false);
    Find(u"shelf_apple_1");
    EXPECT_TRUE(TestLogHas(u"HO find object apple_i = Apple"));
    ASSERT_GT(root->PeekObjects().GetCount(), 0u);
    CGLevelObject* report = root->PeekObjects().GetAt(0);
    EXPECT_EQ(std::u16string(report->GetID()), u"sysstrcont_TestHO_");
    EXPECT_EQ(report->GetCLSID(), EGLevObjCLSID_Container);
    EXPECT_EQ(report->m_nInventoryCategory, EGLevObjInventoryCategory_TextItems);
    EXPECT_EQ(report->m_nFlags & 0x6u, 0x6u);
    ASSERT_EQ(report->GetChildCount(), 1);
    TRefPtr<CGLevelObject> child = TRefPtr<CGLevelObject>::Adopt(report->GetChild(0));
    ASSERT_EQ(child->GetCLSID(), EGLevObjCLSID_TextString);
    auto* line = static_cast<CGTextStringLevelObject*>(child.Get());
    EXPECT_EQ(line->m_fTextWidth, 800.0f);
    EXPECT_EQ(line->m_dwFontColor, 0xFFFFFFFFu);
    EXPECT_EQ(line->m_dwGreyFontColor, 0xFF404040u);
    EXPECT_EQ(line->m_dwFontTextParams, 1091u);
    EXPECT_EQ(std::u16string(line->m_strFontName.GetText()), u"Font_system");
    EXPECT_EQ(std::u16string(line->GetID()), u"apple_i = Apple");
    // The first flight must land before the second find so the report is checked for reuse, not a
    // second container.
    RunFlights();
    // A second find reuses the container and its line.
    Find(u"shelf_apple_2");
    EXPECT_EQ(root->PeekObjects().GetAt(0), report);
    ASSERT_EQ(report->GetChildCount(), 1);
    TRefPtr<CGLevelObject> again = TRefPtr<CGLevelObject>::Adopt(report->GetChild(0));
    EXPECT_EQ(again.Get(), child.Get());
    RunFlights();
}

TEST_F(HiddenObjectFlight, WithoutTheTestModeNothingIsReported) {
    Find(u"shelf_apple_1");
    RunFlights();
    // Another class is never reported, even in the test mode.
    level->SetSystemVariable(u"SysVar_HOTestMode", true, false);
    // A rect is not a text-string entry, so no report is made, and the earlier find ran before the
    // test mode, so no log file exists.
    EXPECT_FALSE(vm->ReportHOTestFind(icon));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/HO_test.txt"));
    TRefPtr<CGLevelObject> report = TRefPtr<CGLevelObject>::Adopt(root->FindChild(u"sysstrcont_TestHO_"));
    EXPECT_EQ(report.Get(), nullptr);
}

// The first drop takes the counter from 2 to 1 with bit 0x2 still clear and the icon hidden; the
// second reaches 0, sets bit 0x2 and shows the icon.
TEST_F(HiddenObjectFlight, TheDropCountsTheEntryDown) {
    Find(u"shelf_apple_1");
    RunFlights();
    EXPECT_EQ(entry->m_nCounter, 1);
    EXPECT_TRUE(Visible(entry));
    EXPECT_EQ(entry->m_nUserExecFlags & 0x2, 0);
    EXPECT_FALSE(Visible(icon));
    Find(u"shelf_apple_2");
    RunFlights();
    EXPECT_EQ(entry->m_nCounter, 0);
    EXPECT_EQ(entry->m_nUserExecFlags & 0x2, 0x2);
    EXPECT_TRUE(Visible(entry));
    EXPECT_TRUE(Visible(icon));
}

} // namespace
