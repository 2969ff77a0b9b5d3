// The dice duel: throws through "start", the delayed second step, the logic variables of the
// frame, the arranged odds and the tie rules, the numbers' places, saved levels drawing their
// numbers again, and damaged records.
#include "engine/minigames/logic/game_dice_level_object.h"
#include "engine/scene/logic_variable.h"
#include "tests/engine/minigames/minigame_font.h"

#include <array>

using namespace minigametest;

namespace {

class Dice : public CFontGameTest {
protected:
    Dice() : CFontGameTest(u"digits", u"digits") {}
    // The duel with delay 1, the three variables of the current frame, a flat player's area and a
    // tall computer's area, ten check rects in a row.
    CGGameDiceLevelObject* MakeDice() {
        auto* g = Place<CGGameDiceLevelObject>(21, u"dice");
        g->m_strFontName.Assign(u"digits");
        g->m_fDelayAfterFirstStep = 1.0f;
        g->m_strUserWinVarName.Assign(u"won");
        g->m_strCompWinVarName.Assign(u"lost");
        g->m_strFinalVarName.Assign(u"final");
        g->m_rcUser = CGRect{0.0f, 0.0f, 100.0f, 10.0f, 0.0f};
        g->m_rcComp = CGRect{0.0f, 50.0f, 100.0f, 150.0f, 0.0f};
        for (int i = 0; i < CGGameDiceLevelObject::kCheckRects; ++i) {
            const float x = static_cast<float>(i) * 12.0f;
            g->m_arrCheckRects[i] = CGRect{x, 200.0f, x + 10.0f, 210.0f, 0.0f};
        }
        if (vars.empty()) {
            for (const char16_t* name : {u"won", u"lost", u"final"})
                vars.push_back(AddVar(*cur, name, false));
        }
        StartLevel();
        return g;
    }
    // Which variables are TRUE ("won", "lost", "final"), all set FALSE again.
    std::vector<bool> TakeVars() {
        std::vector<bool> out;
        for (CGBasicLogicVariable* v : vars) {
            out.push_back(v->GetValue());
            v->SetValue(false);
        }
        return out;
    }
    // The texts drawn by the font since the last call.
    std::vector<std::u16string> TakeTexts() {
        std::vector<std::u16string> out;
        for (const auto& call : m_font->m_arrCalls)
            out.push_back(call.text);
        m_font->m_arrCalls.clear();
        return out;
    }
    static std::u16string Number(int32_t n) { return Utf8ToUtf16(std::to_string(n)); }
    // Ticks until the second step; the ticks it took.
    int TicksToSecondStep(CGGameDiceLevelObject* g, float dt) {
        int ticks = 0;
        while (g->GetStep() != CGGameDiceLevelObject::Step_Computer && ticks < 100) {
            Tick(dt);
            ++ticks;
        }
        return ticks;
    }

    std::vector<CGBasicLogicVariable*> vars;
};

} // namespace

TEST_F(Dice, ADuelEndsAtTheThirdWinWithinFiveThrows) {
    CGGameDiceLevelObject* g = MakeDice();
    ASSERT_TRUE(SendCmdString(u"dice", u"start"));
    EXPECT_EQ(g->GetStep(), CGGameDiceLevelObject::Step_Player);
    EXPECT_EQ(g->PeekFont(), m_font.Get());
    g->Render(Renderer());
    EXPECT_EQ(TakeTexts(), (std::vector<std::u16string>{Number(g->GetDie(0)), Number(g->GetDie(1))}));
    // The flat area: a quarter of the width and height from its centre.
    EXPECT_EQ(g->GetNumberPos(0).x, 25.0f);
    EXPECT_EQ(g->GetNumberPos(0).y, 2.5f);
    EXPECT_EQ(g->GetNumberPos(1).x, 75.0f);
    EXPECT_EQ(g->GetNumberPos(1).y, 7.5f);
    EXPECT_EQ(TicksToSecondStep(g, 0.5f), 3); // 1 s of countdown, then the step
    g->Render(Renderer());
    EXPECT_EQ(TakeTexts().size(), 4u);

    int throws = 1;
    for (;;) {
        const bool won = g->PlayerWon(throws - 1);
        const std::vector<bool> set = TakeVars();
        EXPECT_EQ(set[0], won) << throws;
        EXPECT_EQ(set[1], !won) << throws;
        EXPECT_EQ(set[2], g->GetWins() == 3 && won) << throws;
        EXPECT_EQ(g->GetDie(0) + g->GetDie(1) > g->GetDie(2) + g->GetDie(3), won);
        // The tall area: each number at random at least half the size below its top.
        for (int k = 2; k < 4; ++k) {
            EXPECT_GE(g->GetNumberPos(k).y, 50.0f + 5.0f);
            EXPECT_LT(g->GetNumberPos(k).y, 150.0f);
        }
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(g->GetDie(k), 1);
            EXPECT_LE(g->GetDie(k), 6);
        }
        if (g->GetWins() == 3) break;
        ASSERT_LT(throws, 5);
        SendCmdString(u"dice", u"start");
        ++throws;
    }
    EXPECT_EQ(g->GetThrows(), throws);
    // After the third win "start" shows the last throw again and sets nothing.
    const int32_t dice[4] = {g->GetDie(0), g->GetDie(1), g->GetDie(2), g->GetDie(3)};
    EXPECT_TRUE(SendCmdString(u"dice", u"start"));
    EXPECT_EQ(g->GetThrows(), throws);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(g->GetDie(k), dice[k]);
    EXPECT_EQ(TakeVars(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(g->GetStep(), CGGameDiceLevelObject::Step_Player);
    // Neither the skip nor other words do anything; Start clears the duel, not the variables.
    vars[0]->SetValue(true);
    const uint32_t flags = g->m_nFlags;
    EXPECT_FALSE(SendCmdString(u"dice", u"skip_btn"));
    SendCmd(u"dice", kMiniGameCmdDoSkip);
    EXPECT_EQ(g->GetThrows(), throws);
    EXPECT_EQ(g->m_nFlags, flags);
    g->Start();
    EXPECT_EQ(g->GetThrows(), 0);
    EXPECT_EQ(g->GetWins(), 0);
    EXPECT_TRUE(vars[0]->GetValue());
}

TEST_F(Dice, AfterTwoLostThrowsThePlayerWinsEveryThrow) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        CGGameDiceLevelObject* g = MakeDice();
        SeedRandom(seed);
        while (g->GetWins() < 3) {
            ASSERT_LT(g->GetThrows(), 5) << seed;
            const int32_t lostBefore = g->GetThrows() - g->GetWins();
            SendCmdString(u"dice", u"start");
            EXPECT_TRUE(lostBefore < 2 || g->PlayerWon(g->GetThrows() - 1)) << seed;
        }
        cur->RemoveChild(g);
    }
}

