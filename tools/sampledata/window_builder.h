// Window files built in code and written by the GUI's own Save: a window with named children
// (containers, static texts, buttons, edit fields, progress bars, any other control class), saved
// into a folder under the window's file name or into bytes. The sample program folder and the
// screens' tests build their windows with it.
#pragma once

#include "engine/core/disk_file.h"
#include "engine/core/mem_file.h"
#include "engine/core/utf_convert.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_container.h"
#include "engine/gui/gui_control.h"
#include "engine/gui/gui_edit_string.h"
#include "engine/gui/gui_progress_bar.h"
#include "engine/gui/gui_static_text.h"
#include "engine/gui/gui_wnd.h"
#include "platform/files/win_constants.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sampledata {

// The layout every window is drawn in.
inline constexpr float kLayoutWidth = 1366.0f;
inline constexpr float kLayoutHeight = 768.0f;

// Keeps the control where it stands against the named screen edges (its shifts are its distances
// to them in the layout's own size), whatever the display's shape.
inline void AnchorToScreen(DI20::CGUIControl3* control, int32_t edges) {
    control->RecalcLayout();
    DI20::CGRect at{};
    control->GetRect(at);
    control->SetAlignment(DI20::GUI_ALIGN_BY_SCREEN, edges);
    control->SetAlignmentShifts(at.left, kLayoutWidth - at.right, at.top, kLayoutHeight - at.bottom);
}

class CWindowBuilder {
public:
    explicit CWindowBuilder(const char16_t* id) : m_pWnd(new DI20::CGUIWnd3) { m_pWnd->SetID(id); }
    ~CWindowBuilder() {
        m_pWnd->Clear();
        m_pWnd->Release();
    }
    CWindowBuilder(const CWindowBuilder&) = delete;
    CWindowBuilder& operator=(const CWindowBuilder&) = delete;

    DI20::CGUIWnd3* Wnd() const { return m_pWnd; }

    // Each adds a child of that name to parent (the window when null) and answers it (borrowed).
    DI20::CGUIContainer3* Container(const char16_t* id, DI20::CGUIControl3* parent = nullptr) {
        return Add(new DI20::CGUIContainer3, id, parent);
    }
    DI20::CGUIStaticText3* Text(const char16_t* id, DI20::CGUIControl3* parent = nullptr) {
        return Add(new DI20::CGUIStaticText3, id, parent);
    }
    DI20::CGUIButton3* Button(const char16_t* id, DI20::CGUIControl3* parent = nullptr) {
        return Add(new DI20::CGUIButton3, id, parent);
    }
    DI20::CGUIEditString3* EditString(const char16_t* id, DI20::CGUIControl3* parent = nullptr) {
        return Add(new DI20::CGUIEditString3, id, parent);
    }
    DI20::CGUIProgressBar3* ProgressBar(const char16_t* id, DI20::CGUIControl3* parent = nullptr) {
        return Add(new DI20::CGUIProgressBar3, id, parent);
    }
    // A child of any other class.
    template <class T>
    T* Control(const char16_t* id, DI20::CGUIControl3* parent = nullptr) {
        return Add(new T, id, parent);
    }

    // Saves the window as folder/fileName; false when the file cannot be written.
    bool SaveTo(const std::string& folder, const char* fileName) const {
        DI20::CGDiskFile out(0);
        const std::u16string path = DI20::Utf8ToUtf16(folder + "/" + fileName);
        if (!out.Create(path.c_str(), GENERIC_WRITE)) return false;
        return m_pWnd->Save(out);
    }
    // The window file's bytes; false when the window could not be written.
    bool SaveBytes(std::vector<uint8_t>& bytes) const {
        DI20::CGMemFile out(4096, GENERIC_READ | GENERIC_WRITE);
        if (!m_pWnd->Save(out)) return false;
        bytes.assign(out.GetData(), out.GetData() + out.GetSize(false));
        return true;
    }

private:
    template <class T>
    T* Add(T* control, const char16_t* id, DI20::CGUIControl3* parent) {
        control->SetID(id);
        (parent != nullptr ? parent : m_pWnd)->AddChild(control);
        control->Release();
        return control;
    }

    DI20::CGUIWnd3* m_pWnd;
};

} // namespace sampledata
