/*
 * Builds the sample's window files and the three pictures their controls draw with. Each screen
 * has a builder function that adds its controls to a CWindowBuilder named after the window.
 * BuildSampleWindows runs these in a fixed order with one shared SParts, whose renderer every flat
 * quad is bound to, and saves each builder's bytes as a file. It then appends the white picture
 * the quads tint, and the skip and hint button pictures. AddSampleButton, also used outside this
 * file, gives every plain button the same four state faces and label.
 */
#include "tools/sampledata/sample_windows.h"

#include "engine/events/ui_message.h"
#include "engine/gui/gui_check_box.h"
#include "engine/gui/gui_fill_button.h"
#include "engine/gui/gui_inventory.h"
#include "engine/gui/gui_ispy_list.h"
#include "engine/gui/gui_range_ctrl.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_str_list.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/exp_material.h"
#include "engine/render/renderer.h"
#include "tools/sampledata/level_builder.h"
#include "tools/sampledata/made_file.h"
#include "tools/sampledata/picture_paint.h"
#include "tools/sampledata/png_writer.h"
#include "tools/sampledata/window_builder.h"

#include <string>

namespace sampledata {
namespace {

using namespace DI20;

// Colours are ARGB with alpha in the top byte, as Quad splits them. The field colours back check
// boxes, slider tracks, the player list and the name field.
constexpr uint32_t kFieldColor = 0xFF101820u;
constexpr uint32_t kFieldOverColor = 0xFF22344Au;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kCentred = 0x3;     // horizontally and vertically
constexpr int32_t kLeftCentred = 0x2; // at the left, vertically centred
// The depth given to backdrop rectangles. Panel puts its fill at 11 under the frame at 10, and
// Border puts its bar at 12 under its line at 11, so the deeper one is drawn first.
constexpr float kBehind = 10.0f;
// The span is centred on x = 683, where the main menu centres its title. If the layout is 768
// high, a 32:9 screen is about 2731 wide and reaches from about -682 to 2048, so these bounds
// cover it with a little to spare.
constexpr float kWideLeft = -700.0f; // beyond the edges of screens up to 32:9
constexpr float kWideRight = 2066.0f;
// A fill button's face: the button's size, and one quarter of its picture.
constexpr int kFaceWidth = 128;
// FillFaces lays out four faces in a 256 x 64 picture, both powers of two. A fill button's box is
// then Box(64, 16), which spans -64..64 by -16..16.
constexpr int kFaceHeight = 32;

// A button face's colours by state: normal, under the pointer, pressed, disabled.
constexpr uint32_t kButtonFaces[4] = {kSampleButtonColor, 0xFF4E7598u, 0xFF2A4058u, 0xFF505860u};

// A control's name and the key of its label.
struct SLabelled {
    const char16_t* id;
    const char16_t* key;
};

// The rectangle is centred on the control's position. For example, Box(190, 120) spans 380 x 240
// around it.
CGRect Box(float halfWidth, float halfHeight) {
    return CGRect{-halfWidth, -halfHeight, halfWidth, halfHeight, 0.0f};
}

// Controls sit at depth 0. Rect sets its own depth instead.
void Place(CGUIControl3* control, float x, float y) {
    control->SetPos(CGVec3{x, y, 0.0f});
}

// The shared parts: the renderer the geometries are bound to (nothing is drawn or loaded).
struct SParts {
    // One SParts is made per BuildSampleWindows call and passed to every window builder, so all
    // geometries share this renderer.
    TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(new CGERenderer());
};

// A flat quad in the colour: the white picture tinted by its material.
TRefPtr<CGExpSimpleGeometryR> Quad(CGERenderer* renderer, const CGRect& area, uint32_t argb) {
    TRefPtr<TVFG> faces = TRefPtr<TVFG>::Adopt(QuadFaces(area.left, area.top, area.right, area.bottom, 0.0f));
    // The cast relies on EGEMC_Simple giving a CGSimpleExpMaterial.
    auto* material = static_cast<CGSimpleExpMaterial*>(CreateExpMaterial(EGEMC_Simple));
    material->m_strTexDiffuse.Assign(Utf8ToUtf16(kSampleWhitePicture).c_str());
    // Each channel is scaled to 0..1. For example, 0xFF101820 gives red 16/255 ≈ 0.063, green
    // 24/255 ≈ 0.094, blue 32/255 ≈ 0.125 and alpha 1.
    material->m_vColor = CGColor{
        static_cast<float>(gfxfix::Red(argb)) / 255.0f, static_cast<float>(gfxfix::Green(argb)) / 255.0f,
        static_cast<float>(gfxfix::Blue(argb)) / 255.0f, static_cast<float>(gfxfix::Alpha(argb)) / 255.0f};
    faces->SetMaterial(material);
    // The local reference is dropped only after the faces hold the material; releasing it first
    // could free it.
    material->Release();
    auto* data = new CGExpSimpleGeometry();
    data->SetFaces(faces.Get());
    data->SetName(u"quad");
    auto geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(data, renderer, false));
    // As with the material, the geometry data is released only after CreateRenderGeometry has been
    // given it.
    data->Release();
    return geometry;
}

// A rectangle behind the other controls (larger depths are drawn first: a backdrop goes deeper than
// what lies on it).
CGUIRect3* Rect(CWindowBuilder& b, const char16_t* id, CGUIControl3* parent, const CGRect& area,
                uint32_t color, bool fill, float depth = kBehind) {
    auto* rect = b.Control<CGUIRect3>(id, parent);
    // The rectangle stays at the parent's origin, and only its depth changes. The area itself is
    // given in the parent's coordinates.
    rect->SetPos(CGVec3{0.0f, 0.0f, depth});
    rect->m_rcArea = area;
    rect->m_dwColor = color;
    rect->m_blFillRect = fill;
    return rect;
}

// The same anchors value sets both where the text box sits and how the text lies in it. The key
// names a string in the strings table rather than the text itself.
void Style(CGUIStaticText3* text, const CGRect& area, const char16_t* key, const char16_t* font,
           int32_t anchors = kCentred) {
    text->m_strFontName.Assign(font);
    text->m_strTextID.Assign(key);
    text->m_dwFontColor = kWhite;
    text->m_dwTextBoxAlignParams = anchors;
    text->m_dwFontTextParams = anchors;
    text->SetTextArea(area);
}

CGUIStaticText3* Text(CWindowBuilder& b, const char16_t* id, CGUIControl3* parent, float x, float y,
                      const CGRect& area, const char16_t* key, const char16_t* font = u"Font_big") {
    CGUIStaticText3* text = b.Text(id, parent);
    Place(text, x, y);
    Style(text, area, key, font);
    return text;
}

// A button of the sample's look (see AddSampleButton).
CGUIButton3* Button(CWindowBuilder& b, SParts& parts, const char16_t* id, CGUIControl3* parent, float x,
                    float y, float width, const char16_t* key, float halfHeight = kSampleButtonHalfHeight) {
    return AddSampleButton(b, parts.renderer.Get(), id, parent, x, y, width, key, halfHeight);
}

// A dialog's background: a filled panel with a frame and a caption at the top.
void Panel(CWindowBuilder& b, float width, float height, const char16_t* captionId, const char16_t* key) {
    const CGRect area{0.0f, 0.0f, width, height, 0.0f};
    Rect(b, u"rc_panel", nullptr, area, kSamplePanelColor, true, kBehind + 1.0f);
    // The frame is unfilled and inset by 1 so its outline lies inside the panel. It stays at depth
    // 10, over the fill at 11.
    Rect(b, u"rc_frame", nullptr, CGRect{1.0f, 1.0f, width - 1.0f, height - 1.0f, 0.0f}, kSampleFrameColor,
         false);
    Text(b, captionId, nullptr, width / 2.0f, 36.0f, Box(width / 2.0f - 20.0f, 20.0f), key);
}

// A box at the left of its label; the mark shows inside it while checked.
CGUICheckBox3* CheckBox(CWindowBuilder& b, SParts& parts, const char16_t* id, float x, float y,
                        const char16_t* key) {
    // A top-level control. Its active area, 360 x 36, covers both the box and its label, so
    // clicking the words also toggles it.
    auto* box = b.Control<CGUICheckBox3>(id);
    Place(box, x, y);
    box->m_rcActiveArea = Box(180.0f, 18.0f);
    // The box is 28 x 28 at the left end of the active area.
    box->SetGeometry(
        GUI_CHECK_NORMAL_GEOMETRY,
        Quad(parts.renderer.Get(), CGRect{-180.0f, -14.0f, -152.0f, 14.0f, 0.0f}, kFieldColor).Get());
    box->SetGeometry(
        GUI_CHECK_OVER_GEOMETRY,
        Quad(parts.renderer.Get(), CGRect{-180.0f, -14.0f, -152.0f, 14.0f, 0.0f}, kFieldOverColor).Get());
    // The mark is 18 x 18, inset 5 on every side of the box.
    box->SetGeometry(
        GUI_CHECK_GEOMETRY,
        Quad(parts.renderer.Get(), CGRect{-175.0f, -9.0f, -157.0f, 9.0f, 0.0f}, kSampleCheckColor).Get());
    box->EnableText(true);
    // The label starts at -142, 10 units right of the box, and runs to the active area's right
    // end.
    Style(box->PeekStaticText(), CGRect{-142.0f, -18.0f, 180.0f, 18.0f, 0.0f}, key, u"Font_big",
          kLeftCentred);
    return box;
}

// Adds a command message that targets the control at path with sysCmd. The local reference is
// released after the array takes the message.
void AppendCommand(CGUIMessageArray* array, const std::u16string& path, int32_t sysCmd) {
    auto* message = new CGUIMessage3CPI;
    message->m_msg.m_strCtrlID.Assign(path.c_str());
    message->m_msg.m_nMsgID = c_nGUIMsg3_Command;
    message->m_msg.m_nSysCmdID = sysCmd;
    array->AppendMessage(message);
    message->Release();
}

void MainMenu(CWindowBuilder& b, SParts& parts) {
    Rect(b, u"rc_back", nullptr, CGRect{kWideLeft, 0.0f, kWideRight, kLayoutHeight, 0.0f}, kSampleMenuColor,
         true);
    Text(b, u"stext_title", nullptr, 683.0f, 120.0f, Box(400.0f, 30.0f), u"menu_title");
    CGUIContainer3* buttons = b.Container(u"container_buttons");
    Text(b, u"stext_welcome", buttons, 683.0f, 230.0f, Box(300.0f, 20.0f), u"WELCOME_GUEST");
    const SLabelled rows[] = {{u"btn_play", u"label_play"},
                              {u"btn_player", u"label_player"},
                              {u"btn_options", u"label_options"},
                              {u"btn_exit", u"label_exit"}};
    // The first button is centred on the play rectangle and takes its full width. The next three
    // follow 70 lower each.
    float y = (kSamplePlayTop + kSamplePlayBottom) / 2.0f;
    for (const auto& row : rows) {
        Button(b, parts, row.id, buttons, (kSamplePlayLeft + kSamplePlayRight) / 2.0f, y,
               kSamplePlayRight - kSamplePlayLeft, row.key);
        y += 70.0f;
    }
    // The version stays in the screen's bottom right corner.
    CGUIStaticText3* version =
        Text(b, u"stext_version", nullptr, 1280.0f, 745.0f, Box(70.0f, 12.0f), u"", u"Font_small");
    // Keeps its offset from the screen's right and bottom edges when the screen is wider or taller
    // than the layout.
    AnchorToScreen(version, GUI_ALIGN_MOVE_H_RIGHT | GUI_ALIGN_MOVE_V_BOTTOM);
}

void Players(CWindowBuilder& b, SParts& parts) {
    Panel(b, 520.0f, 440.0f, u"stext_caption", u"caption_players");
    Rect(b, u"rc_list", nullptr, CGRect{60.0f, 80.0f, 460.0f, 340.0f, 0.0f}, kFieldColor, true);
    auto* list = b.Control<CGUIStrList3>(u"strlist_players");
    // The list box spans 70..450 by 90..330, which is 10 inside rc_list on every side.
    Place(list, 260.0f, 210.0f);
    list->m_strFontName.Assign(u"Font_big");
    list->m_nMaxStrCount = 6;
    list->m_rcListArea = Box(190.0f, 120.0f);
    // With width 140, the three buttons span 30..170, 190..330 and 350..490, leaving gaps of 20.
    Button(b, parts, u"btn_ok", nullptr, 100.0f, 390.0f, 140.0f, u"label_ok");
    Button(b, parts, u"btn_new", nullptr, 260.0f, 390.0f, 140.0f, u"label_new");
    Button(b, parts, u"btn_del", nullptr, 420.0f, 390.0f, 140.0f, u"label_delete");
}

void EnterName(CWindowBuilder& b, SParts& parts) {
    Panel(b, 520.0f, 260.0f, u"stext_caption", u"caption_entername");
    Rect(b, u"rc_edit", nullptr, CGRect{60.0f, 95.0f, 460.0f, 145.0f, 0.0f}, kFieldColor, true);
    CGUIEditString3* edit = b.EditString(u"edit_name");
    // The text area spans 70..450 by 100..140, inside rc_edit (60..460 by 95..145).
    Place(edit, 260.0f, 120.0f);
    edit->m_strFontName.Assign(u"Font_big");
    edit->m_nMaxChars = 16;
    edit->m_dwFontColor = kWhite;
    edit->m_dwFontTextParams = kCentred;
    edit->m_rcTextArea = Box(190.0f, 20.0f);
    Button(b, parts, u"btn_ok", nullptr, 170.0f, 210.0f, 140.0f, u"label_ok");
    Button(b, parts, u"btn_no", nullptr, 350.0f, 210.0f, 140.0f, u"label_cancel");
}

// Three boxes of which a press can only check one; checking one unchecks the other two.
void Mode(CWindowBuilder& b, SParts& parts) {
    Panel(b, 520.0f, 330.0f, u"stext_caption", u"caption_mode");
    const SLabelled boxes[] = {{u"chkbox_casual", u"label_casual"},
                               {u"chkbox_advanced", u"label_advanced"},
                               {u"chkbox_hard", u"label_hard"}};
    CGUICheckBox3* made[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The boxes are placed at y = 100, 150 and 200.
        made[i] =
            CheckBox(b, parts, boxes[i].id, 260.0f, 100.0f + 50.0f * static_cast<float>(i), boxes[i].key);
        made[i]->m_blEnableUncheckByUI = false;
    }
    // Each box gets an on-check command that switches off each of the other two, so six messages
    // in all. Each path begins with the window id used in BuildSampleWindows, so renaming the
    // window means changing this prefix too.
    for (int i = 0; i < 3; ++i) {
        for (int other = 0; other < 3; ++other) {
            if (other != i)
                AppendCommand(made[i]->PeekOnCheckArray(), std::u16string(u"wnd_mode\\") + boxes[other].id,
                              GUISC_CommandOff);
        }
    }
    Button(b, parts, u"btn_ok", nullptr, 170.0f, 280.0f, 140.0f, u"label_ok");
    Button(b, parts, u"btn_cancel", nullptr, 350.0f, 280.0f, 140.0f, u"label_cancel");
}

void MessageBox(CWindowBuilder& b, SParts& parts) {
    Panel(b, 600.0f, 260.0f, u"stext_caption", u"");
    // The message and the caption get empty keys here.
    Text(b, u"stext_msgbox", nullptr, 300.0f, 115.0f, Box(270.0f, 60.0f), u"");
    Button(b, parts, u"btn_ok", nullptr, 300.0f, 215.0f, 140.0f, u"label_ok");
    // Yes and no sit 110 on either side of the centre where ok is: 120..260 and 340..480.
    Button(b, parts, u"btn_yes", nullptr, 190.0f, 215.0f, 140.0f, u"label_yes");
    Button(b, parts, u"btn_no", nullptr, 410.0f, 215.0f, 140.0f, u"label_no");
}

void Loading(CWindowBuilder& b, SParts&) {
    Panel(b, 600.0f, 120.0f, u"stext_caption", u"caption_loading");
    CGUIProgressBar3* bar = b.ProgressBar(u"progress_bar");
    Place(bar, 300.0f, 80.0f);
    // The bar spans 50..550 by 70..90 inside the 600 x 120 panel.
    bar->m_rcBarRect = Box(250.0f, 10.0f);
    bar->m_dwColor = kSampleFrameColor;
}

// The in-game border: a bar along the bottom; the menu and map buttons kept at the screen's left
// edge, skip and hint at its right edge, and between them, at the centre, the hidden-object list
// and the inventory of the level's root frame.
void Border(CWindowBuilder& b, SParts& parts) {
    // The bar runs from y = 672 down to the layout's height. Its line at the top is 2 high and
    // drawn over it.
    Rect(b, u"rc_bar", nullptr, CGRect{kWideLeft, 672.0f, kWideRight, kLayoutHeight, 0.0f}, kSamplePanelColor,
         true, kBehind + 2.0f);
    Rect(b, u"rc_bar_line", nullptr, CGRect{kWideLeft, 672.0f, kWideRight, 674.0f, 0.0f}, kSampleFrameColor,
         true, kBehind + 1.0f);

    CGUIContainer3* left = b.Container(u"container_left");
    // Buttons 140 wide at x = 85 span 15..155. With half height 18, the rows span 684..720 and
    // 726..762.
    Button(b, parts, u"btn_menu", left, 85.0f, 702.0f, 140.0f, u"label_menu", 18.0f);
    CGUIButton3* map = Button(b, parts, u"btn_map", left, 85.0f, 744.0f, 140.0f, u"label_map", 18.0f);
    map->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0); // until the map is unlocked
    AnchorToScreen(left, GUI_ALIGN_MOVE_H_LEFT | GUI_ALIGN_MOVE_V_BOTTOM);

