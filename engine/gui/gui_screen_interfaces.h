// What the game's screens need of the hosting, panel and sender controls, as small interfaces the
// controls implement next to their class. A screen finds a control by name and asks it for the
// interface; a control without it is skipped.
#pragma once

namespace DI20 {

class CGLevel;

// A control that plays a movie file.
class IGUIMovieCtrl {
public:
    // Loads the file and starts it; false when it did not load.
    virtual bool PlayMovieFile(const char16_t* name) = 0;
    // The viewport back to 1366 x 768.
    virtual void ResetMovieViewportSize() = 0;
    // The next chunk; false without a movie.
    virtual bool SkipMovieChunk() = 0;
    // The next time marker or chunk; false when there is nothing more.
    virtual bool NextMovieMarker() = 0;

protected:
    ~IGUIMovieCtrl() = default;
};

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
