// The arrow-button grid games' shared base.
#include "engine/minigames/common/button_game_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/record_io.h"
#include "engine/minigames/common/geometry_button.h"

namespace DI20 {

// A count above kMaxButtons becomes kMaxButtons. Every slot that Buttons yields gets a new button,
// so no slot starts empty.
CGButtonGameLevelObject::CGButtonGameLevelObject(const char16_t* idPrefix, int32_t count)
    : CGGeometryGameLevelObject(idPrefix), m_nButtonCount(count < kMaxButtons ? count : kMaxButtons) {
    for (TRefPtr<CGButton>& button : Buttons())
        button = TRefPtr<CGButton>::Adopt(new CGButton());
}

CGButtonGameLevelObject::~CGButtonGameLevelObject() {
    ReleaseButtons();
}

void CGButtonGameLevelObject::ReleaseButtons() {
    for (TRefPtr<CGButton>& button : Buttons())
        button = nullptr;
}

// Each button is cleared before its reference is dropped.
void CGButtonGameLevelObject::ClearAndReleaseButtons() {
    for (CGButton* button : Buttons())
        if (button) button->Clear();
    ReleaseButtons();
}

// Buttons recreate their resources before the base does; OnFreeResources keeps the same order.
void CGButtonGameLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    for (CGButton* button : Buttons())
        if (button) button->OnRecreateResources(renderer, kind);
    CGGeometryGameLevelObject::OnRecreateResources(renderer, kind);
}

void CGButtonGameLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    for (CGButton* button : Buttons())
        if (button) button->OnFreeResources(renderer, kind);
    CGGeometryGameLevelObject::OnFreeResources(renderer, kind);
}

// Precaching runs the base first, then each button.
void CGButtonGameLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGGeometryGameLevelObject::PrecacheResources(renderer, sound);
    for (CGButton* button : Buttons())
        if (button) button->PrecacheResources(renderer);
}

// Returns true whenever the base succeeded, whatever each button's SaveState returns.
bool CGButtonGameLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGGeometryGameLevelObject::SaveState(main, second)) return false;
    for (CGButton* button : Buttons())
        if (button) button->SaveState(main, second);
    return true;
}

// The first button that fails to load logs a failure and ends the load; later buttons are not
// read.
bool CGButtonGameLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                        CGSndManager* sound, int32_t flag) {
    if (!CGGeometryGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    for (CGButton* button : Buttons()) {
        if (button && !button->LoadState(main, second, renderer, flag)) {
            CoreLogFailure(RecordNames().szLoadState, u"button state");
            return false;
        }
    }
    return true;
}

// Each command has two spellings, matched in any case. Reset restarts only an unsolved game. Every
// string returns true, even unknown ones.
bool CGButtonGameLevelObject::OnCommandString(const CGString& command) {
    if (command.CompareNoCase(u"skip_btn") == 0 || command.CompareNoCase(u"btn_skip") == 0) {
        Skip();
    } else if (command.CompareNoCase(u"reset") == 0 || command.CompareNoCase(u"btn_reset") == 0) {
        if (!IsSolved()) Init();
    }
    return true;
}

// A level record holds each button whole. A state record holds only presence words, and each
// button saves its own state through SaveState.
void CGButtonGameLevelObject::WriteButtons(CGRecordWriter& w, bool state) {
    for (CGButton* button : Buttons()) {
        // The state record keeps only the presence words here; the buttons follow the streams.
        if (state)
            w.WriteBool32(button != nullptr);
        else
            WriteGameButton(w, button, u"button");
    }
}

// A level record reads each button whole. A state record creates a button only where the presence
// word is true and the slot is empty; a false word leaves an existing button in place.
void CGButtonGameLevelObject::ReadButtons(CGRecordReader& r, bool state, CGERenderer* renderer,
                                          bool createResources) {
    for (TRefPtr<CGButton>& button : Buttons()) {
        if (!state)
            ReadGameButton(r, &button, renderer, createResources ? 1 : 0, u"button");
        else if (r.ReadBool32() && !button)
            button = TRefPtr<CGButton>::Adopt(new CGButton());
    }
}

// Editor accessor: writes the button at index `which` into out as a CEditParams pointer.
void button_game_rows::PeekButtonAt(CEditParams* self, int32_t which, void* out) {
    *static_cast<CEditParams**>(out) = static_cast<CGButtonGameLevelObject*>(self)->PeekButton(which);
}

} // namespace DI20