    CGUIContainer3* right = b.Container(u"container_right");
    const struct {
        const char16_t* id;
        const char16_t* key;
        const char* picture;
        float y;
    } fills[] = {{u"fillbtn_skip", u"label_skip", kSampleSkipPicture, 702.0f},
                 {u"fillbtn_hint", u"label_hint", kSampleHintPicture, 744.0f}};
    for (const auto& fill : fills) {
        auto* button = b.Control<CGUIFillButton3>(fill.id, right);
        // Each face is 128 x 32 at x = 1281, spanning 1217..1345. The label fills the same box.
        Place(button, 1281.0f, fill.y);
        const CGRect area =
            Box(static_cast<float>(kFaceWidth) / 2.0f, static_cast<float>(kFaceHeight) / 2.0f);
        // The picture built by FillFaces, under the same name that BuildSampleWindows writes it
        // with.
        button->m_strTexFilename.Assign(Utf8ToUtf16(fill.picture).c_str());
        button->m_rcButtonRect = area;
        button->m_rcActiveArea = area;
        button->m_blActiveAreaEnable = true;
        button->EnableText(true);
        Style(button->PeekStaticText(), area, fill.key, u"Font_big");
    }
    AnchorToScreen(right, GUI_ALIGN_MOVE_H_RIGHT | GUI_ALIGN_MOVE_V_BOTTOM);

