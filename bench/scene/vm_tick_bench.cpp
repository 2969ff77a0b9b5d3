// VMTick: the logic VM's automatic step over a current-to-root chain of 4 frames holding 500 rules
// in all, none of which holds, beside the floor: the same look-ups the step makes, done the plain
// way with standard hash maps.
//
// The step takes each rule of the current frame and of every frame above it, and looks its letter's
// name up in the rule's frame and in each frame above it: an object with the automatic and enable
// bits there, else a variable holding TRUE; then among the level's system variables. Here that is
// 1,250 object, 1,250 variable and 500 system look-ups a tick, each rule's name hashed once. The
// floor makes exactly those look-ups, each name hashed once per rule as the step hashes it, in one
// std::unordered_map per frame for the objects (ID to the objects carrying it, in list order) and
// one for the variables, and one for the level's system variables, built beforehand as the frames'
// indexes are; it tests the same flags and values (and counts its look-ups in one run of its own,
// after the timed ones). So the floor does the step's work without the
// engine's own calls around it, and a step that spends more per look-up than a hash probe shows in
// the ratio.
#include "bench/bench_ratio.h"
#include "bench/scene/numbered_name.h"
#include "engine/core/ref_counter.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_predicate.h"
#include "engine/scene/logic_variable.h"
#include "engine/scene/logic_vm.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kChain = 4;
constexpr int kRules = 500;

struct CChain {
    CChain() {
        level = new DI20::CGLevel();
        DI20::CGLevelFrame* parent = nullptr;
        for (int f = 0; f < kChain; ++f) {
            auto* frame = new DI20::CGLevelFrame();
            frame->m_strName.Assign(bench::NumberedName("f", f).c_str());
            frame->m_blOnDemandLoading = false;
            if (parent) {
                parent->AddChildFrame(frame);
            } else {
                level->SetRootFrame(frame);
            }
            // Objects that the rules name, present but without the automatic bit.
            for (int o = 0; o < kRules / kChain; ++o) {
                auto* rect = new DI20::CGActiveRectLevelObject();
                rect->SetID(bench::NumberedName("o", o).c_str());
                rect->m_nFlags = 0x6;
                frame->AddChild(rect);
                rect->Release();
            }
            for (int r = 0; r < kRules / kChain; ++r) {
                auto* p = new DI20::CGLogicPredicate();
                p->m_strName.Assign(bench::NumberedName("r", r).c_str());
                auto* letter = new DI20::CGSimpleLetter();
                letter->SetName(bench::NumberedName("o", r).c_str());
                p->m_arrLeft.AddPointer(letter);
                frame->AddPredicate(p);
            }
            frames.push_back(frame);
            parent = frame;
        }
        auto* templates = new DI20::CGLevelFrame();
        templates->m_strName.Assign(u"templates");
        level->SetTemplatesFrame(templates);
        level->SetLogicVM(DI20::TRefPtr<DI20::CGLogicVM>::Adopt(new DI20::CGLogicVM()));
        level->PeekLogicVM()->Init(frames.front(), templates);
        templates->Release();
        level->SetActiveFrameObject(frames.back());
        // The system variables a loaded level holds.
        level->InitSystemVariables();
    }
    ~CChain() {
        level->CleanUp();
        level->Release();
        for (auto* f : frames)
            f->Release();
    }
    DI20::CGLevel* level = nullptr;
    std::vector<DI20::CGLevelFrame*> frames;
};

// The floor's maps: a name with its hash worked out once finds its entry without hashing again.
struct SHashedKey {
    std::u16string_view text;
    size_t hash;
};
struct SKeyHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>()(s); }
    size_t operator()(const SHashedKey& key) const { return key.hash; }
};
struct SKeyEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
    bool operator()(const SHashedKey& a, std::u16string_view b) const { return a.text == b; }
    bool operator()(std::u16string_view a, const SHashedKey& b) const { return a == b.text; }
};
template <class T>
using TNameMap = std::unordered_map<std::u16string, std::vector<T*>, SKeyHash, SKeyEqual>;

// One frame of the floor: its rules' letter names and its objects and variables by name.
struct SFloorFrame {
    std::vector<std::u16string> ruleNames;
    TNameMap<DI20::CGLevelObject> objects;
    TNameMap<DI20::CGBasicLogicVariable> variables;
};

struct SLookUps {
    int64_t objects = 0;
    int64_t variables = 0;
    int64_t system = 0;
};