TEST_F(Dice, TiesGoToThePlayer) {
    // The open roll's four dice for a generator state, found by drawing as the roll does.
    auto openRoll = [](uint32_t seed) {
        SeedRandom(seed);
        std::array<int32_t, 4> d{};
        for (int32_t& v : d)
            v = RandomValue() % 6 + 1;
        return d;
    };
    const struct {
        std::array<int32_t, 4> thrown;
        std::array<int32_t, 4> shown;
    } cases[] = {
        {{3, 4, 5, 2}, {3, 5, 5, 2}}, // the player's second die grows
        {{1, 6, 4, 3}, {1, 6, 3, 3}}, // at 6: the computer's first drops
        {{1, 6, 1, 6}, {1, 6, 1, 5}}, // and at 1: its second
    };
    CGGameDiceLevelObject* g = MakeDice();
    for (const auto& c : cases) {
        uint32_t seed = 1;
        while (openRoll(seed) != c.thrown && seed < 2000000)
            ++seed;
        ASSERT_EQ(openRoll(seed), c.thrown);
        g->Start();
        SeedRandom(seed);
        SendCmdString(u"dice", u"start");
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(g->GetDie(k), c.shown[static_cast<size_t>(k)]) << k;
        EXPECT_TRUE(g->PlayerWon(0));
    }
}

TEST_F(Dice, AStartInTheFirstStepThrowsAgainAtOnce) {
    CGGameDiceLevelObject* g = MakeDice();
    g->m_fDelayAfterFirstStep = 0.0f;
    SendCmdString(u"dice", u"start");
    Tick(0.0f);
    EXPECT_EQ(g->GetStep(), CGGameDiceLevelObject::Step_Computer); // no delay: the next update
    g->m_fDelayAfterFirstStep = 1.0f;
    SendCmdString(u"dice", u"start");
    SendCmdString(u"dice", u"start");
    EXPECT_EQ(g->GetThrows(), 3);
    EXPECT_EQ(g->GetStep(), CGGameDiceLevelObject::Step_Player);
    EXPECT_FLOAT_EQ(g->GetCountdown(), 1.0f);
}

TEST_F(Dice, ASavedDuelReloadsWithItsFontAndDrawsItsNumbers) {
    CGGameDiceLevelObject* g = MakeDice();
    g->m_strTexFilename.Assign(Picture("marks.png", 8, 8).c_str());
    SendCmdString(u"dice", u"start");
    SendCmdString(u"dice", u"start");
    TicksToSecondStep(g, 0.5f);
    auto* back = SaveAndReload<CGGameDiceLevelObject>(u"dice");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetStep(), CGGameDiceLevelObject::Step_Computer);
    EXPECT_EQ(back->GetThrows(), 2);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(back->GetDie(k), g->GetDie(k));
    EXPECT_EQ(back->PeekFont(), m_font.Get());
    TakeTexts();
    back->Render(Renderer());
    EXPECT_EQ(TakeTexts().size(), 4u);
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameDiceLevelObject::Load");
    // From the end: the empty text, positions, dice, wins, countdown, step, the two throws, their
    // count.
    const size_t tail = 4 + 48 + 16 + 12;
    const size_t countAt = record.size() - tail - 8 - 4;
    ASSERT_EQ(record[countAt], 2);
    ExpectHostileCountsRefused(record, countAt);

    // A hostile history of eight throws draws the marks of the first five only.
    Bytes eight(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(countAt));
    const Bytes rest(record.begin() + static_cast<std::ptrdiff_t>(countAt + 12), record.end());
    const int32_t count = 8;
    eight.insert(eight.end(), reinterpret_cast<const uint8_t*>(&count),
                 reinterpret_cast<const uint8_t*>(&count) + 4);
    for (int i = 0; i < count; ++i)
        eight.insert(eight.end(), {1, 0, 0, 0});
    eight.insert(eight.end(), rest.begin(), rest.end());
    cur->RemoveChild(g);
    CGLevelObject* hostile = ReadRecord(eight);
    ASSERT_NE(hostile, nullptr);
    cur->AddChild(hostile);
    hostile->Release();
    hostile->PrecacheResources(Renderer(), Sound());
    ASSERT_NE(static_cast<CGGameDiceLevelObject*>(hostile)->PeekTexture(), nullptr);
    EXPECT_EQ(Draw(), 2 * CGGameDiceLevelObject::kMarkedThrows);
}