    // The names to find, in two columns over a field of their own, inset from its edges.
    const CGRect listArea{333.0f, 680.0f, 693.0f, 764.0f, 0.0f};
    Rect(b, u"rc_holist", nullptr, listArea, kSampleListColor, true);
    auto* list = b.Control<CGUIISpyList3>(u"ispylist_objects");
    constexpr float kListInset = 10.0f;
    constexpr float kColumnGap = 10.0f;
    // The 360 wide field minus a 10 inset on each side leaves 340. Each column is then (340 − 10)
    // / 2 = 165 wide.
    list->m_rcArea = CGRect{listArea.left + kListInset, listArea.top + kListInset,
                            listArea.right - kListInset, listArea.bottom - kListInset, 0.0f};
    list->m_fTextMarginW = kColumnGap;
    list->m_fTextWidth = (list->m_rcArea.right - list->m_rcArea.left - kColumnGap) / 2.0f;
    // The items: one row of cells.
    // The panel's properties go in as the editor sets them.
    auto* inventory = b.Control<CGUIInventory3>(u"inventory_items");
    // Each property is set by its name as a string, so the names must match the inventory's own
    // fields exactly.
    CEditParamValue area;
    area.SetRect(CGRect{kSampleInventoryLeft, kSampleInventoryTop, kSampleInventoryRight,
                        kSampleInventoryBottom, 0.0f});
    inventory->SetParam(u"m_rcArea", area);
    const struct {
        const char16_t* name;
        int32_t value;
    } sizes[] = {{u"m_nMarginW", 4},
                 {u"m_nMarginH", 4},
                 {u"m_nItemW", kSampleInventoryCell},
                 {u"m_nItemH", kSampleInventoryCell},
                 {u"m_nItemMargin", kSampleInventoryGap}};
    for (const auto& size : sizes) {
        CEditParamValue value;
        value.m_nType = EPT_INT;
        value.m_nValue = size.value;
        inventory->SetParam(size.name, value);
    }
    CEditParamValue back;
    back.m_nType = EPT_BOOL;
    back.m_blValue = true;
    inventory->SetParam(u"m_blDrawInvBack", back);
    CEditParamValue colour;
    colour.SetColor(ARGBToColor4f(kSampleCellColor));
    inventory->SetParam(u"m_dwInvBackColor", colour);
    CEditParamValue font;
    font.SetString(u"Font_small");
    inventory->SetParam(u"m_strToolTipFontName", font);
}

