// The hint system of the VM: the player's hint, the idle automatic hints and glints, hints shown
// inside mini-game objects, and the frames a map marks as holding hints.
//
// A hint rule's letters are resolved only while the rule is looked at: collecting candidates
// leaves every rule's letters reset, and the rule drawn for a highlight is resolved again, shown
// and reset. A click or drop search that comes later never meets a resolution made for a hint.
#include "engine/core/random.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/hint_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/scene/frame_chain.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_predicate.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/logic_vm_log.h"
#include "engine/scene/scene_clients.h"

namespace DI20 {

namespace {

constexpr uint32_t kGlintFlags = EGLevObjFlags_Glint | EGLevObjFlags_Enable | EGLevObjFlags_Visible;
constexpr uint32_t kInsideHintFlags =
    EGLevObjFlags_WantUI | EGLevObjFlags_HintInsideLO | EGLevObjFlags_Enable | EGLevObjFlags_Visible;
// The root frame's listeners hear this code with an inventory item a player's hint highlighted.
constexpr int32_t kNotifyHintedItem = 4;
// The factor of the period after which a forced first automatic hint comes.
constexpr float kFirstAutoHintFactor = 0.15f;

// A candidate's rule, resolved again against the frame that holds it (candidates are collected
// from frames, so the holder is one).
CGLogicPredicate* ResolveCandidate(const CGHintCandidate* candidate) {
    auto* predicate = static_cast<CGLogicPredicate*>(candidate->pRule);
    predicate->IsHintUsable(static_cast<CGLevelFrame*>(candidate->pHolder.Get()));
    return predicate;
}

// The first hint template of the templates frame that serves n objects for the kind of hint
// (borrowed), or null.
CGHintLevelObject* FindHintTemplate(CGLevelFrame* templates, int32_t n, bool automatic) {
    if (!templates) return nullptr;
    for (uint32_t i = 0; i < templates->PeekObjects().GetCount(); ++i) {
        CGLevelObject* o = templates->PeekObjects().GetAt(i);
        if (o->GetCLSID() != EGLevObjCLSID_Hint) continue;
        auto* hint = dynamic_cast<CGHintLevelObject*>(o);
        if (hint && hint->m_nMinLettersCount <= n && n <= hint->m_nMaxLettersCount &&
            hint->m_blAutoHintObject == automatic)
            return hint;
    }
    return nullptr;
}

// The objects the rule's hint-flagged left letters hold, each with a reference, in letter order.
void CollectHintObjects(const CGLogicPredicate& predicate, TRefArray<CGLevelObject>& out) {
    for (uint32_t i = 0; i < predicate.m_arrLeft.GetCount(); ++i) {
        const CGLetter* letter = predicate.m_arrLeft.GetAt(i);
        if (letter->IsHint() && letter->IsObject()) out.AppendRef(letter->GetObject());
    }
}

bool HasHintObjectIn(const CGLogicPredicate& predicate, const CGLevelFrame* frame) {
    for (uint32_t i = 0; i < predicate.m_arrLeft.GetCount(); ++i) {
        const CGLetter* letter = predicate.m_arrLeft.GetAt(i);
        if (letter->IsHint() && letter->IsObject() && letter->GetObject()->PeekFrame() == frame) return true;
    }
    return false;
}

// Adds the frame's rules that can give a hint now, each with the frame; with shownIn only those that
// show an object in that frame. Every usable rule gets its letters reset.
void AddHintRules(CGLevelFrame* frame, const CGLevelFrame* shownIn, CGHintCandidateArray& out) {
    for (int32_t i = 0; i < frame->GetPredicateCount(); ++i) {
        CGLogicPredicate* p = frame->GetPredicate(i);
        if (!p->IsHintUsable(frame)) continue;
        if (!shownIn || HasHintObjectIn(*p, shownIn)) out.Add(p, frame);
        p->ResetLetters();
    }
}

// The frame's name and its ancestors' names from the root down, joined by separator.
void JoinFramePath(CGLevelFrame* frame, const char16_t* separator, CGString& out) {
    out.Empty();
    VisitFrameChainFromRoot(frame, [&](CGLevelFrame* f, bool last) {
        out.Append(f->m_strName);
        if (!last && separator) out.Append(separator);
    });
}

// Inserts a copy of path into the sorted list unless it is there already.
void InsertSortedUnique(CGStringArray& list, const CGString& path) {
    CGString* copy = new CGString;
    copy->Assign(path.GetText());
    bool inserted = false;
    if (list.AddSorted(copy, CompareStringKey, inserted) < 0 || !inserted) delete copy;
}

// Clones the template onto object at pos: attached when asked, faded in, its per-object events
// run for object. The clone that nobody took is released here.
void ShowHintClone(CGHintLevelObject* hintTemplate, CGLevelObject* object, const CGVec3& pos, bool attach) {
    auto clone = TRefPtr<CGHintLevelObject>::Adopt(hintTemplate->Clone());
    if (!clone) return;
    clone->SetPos(pos.x, pos.y, 0.0f);
    if (attach) object->AttachObject(clone.Get());
    clone->ChangeFlags(0, EGLevObjFlags_Visible);
    clone->ChangeFlags(EGLevObjFlags_Visible, 0);
    clone->RunObjectEvents(object);
}

CGVec3 HintPosOf(const CGLevelObject& object) {
    return object.m_blHintPosEnable ? CGVec3{object.m_vHintPos.x, object.m_vHintPos.y, 0.0f} : CGVec3{};
}

} // namespace

// ---- The player's hint ----

bool CGLogicVM::DoHint() {
    if (HintStep(false) != 0) return true;
    const char16_t* text = m_pRootFrame ? m_pRootFrame->GetCurrentTextHint() : nullptr;
    const bool hasText = text && *text;
    if (hasText) {
        if (TRefPtr<CGLevelObject>::Adopt(
                FindSystemObject(EGLevObjCLSID_BalonMsg, 0, u"blmsg_DefTextHint"))) {
            const bool shown = ShowTextHintDialog(text, 512.0f, 300.0f);
            VmLog(m_blDebugLog, u"\tDoHint() SHOW TEXT MODAL DIALOG <%s>...", text);
            return shown;
        }
    }
    if (!m_pClientHandler) return false;
    auto event = TRefPtr<CGCmdStringEvent>::Adopt(
        static_cast<CGCmdStringEvent*>(CGEvent::CreateEvent(EGLEID_CmdStringEvent)));
    if (!event) return false;
    event->m_strCmdID.Assign(u"SHOW_HINT_MSG");
    event->m_strSecondCmdID.Assign(hasText ? text : u"");
    m_pClientHandler->HandleUserEvent(event.Get());
    VmLog(m_blDebugLog, u"\tDoHint() CALL USER HANDLER WITH TEXT <%s>...", hasText ? text : u"");
    return event->IsProcessed();
}

uint32_t CGLogicVM::HintStep(bool automatic) {
    if (DoHintInsideObject(automatic)) return 3;
    CGHintCandidateArray candidates;
    CollectHintPredicates(candidates);
    if (automatic) {
        for (uint32_t i = candidates.GetCount(); i-- > 0;) {
            auto* p = static_cast<CGLogicPredicate*>(candidates.GetAt(i)->pRule);
            if (p->m_nHintStamp != m_nHintCycle) candidates.RemoveAt(i, true);
        }
    }
    if (candidates.GetCount() == 0) return 0;
    CGLogicPredicate* predicate = ResolveCandidate(candidates.GetAt(RandomIndex(candidates.GetCount())));
    const uint32_t result = HighLightHintProduction(predicate, automatic);
    predicate->ResetLetters();
    return result;
}

bool CGLogicVM::DoHintInsideObject(bool automatic) {
    if (!m_pCurrentFrame || !m_pTemplatesFrame) return false;
    TRefArray<CGLevelObject> objects;
    m_pCurrentFrame->CollectChildren(objects, kInsideHintFlags);
    bool shown = false;
    for (uint32_t i = objects.GetCount(); i-- > 0;) {
        CGLevelObject* object = objects.GetAt(i);
        if (!object->HasInsideHint()) continue;
        TRefPtr<CGHintLevelObject> hintTemplate(FindHintTemplate(m_pTemplatesFrame.Get(), 1, automatic));
        if (!hintTemplate) {
            VmLog(m_blDebugLog,
                  u"DoHintInsideObject(): can't find TemplateHintObject for HintObjectsCount = 1...");
            break;
        }
        hintTemplate->RunCommonEvents();
        CGVec3 pos;
        object->GetInsideHintPos(pos);
        ShowHintClone(hintTemplate.Get(), object, pos, true);
        hintTemplate.Reset();
        if (m_pClientHandler) m_pClientHandler->OnInsideHint(object, automatic);
        shown = true;
        break;
    }
    objects.ReleaseAll();
    return shown;
}

uint32_t CGLogicVM::HighLightHintProduction(CGLogicPredicate* predicate, bool automatic) {
    if (!m_pCurrentFrame || !m_pTemplatesFrame || !predicate) return 0;
    const int32_t n = predicate->CountHintObjects();
    VmLog(m_blDebugLog,
          automatic ? u"HighLightHintProduction( AUTO ): find predicate <%s>, HintObjectsCount = %d..."
                    : u"HighLightHintProduction(): find predicate <%s>, HintObjectsCount = %d...",
          predicate->m_strName.GetText(), n);
    if (!HasHintObjectIn(*predicate, m_pCurrentFrame.Get())) return 0;
    // Tried in this cycle, whether or not a template serves it.
    predicate->m_nHintStamp = 0;
    TRefPtr<CGHintLevelObject> hintTemplate(FindHintTemplate(m_pTemplatesFrame.Get(), n, automatic));
    if (!hintTemplate) {
        VmLog(m_blDebugLog,
              automatic
                  ? u"HighLightHintProduction( AUTO ): cant find TemplateHintObject for HintObjectsCount = "
                    u"%d..."
                  : u"HighLightHintProduction(): cant find TemplateHintObject for HintObjectsCount = %d...",
              n);
        return 0;
    }
    // The events may reset the rule's letters or take objects away: what to show is fixed first.
    TRefArray<CGLevelObject> objects;
    CollectHintObjects(*predicate, objects);
    hintTemplate->RunCommonEvents();
    uint32_t result = 0;
    for (uint32_t i = 0; i < objects.GetCount(); ++i) {
        CGLevelObject* object = objects.GetAt(i);
        if (!object->PeekFrame()) continue;
        const bool inRoot = m_pRootFrame && object->PeekFrame() == m_pRootFrame;
        const bool attach = !automatic || (!object->PeekAttachedObject() && !inRoot);
        ShowHintClone(hintTemplate, object, HintPosOf(*object), attach);
        result |= 0x1;
        if (inRoot) {
            result |= 0x2;
            if (!automatic && m_pRootFrame) m_pRootFrame->NotifyListeners(kNotifyHintedItem, object);
        }
    }
    hintTemplate.Reset();
    objects.ReleaseAll();
    return result;
}

bool CGLogicVM::HighLightGlintObject(CGLevelObject* object) {
    if (!m_pCurrentFrame || !m_pTemplatesFrame || !object) return false;
    CGHintLevelObject* hintTemplate = FindHintTemplate(m_pTemplatesFrame.Get(), 1, true);
    if (!hintTemplate) {
        VmLog(m_blDebugLog,
              u"HighLightGlintObject(): can't find TemplateHintObject for HintObjectsCount = 1...");
        return false;
    }
    object->m_nGlintStamp = 0;
    const TRefPtr<CGLevelObject> keepObject(object);
    const TRefPtr<CGHintLevelObject> keepTemplate(hintTemplate);
    hintTemplate->RunCommonEvents();
    if (object->PeekFrame()) ShowHintClone(hintTemplate, object, HintPosOf(*object), true);
    return true;
}

// ---- Candidates ----

int32_t CGLogicVM::CollectHintPredicates(CGHintCandidateArray& out) {
    out.Clear();
    if (!m_pCurrentFrame) return 0;
    CGFrameUpIterator up;
    up.Init(m_pCurrentFrame.Get());
    for (CGLevelFrame* f = up.Next(); f; f = up.Next()) {
        const auto held = TRefPtr<CGLevelFrame>::Adopt(f);
        // Only a rule that shows something in the scene the player looks at.
        AddHintRules(f, m_pCurrentFrame.Get(), out);
    }
    return static_cast<int32_t>(out.GetCount());
}

int32_t CGLogicVM::GetHintFramePaths(CGStringArray& out, const char16_t* separator) {
    out.DeleteAll();
    if (!m_pRootFrame) return 0;
    CGHintCandidateArray candidates;
    CGFrameTreeIterator tree;
    tree.Init(m_pRootFrame.Get());
    for (CGLevelFrame* f = tree.Next(); f; f = tree.Next()) {
        const auto held = TRefPtr<CGLevelFrame>::Adopt(f);
        AddHintRules(f, nullptr, candidates);
    }
    CGString path;
    for (uint32_t i = candidates.GetCount(); i-- > 0;) {
        CGLogicPredicate* p = ResolveCandidate(candidates.GetAt(i));
        TRefArray<CGLevelObject> objects;
        CollectHintObjects(*p, objects);
        p->ResetLetters();
        for (uint32_t k = 0; k < objects.GetCount(); ++k) {
            // Objects live only in this library's frames.
            auto* frame = static_cast<CGLevelFrame*>(objects.GetAt(k)->PeekFrame());
            if (!frame || !(frame->m_nFlags & EGFrameFlags_Discovered) ||
                (frame->m_nFlags & EGFrameFlags_LockDiscover))
                continue;
            JoinFramePath(frame, separator, path);
            InsertSortedUnique(out, path);
        }
        objects.ReleaseAll();
    }
    return static_cast<int32_t>(out.GetCount());
}

// ---- Automatic hints ----

void CGLogicVM::UpdateHintTimers(float dt) {
    m_fHintTimer += dt;
    switch (m_nHintState) {
        case 0:
            if (m_fHintTimer >= m_fAutoHintPeriod) {
                m_fHintTimer = 0.0f;
                AutoHintCycle();
                m_nHintState = 2;
            }
            break;
        case 1:
            // The threshold is taken in double from the float factor: 5.2500002 s for 35 s.
            if (static_cast<double>(m_fHintTimer) >=
                static_cast<double>(m_fAutoHintPeriod) * static_cast<double>(kFirstAutoHintFactor)) {
                m_fHintTimer = 0.0f;
                AutoHintCycle();
                m_nHintState = 2;
            }
            break;
        case 2:
            if (m_fHintTimer >= m_fGlintPeriod) {
                m_fHintTimer = 0.0f;
                if (!GlintTick()) m_nHintState = 0;
            }
            break;
        default:
            break;
    }
}

bool CGLogicVM::AutoHintCycle() {
    if (!m_pCurrentFrame || !m_pTemplatesFrame) return false;
    ++m_nHintCycle;
    bool result = false;
    bool glintDrawn = false;
    TRefArray<CGLevelObject> glints;
    m_pCurrentFrame->CollectChildren(glints, kGlintFlags);
    for (uint32_t i = 0; i < glints.GetCount(); ++i)
        glints.GetAt(i)->m_nGlintStamp = m_nHintCycle;
    if (glints.GetCount() > 0) {
        glintDrawn = true;
        result = HighLightGlintObject(glints.GetAt(RandomIndex(glints.GetCount())));
    }
    glints.ReleaseAll();
    CGHintCandidateArray candidates;
    CollectHintPredicates(candidates);
    for (uint32_t i = 0; i < candidates.GetCount(); ++i)
        static_cast<CGLogicPredicate*>(candidates.GetAt(i)->pRule)->m_nHintStamp = m_nHintCycle;
    if (!glintDrawn && candidates.GetCount() > 0) {
        CGLogicPredicate* predicate = ResolveCandidate(candidates.GetAt(RandomIndex(candidates.GetCount())));
        HighLightHintProduction(predicate, true);
        predicate->ResetLetters();
    }
    return result;
}

bool CGLogicVM::GlintTick() {
    if (!m_blAutoHintsOn) return false;
    if (m_blGlintToggle) {
        if (!GlintStep()) return HintStep(true) != 0;
    } else {
        if (HintStep(true) == 0) return GlintStep();
    }
    m_blGlintToggle = !m_blGlintToggle;
    return true;
}

bool CGLogicVM::GlintStep() {
    if (!m_pCurrentFrame || !m_pTemplatesFrame) return false;
    TRefArray<CGLevelObject> all;
    m_pCurrentFrame->CollectChildren(all, kGlintFlags);
    TRefArray<CGLevelObject> due;
    for (uint32_t i = 0; i < all.GetCount(); ++i) {
        if (all.GetAt(i)->m_nGlintStamp == m_nHintCycle) due.AppendRef(all.GetAt(i));
    }
    all.ReleaseAll();
    const bool shown = due.GetCount() > 0 && HighLightGlintObject(due.GetAt(RandomIndex(due.GetCount())));
    due.ReleaseAll();
    return shown;
}

} // namespace DI20
