/*
 * Checks the three letter kinds a logic predicate holds (simple, set and ISpy) and the predicate's
 * binary record. Letters are tested alone for matching, display text, cloning and the factory.
 * Fill builds a predicate with every letter kind, and SaveBytes turns it into bytes that are read
 * back and cut short. CRecordBuilder writes hand-made records to cover older record and letter
 * versions, and bad letter records that must fail to load.
 */
#include "engine/core/mem_file.h"
#include "engine/events/event.h"
#include "engine/scene/logic_predicate.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/events/record_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace DI20;
using events_test::CRecordBuilder;

namespace {

// The string is seeded with "stale" so the expected texts show that GetDisplayText replaces the
// old content rather than appending to it.
std::u16string DisplayOf(const CGLetter& l) {
    CGString s;
    s.Assign(u"stale");
    l.GetDisplayText(s);
    return s.GetText();
}

// Copies exactly GetSize(false) bytes out of the memory file, so two saves can be compared byte by
// byte.
std::vector<uint8_t> SaveBytes(CGLogicPredicate& p) {
    CGMemFile f(64, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(p.Save(f));
    return std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetSize(false));
}

// A predicate with every letter kind and two events.
void Fill(CGLogicPredicate& p) {
    p.m_strName.Assign(u"rule");
    p.m_nFlags = LPF_Enable | LPF_Hint;
    // The simple and set letters go on the left side and the ISpy letter on the right;
    // FindLeftLetter and FindRightLetter rely on that split.
    auto* simple = new CGSimpleLetter;
    simple->SetName(u"key");
    simple->SetHint(true);
    p.m_arrLeft.AddPointer(simple);
    auto* set = new CGSetLetter;
    set->SetName(u"tools");
    set->AddMember(u"saw");
    set->AddMember(u"axe");
    set->SetNot(true);
    p.m_arrLeft.AddPointer(set);
    auto* ispy = new CGISpyLetter;
    ispy->SetName(u"list");
    ispy->AddMember(u"apple_1");
    // The full set repeats the member apple_1 and adds nail, which is not a member.
    ispy->AddFullSetName(u"apple_1");
    ispy->AddFullSetName(u"nail");
    p.m_arrRight.AddPointer(ispy);
    // The array keeps its own reference to each event, so the local one is released at once and
    // later tests can still use GetAt(0).
    for (int32_t type : {EGLEID_CmdEvent, EGLEID_CmdEvent}) {
        CGEvent* e = CGEvent::CreateEvent(type);
        p.m_arrEvents.AppendRef(e);
        e->Release();
    }
}

} // namespace

// Matching is case sensitive, and an empty input or an unnamed letter matches anything; NOT
// changes only the display, which then starts with a space.
TEST(Letter, MatchesAndDisplayText) {
    CGSimpleLetter simple;
    simple.SetName(u"key");
    EXPECT_TRUE(simple.Matches(u"key"));
    EXPECT_FALSE(simple.Matches(u"Key"));
    EXPECT_TRUE(simple.Matches(u""));
    CGSimpleLetter unnamed;
    EXPECT_TRUE(unnamed.Matches(u"anything"));
    simple.SetNot(true);
    EXPECT_EQ(DisplayOf(simple), u" NOT key");

    CGSetLetter set;
    set.SetName(u"tools");
    EXPECT_TRUE(set.AddMember(u"saw"));
    EXPECT_TRUE(set.AddMember(u"axe"));
    // A duplicate member and an empty member are both refused.
    EXPECT_FALSE(set.AddMember(u"saw"));
    EXPECT_FALSE(set.AddMember(u""));
    EXPECT_TRUE(set.Matches(u"axe"));
    EXPECT_FALSE(set.Matches(u"tools"));
    EXPECT_FALSE(set.Matches(u""));
    // Members are listed in sorted order: saw was added before axe but is shown after it.
    EXPECT_EQ(DisplayOf(set), u"<tools> one of { axe, saw }");

    CGISpyLetter ispy;
    ispy.SetName(u"list");
    ispy.AddMember(u"b_1");
    ispy.AddFullSetName(u"b_1");
    ispy.AddFullSetName(u"a_1");
    EXPECT_TRUE(ispy.Matches(u"b_1"));
    // Only members match; a name that is only in the full set does not.
    EXPECT_FALSE(ispy.Matches(u"a_1"));
    EXPECT_EQ(DisplayOf(ispy), u"<list> one of { b_1 }; full set is [ a_1, b_1 ]");

    std::unique_ptr<CGLetter> clone(ispy.Clone());
    EXPECT_EQ(DisplayOf(*clone), DisplayOf(ispy));
    EXPECT_EQ(CreateLetter(0), nullptr);
    EXPECT_EQ(CreateLetter(4), nullptr);
}

