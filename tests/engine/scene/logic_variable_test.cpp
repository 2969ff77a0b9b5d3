/*
 * Tests the three logic variable kinds from CreateLogicVariable: 0 plain, 1 timed and 2 counter.
 * The tests cover their boolean operations and the constant flag. They check the timed delay,
 * which advances once per tick id, and the counter's inclusive true intervals. Each kind's record
 * must round-trip byte for byte and must fail at every truncation. SaveBytes copies what Save
 * wrote to a memory file; ReadBytes puts bytes into a CRecordBuilder file for ReadLogicVariable.
 */
#include "engine/core/edit_params.h"
#include "engine/core/mem_file.h"
#include "engine/core/ref_counter.h"
#include "engine/scene/logic_variable.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <vector>

using namespace DI20;
using events_test::CRecordBuilder;

namespace {

// Adopts the one reference CreateLogicVariable returns.
TRefPtr<CGBasicLogicVariable> Make(int32_t kind) {
    return TRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(kind));
}

std::vector<uint8_t> SaveBytes(CGBasicLogicVariable& v) {
    CGMemFile f(64, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(v.Save(f));
    return std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetSize(false));
}

TRefPtr<CGBasicLogicVariable> ReadBytes(const std::vector<uint8_t>& bytes) {
    CRecordBuilder b;
    b.Bytes(bytes);
    return TRefPtr<CGBasicLogicVariable>::Adopt(ReadLogicVariable(b.File()));
}

} // namespace

// With LVF_Constant set, SetValue, Or, Xor, And and Invert leave the value as it is and return it.
// Only setting the m_blValue property through SetParam changes it, from false to true here.
TEST(LogicVariable, ConstantPlainIgnoresEveryChangeButTheProperty) {
    auto v = Make(0);
    v->SetFlags(LVF_Constant);
    v->SetValue(true);
    EXPECT_FALSE(v->GetValue());
    EXPECT_FALSE(v->Or(true));
    EXPECT_FALSE(v->Xor(true));
    EXPECT_FALSE(v->Invert());
    testsupport::SBoolValue value(true);
    EXPECT_TRUE(v->SetParam(u"m_blValue", value));
    EXPECT_TRUE(v->GetValue());
    EXPECT_TRUE(v->And(false));
    EXPECT_TRUE(v->Invert());
}

TEST(LogicVariable, PlainOperations) {
    auto v = Make(0);
    EXPECT_TRUE(v->Or(true));
    EXPECT_FALSE(v->And(false));
    EXPECT_TRUE(v->Xor(true));
    EXPECT_FALSE(v->Xor(true));
    EXPECT_TRUE(v->Invert());
}

// Delay fixed at 2.0 s. Nineteen ticks of 0.1 s give 1.9 s and the value is still false; the
// twentieth tick reaches 2.0 and the value turns true. Elapsed stays 2.0 only if the repeated tick
// id adds nothing.
TEST(LogicVariable, TimedWaitsItsDelayOncePerTick) {
    auto base = Make(1);
    auto* v = static_cast<CGTimeredLogicVariable*>(base.Get());
    EXPECT_NE(v->GetFlags() & LVF_WantTU, 0u);
    v->SetDelayRange(2.0f, 2.0f);
    v->SetValue(true);
    EXPECT_FALSE(v->GetValue());
    uint32_t tick = 1;
    for (int i = 0; i < 19; ++i)
        v->OnTimeUpdate(tick++, 0.1f);
    EXPECT_FALSE(v->GetValue());
    v->OnTimeUpdate(tick, 0.1f);
    v->OnTimeUpdate(tick, 0.1f); // the same tick again advances nothing
    EXPECT_NEAR(v->GetElapsed(), 2.0f, 1e-4f);
    EXPECT_TRUE(v->GetValue());
    // Or restarts the delay.
    EXPECT_FALSE(v->Or(false));
    EXPECT_TRUE(v->IsArmed());
}