void Pause(CWindowBuilder& b, SParts& parts) {
    Panel(b, 420.0f, 310.0f, u"stext_caption", u"paused_caption");
    // Buttons 260 wide centred at 210 span 80..340 in the 420 wide panel, at y = 110, 180 and 250.
    Button(b, parts, u"btn_continue", nullptr, 210.0f, 110.0f, 260.0f, u"label_continue");
    Button(b, parts, u"btn_options", nullptr, 210.0f, 180.0f, 260.0f, u"label_options");
    Button(b, parts, u"btn_exit", nullptr, 210.0f, 250.0f, 260.0f, u"label_leave");
}

void Options(CWindowBuilder& b, SParts& parts) {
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
        // The label spans 30..210. The slider at 370 with half width 140 spans 230..510.
        Text(b, range.textId, nullptr, 120.0f, y, Box(90.0f, 14.0f), range.key);
        auto* slider = b.Control<CGUIRangeCtrl3>(range.id);
        Place(slider, 370.0f, y);
        slider->m_rcSliderArea = Box(140.0f, 14.0f);
        const CGRect track{-140.0f, -5.0f, 140.0f, 5.0f, 0.0f};
        slider->SetGeometry(GUI_RANGE_NORMAL_GEOMETRY, Quad(parts.renderer.Get(), track, kFieldColor).Get());
        slider->SetGeometry(GUI_RANGE_OVER_GEOMETRY,
                            Quad(parts.renderer.Get(), track, kFieldOverColor).Get());
        // Modelled at the area's middle; the slider moves it to its position.
        slider->SetGeometry(GUI_RANGE_KNOB_GEOMETRY,
                            Quad(parts.renderer.Get(), Box(8.0f, 14.0f), kSampleKnobColor).Get());
        // The three rows land at y = 100, 160 and 220, leaving y at 280 for the check boxes below.
        y += 60.0f;
    }
    const SLabelled boxes[] = {{u"chkbox_fullscr", u"label_fullscreen"},
                               {u"chkbox_widescr", u"label_widescreen"},
                               {u"chkbox_cursor", u"label_cursor"}};
    for (const auto& box : boxes) {
        // The check boxes sit at y = 280, 320 and 360, above ok at 420.
        CheckBox(b, parts, box.id, 280.0f, y, box.key);
        y += 40.0f;
    }
    Button(b, parts, u"btn_ok", nullptr, 280.0f, 420.0f, 140.0f, u"label_ok");
}

