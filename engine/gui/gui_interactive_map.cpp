/*
 * Implements a map control whose locations are named geometries that are marked from a level's
 * frames and can be clicked. UpdateFromLevel or UpdateFromPaths matches each geometry name to
 * frame paths, stores state bits per location in m_arrStates and picks the current place in
 * m_nCurPlace. Render then draws the hovered location's highlight, a state icon at each other
 * location, and the current place with its objective icon and animation. Mouse handlers track the
 * hovered allowed location, and FireCommand posts a Command naming it, followed by the map's
 * message list. The editor edits the locations as the array m_arrGeom.
 */
#include "engine/gui/gui_interactive_map.h"

#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/quick_sort.h"
#include "engine/core/record_io.h"
#include "engine/effects/sprite_animation.h"
#include "engine/events/ui_message.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/gui/gui_state_value.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"

#include <algorithm>

namespace DI20 {

namespace {

constexpr int32_t kIMapVersion = 2;
constexpr int32_t kIMapClass = 32;
// A geometry record holds at least its class word.
constexpr uint32_t kGeometryMinBytes = 4;
constexpr const char16_t kGeomArray[] = u"m_arrGeom";

CGUIInteractiveMap3* Self(CEditParams* self) {
    return static_cast<CGUIInteractiveMap3*>(self);
}

// An icon-slot row: the held geometry read, a geometry (or null) set.
template <int32_t Slot>
constexpr CGParamRow IconRow(const char16_t* name, const char16_t* caption) {
    // The setter accepts null or a CGExpSimpleGeometryR and rejects any other object, leaving the
    // slot unchanged.
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(0x300)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = Self(self)->PeekIcon(Slot);
        })
        .Set([](CEditParams* self, const void* value) {
            auto* given = *static_cast<CEditParams* const*>(value);
            auto* geometry = dynamic_cast<CGExpSimpleGeometryR*>(given);
            if (given && !geometry) return false;
            Self(self)->SetIcon(Slot, geometry);
            return true;
        });
}

// A location to sort: its index and its name's length, longest first.
struct SLocationName {
    int32_t nIndex;
    int32_t nLength;
    const char16_t* szName;
};

int32_t CompareByLengthDescending(const SLocationName& a, const SLocationName& b) {
    const int32_t la = a.nLength;
    const int32_t lb = b.nLength;
    // Negative when a is longer, so the sort puts the longest names first.
    return la > lb ? -1 : la < lb ? 1 : 0;
}

int32_t TextLength(const char16_t* text) {
    int32_t n = 0;
    // A null text counts as length 0.
    while (text && text[n])
        ++n;
    return n;
}

// text (of textLength units) begins with the n units of name, and ends there or has the separator
// next.
bool StartsWith(const char16_t* text, int32_t textLength, const char16_t* name, int32_t n) {
    if (textLength < n) return false;
    for (int32_t i = 0; i < n; ++i) {
        if (text[i] != name[i]) return false;
    }
    return true;
}
bool EndsAtSeparator(const char16_t* text, int32_t textLength, int32_t n, char16_t separator) {
    // text[n] is read only when n is below textLength, so the check stays inside the text.
    return textLength == n || text[n] == separator;
}

CGRect BoundsOf(CGExpSimpleGeometryR* geometry) {
    CGRect out{};
    // A null geometry, or one whose bounds cannot be read, yields an all-zero rect.
    if (geometry && !geometry->GetBoundingRect(out)) out = CGRect{};
    return out;
}

} // namespace

