// The cursor arbiter fed by the device: the device's cursor, while the device shows it, wins over
// the window's.
#include "platform/win/cursor_arbiter.h"
#include "tests/platform/gfx/gfx_test_support.h"

namespace gfxtest {
namespace {

TEST_P(GfxDevice, TheArbiterShowsTheDeviceCursorWhileTheDeviceShowsIt) {
    IDirect3DDevice9* device = dev.device;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);

    // Starting with no window cursor means any cursor that shows comes from the device.
    plat::SetWindowCursor(false, nullptr);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::None);
    // ShowCursor returns the previous visibility, FALSE here.
    EXPECT_EQ(device->ShowCursor(TRUE), FALSE);
    // Visibility alone is not enough: the device needs a cursor image first.
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::None) << "no cursor image yet";
    ASSERT_EQ(device->SetCursorProperties(0, 0, surface), D3D_OK);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::Device);
    // Even with a window cursor set, the visible device cursor keeps precedence.
    plat::SetWindowCursor(true, nullptr);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::Device);
    // Hiding the device cursor hands control back to the window's cursor.
    EXPECT_EQ(device->ShowCursor(FALSE), TRUE);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::Window);
    // Hiding the window cursor as well leaves no cursor at all.
    plat::ShowWindowCursor(false);
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::None);
    plat::ShowWindowCursor(true);
    device->ShowCursor(TRUE);
    // A hot spot at x = 16 lies outside the 16-wide image, so it is refused.
    EXPECT_EQ(device->SetCursorProperties(16, 0, surface), D3DERR_INVALIDCALL) << "hot spot outside";

    // The device's cursor goes with the device.
    surface->Release();
    texture->Release();
    // Releasing the device drops its cursor, and the window's cursor shows again.
    dev.Release();
    EXPECT_EQ(plat::GetCursorSource(), plat::CursorSource::Window);
    plat::SetWindowCursor(false, nullptr);
}

} // namespace
} // namespace gfxtest
