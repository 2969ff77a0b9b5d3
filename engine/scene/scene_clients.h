// The level's two clients above this library: the game host (IUserHandler), which the logic VM
// reports to, and the GUI manager that hosts the level (IGUIManager3), which gives it localised
// texts and fonts and shows or hides the buttons bound to system commands. The game and the GUI
// implement them and hand themselves over at start-up. The frame listener (IGCmdListener) is
// declared with the scene-node interface in engine/events/scene_api.h.
#pragma once

#include "engine/render/resource_host.h"

#include <cstdint>

namespace DI20 {

class CGChanelData;
class CGEvent;
class CGImgFontR;
class CGLevelFrame;
class CGLevelObject;
class CGLogicPredicate;
class CGLogicVM;

// The level's client (the game host).
class IUserHandler {
public:
    // An event addressed to the user handler, or left unprocessed by the level.
    virtual bool HandleUserEvent(CGEvent* event) = 0;
    // A hint was shown inside an object.
    virtual void OnInsideHint(CGLevelObject* object, bool automatic) = 0;
    // After the VM handled a left button press: the click result flags, the point, the mouse flags.
    virtual void OnLevelClick(uint32_t resultFlags, float x, float y, uint32_t mouseFlags) = 0;
    // After a predicate fired.
    virtual void OnExecPredicate(CGLogicPredicate* predicate) = 0;
    // After the current frame changed (frame may be null).
    virtual void OnCurrentFrameChanged(CGLevelFrame* frame) = 0;
    // After the UI-logic, automatic-hint or system-command switch changed.
    virtual void OnUILogicChanged(CGLogicVM* vm) = 0;

protected:
    ~IUserHandler() = default;
};

// The GUI manager as the level uses it (counted: the level holds a reference). Its strings and
// fonts come through the resource-host half (GetLocString, GetFont).
class IGUIManager3 : public CGResourceHost {
public:
    // GetLocString without the fall-back: null when missing or without a table.
    virtual const char16_t* FindLocString(const char16_t* key) = 0;
    // The integer value of the key; 0 when missing or without a table.
    virtual int32_t GetLocInt(const char16_t* key) = 0;
    // Buttons bound to the command id are shown and enabled, or hidden and disabled.
    virtual void OnSysCommandEnabled(const char16_t* commandId) = 0;
    virtual void OnSysCommandDisabled(const char16_t* commandId) = 0;
    // Channel data from the level; false for a null packet or a non-empty channel id.
    virtual bool OnChanelData(CGChanelData* packet, const char16_t* channelId) = 0;

protected:
    ~IGUIManager3() override = default;
};

} // namespace DI20