constinit const CGParamRow CGUIInteractiveMap3::s_paramRows[] = {
    ParamSection(u"Map properties"),
    ParamRow(u"m_blDrawActiveRect", EPT_BOOL, u"Draw Active Area")
        .Member<&CGUIInteractiveMap3::m_blDrawActiveRect>(),
    ParamRow(u"m_rcActiveArea", EPT_RECT, u"Active Area").Member<&CGUIInteractiveMap3::m_rcActiveArea>(),
    ParamRow(u"m_dwColorN", EPT_COLOR, u"Color Normal").Member<&CGUIInteractiveMap3::m_dwColorN>(),
    ParamRow(u"m_dwColorMO", EPT_COLOR, u"Color MouseOver").Member<&CGUIInteractiveMap3::m_dwColorMO>(),
    ParamRow(u"m_dwColorMC", EPT_COLOR, u"Color MouseClick").Member<&CGUIInteractiveMap3::m_dwColorMC>(),
    ParamRow(u"m_dwColorDis", EPT_COLOR, u"Color Disabled").Member<&CGUIInteractiveMap3::m_dwColorDis>(),
    GUIMessageArrayRow<&CGUIInteractiveMap3::PeekOnCmdArray>(u"m_pOnCmdMsgArray", u"Command GUIMsg Array"),
    ParamRow(u"m_blCommandToOnLBtnDown", EPT_BOOL, u"Command To LBtnDown")
        .Member<&CGUIInteractiveMap3::m_blCommandToOnLBtnDown>(),
    ParamRow(u"m_arrGeom", EPT_ARRAY, u"Geometries").Editor(u"Array_Geometries"),
    ParamRow(u"btn_remove_all", EPT_COMMAND, u"Remove All").Set([](CEditParams* self, const void*) {
        // Removes every location through the same path that the editor's array commands use.
        return Self(self)->ClearArray(kGeomArray);
    }),
    IconRow<0>(u"m_pGeomTarget", u"Objectives"),
    IconRow<1>(u"m_pGeomUnknown", u"Undiscovered"),
    IconRow<2>(u"m_pGeomDisable", u"Disable"),
    ParamRow(u"m_pAnimCurPlace", EPT_OBJECT, u"Anim Cur Place")
        .ObjectClass(CGSpriteAnimation::kClassID)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = Self(self)->PeekAnimation();
        })
        .Set([](CEditParams* self, const void* value) {
            auto* given = *static_cast<CEditParams* const*>(value);
            auto* animation = dynamic_cast<CGSpriteAnimation*>(given);
            if (given && !animation) return false;
            Self(self)->SetAnimation(animation);
            return true;
        }),
    ParamSectionEnd(u"__Map properties"),
};
constinit const CGParamTable CGUIInteractiveMap3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

// ---- Life ----

