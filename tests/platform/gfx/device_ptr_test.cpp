// The owning device pointer: each way of dropping what it holds releases exactly one reference, a
// move hands the reference on without releasing it, and a default-pool resource held by one is
// gone when its scope ends early, so the device resets.
#include "platform/gfx/device_ptr.h"

#include <utility>

#include "tests/platform/gfx/gfx_test_support.h"

namespace gfxtest {
namespace {

using plat::TDevicePtr;

// The object's reference count, read by adding one and dropping it again.
ULONG Count(IDirect3DResource9* object) {
    object->AddRef();
    return object->Release();
}

class GfxDevicePtr : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(MakeDevice(GfxBackendKind::Null, 64, 32, &m_dev), D3D_OK); }

    // A new texture of the pool into the pointer's creation slot.
    HRESULT MakeTexture(TDevicePtr<IDirect3DTexture9>& slot, D3DPOOL pool = D3DPOOL_MANAGED) {
        return m_dev.device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, pool, slot.Out(), nullptr);
    }

    Device m_dev;
};

// Each case drops the held texture one way; an outside reference shows how many the drop took.
TEST_F(GfxDevicePtr, EveryWayOfDroppingReleasesOneReference) {
    using Ptr = TDevicePtr<IDirect3DTexture9>;
    struct Case {
        const char* name;
        void (*drop)(Ptr& held, Ptr& other); // `other` holds a second texture the case may take over
    };
    const Case cases[] = {
        {"assigned null", [](Ptr& held, Ptr&) { held = nullptr; }},
        {"reset to empty", [](Ptr& held, Ptr&) { held.Reset(); }},
        {"reset to another", [](Ptr& held, Ptr& other) { held.Reset(other.Detach()); }},
        {"moved over", [](Ptr& held, Ptr& other) { held = std::move(other); }},
        {"slot reused", [](Ptr& held, Ptr&) { (void)held.Out(); }},
        {"destroyed", [](Ptr& held, Ptr&) { Ptr gone = std::move(held); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDevicePtr<IDirect3DTexture9> held;
        TDevicePtr<IDirect3DTexture9> other;
        ASSERT_EQ(MakeTexture(held), D3D_OK);
        ASSERT_EQ(MakeTexture(other), D3D_OK);
        IDirect3DTexture9* watched = held;
        watched->AddRef();
        ASSERT_EQ(Count(watched), 2u);
        c.drop(held, other);
        EXPECT_EQ(Count(watched), 1u);
        EXPECT_TRUE(held == nullptr || held != watched);
        watched->Release();
    }
}

TEST_F(GfxDevicePtr, MovingAndDetachingHandTheReferenceOn) {
    TDevicePtr<IDirect3DTexture9> first;
    ASSERT_EQ(MakeTexture(first), D3D_OK);
    IDirect3DTexture9* raw = first;
    TDevicePtr<IDirect3DTexture9> second(std::move(first));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, raw);
    EXPECT_EQ(Count(raw), 1u);
    IDirect3DTexture9* detached = second.Detach();
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(Count(detached), 1u);
    detached->Release();
}

// The device refuses a reset while a default-pool resource lives: a pointer left by an early
// return must not keep one alive.
TEST_F(GfxDevicePtr, AnEarlyReturnLeavesNoDefaultPoolResourceBehind) {
    const auto makeAndGiveUp = [this]() -> bool {
        TDevicePtr<IDirect3DTexture9> texture;
        TDevicePtr<IDirect3DVertexBuffer9> buffer;
        if (FAILED(MakeTexture(texture, D3DPOOL_DEFAULT))) return false;
        if (FAILED(m_dev.device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, buffer.Out(),
                                                    nullptr))) {
            return false;
        }
        return texture != nullptr && buffer != nullptr; // both made, both given up
    };
    ASSERT_TRUE(makeAndGiveUp());
    D3DPRESENT_PARAMETERS params = WindowedParams(64, 32);
    EXPECT_EQ(m_dev.device->Reset(&params), D3D_OK);
}

} // namespace
} // namespace gfxtest
