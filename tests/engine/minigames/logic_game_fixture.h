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
        auto e = Make<CGCmdStringEvent>(EGLEID_CmdStringEvent, EGEFA_Current);
        e->m_strCmdID.Assign(u"go");
        e->SetLOID(id);
        return TRefPtr<CGEvent>(e.Get());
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