CGUIInteractiveMap3::CGUIInteractiveMap3() {
    m_nCLSID = kIMapClass;
    m_strID.Assign(u"imap_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
    m_nCtrlStateFlags |= GUI_STATE_NORMAL;
    // The command list exists from construction; Load recreates it if a record leaves it null.
    m_pOnCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUIInteractiveMap3::~CGUIInteractiveMap3() {
    CGUIInteractiveMap3::Clear();
}

void CGUIInteractiveMap3::Clear() {
    // The list's messages are cleared before this map drops its reference to it.
    if (m_pOnCmdMsgArray) m_pOnCmdMsgArray->Clear();
    m_pOnCmdMsgArray = nullptr;
    // Goes through SetIcon and SetAnimation, so the held animation is cleared the way SetAnimation
    // clears it for null.
    for (int32_t slot = 0; slot < 3; ++slot)
        SetIcon(slot, nullptr);
    SetAnimation(nullptr);
    m_arrGeom.ReleaseAll();
    m_arrStates.clear();
    CGUIControl3::Clear();
}

CGUIControl3* CGUIInteractiveMap3::Clone() {
    return CloneGUIControl(this);
}

void CGUIInteractiveMap3::CopyFrom(const CGUIControl3* other) {
    const auto* src = CopyGUIBaseFrom<CGUIControl3>(this, other, kIMapClass);
    if (!src) return;
    m_rcActiveArea = src->m_rcActiveArea;
    m_dwColorN = src->m_dwColorN;
    m_dwColorMO = src->m_dwColorMO;
    m_dwColorMC = src->m_dwColorMC;
    m_dwColorDis = src->m_dwColorDis;
    CopyGUIMessageArray(m_pOnCmdMsgArray, src->m_pOnCmdMsgArray);
    m_blCommandToOnLBtnDown = src->m_blCommandToOnLBtnDown;
    // Locations are appended to any this map already holds. The icons are set from the source's
    // own, while the animation is cloned so each map updates its own.
    m_arrGeom.Append(src->m_arrGeom);
    for (int32_t slot = 0; slot < 3; ++slot)
        SetIcon(slot, src->PeekIcon(slot));
    m_pAnimCurPlace = nullptr;
    if (src->m_pAnimCurPlace)
        m_pAnimCurPlace = TRefPtr<CGSpriteAnimation>::Adopt(CloneSpriteAnimation(src->m_pAnimCurPlace));
}

bool CGUIInteractiveMap3::AddLocation(CGExpSimpleGeometryR* geometry) {
    // States are not recomputed here; the new location has none until the next update from paths.
    return m_arrGeom.AppendRef(geometry);
}

void CGUIInteractiveMap3::SetIcon(int32_t slot, CGExpSimpleGeometryR* geometry) {
    // Slots 0, 1 and 2 are the objective, undiscovered and disabled icons; any other slot is
    // ignored.
    TRefPtr<CGExpSimpleGeometryR>* target = slot == 0   ? &m_pGeomTarget
                                            : slot == 1 ? &m_pGeomUnknown
                                            : slot == 2 ? &m_pGeomDisable
                                                        : nullptr;
    if (!target || *target == geometry) return;
    // Released, not cleared: copies of the map hold the same icons.
    target->Reset(geometry);
}

CGExpSimpleGeometryR* CGUIInteractiveMap3::PeekIcon(int32_t slot) const {
    return slot == 0   ? m_pGeomTarget.Get()
           : slot == 1 ? m_pGeomUnknown.Get()
           : slot == 2 ? m_pGeomDisable.Get()
                       : nullptr;
}

void CGUIInteractiveMap3::SetAnimation(CGSpriteAnimation* animation) {
    // Setting the same animation does nothing; the held animation is cleared only when it is
    // replaced by null, not by another animation.
    if (animation == m_pAnimCurPlace) return;
    if (m_pAnimCurPlace && !animation) ClearSpriteAnimation(m_pAnimCurPlace);
    m_pAnimCurPlace.Reset(animation);
}

// ---- States from the level ----

int32_t CGUIInteractiveMap3::GetLocationState(int32_t index) const {
    // Indexes out of range, including every index before any update, read as 0.
    return index >= 0 && static_cast<size_t>(index) < m_arrStates.size()
               ? m_arrStates[static_cast<size_t>(index)]
               : 0;
}

bool CGUIInteractiveMap3::IsAllowed(int32_t index) const {
    if (index < 0) return false;
    // A location without a computed state counts as allowed, so hovering and commands work before
    // any update from a level.
    if (static_cast<size_t>(index) >= m_arrStates.size()) return true;
    const int32_t state = m_arrStates[static_cast<size_t>(index)];
    // Allowed means discovered and not disabled.
    return (state & GUI_LOCATION_DISCOVERED) && !(state & GUI_LOCATION_DISABLED);
}

const char16_t* CGUIInteractiveMap3::LocationName(int32_t index) const {
    if (index < 0) return nullptr;
    CGExpSimpleGeometryR* geometry = m_arrGeom.GetAt(static_cast<uint32_t>(index));
    return geometry ? geometry->GetName() : nullptr;
}

bool CGUIInteractiveMap3::UpdateFromLevel(CGLevel* level, char16_t separator, bool markObjectives,
                                          bool allDiscovered) {
    // Reset first, so a null level leaves the map with no current place.
    m_nCurPlace = -1;
    if (!level) return false;
    // The separator as a one-unit string for GetHintFramePaths.
    const char16_t sepText[2] = {separator, 0};
    CGStringArray hints;
    level->GetHintFramePaths(hints, sepText);
    CGString active;
    if (const auto frame = TRefPtr<CGLevelFrame>::Adopt(level->GetActiveFrame())) {
        // The last unit of the active frame's full path is dropped before it is matched against
        // names.
        if (frame->GetFullPath(active, separator) && active.GetLength() > 0)
            active.Truncate(active.GetLength() - 1);
    }
    // Reports a frame's flags and whether it has an objective; a missing frame returns false, and
    // the location then gets no bits from it.
    const FrameLookup lookup = [level](const char16_t* path, uint32_t& flags, bool& objective) {
        const auto frame = TRefPtr<CGLevelFrame>::Adopt(level->FindFrame(path));
        if (!frame) return false;
        flags = frame->m_nFlags;
        objective = frame->HasObjective();
        return true;
    };
    UpdateFromPaths(active, hints, lookup, separator, markObjectives, allDiscovered);
    return true;
}

void CGUIInteractiveMap3::UpdateFromPaths(const CGString& activePath, CGStringArray& hints,
                                          const FrameLookup& lookup, char16_t separator, bool markObjectives,
                                          bool allDiscovered) {
    m_nCurPlace = -1;
    std::vector<SLocationName> names;
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i) {
        CGExpSimpleGeometryR* geometry = m_arrGeom.GetAt(i);
        // Null geometries are skipped, so their slots keep state 0; a nameless geometry joins with
        // length 0 and an empty name.
        if (!geometry) continue;
        const char16_t* name = geometry->GetName();
        names.push_back({static_cast<int32_t>(i), TextLength(name), name ? name : u""});
    }
    // Longest first, so a name is handled before its shorter prefixes; the hint removal below
    // depends on this.
    if (!names.empty()) QuickSortItems(names.data(), names.size(), &CompareByLengthDescending);

    const char16_t* activeText = activePath.GetText() ? activePath.GetText() : u"";
    const int32_t activeLength = TextLength(activeText);

    // One state per slot of the array: a location without a geometry keeps 0.
    m_arrStates.assign(m_arrGeom.GetCount(), 0);
    int32_t best = 0;
    for (const SLocationName& loc : names) {
        const int32_t n = loc.nLength;
        int32_t b = 0;
        // The current place is the longest name that forms a whole leading part of the active
        // path. E.g. with separator '/', active path "A/B/C" and names "A/B" and "A": "A/B"
        // matches first with best 3, and "A" (length 1) cannot replace it. A name "A/BC" would not
        // match "A/B", since the unit after it is not the separator.
        if (n > 0 && activeLength > 0 && StartsWith(activeText, activeLength, loc.szName, n) &&
            EndsAtSeparator(activeText, activeLength, n, separator) && (m_nCurPlace < 0 || n > best)) {
            m_nCurPlace = loc.nIndex;
            best = n;
        }
        CGString path;
        path.Assign(loc.szName);
        char16_t* units = path.GetBuffer();
        // The name is turned into a backslash path before the lookup, e.g. "A/B" becomes "A\B".
        for (int32_t i = 0; units && i < path.GetLength(); ++i) {
            if (units[i] == separator) units[i] = u'\\';
        }
        uint32_t flags = 0;
        bool objective = false;
        // An empty name or a failed lookup leaves the discovered, disabled and objective bits
        // clear.
        if (n > 0 && lookup && lookup(path.GetText(), flags, objective)) {
            if (flags & EGFrameFlags_Discovered) b |= GUI_LOCATION_DISCOVERED;
            if (flags & EGFrameFlags_Disable) b |= GUI_LOCATION_DISABLED;
            if (markObjectives && objective) b |= GUI_LOCATION_OBJECTIVE;
        }
        if (markObjectives) {
            // Walks the hints from the end so that DeleteAt does not shift ones still to visit.
            // Every hint that begins with this name is removed, so a shorter name later in the
            // sort never sees hints a longer one took. Only a hint ending at the name or going on
            // with the separator marks an objective, and only on a discovered location.
            for (int32_t h = static_cast<int32_t>(hints.GetCount()) - 1; h >= 0; --h) {
                const CGString* hint = hints.GetAt(static_cast<uint32_t>(h));
                const char16_t* text = hint && hint->GetText() ? hint->GetText() : u"";
                const int32_t length = TextLength(text);
                if (!StartsWith(text, length, loc.szName, n)) continue;
                const bool under = EndsAtSeparator(text, length, n, separator);
                hints.DeleteAt(static_cast<uint32_t>(h));
                if (under && (b & GUI_LOCATION_DISCOVERED) && !(b & GUI_LOCATION_OBJECTIVE))
                    b |= GUI_LOCATION_OBJECTIVE;
            }
        }
        // Forces the discovered bit after the lookup and leaves disabled and objective as found.
        if (allDiscovered) b |= GUI_LOCATION_DISCOVERED;
        m_arrStates[static_cast<size_t>(loc.nIndex)] = b;
    }
}

int32_t CGUIInteractiveMap3::PickLocation(float x, float y) {
    CGMatrix local;
    GetLocalMatrix(local);
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i) {
        CGExpSimpleGeometryR* geometry = m_arrGeom.GetAt(i);
        // The first location in array order that contains the point wins.
        if (geometry && geometry->HitTestUnder(x, y, nullptr, local)) return static_cast<int32_t>(i);
    }
    return -1;
}