// After 1.0 of the 2.0 s delay, Invert returns false, re-arms the wait and resets elapsed to 0.
TEST(LogicVariable, InvertReArmsAWaitingTimedVariable) {
    auto base = Make(1);
    auto* v = static_cast<CGTimeredLogicVariable*>(base.Get());
    v->SetDelayRange(2.0f, 2.0f);
    v->SetValue(true);
    v->OnTimeUpdate(1, 1.0f);
    EXPECT_FALSE(v->Invert());
    EXPECT_TRUE(v->IsArmed());
    EXPECT_EQ(v->GetElapsed(), 0.0f);
}

// The intervals [1, 3] and [5, 5] are inclusive, so counters 1, 2, 3 and 5 are true and 0, 4 and 6
// are false. Before Invert the value is set to the opposite of the table's value, and Invert still
// returns the interval's value each time.
TEST(LogicVariable, CounterIntervals) {
    auto base = Make(2);
    auto* v = static_cast<CGRefCounterLogicVariable*>(base.Get());
    v->AddInterval(1, 3);
    v->AddInterval(5, 5);
    const struct {
        int32_t counter;
        bool value;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {5, true}, {6, false}};
    for (const auto& c : cases) {
        v->SetCounter(c.counter);
        EXPECT_EQ(v->GetValue(), c.value) << c.counter;
        v->SetValue(!c.value);
        EXPECT_EQ(v->Invert(), c.value) << c.counter;
    }
    EXPECT_EQ(v->GetArraySize(u"m_arrTrueIntervals"), 2);
    // The new element gets index 2 and, per the check below, the interval [0, 1], so a counter of
    // 0 turns true.
    EXPECT_EQ(v->AddArrayElement(u"m_arrTrueIntervals"), 2);
    v->SetCounter(0);
    EXPECT_TRUE(v->GetValue()); // the new interval is [0, 1]
}

// For each kind, the bytes of a saved record must read back as the same kind and save again to the
// same bytes. The counter also carries the interval [-4, 9].
TEST(LogicVariable, RecordsRoundTripAndOldTimedRecord) {
    for (int32_t kind = 0; kind < 3; ++kind) {
        auto v = Make(kind);
        v->SetName(u"v");
        v->SetFlags(LVF_Constant | (kind == 1 ? static_cast<uint32_t>(LVF_WantTU) : 0u));
        if (kind == 2) static_cast<CGRefCounterLogicVariable*>(v.Get())->AddInterval(-4, 9);
        const auto bytes = SaveBytes(*v);
        auto back = ReadBytes(bytes);
        ASSERT_TRUE(back) << kind;
        EXPECT_EQ(back->GetFileClassID(), kind);
        EXPECT_EQ(SaveBytes(*back), bytes) << kind;
        // Every cut of the record fails without a crash.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            // Every cut must fail, from 0 bytes up to one byte short of the record.
            EXPECT_FALSE(ReadBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)))
                << kind << " " << cut;
        }
    }
    // A kind 1 record in an older layout: the delay bounds read back as 1.0, while the stored
    // delay 0.5 is kept and the variable is armed.
    CRecordBuilder b;
    b.Int32(1).Int32(1).String(u"t").UInt32(0).Int32(1).Float32(0.5f).Int32(1);
    auto timed = TRefPtr<CGBasicLogicVariable>::Adopt(ReadLogicVariable(b.File()));
    ASSERT_TRUE(timed);
    auto* t = static_cast<CGTimeredLogicVariable*>(timed.Get());
    EXPECT_EQ(t->GetDelayMin(), 1.0f);
    EXPECT_EQ(t->GetDelayMax(), 1.0f);
    EXPECT_EQ(t->GetDelay(), 0.5f);
    EXPECT_TRUE(t->IsArmed());
}

// Kind 3 is no known variable class. A counter record whose interval count is 0x7FFFFFFF or
// 0xFFFFFFFF, followed by only one interval pair, must also be refused.
TEST(LogicVariable, BadRecordsAreRefused) {
    CRecordBuilder unknown;
    unknown.Int32(3).Int32(1).String(u"x").UInt32(0).Int32(1).Int32(0);
    EXPECT_FALSE(ReadLogicVariable(unknown.File()));
    for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
        CRecordBuilder b;
        b.Int32(2).Int32(1).String(u"c").UInt32(0).Int32(1).Int32(0).UInt32(count).Int32(1).Int32(2);
        EXPECT_FALSE(ReadLogicVariable(b.File())) << count;
    }
}