// The step's search over the floor's maps; frames[0] is the current frame, the last the root.
// The timed runs count nothing (kCount false); one counting run after them reports the look-ups.
template <bool kCount>
bool FloorSearch(const std::vector<SFloorFrame>& frames, const TNameMap<DI20::CGBasicLogicVariable>& system,
                 SLookUps& counted) {
    constexpr uint32_t kRequired = 0x05;
    const auto holdsTrue = [](const std::vector<DI20::CGBasicLogicVariable*>& found) {
        for (DI20::CGBasicLogicVariable* v : found) {
            if (v->GetValue()) return true;
        }
        return false;
    };
    for (size_t f = 0; f < frames.size(); ++f) {
        for (const std::u16string& name : frames[f].ruleNames) {
            const SHashedKey key{name, std::hash<std::u16string_view>()(name)};
            for (size_t up = f; up < frames.size(); ++up) {
                if constexpr (kCount) ++counted.objects;
                const auto object = frames[up].objects.find(key);
                if (object != frames[up].objects.end()) {
                    for (DI20::CGLevelObject* o : object->second) {
                        if ((o->m_nFlags & kRequired) == kRequired) return true;
                    }
                }
                if constexpr (kCount) ++counted.variables;
                const auto variable = frames[up].variables.find(key);
                if (variable != frames[up].variables.end() && holdsTrue(variable->second)) return true;
            }
            if constexpr (kCount) ++counted.system;
            const auto variable = system.find(key);
            if (variable != system.end() && holdsTrue(variable->second)) return true;
        }
    }
    return false;
}

// 20 ticks of the VM beside 20 runs of the floor's search; "ratio" is tick / floor. The chain is
// built before the timed runs; its clean-up is timed apart ("cleanup_ms").
void VMTick(benchmark::State& state) {
    DI20::RegisterBaseObjectClasses();
    std::optional<CChain> held(std::in_place);
    CChain& chain = *held;
    DI20::CGLogicVM* vm = chain.level->PeekLogicVM();
    // From the current frame (the last) up to the root.
    std::vector<SFloorFrame> frames(kChain);
    for (int f = 0; f < kChain; ++f) {
        DI20::CGLevelFrame* frame = chain.frames[static_cast<size_t>(kChain - 1 - f)];
        SFloorFrame& floor = frames[static_cast<size_t>(f)];
        for (int32_t i = 0; i < frame->GetPredicateCount(); ++i)
            floor.ruleNames.emplace_back(frame->GetPredicate(i)->m_arrLeft.GetAt(0)->GetName());
        for (uint32_t i = 0; i < frame->PeekObjects().GetCount(); ++i) {
            DI20::CGLevelObject* o = frame->PeekObjects().GetAt(i);
            floor.objects[o->GetID()].push_back(o);
        }
        for (int32_t i = 0; i < frame->GetLogicVariableCount(); ++i) {
            DI20::CGBasicLogicVariable* v = frame->GetLogicVariable(i);
            floor.variables[v->GetName().GetText()].push_back(v);
        }
    }
    TNameMap<DI20::CGBasicLogicVariable> system;
    for (int32_t i = 0; i < chain.level->GetSystemVariableCount(); ++i) {
        DI20::CGBasicLogicVariable* v = chain.level->PeekSystemVariableAt(i);
        system[v->GetName().GetText()].push_back(v);
    }
    int32_t tick = 0;
    int64_t fired = 0;
    SLookUps counted;
    bench::CRatio ratio;
    for (auto _ : state) {
        ratio.Run(
            [&] {
                for (int k = 0; k < 20; ++k)
                    fired += vm->OnTimeUpdate(++tick, 0.016f) ? 1 : 0;
            },
            [&] {
                for (int k = 0; k < 20; ++k)
                    fired += FloorSearch<false>(frames, system, counted) ? 1 : 0;
            });
    }
    fired += FloorSearch<true>(frames, system, counted) ? 1 : 0;
    if (fired != 0) state.SkipWithError("a rule held");
    ratio.Report(state);
    state.counters["object_lookups_per_tick"] = static_cast<double>(counted.objects);
    state.counters["variable_lookups_per_tick"] = static_cast<double>(counted.variables);
    state.counters["system_lookups_per_tick"] = static_cast<double>(counted.system);
    const double start = bench::CpuSeconds(bench::EClock::Thread);
    held.reset();
    state.counters["cleanup_ms"] = 1e3 * (bench::CpuSeconds(bench::EClock::Thread) - start);
}
BENCHMARK(VMTick);

} // namespace
