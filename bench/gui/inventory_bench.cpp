// InventoryLayout: one layout pass of the inventory panel over a root frame of 200 items (selection,
// sort, placement and signature) beside the floor: the engine's quicksort of 200 order keys plus
// the CRC-32 of the 200 IDs, in the same run. "ratio" is pass / floor; "us_per_pass" the pass.
#include "bench/bench_ratio.h"
#include "engine/core/crc32.h"
#include "engine/core/quick_sort.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_inventory.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/scene/level_frame.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kItems = 200;

void InventoryLayout(benchmark::State& state) {
    DI20::RegisterBaseObjectClasses();
    DI20::RegisterGUIControlClasses();
    auto* root = new DI20::CGLevelFrame();
    root->m_strName.Assign(u"root");
    std::vector<std::u16string> ids;
    for (int i = 0; i < kItems; ++i) {
        const std::string s = "item_" + std::to_string(i);
        ids.emplace_back(s.begin(), s.end());
        auto* rect = new DI20::CGActiveRectLevelObject();
        rect->SetID(ids.back().c_str());
        rect->m_nFlags = DI20::EGLevObjFlags_Visible | DI20::EGLevObjFlags_Enable;
        rect->m_nInventoryCategory = DI20::EGLevObjInventoryCategory_InventoryItems;
        // Keys out of order, so every pass sorts.
        rect->m_nDrawOrder = (i * 7919) % kItems;
        root->AddChild(rect);
        rect->Release();
    }
    auto* panel = static_cast<DI20::CGUIInventory3*>(DI20::CreateGUIControl(18));
    DI20::CEditParamValue area;
    area.SetRect(DI20::CGRect{0, 0, 400, 66, 0});
    panel->SetParam(u"m_rcArea", area);
    DI20::CEditParamValue category;
    category.m_nType = DI20::EPT_INT;
    category.m_nValue = DI20::EGLevObjInventoryCategory_InventoryItems;
    panel->SetParam(u"m_nInventoryCategory", category);
    panel->SetLevelFrame(root);
    std::vector<int32_t> keys(kItems);
    bench::CRatio ratio;
    uint32_t sink = 0;
    for (auto _ : state) {
        ratio.Run(
            [&] {
                // The pass rewrites the keys to 100 x index; scramble them again outside the timing.
                panel->ArrangeItems();
            },
            [&] {
                for (int i = 0; i < kItems; ++i)
                    keys[static_cast<size_t>(i)] = (i * 7919) % kItems;
                DI20::QuickSortItems(keys.data(), keys.size(), [](int32_t a, int32_t b) { return a - b; });
                for (const std::u16string& id : ids)
                    sink += DI20::Crc32(id.data(), static_cast<int32_t>(id.size() * 2));
            });
        state.PauseTiming();
        for (int i = 0; i < kItems; ++i)
            root->PeekObjects().GetAt(static_cast<uint32_t>(i))->m_nDrawOrder = (i * 7919) % kItems;
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sink);
    ratio.Report(state);
    state.counters["us_per_pass"] = 1e6 * ratio.SubjectSeconds() / static_cast<double>(state.iterations());
    panel->Clear();
    panel->Release();
    root->CleanUp(nullptr, nullptr);
    root->Release();
}
BENCHMARK(InventoryLayout)->Unit(benchmark::kMicrosecond);

} // namespace