// A fill button's picture: its normal, pointer, pressed and empty faces as the four quarters, each
// of the button's size (in a power-of-two picture) inside a frame of the same colour. The faces are
// drawn by exact halves of the picture: where a face meets its neighbour, or the picture's far
// edge, the filtering mixes in the neighbour's edge, which the common frame keeps the same colour.
std::vector<uint8_t> FillFaces(uint32_t normal, uint32_t over, uint32_t pressed, uint32_t empty) {
    constexpr int kEdge = 2;
    // The whole 256 x 64 picture starts in the frame colour, and each face is then painted inside
    // its quarter.
    gfxfix::Picture picture = Fill(2 * kFaceWidth, 2 * kFaceHeight, kSampleFrameColor);
    const uint32_t quarters[4] = {normal, over, pressed, empty};
    for (int i = 0; i < 4; ++i) {
        // Quarter i is at column i % 2 and row i / 2. For example, i = 2 (pressed) starts at (0,
        // 32), the bottom left.
        const int x = i % 2 * kFaceWidth;
        const int y = i / 2 * kFaceHeight;
        // The 2 pixel border left in the frame colour is what the neighbouring face's filtering
        // picks up.
        FillRect(picture, x + kEdge, y + kEdge, x + kFaceWidth - kEdge, y + kFaceHeight - kEdge, quarters[i]);
    }
    return gfxfix::WritePng(picture, gfxfix::PngKind::Rgb8);
}

} // namespace

