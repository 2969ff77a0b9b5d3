// DI20::IGBalloonDialog: what only a speech balloon offers the logic VM when it shows a modal
// dialog or the text hint. The VM treats a balloon as a level object of class 29 (found among the
// templates, cloned, named, moved, measured, shown and added like any other object) and reaches
// these operations by dynamic_cast from that object; an object that does not offer them counts as
// no balloon template.
#pragma once

namespace DI20 {

class IGBalloonDialog {
public:
    // Stores the localisation id and rebuilds the text from it.
    virtual void SetLocID(const char16_t* id) = 0;
    // Lays out the text as given.
    virtual void SetText(const char16_t* text) = 0;
    // Makes the balloon a modal dialog: it takes input and updates, and lies in front of everything.
    virtual void SetModal() = 0;
    // Hides a visible modal balloon and sets its on-close variable; false when it is not modal or
    // not visible.
    virtual bool Close() = 0;
    // Places the balloon beside the point, opening towards the screen's centre.
    virtual void PlaceNearPoint(float x, float y) = 0;
    // The logic variable set TRUE when the dialog closes (empty: none).
    virtual void SetOnCloseVarName(const char16_t* name) = 0;
    virtual const char16_t* GetOnCloseVarName() = 0;
    // True when the template keeps its own position instead of being placed at the point.
    virtual bool IsModalDialogPosByTemplate() = 0;

protected:
    virtual ~IGBalloonDialog() = default;
};

} // namespace DI20