// ---- Commands and mouse ----

void CGUIInteractiveMap3::FireCommand(uint32_t keys) {
    // With no hovered location, nothing is posted.
    if (m_nHovered == -1) return;
    // A location that is not allowed is dropped, so the Command then goes out with no location
    // name.
    if (!IsAllowed(m_nHovered)) m_nHovered = -1;
    // The screen closes the window on the Command.
    TRefPtr<CGUIInteractiveMap3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    TRefPtr<CGUIMessageArray> messages(m_pOnCmdMsgArray);
    // The id and name are copied before posting, since the post may clear the map and free its
    // strings.
    CGString id, user;
    id.Assign(m_strID);
    const char16_t* name = LocationName(m_nHovered);
    if (name) user.Assign(name);
    const uint32_t clears = GetClearCount();
    PostMessage(id.GetBuffer(), c_nGUIMsg3_Command, GUISC_None, name ? user.GetBuffer() : nullptr,
                static_cast<int32_t>(keys));
    // A cleared map posts none of its message list.
    if (GetClearCount() != clears) return;
    PostAll(messages.Get(), this);
}

void CGUIInteractiveMap3::ResetToNormal() {
    // Left alone while input is off, so the state flags set while input was off are kept.
    if (!IsInputEnabled()) return;
    SetStateFlags(GUI_STATE_NORMAL);
    m_nHovered = -1;
}

