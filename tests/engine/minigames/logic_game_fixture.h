// The fixture of the games played through the level's logic: events addressed to recording
// objects of the current frame, and the journal of what those recorders received.
#pragma once

#include "tests/engine/minigames/minigame_fixture.h"

namespace minigametest {

class CLogicGameTest : public CMiniGameTest {
protected:
    using Journal = std::vector<std::u16string>;

    // A command-string event for the recorder of that ID in the current frame.
    TRefPtr<CGEvent> EventFor(const char16_t* id) {
        auto e = MakeEvent<CGCmdStringEvent>(EGLEID_CmdStringEvent, EGEFA_Current);
        e->m_strCmdID.Assign(u"go");
        e->SetLOID(id);
        return TRefPtr<CGEvent>(e.Get());
    }
    // The array operations of one editable array: two elements added by kind, swapped (only inside
    // the array), read, removed and cleared. kindId 0 asks for an event list (the event types).
    static void ExpectEditArray(CEditParams& holder, const char16_t* name, int32_t kindId,
                                const char16_t* kindName) {
        const std::string what = Utf16ToUtf8(name);
        EXPECT_EQ(holder.GetArrayElementType(name), EPT_OBJECT) << what;
        if (kindId) {
            EXPECT_EQ(holder.GetArrayKindCount(name), 1) << what;
            EXPECT_EQ(holder.GetArrayKindID(name, 0), kindId) << what;
            EXPECT_EQ(std::u16string(holder.GetArrayKindName(name, 0)), kindName) << what;
        } else {
            EXPECT_EQ(holder.GetArrayKindCount(name), 25) << what;
        }
        const int32_t kind = kindId ? kindId : EGLEID_CmdStringEvent;
        EXPECT_EQ(holder.AddArrayElementOfKind(name, kind), 0) << what;
        EXPECT_EQ(holder.AddArrayElementOfKind(name, kind), 1) << what;
        EXPECT_EQ(holder.GetArraySize(name), 2) << what;
        CEditParamValue first, second;
        ASSERT_TRUE(holder.GetArrayElement(name, 0, first)) << what;
        ASSERT_TRUE(holder.GetArrayElement(name, 1, second)) << what;
        TRefPtr<CEditParams> a = TRefPtr<CEditParams>::Adopt(first.GetObject());
        TRefPtr<CEditParams> b = TRefPtr<CEditParams>::Adopt(second.GetObject());
        ASSERT_TRUE(a && b) << what;
        EXPECT_FALSE(holder.SwapArrayElements(name, 0, 2)) << what;
        EXPECT_TRUE(holder.SwapArrayElements(name, 0, 1)) << what;
        CEditParamValue now;
        ASSERT_TRUE(holder.GetArrayElement(name, 0, now));
        TRefPtr<CEditParams> c = TRefPtr<CEditParams>::Adopt(now.GetObject());
        EXPECT_EQ(c.Get(), b.Get()) << what;
        EXPECT_TRUE(holder.RemoveArrayElement(name, 0)) << what;
        EXPECT_EQ(holder.GetArraySize(name), 1) << what;
        EXPECT_TRUE(holder.ClearArray(name)) << what;
        EXPECT_EQ(holder.GetArraySize(name), 0) << what;
    }
    // The recorders' entries of the journal (the client's passes left out), emptied.
    Journal TakeJournal() {
        Journal out;
        for (const std::u16string& entry : journal)
            if (entry != u"client") out.push_back(entry);
        journal.clear();
        return out;
    }
};

} // namespace minigametest
