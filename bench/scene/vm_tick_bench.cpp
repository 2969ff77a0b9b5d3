// VMTick: the logic VM's automatic step over a current-to-root chain of 4 frames holding 500 rules
// in all, none of which holds, beside the same look-ups of the rules' letters through a hash map
// per frame.
#include "bench/bench_ratio.h"
#include "bench/scene/numbered_name.h"
#include "engine/core/ref_counter.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_predicate.h"
#include "engine/scene/logic_vm.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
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

// One tick of the VM beside the floor: every rule's letter looked up, as the tick does, in its
// frame and each frame above it (1,250 look-ups per tick) through a std::unordered_map per frame
// from ID to the objects carrying it, built beforehand as the frames' indexes are. "ratio" is
// tick / floor. The chain is built before the timed runs; its clean-up is timed apart
// ("cleanup_ms").
void VMTick(benchmark::State& state) {
    DI20::RegisterBaseObjectClasses();
    std::optional<CChain> held(std::in_place);
    CChain& chain = *held;
    DI20::CGLogicVM* vm = chain.level->PeekLogicVM();
    std::vector<std::u16string> names;
    for (int r = 0; r < kRules / kChain; ++r)
        names.push_back(bench::NumberedName("o", r));
    // Per frame, from the current one (the last) up to the root.
    std::vector<std::unordered_map<std::u16string, std::vector<DI20::CGLevelObject*>>> maps(kChain);
    for (int f = 0; f < kChain; ++f) {
        DI20::CGLevelFrame* frame = chain.frames[static_cast<size_t>(kChain - 1 - f)];
        for (int32_t i = 0; i < frame->GetChildCount(); ++i) {
            DI20::CGLevelObject* o = frame->PeekObjects().GetAt(static_cast<uint32_t>(i));
            maps[static_cast<size_t>(f)][o->GetID()].push_back(o);
        }
    }
    int32_t tick = 0;
    int64_t found = 0;
    int64_t lookups = 0;
    bench::CRatio ratio;
    for (auto _ : state) {
        ratio.Run(
            [&] {
                for (int k = 0; k < 20; ++k)
                    benchmark::DoNotOptimize(vm->OnTimeUpdate(++tick, 0.016f));
            },
            [&] {
                for (int k = 0; k < 20; ++k) {
                    for (size_t f = 0; f < maps.size(); ++f) {
                        for (const std::u16string& n : names) {
                            for (size_t up = f; up < maps.size(); ++up) {
                                ++lookups;
                                const auto hit = maps[up].find(n);
                                if (hit == maps[up].end()) continue;
                                const auto& objects = hit->second;
                                if (std::any_of(objects.begin(), objects.end(), [](DI20::CGLevelObject* o) {
                                        return (o->m_nFlags & 0x5) == 0x5;
                                    })) {
                                    ++found;
                                    break;
                                }
                            }
                        }
                    }
                }
                benchmark::DoNotOptimize(found);
            });
    }
    ratio.Report(state);
    state.counters["floor_lookups_per_tick"] =
        static_cast<double>(lookups) / (20.0 * static_cast<double>(std::max<int64_t>(1, state.iterations())));
    const double start = bench::CpuSeconds(bench::EClock::Thread);
    held.reset();
    state.counters["cleanup_ms"] = 1e3 * (bench::CpuSeconds(bench::EClock::Thread) - start);
}
BENCHMARK(VMTick);

} // namespace
