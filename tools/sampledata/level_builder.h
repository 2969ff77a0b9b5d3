// Builds levels in memory out of the engine's own classes, for the sample data and the scene
// suites: frames, clickable rectangles, pictures, logic variables, rules and events. What is built
// is written with the level's own writer (`CGLevel::WriteLevelDataToFile`).
#pragma once

#include "engine/core/ref_counter.h"
#include "engine/events/event.h"
#include "engine/events/event_kinds.h"

#include <cstdint>
#include <vector>

namespace DI20 {
class CGActiveRectLevelObject;
class CGBasicLogicVariable;
class CGERenderer;
class CGExpSimpleGeometryR;
class CGLevel;
class CGLevelFrame;
class CGLogicPredicate;
class CGStaticLevelObject;
class TVFG;
} // namespace DI20

namespace sampledata {

// A frame of that name that loads its resources at once (no on-demand loading).
DI20::TRefPtr<DI20::CGLevelFrame> NewFrame(const char16_t* name);

// An active rectangle with the flags in the frame (borrowed: the frame holds it).
DI20::CGActiveRectLevelObject* AddRect(DI20::CGLevelFrame& frame, const char16_t* id, uint32_t flags,
                                       uint32_t available = 0xC7);

// A logic variable of the file class id (0 the plain kind) in the frame (borrowed).
DI20::CGBasicLogicVariable* AddVar(DI20::CGLevelFrame& frame, const char16_t* name, bool value,
                                   int32_t kind = 0);

// A rule with simple letters on both sides, enabled, in the frame (borrowed). A name written
// "!name" makes a NOT letter: on the right it takes the object or variable away.
DI20::CGLogicPredicate* AddRule(DI20::CGLevelFrame& frame, const char16_t* name,
                                std::vector<const char16_t*> left, std::vector<const char16_t*> right);

// Makes the rule one a hint may show: the rule and each of its left letters carry the hint flag, so
// the objects those letters name are the ones the hint points at.
void MarkHintRule(DI20::CGLogicPredicate& rule);

// Two faces covering (l, t) - (r, b) at depth z, texture coordinates 0..u1 and 0..v1; one reference
// for the caller.
DI20::TVFG* QuadFaces(float l, float t, float r, float b, float z, float u1 = 1.0f, float v1 = 1.0f);

// The geometry of a picture of the file drawn over (l, t) - (r, b) by a simple material; one
// reference for the caller. The coordinates reach the picture's own width and height in the
// power-of-two texture it loads into.
DI20::CGExpSimpleGeometryR* PictureGeometry(DI20::CGERenderer* renderer, const char16_t* file, int32_t width,
                                            int32_t height, float l, float t, float r, float b);

// A static picture (class 1) of the file drawn over (l, t) - (r, b) by a simple material, with the
// flags, in no frame yet.
DI20::TRefPtr<DI20::CGStaticLevelObject> NewPicture(DI20::CGERenderer* renderer, const char16_t* file,
                                                    int32_t width, int32_t height, float l, float t, float r,
                                                    float b, uint32_t flags);

// The same picture in the frame (borrowed). The renderer only binds the geometry; nothing is drawn or loaded.
// The coordinates reach the picture's own width and height in the power-of-two texture it loads into.
DI20::CGStaticLevelObject* AddPicture(DI20::CGLevelFrame& frame, DI20::CGERenderer* renderer,
                                      const char16_t* file, int32_t width, int32_t height, float l, float t,
                                      float r, float b, uint32_t flags);

// An event of the kind, addressed by frame and handler mode.
template <class T>
DI20::TRefPtr<T> MakeEvent(int32_t type, int32_t frameAddr = DI20::EGEFA_System,
                           int32_t handler = DI20::EGEH_LOID) {
    auto e = DI20::TRefPtr<T>::Adopt(static_cast<T*>(DI20::CGEvent::CreateEvent(type)));
    e->SetFrameAddr(frameAddr);
    e->SetEventHandler(handler);
    return e;
}

// A command event with the code.
DI20::TRefPtr<DI20::CGCmdEvent> CmdEvent(int32_t code, int32_t frameAddr = DI20::EGEFA_System);

// A command string for the game (its user handler).
DI20::TRefPtr<DI20::CGCmdStringEvent> GameCommand(const char16_t* id);

// The active frame becomes the one at the path.
DI20::TRefPtr<DI20::CGCmdEvent> SwitchFrame(const char16_t* path);

// The level with the frame at the path active, written by the level's own writer; false when the
// frame is missing or the write fails. The level is cleaned up either way.
bool WriteLevelBytes(DI20::CGLevel& level, const char16_t* activeFrame, std::vector<uint8_t>& out);

} // namespace sampledata
