// A window file holding one control of each basic child class, loaded by the manager and written
// again to the same bytes.
#include "engine/core/disk_file.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_handler.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using guitest::TOwned;

namespace {

// The device fixture gives the renderer and root folder the manager binds to, one run per backend
// value.
class CWndClassesTest : public guitest::CGuiDeviceTest {};

TEST_P(CWndClassesTest, EveryBasicClassLoadsAndWritesBackAlike) {
    // Each id must create a control through CreateGUIControl, and the loaded control must report
    // it as its class id.
    static constexpr int32_t kClasses[] = {1, 3, 4, 5, 9, 11, 12, 13, 15, 17, 21, 27, 29, 30};
    TOwned<CGUIWnd3> wnd(new CGUIWnd3);
    wnd->SetID(u"w");
    std::vector<std::u16string> paths;
    std::vector<std::vector<uint8_t>> childBytes;
    for (int32_t id : kClasses) {
        CGUIControl3* c = CreateGUIControl(id);
        ASSERT_NE(c, nullptr) << id;
        // Children are named "ca", "cb" and so on by index, and found later under "w\" plus that
        // name.
        const std::u16string name = u"c" + std::u16string(1, char16_t(u'a' + paths.size()));
        c->SetID(name.c_str());
        // Distinct depths in the order the load sorts them, so the written order is kept.
        c->SetPos(CGVec3{float(id), float(-id), -0.01f * float(paths.size())});
        wnd->AddChild(c);
        // Each child's bytes are saved before the load so they can be compared with the loaded
        // copy.
        childBytes.push_back(guitest::SaveControlBytes(c));
        c->Release();
        paths.push_back(u"w\\" + name);
    }
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(wnd.get());
    CGUIManager3* manager = new CGUIManager3;
    // The root path is widened one char at a time to the UTF-16 form Bind takes.
    const std::u16string folder(m_strRoot.begin(), m_strRoot.end());
    ASSERT_TRUE(manager->Bind(m_pRenderer, nullptr, folder.c_str()));
    {
        // The file object ends with this scope, before LoadWnd opens the same name.
        CGDiskFile out(0);
        ASSERT_TRUE(out.Create(u"wnd_classes.wnd", GENERIC_WRITE));
        out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    CGUIWndHandler3 handler;
    ASSERT_TRUE(manager->LoadWnd(0, u"wnd_classes.wnd", &handler));
    for (size_t i = 0; i < paths.size(); ++i) {
        TRefPtr<CGUIControl3> found =
            TRefPtr<CGUIControl3>::Adopt(manager->FindControl(paths[i].c_str(), nullptr));
        ASSERT_TRUE(found) << kClasses[i];
        EXPECT_EQ(found->GetCLSID(), kClasses[i]);
    }
    TRefPtr<CGUIControl3> loaded = TRefPtr<CGUIControl3>::Adopt(manager->FindControl(u"w", nullptr));
    ASSERT_TRUE(loaded);
    // The whole window writes back byte-identically, and so does each child.
    EXPECT_EQ(guitest::SaveControlBytes(loaded.Get()), bytes);
    for (size_t i = 0; i < paths.size(); ++i) {
        TRefPtr<CGUIControl3> found =
            TRefPtr<CGUIControl3>::Adopt(manager->FindControl(paths[i].c_str(), nullptr));
        EXPECT_EQ(guitest::SaveControlBytes(found.Get()), childBytes[i]) << kClasses[i];
    }
    // Teardown detaches the handler, cleans up the manager, then drops the test's reference to it.
    handler.Detach();
    manager->CleanUp();
    manager->Release();
}

// Only the Null backend runs, named through BackendName.
INSTANTIATE_TEST_SUITE_P(Null, CWndClassesTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);

} // namespace