bool CGUIInteractiveMap3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                        const char16_t* userCmd, int32_t flags) {
    // Messages addressed to another control are refused before the base class sees them.
    if (ctrlId && m_strID.Compare(ctrlId) != 0) return false;
    // Both CommandOn and CommandOff fire the map's command, passing flags on as the key state.
    if (msgId == c_nGUIMsg3_Command && (sysCmd == GUISC_CommandOn || sysCmd == GUISC_CommandOff)) {
        FireCommand(static_cast<uint32_t>(flags));
        return true;
    }
    return CGUIControl3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

int32_t CGUIInteractiveMap3::OnMouseMove(float x, float y, uint32_t keys) {
    const int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    // Outside the control: back to normal with no hovered location.
    if (!(code & GUI_HIT_TAKEN)) {
        ResetToNormal();
        return code;
    }
    SetStateFlags((keys & 0x1u) ? GUI_STATE_MOUSE_PRESSED : GUI_STATE_MOUSE_OVER);
    const int32_t under = PickLocation(x, y);
    // The tooltip changes only when the location under the cursor changes, and a location that is
    // not allowed shows as none.
    if (under != m_nHovered) {
        m_nHovered = IsAllowed(under) ? under : -1;
        SetTooltipText(LocationName(m_nHovered));
    }
    // Whenever the map took the hit, GUI_HIT_CAUGHT is added to whatever the base returned.
    return code | GUI_HIT_CAUGHT;
}

int32_t CGUIInteractiveMap3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    const int32_t code = CGUIControl3::OnMouseLBtnDown(x, y, keys);
    if (!(code & GUI_HIT_TAKEN)) {
        m_blPressed = false;
        ResetToNormal();
        return code;
    }
    // Records that the press began on the map; a release fires the command only then.
    m_blPressed = true;
    SetStateFlags(GUI_STATE_MOUSE_PRESSED);
    const int32_t under = PickLocation(x, y);
    m_nHovered = IsAllowed(under) ? under : -1;
    // In this mode the command fires on press, and the release does not fire it again.
    if (m_blCommandToOnLBtnDown) {
        m_blPressed = false;
        FireCommand(keys);
    }
    return code | GUI_HIT_CAUGHT;
}

int32_t CGUIInteractiveMap3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    // Held because FireCommand may lead to the map being released.
    TRefPtr<CGUIInteractiveMap3> keep(this);
    const int32_t code = OnMouseBtnDefault(x, y, keys);
    if (!(code & GUI_HIT_TAKEN)) {
        ResetToNormal();
        return code;
    }
    // Not filtered here; FireCommand drops a location that is not allowed.
    m_nHovered = PickLocation(x, y);
    // Fires only for a press that began on the map and still shows the pressed look, when commands
    // are not sent on press.
    if ((m_nCtrlStateFlags & GUI_STATE_MOUSE_PRESSED) && m_blPressed && !m_blCommandToOnLBtnDown) {
        const uint32_t clears = GetClearCount();
        FireCommand(keys);
        if (GetClearCount() != clears) return code | GUI_HIT_CAUGHT;
    }
    m_blPressed = false;
    // After the release the map takes the hover look, unless it is disabled.
    if (!(m_nCtrlStateFlags & GUI_STATE_DISABLED)) SetStateFlags(GUI_STATE_MOUSE_OVER);
    return code | GUI_HIT_CAUGHT;
}

void CGUIInteractiveMap3::OnMouseLeave(uint32_t keys) {
    CGUIControl3::OnMouseLeave(keys);
    if (IsInputEnabled()) SetStateFlags(GUI_STATE_NORMAL);
    m_blPressed = false;
    m_nHovered = -1;
}

// ---- Drawing ----

