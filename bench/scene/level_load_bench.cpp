// LevelLoad: reads a generated level of 50 frames x 200 objects (each with two click events) from a
// memory stream, beside the raw read of the same bytes through the same stream.
//
// It prints no ratio: no other reader of the level format exists to serve as a floor, and one
// written here for the purpose would be a second copy of the code it measures. The raw read is the
// cost of moving the bytes alone, a scale for the figure (bytes/s, objects/s), not the same work.
#include "bench/scene/numbered_name.h"
#include "engine/core/engine_log.h"
#include "engine/core/mem_file.h"
#include "engine/core/ref_counter.h"
#include "engine/core/utf_convert.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "platform/files/win_constants.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 50;
constexpr int kObjectsPerFrame = 200;

const std::vector<uint8_t>& LevelBytes() {
    static const std::vector<uint8_t> bytes = [] {
        // The engine log goes to a temporary folder, not the caller's.
        std::string folder = (std::filesystem::temp_directory_path() / "scene_bench").string();
        std::filesystem::create_directories(folder);
        DI20::SetLogFolder(DI20::Utf8ToUtf16(folder).c_str());
        DI20::OpenLogFile(u"scene_bench.log", true);
        DI20::RegisterBaseObjectClasses();
        auto* level = new DI20::CGLevel();
        auto* root = new DI20::CGLevelFrame();
        root->m_strName.Assign(u"root");
        level->SetRootFrame(root);
        for (int f = 0; f < kFrames; ++f) {
            auto* frame = new DI20::CGLevelFrame();
            frame->m_strName.Assign(bench::NumberedName("frame_", f).c_str());
            for (int o = 0; o < kObjectsPerFrame; ++o) {
                auto* rect = new DI20::CGActiveRectLevelObject();
                rect->SetID(bench::NumberedName("obj_", o).c_str());
                rect->SetOnClickEvents(
                    DI20::TRefPtr<DI20::CGEventArray>::Adopt(new DI20::CGEventArray).Get());
                for (int e = 0; e < 2; ++e) {
                    DI20::CGEvent* event = DI20::CGEvent::CreateEvent(DI20::EGLEID_CmdEvent);
                    rect->PeekOnClickEvents()->Append(event);
                    event->Release();
                }
                frame->AddChild(rect);
                rect->Release();
            }
            root->AddChildFrame(frame);
            frame->Release();
        }
        root->Release();
        DI20::CGMemFile file(1 << 20, GENERIC_READ | GENERIC_WRITE);
        level->WriteLevelDataToFile(file, nullptr, nullptr);
        std::vector<uint8_t> out(file.GetData(), file.GetData() + file.GetSize(false));
        level->CleanUp();
        level->Release();
        return out;
    }();
    return bytes;
}

DI20::CGMemFile* MakeFile(const std::vector<uint8_t>& bytes) {
    auto* file = new DI20::CGMemFile(1 << 20, GENERIC_READ | GENERIC_WRITE);
    file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return file;
}

void BM_LevelLoad(benchmark::State& state) {
    const auto& bytes = LevelBytes();
    DI20::CGMemFile* file = MakeFile(bytes);
    auto* renderer = new DI20::CGERenderer();
    for (auto _ : state) {
        file->Seek(0, DI20::SEEK_ORIGIN_BEGIN);
        auto* level = new DI20::CGLevel();
        const bool ok = level->LoadFromFile(nullptr, *file, renderer, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(ok);
        level->CleanUp();
        level->Release();
    }
    renderer->Release();
    delete file;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.SetLabel("no floor: a plain figure");
    state.counters["objects/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrames * kObjectsPerFrame, benchmark::Counter::kIsRate);
}

void BM_RawRead(benchmark::State& state) {
    const auto& bytes = LevelBytes();
    DI20::CGMemFile* file = MakeFile(bytes);
    std::vector<uint8_t> out(bytes.size());
    for (auto _ : state) {
        file->Seek(0, DI20::SEEK_ORIGIN_BEGIN);
        benchmark::DoNotOptimize(file->Read(out.data(), static_cast<uint32_t>(out.size())));
    }
    delete file;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

} // namespace

BENCHMARK(BM_LevelLoad)->Name("LevelLoad")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Name("LevelLoad/RawRead")->Unit(benchmark::kMicrosecond);
