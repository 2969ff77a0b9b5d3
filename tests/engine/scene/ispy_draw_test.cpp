// The hidden-object letter's draw: an i-spy event reaching a frame's rule builds the list entries
// in the root frame's container from the text-string template and shows the count in a number.
#include "engine/core/random.h"
#include "engine/events/events_rules.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/number_level_object.h"
#include "engine/objects/text_string_level_object.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/engine/scene/vm_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vmtest {
namespace {

class ISpyDraw : public CVMTest {
protected:
    void SetUp() override {
        CVMTest::SetUp();
        auto font = rendertest::MakeRecordingFont(m_renderer.Get());
        m_gui->SetFont(u"font", font.Get());
        m_gui->m_pTable->SetString(u"apple_i", u"Apple");
        m_gui->m_pTable->SetString(u"key_i", u"Key");

        auto* templ = new CGTextStringLevelObject;
        templ->SetID(u"str_ispy_default");
        templ->m_strFontName.Assign(u"font");
        templ->m_fTextWidth = 300.0f;
        level->PeekTemplatesFrame()->AddChild(templ);
        templ->Release();
        number = new CGNumberLevelObject;
        number->SetID(u"ispy_n");
        number->m_nMaxValue = 99;
        root->AddChild(number);
        number->Release();

        auto* rule = new CGLogicPredicate;
        rule->m_strName.Assign(u"find");
        letter = new CGISpyLetter;
        letter->SetName(u"items");
        for (const char16_t* name : {u"apple_1", u"apple_2", u"key_1", u"nail"})
            letter->AddFullSetName(name);
        rule->m_arrLeft.AddPointer(letter);
        root->AddPredicate(rule);
    }
    // An i-spy event for the rule "find" handled by the root frame.
    void Draw(int32_t count, const char16_t* containerId = u"list",
              const char16_t* templateName = u"str_ispy_default") {
        auto e =
            TRefPtr<CGISpyEvent>::Adopt(static_cast<CGISpyEvent*>(CGEvent::CreateEvent(EGLEID_ISpyEvent)));
        e->SetLOID(u"find");
        e->m_nSubSetElementsCount = count;
        e->m_strISpyContainerID.Assign(containerId);
        e->m_strTemplateStringName.Assign(templateName);
        e->m_strNumberObjectID.Assign(u"ispy_n");
        root->HandleEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
    }
    std::vector<std::u16string> Members() const {
        std::vector<std::u16string> out;
        for (uint32_t i = 0; i < letter->GetMembers().GetCount(); ++i)
            out.push_back(letter->GetMembers().GetAt(i)->GetText());
        return out;
    }
    // The entries of the root frame's container "list" (borrowed), and how many objects carry that id.
    std::vector<CGTextStringLevelObject*> Entries(int32_t* containers = nullptr) {
        std::vector<CGTextStringLevelObject*> out;
        int32_t found = 0;
        for (uint32_t i = 0; i < root->PeekObjects().GetCount(); ++i) {
            CGLevelObject* o = root->PeekObjects().GetAt(i);
            if (!LevelObjectIDEquals(o, u"list")) continue;
            ++found;
            for (int32_t c = 0; c < o->GetChildCount(); ++c) {
                TRefPtr<CGLevelObject> child = TRefPtr<CGLevelObject>::Adopt(o->GetChild(c));
                out.push_back(static_cast<CGTextStringLevelObject*>(child.Get()));
            }
        }
        if (containers) *containers = found;
        return out;
    }

    CGNumberLevelObject* number = nullptr;
    CGISpyLetter* letter = nullptr;
};

TEST_F(ISpyDraw, DrawsWholeGroupsIntoTheList) {
    Draw(5);
    EXPECT_EQ(Members(), (std::vector<std::u16string>{u"apple_1", u"apple_2", u"key_1"}));
    int32_t containers = 0;
    std::vector<CGTextStringLevelObject*> entries = Entries(&containers);
    EXPECT_EQ(containers, 1); // made under its own id
    ASSERT_EQ(entries.size(), 2u);
    std::sort(entries.begin(), entries.end(), [](CGTextStringLevelObject* a, CGTextStringLevelObject* b) {
        return std::u16string(a->GetID()) < std::u16string(b->GetID());
    });
    EXPECT_EQ(std::u16string(entries[0]->GetID()), u"apple_i");
    EXPECT_EQ(entries[0]->m_nCounter, 2);
    ASSERT_EQ(entries[0]->m_TextBlock.GetLineCount(), 1u);
    EXPECT_EQ(std::u16string(entries[0]->m_TextBlock.GetLine(0)->GetText()), u"Apple 2");
    EXPECT_EQ(std::u16string(entries[1]->GetID()), u"key_i");
    EXPECT_EQ(entries[1]->m_nCounter, 1);
    EXPECT_EQ(number->m_nValue, 3);

    // A second draw of one group: the group RandomValue mod 2 picks, the old entries gone, the
    // container found again.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SeedRandom(seed);
        const bool apple = RandomValue() % 2 == 0;
        SeedRandom(seed);
        Draw(1);
        entries = Entries(&containers);
        EXPECT_EQ(containers, 1);
        ASSERT_EQ(entries.size(), 1u) << seed;
        EXPECT_EQ(std::u16string(entries[0]->GetID()), apple ? u"apple_i" : u"key_i") << seed;
        EXPECT_EQ(number->m_nValue, apple ? 2 : 1);
        EXPECT_EQ(Members().size(), apple ? 2u : 1u);
    }
}

TEST_F(ISpyDraw, TestModeNegativeCountsAndMissingPieces) {
    // The test mode draws every group whatever the event asks.
    level->SetSystemVariable(u"SysVar_HOTestMode", true, false);
    Draw(1);
    EXPECT_EQ(Entries().size(), 2u);
    level->SetSystemVariable(u"SysVar_HOTestMode", false, false);
    // A negative count draws nothing and leaves no old entry.
    Draw(-3);
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(Members().empty());
    // A missing template, an empty container id or a non-container build nothing.
    Draw(5);
    Draw(5, u"list", u"no_template");
    EXPECT_TRUE(Members().empty());
    EXPECT_TRUE(Entries().empty());
    Draw(5, u"");
    EXPECT_TRUE(Members().empty());
    Draw(5, u"ispy_n");
    EXPECT_TRUE(Members().empty());
    EXPECT_EQ(root->PeekObjects().GetCount(), 2u); // the number and the list only
}

TEST_F(ISpyDraw, ALevelReadFromAFileLaysItsTextStringsOut) {
    auto* caption = new CGTextStringLevelObject;
    caption->SetID(u"key_i");
    caption->m_strFontName.Assign(u"font");
    caption->m_fTextWidth = 300.0f;
    cur->AddChild(caption);
    caption->Release();
    TRefPtr<CGLevel> back = Read(Write(*level));
    ASSERT_TRUE(back);
    TRefPtr<CGLevelFrame> frame = TRefPtr<CGLevelFrame>::Adopt(back->FindFrame(u"root\\cur"));
    ASSERT_TRUE(frame);
    TRefPtr<CGLevelObject> read = TRefPtr<CGLevelObject>::Adopt(frame->FindChild(u"key_i"));
    ASSERT_TRUE(read);
    auto* text = static_cast<CGTextStringLevelObject*>(read.Get());
    ASSERT_EQ(text->m_TextBlock.GetLineCount(), 1u);
    EXPECT_EQ(std::u16string(text->m_TextBlock.GetLine(0)->GetText()), u"Key");
    EXPECT_EQ(text->m_rcText.bottom, 10.0f);
    back->CleanUp();
}

} // namespace
} // namespace vmtest
