#include "tools/sampledata/sample_windows.h"

#include "engine/events/ui_message.h"
#include "engine/gui/gui_check_box.h"
#include "engine/gui/gui_fill_button.h"
#include "engine/gui/gui_range_ctrl.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_str_list.h"
#include "tools/sampledata/window_builder.h"

#include <cstdio>
#include <string>

namespace sampledata {
namespace {

using namespace DI20;

constexpr uint32_t kPanelColor = 0xF0202C3Au;
constexpr uint32_t kFrameColor = 0xFFC8B890u;
constexpr uint32_t kButtonColor = 0xFF3A5A78u;
constexpr uint32_t kFieldColor = 0xFF101820u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kCentred = 0x3; // horizontally and vertically
constexpr float kBehind = 10.0f;

// A control's name and the key of its label.
struct SLabelled {
    const char16_t* id;
    const char16_t* key;
};

CGRect Box(float halfWidth, float halfHeight) {
    return CGRect{-halfWidth, -halfHeight, halfWidth, halfHeight, 0.0f};
}

void Place(CGUIControl3* control, float x, float y) {
    control->SetPos(CGVec3{x, y, 0.0f});
}

// A rectangle behind the other controls (larger depths are drawn first).
CGUIRect3* Rect(CWindowBuilder& b, const char16_t* id, CGUIControl3* parent, const CGRect& area,
                uint32_t color, bool fill) {
    auto* rect = b.Control<CGUIRect3>(id, parent);
    rect->SetPos(CGVec3{0.0f, 0.0f, kBehind});
    rect->m_rcArea = area;
    rect->m_dwColor = color;
    rect->m_blFillRect = fill;
    return rect;
}

void Style(CGUIStaticText3* text, const CGRect& area, const char16_t* key, const char16_t* font) {
    text->m_strFontName.Assign(font);
    text->m_strTextID.Assign(key);
    text->m_dwFontColor = kWhite;
    text->m_dwTextBoxAlignParams = kCentred;
    text->m_dwFontTextParams = kCentred;
    text->SetTextArea(area);
}

CGUIStaticText3* Text(CWindowBuilder& b, const char16_t* id, CGUIControl3* parent, float x, float y,
                      const CGRect& area, const char16_t* key, const char16_t* font = u"Font_big") {
    CGUIStaticText3* text = b.Text(id, parent);
    Place(text, x, y);
    Style(text, area, key, font);
    return text;
}

// A coloured box behind a button of that name and area.
void ButtonBox(CWindowBuilder& b, const char16_t* id, CGUIControl3* parent, float x, float y,
               const CGRect& area) {
    const std::u16string name = std::u16string(u"rc_") + id;
    Rect(b, name.c_str(), parent, CGRect{x + area.left, y + area.top, x + area.right, y + area.bottom, 0.0f},
         kButtonColor, true);
}

// A button drawn as its label on a coloured box, clickable over the box.
CGUIButton3* Button(CWindowBuilder& b, const char16_t* id, CGUIControl3* parent, float x, float y,
                    float width, const char16_t* key, bool shown = true) {
    const CGRect area = Box(width / 2.0f, 24.0f);
    if (shown) ButtonBox(b, id, parent, x, y, area);
    CGUIButton3* button = b.Button(id, parent);
    Place(button, x, y);
    button->EnableText(true);
    Style(button->PeekStaticText(), area, key, u"Font_big");
    button->m_blActiveAreaEnable = true;
    button->m_rcActiveArea = area;
    if (!shown) button->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    return button;
}

// A dialog's background: a filled panel with a frame and a caption at the top.
void Panel(CWindowBuilder& b, float width, float height, const char16_t* captionId, const char16_t* key) {
    const CGRect area{0.0f, 0.0f, width, height, 0.0f};
    Rect(b, u"rc_panel", nullptr, area, kPanelColor, true);
    Rect(b, u"rc_frame", nullptr, area, kFrameColor, false);
    Text(b, captionId, nullptr, width / 2.0f, 36.0f, Box(width / 2.0f - 20.0f, 20.0f), key);
}

CGUICheckBox3* CheckBox(CWindowBuilder& b, const char16_t* id, float x, float y, const char16_t* key) {
    auto* box = b.Control<CGUICheckBox3>(id);
    Place(box, x, y);
    box->m_rcActiveArea = Box(180.0f, 18.0f);
    box->EnableText(true);
    Style(box->PeekStaticText(), Box(180.0f, 18.0f), key, u"Font_big");
    return box;
}

void AppendCommand(CGUIMessageArray* array, const std::u16string& path, int32_t sysCmd) {
    auto* message = new CGUIMessage3CPI;
    message->m_msg.m_strCtrlID.Assign(path.c_str());
    message->m_msg.m_nMsgID = c_nGUIMsg3_Command;
    message->m_msg.m_nSysCmdID = sysCmd;
    array->AppendMessage(message);
    message->Release();
}

void MainMenu(CWindowBuilder& b) {
    Rect(b, u"rc_back", nullptr, CGRect{0.0f, 0.0f, 1366.0f, 768.0f, 0.0f}, kSampleMenuColor, true);
    Text(b, u"stext_title", nullptr, 683.0f, 120.0f, Box(400.0f, 30.0f), u"menu_title");
    CGUIContainer3* buttons = b.Container(u"container_buttons");
    Text(b, u"stext_welcome", buttons, 683.0f, 230.0f, Box(300.0f, 20.0f), u"WELCOME_GUEST");
    const SLabelled rows[] = {{u"btn_play", u"label_play"},
                              {u"btn_player", u"label_player"},
                              {u"btn_options", u"label_options"},
                              {u"btn_exit", u"label_exit"}};
    float y = (kSamplePlayTop + kSamplePlayBottom) / 2.0f;
    for (const auto& row : rows) {
        Button(b, row.id, buttons, (kSamplePlayLeft + kSamplePlayRight) / 2.0f, y,
               kSamplePlayRight - kSamplePlayLeft, row.key);
        y += 70.0f;
    }
    Text(b, u"stext_version", nullptr, 1280.0f, 745.0f, Box(70.0f, 12.0f), u"", u"Font_small");
}

void Players(CWindowBuilder& b) {
    Panel(b, 520.0f, 440.0f, u"stext_caption", u"caption_players");
    Rect(b, u"rc_list", nullptr, CGRect{60.0f, 80.0f, 460.0f, 340.0f, 0.0f}, kFieldColor, true);
    auto* list = b.Control<CGUIStrList3>(u"strlist_players");
    Place(list, 260.0f, 210.0f);
    list->m_strFontName.Assign(u"Font_big");
    list->m_nMaxStrCount = 6;
    list->m_rcListArea = Box(190.0f, 120.0f);
    Button(b, u"btn_ok", nullptr, 100.0f, 390.0f, 140.0f, u"label_ok");
    Button(b, u"btn_new", nullptr, 260.0f, 390.0f, 140.0f, u"label_new");
    Button(b, u"btn_del", nullptr, 420.0f, 390.0f, 140.0f, u"label_delete");
}

void EnterName(CWindowBuilder& b) {
    Panel(b, 520.0f, 260.0f, u"stext_caption", u"caption_entername");
    Rect(b, u"rc_edit", nullptr, CGRect{60.0f, 95.0f, 460.0f, 145.0f, 0.0f}, kFieldColor, true);
    CGUIEditString3* edit = b.EditString(u"edit_name");
    Place(edit, 260.0f, 120.0f);
    edit->m_strFontName.Assign(u"Font_big");
    edit->m_nMaxChars = 16;
    edit->m_dwFontColor = kWhite;
    edit->m_dwFontTextParams = kCentred;
    edit->m_rcTextArea = Box(190.0f, 20.0f);
    Button(b, u"btn_ok", nullptr, 170.0f, 210.0f, 140.0f, u"label_ok");
    Button(b, u"btn_no", nullptr, 350.0f, 210.0f, 140.0f, u"label_cancel");
}

// Three boxes of which a press can only check one; checking one unchecks the other two.
void Mode(CWindowBuilder& b) {
    Panel(b, 520.0f, 330.0f, u"stext_caption", u"caption_mode");
    const SLabelled boxes[] = {{u"chkbox_casual", u"label_casual"},
                               {u"chkbox_advanced", u"label_advanced"},
                               {u"chkbox_hard", u"label_hard"}};
    CGUICheckBox3* made[3] = {};
    for (int i = 0; i < 3; ++i) {
        made[i] = CheckBox(b, boxes[i].id, 260.0f, 100.0f + 50.0f * static_cast<float>(i), boxes[i].key);
        made[i]->m_blEnableUncheckByUI = false;
    }
    for (int i = 0; i < 3; ++i) {
        for (int other = 0; other < 3; ++other) {
            if (other != i)
                AppendCommand(made[i]->PeekOnCheckArray(), std::u16string(u"wnd_mode\\") + boxes[other].id,
                              GUISC_CommandOff);
        }
    }
    Button(b, u"btn_ok", nullptr, 170.0f, 280.0f, 140.0f, u"label_ok");
    Button(b, u"btn_cancel", nullptr, 350.0f, 280.0f, 140.0f, u"label_cancel");
}

void MessageBox(CWindowBuilder& b) {
    Panel(b, 600.0f, 260.0f, u"stext_caption", u"");
    Text(b, u"stext_msgbox", nullptr, 300.0f, 115.0f, Box(270.0f, 60.0f), u"");
    Button(b, u"btn_ok", nullptr, 300.0f, 215.0f, 140.0f, u"label_ok");
    Button(b, u"btn_yes", nullptr, 190.0f, 215.0f, 140.0f, u"label_yes");
    Button(b, u"btn_no", nullptr, 410.0f, 215.0f, 140.0f, u"label_no");
}

void Loading(CWindowBuilder& b) {
    Panel(b, 600.0f, 120.0f, u"stext_caption", u"caption_loading");
    CGUIProgressBar3* bar = b.ProgressBar(u"progress_bar");
    Place(bar, 300.0f, 80.0f);
    bar->m_rcBarRect = Box(250.0f, 10.0f);
    bar->m_dwColor = kFrameColor;
}

// The in-game border: the menu button at the bottom left, skip and hint at the bottom right.
void Border(CWindowBuilder& b) {
    CGUIContainer3* left = b.Container(u"container_left");
    Button(b, u"btn_menu", left, 90.0f, 740.0f, 150.0f, u"label_menu");
    Button(b, u"btn_map", left, 250.0f, 740.0f, 150.0f, u"label_map", false); // until the map is unlocked
    CGUIContainer3* right = b.Container(u"container_right");
    const struct {
        const char16_t* id;
        const char16_t* key;
        float x;
    } fills[] = {{u"fillbtn_skip", u"label_skip", 1116.0f}, {u"fillbtn_hint", u"label_hint", 1276.0f}};
    for (const auto& fill : fills) {
        ButtonBox(b, fill.id, right, fill.x, 740.0f, Box(75.0f, 24.0f));
        auto* button = b.Control<CGUIFillButton3>(fill.id, right);
        Place(button, fill.x, 740.0f);
        button->m_rcButtonRect = Box(75.0f, 24.0f);
        button->m_rcActiveArea = Box(75.0f, 24.0f);
        button->m_blActiveAreaEnable = true;
        button->EnableText(true);
        Style(button->PeekStaticText(), Box(75.0f, 24.0f), fill.key, u"Font_big");
    }
}

void Pause(CWindowBuilder& b) {
    Panel(b, 420.0f, 310.0f, u"stext_caption", u"paused_caption");
    Button(b, u"btn_continue", nullptr, 210.0f, 110.0f, 260.0f, u"label_continue");
    Button(b, u"btn_options", nullptr, 210.0f, 180.0f, 260.0f, u"label_options");
    Button(b, u"btn_exit", nullptr, 210.0f, 250.0f, 260.0f, u"label_leave");
}

void Options(CWindowBuilder& b) {
    Panel(b, 560.0f, 460.0f, u"stext_caption", u"label_options");
    const struct {
        const char16_t* id;
        const char16_t* textId;
        const char16_t* key;
    } ranges[] = {{u"range_music", u"stext_music", u"label_music"},
                  {u"range_sound", u"stext_sound", u"label_sound"},
                  {u"range_voices", u"stext_voices", u"label_voices"}};
    float y = 100.0f;
    for (const auto& range : ranges) {
        Text(b, range.textId, nullptr, 120.0f, y, Box(90.0f, 14.0f), range.key);
        auto* slider = b.Control<CGUIRangeCtrl3>(range.id);
        Place(slider, 370.0f, y);
        slider->m_rcSliderArea = Box(140.0f, 12.0f);
        slider->m_blShowSliderRect = true;
        y += 60.0f;
    }
    const SLabelled boxes[] = {{u"chkbox_fullscr", u"label_fullscreen"},
                               {u"chkbox_widescr", u"label_widescreen"},
                               {u"chkbox_cursor", u"label_cursor"}};
    for (const auto& box : boxes) {
        CheckBox(b, box.id, 280.0f, y, box.key);
        y += 40.0f;
    }
    Button(b, u"btn_ok", nullptr, 280.0f, 420.0f, 140.0f, u"label_ok");
}

} // namespace

bool BuildSampleWindows(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    const struct {
        const char* file;
        const char16_t* id;
        void (*build)(CWindowBuilder&);
    } windows[] = {
        {"wnd_mainmenu.wnd", u"wnd_mainmenu", MainMenu},    {"wnd_players.wnd", u"wnd_players", Players},
        {"wnd_entername.wnd", u"wnd_entername", EnterName}, {"wnd_mode.wnd", u"wnd_mode", Mode},
        {"wnd_msgbox.wnd", u"wnd_msgbox", MessageBox},      {"wnd_loading.wnd", u"wnd_loading", Loading},
        {"wnd_border.wnd", u"wnd_border", Border},          {"wnd_pause.wnd", u"wnd_pause", Pause},
        {"wnd_options.wnd", u"wnd_options", Options},
    };
    bool ok = true;
    for (const auto& window : windows) {
        CWindowBuilder builder(window.id);
        window.build(builder);
        std::vector<uint8_t> bytes;
        if (!builder.SaveBytes(bytes)) {
            std::fprintf(stderr, "sampledata: the window %s could not be made\n", window.file);
            ok = false;
        }
        files.emplace_back(window.file, std::move(bytes));
    }
    return ok;
}

} // namespace sampledata