// Truncating the bytes at every length from 0 to size-1 must make Load fail, so no partial record
// is accepted.
TEST(Predicate, RecordRoundTripsAndEveryCutFails) {
    CGLogicPredicate p;
    Fill(p);
    const auto bytes = SaveBytes(p);
    {
        CRecordBuilder b;
        b.Bytes(bytes);
        CGLogicPredicate back;
        ASSERT_TRUE(back.Load(b.File()));
        // Saving the loaded predicate must give identical bytes, which checks letters, events and
        // flags all at once.
        EXPECT_EQ(SaveBytes(back), bytes);
        EXPECT_EQ(back.m_arrLeft.GetCount(), 2u);
        EXPECT_EQ(back.FindLeftLetter(u"tools"), back.m_arrLeft.GetAt(1));
        EXPECT_EQ(back.FindRightLetter(u"list"), back.m_arrRight.GetAt(0));
        // FindLeftLetterMatching finds the set letter through its member saw, not through its
        // name.
        EXPECT_EQ(back.FindLeftLetterMatching(u"saw"), back.m_arrLeft.GetAt(1));
        EXPECT_EQ(back.FindLeftLetter(nullptr), nullptr);
    }
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CRecordBuilder b;
        b.Bytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
        CGLogicPredicate back;
        EXPECT_FALSE(back.Load(b.File())) << cut;
    }
}

// p1 starts with Enable preset, and loading version 1 leaves only Enable. Version 2 adds Enable to
// the stored Hint, and version 3 keeps Hint alone.
TEST(Predicate, OldVersionsAreEnabled) {
    // Version 1: no flag word; version 2: Enable forced on, other bits kept.
    CRecordBuilder v1;
    v1.Int32(1).String(u"r1").Int32(0).Int32(0).Int32(0);
    CGLogicPredicate p1;
    p1.m_nFlags = LPF_Enable;
    ASSERT_TRUE(p1.Load(v1.File()));
    EXPECT_EQ(p1.m_nFlags, LPF_Enable);

    CRecordBuilder v2;
    v2.Int32(2).String(u"r2").Int32(LPF_Hint).Int32(0).Int32(0).Int32(0);
    CGLogicPredicate p2;
    ASSERT_TRUE(p2.Load(v2.File()));
    EXPECT_EQ(p2.m_nFlags, LPF_Hint | LPF_Enable);

    CRecordBuilder v3;
    v3.Int32(3).String(u"r3").Int32(LPF_Hint).Int32(0).Int32(0).Int32(0);
    CGLogicPredicate p3;
    ASSERT_TRUE(p3.Load(v3.File()));
    EXPECT_EQ(p3.m_nFlags, LPF_Hint);
}

// The record holds a version-3 header with flags, a left count of two, the two letters and two
// trailing zero counts.
TEST(Predicate, OldLettersAndBadLetters) {
    // Letter version 1 (no NOT, no hint) and version 2 (NOT, no hint).
    CRecordBuilder b;
    b.Int32(3).String(u"r").Int32(LPF_Enable);
    b.Int32(2);
    b.Int32(LETTER_Simple).Int32(1).Int32(0).Int32(1).String(u"a");
    b.Int32(LETTER_Set).Int32(2).Int32(1).Int32(1).Int32(1).String(u"s").Int32(2).String(u"y").String(u"x");
    b.Int32(0).Int32(0);
    CGLogicPredicate p;
    ASSERT_TRUE(p.Load(b.File()));
    ASSERT_EQ(p.m_arrLeft.GetCount(), 2u);
    EXPECT_FALSE(p.m_arrLeft.GetAt(0)->IsNot());
    EXPECT_TRUE(p.m_arrLeft.GetAt(1)->IsNot());
    EXPECT_FALSE(p.m_arrLeft.GetAt(1)->IsHint());
    // The set members y and x are shown sorted as x, y.
    EXPECT_EQ(DisplayOf(*p.m_arrLeft.GetAt(1)), u" NOT <s> one of { x, y }");

    // Apart from the letter type and the left count, each bad record matches a valid version-3
    // letter, so only the named field makes Load fail.
    const struct {
        const char* what;
        uint32_t letterType;
        uint32_t count;
    } bad[] = {{"unknown type", 7, 1}, {"huge count", 1, 0x7FFFFFFF}, {"root type", 0, 1}};
    for (const auto& c : bad) {
        CRecordBuilder r;
        r.Int32(3).String(u"r").Int32(LPF_Enable).UInt32(c.count);
        r.UInt32(c.letterType).Int32(3).Int32(0).Int32(0).Int32(0).Int32(1).String(u"a");
        r.Int32(0).Int32(0);
        CGLogicPredicate q;
        EXPECT_FALSE(q.Load(r.File())) << c.what;
    }
}

// ModifyFlags takes bits to set and bits to clear and returns the result. Here that is
// OneTime|Hint, and SetEnabled and SetHint then give OneTime|Enable.
TEST(Predicate, FlagsAndLetterEvents) {
    CGLogicPredicate p;
    EXPECT_EQ(p.ModifyFlags(LPF_OneTime | LPF_Hint, LPF_Enable), LPF_OneTime | LPF_Hint);
    p.SetEnabled(true);
    p.SetHint(false);
    EXPECT_EQ(p.m_nFlags, LPF_OneTime | LPF_Enable);
    Fill(p);
    // SendEventToLetters returns false when the first argument is null.
    EXPECT_FALSE(p.SendEventToLetters(nullptr, p.m_arrEvents.GetAt(0)));
    EXPECT_EQ(p.CountHintObjects(), 0); // nothing resolved yet
}
