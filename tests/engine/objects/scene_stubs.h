// Small test-only stand-ins for the scene above the level objects: a frame that holds objects, a
// level with a game mode and a logic VM that records what is sent through it.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/events/event.h"
#include "engine/events/scene_api.h"
#include "engine/objects/level_object.h"
#include "engine/render/renderer.h"

#include "engine/render/img_font_r.h"

#include <map>
#include <string>
#include <vector>

namespace objects_test {

// A level whose game mode is whatever a test writes into m_nGameMode (1 unless changed) and whose
// logic always reports active, so objects that check either get a fixed, controllable answer.
class CTestLevel : public DI20::IGLevel {
public:
    int32_t GetGameMode() override { return m_nGameMode; }
    bool IsLogicActive() override { return true; }
    int32_t m_nGameMode = 1;
};

// One record per SendEvent call. The event pointer is kept as passed, with no reference taken, so
// it is only usable while its owner keeps the event alive.
struct SSentEvent {
    DI20::CGEvent* event;
    std::u16string loid;
    DI20::IGLevelFrame* frame;
};

class CTestVM : public DI20::IGLogicVM {
public:
    bool SendEvent(DI20::CGEvent* event, DI20::IGLevelFrame* frame) override {
        // The LOID text is copied at send time, or left empty for a null event, so the record
        // stays readable later. Every call, null included, reports success.
        m_sent.push_back({event, event ? std::u16string(event->GetLOID().GetText()) : u"", frame});
        return true;
    }
    // Every send, in order. Tests read this list and clear it between checks.
    std::vector<SSentEvent> m_sent;
};

// A frame's logic variable that counts how often it was set.
class CTestLogicVariable : public DI20::IGLogicVariable {
public:
    // Counts every call, including one that repeats the current value, so a test can tell a
    // repeated set from no set at all.
    void SetValue(bool value) override {
        m_blValue = value;
        ++m_nSets;
    }
    bool GetValue() override { return m_blValue; }
    int32_t GetClassID() override { return 0; }
    DI20::CEditParams* GetObjectPtr() override { return this; }

    bool m_blValue = false;
    int32_t m_nSets = 0;
};

// A frame holding objects in a list; objects are added with AddChild and torn down by Clear.
class CTestFrame : public DI20::IGLevelFrame {
public:
    CTestFrame() = default;

    // Cleans up and drops every object, and the level and VM.
    void Clear() {
        // Objects are removed from the last one back, so each removal leaves the indices still to
        // visit unchanged. CleanUp runs before the frame drops its reference.
        while (m_arrObjects.GetCount() > 0) {
            const uint32_t last = m_arrObjects.GetCount() - 1;
            DI20::CGLevelObject* object = m_arrObjects.GetAt(last);
            object->CleanUp();
            m_arrObjects.RemoveRefAt(last);
        }
        // Variables go through their TRefPtr entries. The level, VM and renderer taken by the
        // setters are released after the objects are gone.
        m_variables.clear();
        DI20::ReleaseRef(m_pLevel);
        DI20::ReleaseRef(m_pVM);
        DI20::ReleaseRef(m_pRenderer);
        // One Release per entry, matching the single AddRef that SetFont takes.
        for (auto& font : m_fonts)
            font.second->Release();
        m_fonts.clear();
    }
    // Holds font under name (null drops it) for GetFont.
    void SetFont(const char16_t* name, DI20::CGImgFontR* font) {
        // A font already held under the name is released first. So setting a name twice keeps one
        // reference, and setting it to null keeps none.
        auto it = m_fonts.find(name);
        if (it != m_fonts.end()) {
            it->second->Release();
            m_fonts.erase(it);
        }
        if (!font) return;
        font->AddRef();
        m_fonts[name] = font;
    }
    // The frame keeps its own reference to each of these until Clear. Callers may release theirs
    // at once, as the sequence trigger fixture does with its VM.
    void SetLevel(DI20::IGLevel* level) { DI20::AssignRef(m_pLevel, level); }
    void SetVM(DI20::IGLogicVM* vm) { DI20::AssignRef(m_pVM, vm); }
    void SetRenderer(DI20::CGERenderer* renderer) { DI20::AssignRef(m_pRenderer, renderer); }

    // ---- Frame ----
    DI20::IGLevel* GetLevel() override { return AddRefed(m_pLevel); }
    DI20::IGLogicVM* GetLogicVM() override { return AddRefed(m_pVM); }
    DI20::CGERenderer* GetRenderer() override { return AddRefed(m_pRenderer); }
    // The string table's entry, else the id.
    const char16_t* GetLocString(const char16_t* id) override {
        // A null id skips the lookup and comes back as null. An id missing from m_strings comes
        // back unchanged, so untranslated text reads as its own id.
        auto it = id ? m_strings.find(id) : m_strings.end();
        return it != m_strings.end() ? it->second.c_str() : id;
    }
    // The font set under name, with a new reference; null for other names.
    DI20::CGImgFontR* GetFont(const char16_t* name) override {
        // A null name is a miss rather than a lookup of the empty name.
        auto it = name ? m_fonts.find(name) : m_fonts.end();
        if (it == m_fonts.end()) return nullptr;
        it->second->AddRef();
        return it->second;
    }
    // A null name is stored as the text "(null)", so a test can tell it apart from an empty name.
    void SetMouseCursor(const char16_t* name) override { m_strCursor = name ? name : u"(null)"; }
    bool GetMousePos(DI20::CGVec2& out) override {
        // Leaves out untouched and fails unless a test has set m_blHasMouse.
        if (!m_blHasMouse) return false;
        out = m_vMouse;
        return true;
    }
    DI20::IGLogicVariable* FindLogicVariable(const char16_t* name) override {
        // A null name is looked up as the empty name. A found variable comes back with an added
        // reference for the caller to release.
        auto it = m_variables.find(name ? name : u"");
        if (it == m_variables.end()) return nullptr;
        it->second->AddRef();
        return it->second.Get();
    }
    // A new variable of that name (held by the frame).
    CTestLogicVariable* AddVariable(const char16_t* name) {
        // The map adopts the only reference and the raw pointer is returned without one. It stays
        // valid until Clear, or until another AddVariable with the same name replaces the entry.
        auto* variable = new CTestLogicVariable;
        m_variables[name] = DI20::TRefPtr<CTestLogicVariable>::Adopt(variable);
        return variable;
    }
    // Listeners are not kept. Every listener call refuses or does nothing.
    bool AddListener(DI20::IGCmdListener*) override { return false; }
    bool RemoveListener(DI20::IGCmdListener*) override { return false; }
    void NotifyListeners(int32_t, void*) override {}
    DI20::IGLevelFrame* GetParentFrame() override { return nullptr; }