void CGUIInteractiveMap3::DrawIcon(CGERenderer* renderer, CGExpSimpleGeometryR* icon, float x, float y,
                                   float alpha) {
    // Translates by (x, y) for the scope's lifetime, so the icon is drawn at that point in the
    // map's local space.
    CGUITranslateScope at(renderer, x, y, 0.0f);
    // The alpha is set on every draw, since one icon geometry serves many locations.
    icon->SetAlpha(alpha);
    icon->Render(renderer);
}

bool CGUIInteractiveMap3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const float a = GetWorldAlpha();
    // Everything below draws in the control's local space while this scope lives.
    CGUILocalMatrixScope local(renderer, this);

    // The hovered location's highlight; no other location is drawn.
    if (CGExpSimpleGeometryR* hovered =
            m_nHovered >= 0 ? m_arrGeom.GetAt(static_cast<uint32_t>(m_nHovered)) : nullptr) {
        const uint32_t colour =
            PickGUIStateValue(m_nCtrlStateFlags, m_dwColorN, m_dwColorMO, m_dwColorMC, m_dwColorDis);
        hovered->SetColor(colour);
        // Alpha comes from the colour's top byte times the world alpha: e.g. a top byte of 128 and
        // world alpha 1 give about 0.5.
        hovered->SetAlpha(static_cast<float>(colour >> 24) / 255.0f * a);
        hovered->Render(renderer);
    }

    CGRect rect;
    // Widths of the place animation and the objective icon, 0 when missing, used to set them side
    // by side.
    const float wa =
        m_pAnimCurPlace && GetSpriteAnimationRect(rect, m_pAnimCurPlace) ? rect.right - rect.left : 0.0f;
    const float wt = m_pGeomTarget && m_pGeomTarget->GetBoundingRect(rect) ? rect.right - rect.left : 0.0f;

    // There may be fewer states than geometries before an update or after edits; only locations
    // that have both are drawn.
    const size_t count = std::min(m_arrStates.size(), static_cast<size_t>(m_arrGeom.GetCount()));
    for (size_t i = 0; i < count; ++i) {
        // The current place is drawn last, on its own.
        if (static_cast<int32_t>(i) == m_nCurPlace) continue;
        const int32_t b = m_arrStates[i];
        CGExpSimpleGeometryR* icon = nullptr;
        // A discovered location gets the disabled icon before the objective icon, and no icon when
        // it is neither. An undiscovered location uses the unknown icon even when disabled.
        if (b & GUI_LOCATION_DISCOVERED) {
            if (m_pGeomDisable && (b & GUI_LOCATION_DISABLED)) {
                icon = m_pGeomDisable;
            } else if (m_pGeomTarget && (b & GUI_LOCATION_OBJECTIVE)) {
                icon = m_pGeomTarget;
            }
        } else {
            icon = m_pGeomUnknown;
        }
        CGExpSimpleGeometryR* geometry = m_arrGeom.GetAt(static_cast<uint32_t>(i));
        if (!icon || !geometry || !geometry->GetBoundingRect(rect)) continue;
        // Each icon is placed at the centre of its location's bounding rect.
        DrawIcon(renderer, icon, (rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f, a);
    }

    CGExpSimpleGeometryR* current = m_nCurPlace >= 0 && static_cast<size_t>(m_nCurPlace) < count
                                        ? m_arrGeom.GetAt(static_cast<uint32_t>(m_nCurPlace))
                                        : nullptr;
    if (current && current->GetBoundingRect(rect)) {
        CGUITranslateScope centre(renderer, (rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f,
                                  0.0f);
        const bool objective = (m_arrStates[static_cast<size_t>(m_nCurPlace)] & GUI_LOCATION_OBJECTIVE) != 0;
        // An objective current place puts the objective icon on the left and the animation on the
        // right, 2 units apart: e.g. animation width 30 and icon width 20 give offsets -16 and +11
        // from the centre.
        const float targetOffset = objective ? -(wa + 2.0f) * 0.5f : 0.0f;
        const float animOffset = objective ? (wt + 2.0f) * 0.5f : 0.0f;
        if (m_pGeomTarget && objective) DrawIcon(renderer, m_pGeomTarget, targetOffset, 0.0f, a);
        if (m_pAnimCurPlace) {
            CGUITranslateScope beside(renderer, animOffset, 0.0f, 0.0f);
            SetSpriteAnimationAlpha(m_pAnimCurPlace, a);
            DrawSpriteAnimation(m_pAnimCurPlace, renderer);
        }
    }

    if (m_blDrawActiveRect) {
        // The active area's frame is drawn in the normal colour, with the world alpha applied to
        // it.
        renderer->ApplyFixedFunctionTransforms();
        renderer->DrawRectFrame(m_rcActiveArea, MultiplyColorAlpha(m_dwColorN, a));
    }
    return true;
}

void CGUIInteractiveMap3::Update(float seconds) {
    CGUIControl3::Update(seconds);
    // The place animation advances every update, whether or not it is drawn.
    if (m_pAnimCurPlace) UpdateSpriteAnimation(m_pAnimCurPlace, seconds, nullptr, nullptr);
}

bool CGUIInteractiveMap3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    // Only the active area counts for hits, not the location geometries.
    return HitLocalRectBounds(this, m_rcActiveArea, x, y, depth, visibleOnly);
}

