// What the game's screens need of the hosting, panel and sender controls, as small interfaces the
// controls implement next to their class. A screen finds a control by name and asks it for the
// interface; a control without it is skipped.
#pragma once

namespace DI20 {

class CGLevel;

// A control that hosts a level.
class IGUILevelHost {
public:
    // The hosted level (borrowed), or null.
    virtual CGLevel* PeekHostedLevel() const = 0;

protected:
    ~IGUILevelHost() = default;
};

// A panel that shows itself on request.
class IGUIHidePanel {
public:
    virtual void ShowPanel() = 0;
    // True while shown or moving.
    virtual bool IsPanelVisible() const = 0;

protected:
    ~IGUIHidePanel() = default;
};

// A control that sends its lists of messages.
class IGUICmdSender {
public:
    virtual bool SendOnCommands() = 0;
    virtual bool SendOffCommands() = 0;

protected:
    ~IGUICmdSender() = default;
};

} // namespace DI20