    // ---- Scene node ----
    const char16_t* GetID() override { return m_strName.GetText(); }
    void SetID(const char16_t* id) override { m_strName.Assign(id); }
    bool HandleEvent(DI20::CGEvent*) override { return false; }
    bool GetOutputVarNames(DI20::CGStringArray&) override { return false; }
    bool IsContainer() override { return true; }
    DI20::IGLVCAPI* GetParent() override { return nullptr; }
    int32_t GetChildCount() override { return static_cast<int32_t>(m_arrObjects.GetCount()); }
    DI20::CGLevelObject* GetChild(int32_t i) override {
        // A negative index gives null. Any other index goes straight to GetRefAt.
        return i < 0 ? nullptr : m_arrObjects.GetRefAt(static_cast<uint32_t>(i));
    }
    // A null child is refused. Otherwise the child is told its frame before the append, so it is
    // attached even if the append fails.
    bool AddChild(DI20::CGLevelObject* child) override {
        if (!child) return false;
        child->SetFrame(this);
        return m_arrObjects.AppendRef(child);
    }
    // The child-editing and lookup calls from here on are inert: they refuse, return null, -1 or
    // 0, or give an untranslated origin.
    bool InsertChild(int32_t, DI20::CGLevelObject*) override { return false; }
    bool RemoveChildAt(int32_t) override { return false; }
    bool RemoveChild(DI20::CGLevelObject*) override { return false; }
    bool SwapChildren(int32_t, int32_t) override { return false; }
    int32_t IndexOfChild(DI20::CGLevelObject*) override { return -1; }
    void GetWorldPos(DI20::CGVec3& out) override { out = DI20::CGVec3{}; }
    void GetWorldTransform(DI20::CGMatrix& out) override { out = DI20::kIdentityMatrix; }
    DI20::IGLevelFrame* FindFrame(const char16_t*) override { return nullptr; }
    DI20::CGLevelObject* FindObjectByPath(const char16_t*) override { return nullptr; }
    DI20::CGLevelObject* FindChildWithFlagsExcept(const char16_t*, uint32_t, uint32_t) override {
        return nullptr;
    }
    DI20::CGLevelObject* FindChildWithFlags(const char16_t*, uint32_t) override { return nullptr; }
    DI20::CGLevelObject* FindChild(const char16_t*) override { return nullptr; }
    DI20::CGLevelObject* PickChildAt(float, float, uint32_t) override { return nullptr; }
    int32_t CollectChildrenAt(DI20::TRefArray<DI20::CGLevelObject>&, float, float, uint32_t,
                              const DI20::CGLevelObject*) override {
        return 0;
    }
    int32_t CollectChildren(DI20::TRefArray<DI20::CGLevelObject>&, uint32_t) override { return 0; }
    // The frame's name followed by one separator. For example, "root" with '/' gives "root/".
    bool GetFullPath(DI20::CGString& out, char16_t separator) override {
        out.Empty();
        out.Append(m_strName);
        out.AppendChar(separator);
        return true;
    }
    // Records the direction of each call; the children are not reordered.
    void SortChildren(bool ascending) override { m_sorts.push_back(ascending); }
    float GetZ() override { return 0.0f; }
    float GetAlpha() override { return m_fAlpha; }

    // ---- Property protocol ----
    int32_t GetClassID() override { return 0; }
    DI20::CEditParams* GetObjectPtr() override { return this; }
    const char16_t* GetControlID() override { return GetID(); }

    DI20::CGString m_strName;
    std::u16string m_strCursor;
    std::vector<bool> m_sorts;
    bool m_blHasMouse = false;
    DI20::CGVec2 m_vMouse;
    float m_fAlpha = 1.0f;
    std::map<std::u16string, std::u16string> m_strings; // the string table

private:
    // Each entry owns one reference, taken in SetFont and released on replacement or in Clear.
    std::map<std::u16string, DI20::CGImgFontR*> m_fonts; // held
    template <class T>
    static T* AddRefed(T* p) {
        if (p) p->AddRef();
        return p;
    }

    // The frame holds a reference to every child added through AddChild.
    DI20::TRefArray<DI20::CGLevelObject> m_arrObjects;
    std::map<std::u16string, DI20::TRefPtr<CTestLogicVariable>> m_variables;
    DI20::IGLevel* m_pLevel = nullptr;
    DI20::IGLogicVM* m_pVM = nullptr;
    DI20::CGERenderer* m_pRenderer = nullptr;
};

} // namespace objects_test
