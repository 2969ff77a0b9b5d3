// Scene utilities through the real logic VM: a path marker's events reach an object of the frame,
// and the dialog player's texts reach the GUI manager as channel data.
#include "engine/core/scalar_function.h"
#include "engine/core/vector_function.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_rules.h"
#include "engine/objects/dialog_player_level_object.h"
#include "engine/objects/path_level_object.h"
#include "tests/engine/scene/vm_fixture.h"

#include <gtest/gtest.h>

using namespace DI20;
using namespace vmtest;

namespace {

// The linear velocity has k 0 and b 10, so the path moves at a constant 10 units per second, and
// the marker half sits at length 5. After 0.4 s the traveller is at 4 units, so no event yet.
// After another 0.2 s it reaches 6, passing 5, so one event arrives. At 8 units the marker is not
// fired again.
TEST_F(CVMTest, PathMarkerEventsReachAnObjectOfTheFrame) {
    CRecObject* rec = AddRec(*cur, u"rec");
    auto* path = new CGPathLevelObject;
    auto* velocity = static_cast<CGLinearScalarFinction*>(CreateScalarFunction(SCALAR_FUNCTION_LINEAR));
    velocity->SetK(0.0f);
    velocity->SetB(10.0f);
    velocity->SetXRange(0.0f, 10.0f);
    path->SetVelocity(velocity);
    velocity->Release();
    CGBaseVectorFunction* circle = CreateVectorFunction(VECTOR_FUNCTION_CIRCLE);
    circle->AddArrayElement(u"m_arrMarkers");
    CGBaseVectorFunction::CGVFMarker* marker = circle->GetMarker(0);
    marker->m_strMarkerID.Assign(u"half");
    marker->m_fLength = 5.0f;
    marker->Release();
    path->SetPathFunction(circle);
    circle->Release();
    cur->AddChild(path);
    path->Release();
    auto* traveller = new CRecObject;
    traveller->SetID(u"traveller");
    path->AddChild(traveller);
    traveller->Release();
    // AddArrayElement returns the index of the new handler, which GetHandler then uses to reach
    // it.
    const int32_t index = path->AddArrayElement(u"m_arrHandlers");
    CGPathLevelObject::CGPathEventHandler* handler = path->GetHandler(index);
    handler->m_strMarkerID.Assign(u"half");
    auto* event = new CGCmdStringEvent;
    event->m_strCmdID.Assign(u"passed");
    // The event is addressed to the current frame's object rec, not to the traveller on the path.
    event->SetFrameAddr(EGEFA_Current);
    event->SetEventHandler(EGEH_LOID);
    event->SetLOID(u"rec");
    handler->m_pEventArray->Append(event);
    event->Release();
    // Init runs only after the velocity, path function, child and handler are all in place, before
    // the first time update.
    path->Init();

    path->OnTimeUpdate(1, 0.4f);
    EXPECT_EQ(rec->received, 0);
    path->OnTimeUpdate(2, 0.2f);
    EXPECT_EQ(rec->received, 1);
    path->OnTimeUpdate(3, 0.2f);
    EXPECT_EQ(rec->received, 1);
}

// Starting the dialog sends one packet at once. The string with a 1.0 s show delay is sent once a
// 1.5 s update passes it.
TEST_F(CVMTest, DialogTextsReachTheGUIManager) {
    auto* dialog = new CGDialogPlayerLevelObject;
    auto* string = new CGDialogPlayerLevelObject::CGDlgString;
    string->m_strMsg.Assign(u"hello");
    string->m_fShowDelay = 1.0f;
    dialog->AddString(string);
    string->Release();
    cur->AddChild(dialog);
    dialog->Release();
    const int before = m_gui->packets;
    dialog->StartDialog();
    EXPECT_EQ(m_gui->packets, before + 1); // the blank
    dialog->OnTimeUpdate(1, 1.5f);
    EXPECT_EQ(m_gui->packets, before + 2); // "hello"
    // PeekChanelDataEvent holds the last packet sent, which carries the dialog text.
    auto* packet = static_cast<CGCmdStringChanelData*>(dialog->PeekChanelDataEvent()->GetChanelData());
    EXPECT_EQ(std::u16string(packet->m_strCmd.GetText()), u"hello");
}

} // namespace
