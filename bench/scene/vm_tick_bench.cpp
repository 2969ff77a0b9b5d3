// VMTick: the logic VM's automatic step over a current-to-root chain of 4 frames holding 500 rules
// in all, none of which holds, beside the same number of plain scans for the rules' letters.
#include "bench/bench_ratio.h"
#include "engine/core/ref_counter.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_predicate.h"
#include "engine/scene/logic_vm.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kChain = 4;
constexpr int kRules = 500;

std::u16string Name(const char* prefix, int i) {
    std::string s = prefix + std::to_string(i);
    return std::u16string(s.begin(), s.end());
}

struct CChain {
    CChain() {
        level = new DI20::CGLevel();
        DI20::CGLevelFrame* parent = nullptr;
        for (int f = 0; f < kChain; ++f) {
            auto* frame = new DI20::CGLevelFrame();
            frame->m_strName.Assign(Name("f", f).c_str());
            frame->m_blOnDemandLoading = false;
            if (parent) {
                parent->AddChildFrame(frame);
            } else {
                level->SetRootFrame(frame);
            }
            // Objects that the rules name, present but without the automatic bit.
            for (int o = 0; o < kRules / kChain; ++o) {
                auto* rect = new DI20::CGActiveRectLevelObject();
                rect->SetID(Name("o", o).c_str());
                rect->m_nFlags = 0x6;
                frame->AddChild(rect);
                rect->Release();
            }
            for (int r = 0; r < kRules / kChain; ++r) {
                auto* p = new DI20::CGLogicPredicate();
                p->m_strName.Assign(Name("r", r).c_str());
                auto* letter = new DI20::CGSimpleLetter();
                letter->SetName(Name("o", r).c_str());
                p->m_arrLeft.AddPointer(letter);
                frame->AddPredicate(p);
            }
            frames.push_back(frame);
            parent = frame;
        }
        auto* templates = new DI20::CGLevelFrame();
        templates->m_strName.Assign(u"templates");
        level->SetTemplatesFrame(templates);
        level->m_pLogicVM = DI20::TRefPtr<DI20::CGLogicVM>::Adopt(new DI20::CGLogicVM());
        level->m_pLogicVM->Init(frames.front(), templates);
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

// One tick of the VM beside the floor: every rule's letter looked up by a plain scan of each
// frame's children, as many look-ups as the tick makes. "ratio" is tick / scan. The chain is
// built before the timed runs; its clean-up is timed apart ("cleanup_ms").
void VMTick(benchmark::State& state) {
    DI20::RegisterBaseObjectClasses();
    std::optional<CChain> held(std::in_place);
    CChain& chain = *held;
    DI20::CGLogicVM* vm = chain.level->m_pLogicVM;
    std::vector<std::u16string> names;
    for (int r = 0; r < kRules / kChain; ++r)
        names.push_back(Name("o", r));
    int32_t tick = 0;
    int64_t found = 0;
    bench::CRatio ratio;
    for (auto _ : state) {
        ratio.Run(
            [&] {
                for (int k = 0; k < 20; ++k)
                    benchmark::DoNotOptimize(vm->OnTimeUpdate(++tick, 0.016f));
            },
            [&] {
                for (int k = 0; k < 20; ++k) {
                    for (auto* f : chain.frames) {
                        for (const auto& n : names) {
                            for (int32_t i = 0; i < f->GetChildCount(); ++i) {
                                DI20::CGLevelObject* o = f->PeekObjects().GetAt(static_cast<uint32_t>(i));
                                if (DI20::LevelObjectIDEquals(o, n.c_str()) && (o->m_nFlags & 0x5) == 0x5) {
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
    const double start = bench::CpuSeconds(bench::EClock::Thread);
    held.reset();
    state.counters["cleanup_ms"] = 1e3 * (bench::CpuSeconds(bench::EClock::Thread) - start);
}
BENCHMARK(VMTick);

} // namespace