CGUIButton3* AddSampleButton(CWindowBuilder& b, CGERenderer* renderer, const char16_t* id,
                             CGUIControl3* parent, float x, float y, float width, const char16_t* key,
                             float halfHeight) {
    // The same area serves as all four state faces, the label box and the active area, so the
    // clickable region matches what is drawn.
    const CGRect area = Box(width / 2.0f, halfHeight);
    CGUIButton3* button = b.Button(id, parent);
    Place(button, x, y);
    const int32_t states[4] = {GUI_STATE_NORMAL, GUI_STATE_MOUSE_OVER, GUI_STATE_MOUSE_PRESSED,
                               GUI_STATE_DISABLED};
    for (int slot = 0; slot < 4; ++slot)
        button->SetStateGeometry(states[slot], Quad(renderer, area, kButtonFaces[slot]).Get());
    button->EnableText(true);
    Style(button->PeekStaticText(), area, key, u"Font_big");
    button->m_blActiveAreaEnable = true;
    button->m_rcActiveArea = area;
    return button;
}

// Results are appended to files; the list is not cleared first.
bool BuildSampleWindows(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    const struct {
        const char* file;
        const char16_t* id;
        void (*build)(CWindowBuilder&, SParts&);
    } windows[] = {
        {"wnd_mainmenu.wnd", u"wnd_mainmenu", MainMenu},    {"wnd_players.wnd", u"wnd_players", Players},
        {"wnd_entername.wnd", u"wnd_entername", EnterName}, {"wnd_mode.wnd", u"wnd_mode", Mode},
        {"wnd_msgbox.wnd", u"wnd_msgbox", MessageBox},      {"wnd_loading.wnd", u"wnd_loading", Loading},
        {"wnd_border.wnd", u"wnd_border", Border},          {"wnd_pause.wnd", u"wnd_pause", Pause},
        {"wnd_options.wnd", u"wnd_options", Options},
    };
    SParts parts;
    bool ok = true;
    for (const auto& window : windows) {
        CWindowBuilder builder(window.id);
        window.build(builder, parts);
        // AddMadeFile is evaluated before && ok, so every window is still attempted after a
        // failure. The result is false if any save failed.
        ok = AddMadeFile(files, "window", window.file,
                         [&](std::vector<uint8_t>& bytes) { return builder.SaveBytes(bytes); }) &&
             ok;
    }
    // The white picture every Quad tints is 4 x 4. The skip and hint pictures follow, each with
    // its own empty-face colour.
    files.emplace_back(kSampleWhitePicture, gfxfix::WritePng(Fill(4, 4, kWhite), gfxfix::PngKind::Rgb8));
    files.emplace_back(kSampleSkipPicture,
                       FillFaces(0xFFB07AC0u, 0xFFC896D6u, 0xFF8A5A9Au, kSampleSkipColor));
    files.emplace_back(kSampleHintPicture,
                       FillFaces(0xFF5AC0B4u, 0xFF7AD6CCu, 0xFF3E9A90u, kSampleHintColor));
    return ok;
}

} // namespace sampledata
