// A level read with a renderer on the null device: the reader enters the game's data folder
// through the renderer's host before it reads, and the level comes back whole.
#include "engine/core/mem_file.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "platform/files/win_constants.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/scene/one_object_level.h"

#include <vector>

using namespace DI20;

namespace {

class CLevelRenderTest : public rendertest::CRenderTest {};

std::vector<uint8_t> WriteSmallLevel() {
    auto* rect = new CGActiveRectLevelObject();
    rect->SetID(u"r");
    std::vector<uint8_t> bytes = scenefix::OneObjectLevelBytes(rect);
    rect->Release();
    return bytes;
}

} // namespace

TEST_P(CLevelRenderTest, ReadEntersTheDataFolder) {
    RegisterBaseObjectClasses();
    const auto bytes = WriteSmallLevel();
    CGERenderer* renderer = Create();
    ASSERT_NE(renderer, nullptr);
    const int before = m_host.CountCalls(rendertest::EHostCall::EnterDataFolder);
    CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    auto* level = new CGLevel();
    ASSERT_TRUE(level->LoadFromFile(nullptr, f, renderer, nullptr, nullptr, nullptr, nullptr));
    // Once for the level and once for the frame that loads its resources at once.
    EXPECT_GE(m_host.CountCalls(rendertest::EHostCall::EnterDataFolder) - before, 2);
    auto* active = level->GetActiveFrame();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetChildCount(), 1);
    EXPECT_FALSE(active->IsWaitingForLoading());
    auto* r = active->GetRenderer();
    EXPECT_EQ(r, renderer);
    if (r) r->Release();
    active->Release();
    level->CleanUp();
    level->Release();
}

INSTANTIATE_TEST_SUITE_P(Null, CLevelRenderTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