bool CGUIInteractiveMap3::GetRect(CGRect& out) {
    // The bounds are the active area widened by every location's rect; a location without bounds
    // adds an all-zero rect.
    CGRect u = m_rcActiveArea;
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i) {
        const CGRect r = BoundsOf(m_arrGeom.GetAt(i));
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    out = LocalRectBounds(this, u);
    return true;
}

// ---- Device ----

void CGUIInteractiveMap3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // Every location, each icon and the animation get the device event before the base control
    // does.
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i) {
        if (CGExpSimpleGeometryR* g = m_arrGeom.GetAt(i)) g->OnCreateResources(renderer, kind);
    }
    for (CGExpSimpleGeometryR* icon : {m_pGeomTarget, m_pGeomUnknown, m_pGeomDisable}) {
        if (icon) icon->OnCreateResources(renderer, kind);
    }
    if (m_pAnimCurPlace) SpriteAnimationOnRecreateResources(m_pAnimCurPlace, renderer, kind);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIInteractiveMap3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    // The same order as OnRecreateResources: locations, icons and animation, then the base
    // control's result.
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i) {
        if (CGExpSimpleGeometryR* g = m_arrGeom.GetAt(i)) g->OnReleaseResources(renderer, kind);
    }
    for (CGExpSimpleGeometryR* icon : {m_pGeomTarget, m_pGeomUnknown, m_pGeomDisable}) {
        if (icon) icon->OnReleaseResources(renderer, kind);
    }
    if (m_pAnimCurPlace) SpriteAnimationOnFreeResources(m_pAnimCurPlace, renderer, kind);
    return CGUIControl3::OnFreeResources(renderer, kind);
}

// ---- Array operations on the locations ----

int32_t CGUIInteractiveMap3::GetArrayElementType(const char16_t* name) {
    // Only the array named m_arrGeom is handled here; any other name goes to the base control.
    return ParamNamesEqual(name, kGeomArray) ? EPT_OBJECT : CGUIControl3::GetArrayElementType(name);
}

int32_t CGUIInteractiveMap3::GetArraySize(const char16_t* name) {
    return ParamNamesEqual(name, kGeomArray) ? GetLocationCount() : CGUIControl3::GetArraySize(name);
}

bool CGUIInteractiveMap3::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!ParamNamesEqual(name, kGeomArray)) return CGUIControl3::GetArrayElement(name, index, value);
    if (index < 0 || index >= GetLocationCount()) return false;
    value.SetObject(m_arrGeom.GetAt(static_cast<uint32_t>(index)));
    return true;
}

bool CGUIInteractiveMap3::SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) {
    if (!ParamNamesEqual(name, kGeomArray)) return CGUIControl3::SetArrayElement(name, index, value);
    if (index < 0 || value.m_nType != EPT_OBJECT) return false;
    // The value's object is adopted, so this function owns the reference GetObject returned.
    TRefPtr<CEditParams> object = TRefPtr<CEditParams>::Adopt(value.GetObject());
    auto* geometry = dynamic_cast<CGExpSimpleGeometryR*>(object.Get());
    if (!geometry) return false;
    // An index at or past the end appends instead of replacing.
    if (index >= GetLocationCount()) return m_arrGeom.AppendRef(geometry);
    const auto at = static_cast<uint32_t>(index);
    // Replacement inserts the new geometry at index and then removes the old one, now at index +
    // 1; if the insert fails, the old one stays.
    if (!m_arrGeom.InsertAt(at, geometry)) return false;
    return m_arrGeom.RemoveRefAt(at + 1);
}

int32_t CGUIInteractiveMap3::AddArrayElement(const char16_t* name) {
    if (!ParamNamesEqual(name, kGeomArray)) return CGUIControl3::AddArrayElement(name);
    TRefPtr<CGExpSimpleGeometryR> geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    // Appends a new empty geometry and returns its index, or -1 if the append fails.
    if (!m_arrGeom.AppendRef(geometry.Get())) return -1;
    return GetLocationCount() - 1;
}

