// The abstract classes through which events reach the scene above this library: the logic VM that
// routes an event to its receivers and the frame it is sent from.
#pragma once

namespace DI20 {

class CGEvent;
class IGLevelFrame;

class IGLogicVM {
public:
    virtual ~IGLogicVM() = default;
    // Delivers event to its receivers, frame (may be null) being the frame it is sent from; true
    // when a receiver acted on it.
    virtual bool SendEvent(CGEvent* event, IGLevelFrame* frame) = 0;
};

} // namespace DI20