bool CGUIInteractiveMap3::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kGeomArray)) return CGUIControl3::RemoveArrayElement(name, index);
    return index >= 0 && m_arrGeom.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGUIInteractiveMap3::ClearArray(const char16_t* name) {
    if (!ParamNamesEqual(name, kGeomArray)) return CGUIControl3::ClearArray(name);
    m_arrGeom.ReleaseItems();
    return true;
}

bool CGUIInteractiveMap3::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!ParamNamesEqual(name, kGeomArray)) return CGUIControl3::SwapArrayElements(name, i, j);
    return i >= 0 && j >= 0 && m_arrGeom.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// ---- Records ----

bool CGUIInteractiveMap3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIInteractiveMap3::Save");
    // Layout: version, four colours, active area, press flag, command list, location count and
    // records, objective icon, undiscovered icon, animation flag and animation, then the disabled
    // icon that version 2 added.
    w.WriteInt32(kIMapVersion);
    w.WriteUInt32(m_dwColorN);
    w.WriteUInt32(m_dwColorMO);
    w.WriteUInt32(m_dwColorMC);
    w.WriteUInt32(m_dwColorDis);
    w.WriteRect(m_rcActiveArea);
    w.WriteBool8(m_blCommandToOnLBtnDown);
    WriteGUIMessageArray(w, file, m_pOnCmdMsgArray);
    w.WriteInt32(GetLocationCount());
    // Stops at the first location that fails to save.
    for (uint32_t i = 0; i < m_arrGeom.GetCount() && w.Ok(); ++i) {
        if (!m_arrGeom.GetAt(i)->SaveAsData(&file)) w.Fail(u"location");
    }
    WriteGUIGeometry(w, file, m_pGeomTarget);
    WriteGUIGeometry(w, file, m_pGeomUnknown);
    // A 32-bit flag that Load reads back with ReadBool32.
    w.WriteUInt32(m_pAnimCurPlace ? 1u : 0u);
    if (w.Ok() && m_pAnimCurPlace && !SaveSpriteAnimation(file, m_pAnimCurPlace)) w.Fail(u"animation");
    WriteGUIGeometry(w, file, m_pGeomDisable);
    return w.Ok();
}

bool CGUIInteractiveMap3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIInteractiveMap3::Load");
    const int32_t version = r.ReadVersion(kIMapVersion);
    m_dwColorN = r.ReadUInt32();
    m_dwColorMO = r.ReadUInt32();
    m_dwColorMC = r.ReadUInt32();
    m_dwColorDis = r.ReadUInt32();
    m_rcActiveArea = r.ReadRect();
    m_blCommandToOnLBtnDown = r.ReadBool8();
    // A failed list read ends the load at once; if the record left the list null, it is created
    // again.
    if (!ReadGUIMessageArray(r, file, m_pOnCmdMsgArray)) return false;
    if (!m_pOnCmdMsgArray) m_pOnCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    // Locations read here are appended to those already in m_arrGeom.
    const int32_t count = r.ReadListCount(kGeometryMinBytes);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto data = TRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(&file));
        // Each record is read as plain geometry data and then turned into a render geometry for
        // this renderer; any failure marks the reader failed and ends the loop.
        TRefPtr<CGExpSimpleGeometryR> geometry =
            TRefPtr<CGExpSimpleGeometryR>::Adopt(data ? CreateRenderGeometry(data, renderer, true) : nullptr);
        if (!geometry || !m_arrGeom.AppendRef(geometry.Get())) r.Fail(u"location");
    }
    if (!r.Ok()) return false;
    if (!ReadGUIGeometry(r, file, renderer, m_pGeomTarget)) return false;
    if (!ReadGUIGeometry(r, file, renderer, m_pGeomUnknown)) return false;
    const bool animation = r.ReadBool32();
    if (!r.Ok()) return false;
    if (animation) {
        TRefPtr<CGSpriteAnimation> read = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
        // A failed animation read leaves the current animation unchanged.
        if (!LoadSpriteAnimation(read.Get(), file, renderer, sound, true)) {
            r.Fail(u"animation");
            return false;
        }
        SetAnimation(read.Get());
    }
    // Version 1 records end before the disabled icon, which then stays as it was.
    if (version >= 2 && !ReadGUIGeometry(r, file, renderer, m_pGeomDisable)) return false;
    return r.Ok();
}

} // namespace DI20
