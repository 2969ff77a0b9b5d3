// The game's own user files: the player profile (scrambled, a CRC-32 in front) and the saved screen
// state (the border window's control blocks) applied to the sample's border window.
#include "tests/fuzz/fuzz_target.h"

#include "engine/core/crc32.h"
#include "engine/core/mem_file.h"
#include "engine/gui/gui_control.h"
#include "engine/gui/gui_data_block.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "game/profiles/user_profile.h"
#include "platform/files/win_constants.h"
#include "tools/sampledata/sample_windows.h"

#include <memory>

using namespace DI20;

namespace {

constexpr uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;

} // namespace

// ---- Player profiles ----
// The input is the image after its CRC: the target puts the CRC in front and scrambles the whole,
// as the profile writer does, so the fuzzer reaches the record itself.

void FuzzSetUp_profiles() {}

int FuzzOne_profiles(const uint8_t* data, size_t size) {
    // One write, as the writer makes it: the scramble key restarts with every write call.
    const uint32_t crc = Crc32(data, static_cast<int32_t>(size));
    fuzz::Bytes image{static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8),
                      static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 24)};
    image.insert(image.end(), data, data + size);
    CGMemFile file(4096, kReadWrite);
    file.SetScrambled(true);
    file.WriteScrambleHeader();
    file.Write(image.data(), static_cast<uint32_t>(image.size()));
    file.Seek(0, FILE_BEGIN);
    file.DetectScrambleHeader();
    CUserProfile profile;
    profile.m_strFileName.Assign(u"fuzz.udt");
    if (profile.Deserialize(file)) {
        profile.FindOrAddSavedLevel(u"Level_Main.dat");
        profile.BuildImage();
    }
    profile.FreeLists();
    return 0;
}

void FuzzSeeds_profiles(fuzz::SeedList& seeds) {
    auto add = [&seeds](const CUserProfile& profile) {
        CGMemFile file(4096, kReadWrite);
        profile.Serialize(file);
        fuzz::Bytes image = fuzz::TakeBytes(file);
        if (image.size() >= 4) seeds.emplace_back(image.begin() + 4, image.end());
    };
    CUserProfile fresh;
    fresh.m_strName.Assign(u"Guest");
    add(fresh);
    CUserProfile played;
    played.m_strName.Assign(u"Ada");
    played.m_nMainStep = 3;
    played.m_nDifficulty = 2;
    played.m_blDifficultyNotChosen = false;
    played.m_dPlayTime = 1234.5;
    played.m_arrAchievementQueue.push_back({0x5u, 1.5f});
    played.m_arrAchievementQueue.push_back({0x80u, 0.0f});
    CSavedLevel* main = played.FindOrAddSavedLevel(u"Level_Main.dat");
    main->m_strStateFile.Assign(u"Ada_0001.sav");
    main->m_strGuiFile.Assign(u"Ada_0001.gui");
    played.m_blBonusChapter = true;
    played.FindOrAddSavedLevel(u"Level_Bonus.dat");
    played.m_blBonusChapter = false;
    played.m_strPendingStateFile.Assign(u"Ada_0002.sav");
    played.m_strPendingGuiFile.Assign(u"Ada_0002.gui");
    played.m_blMapUnlocked = true;
    add(played);
    played.FreeLists();
    fresh.FreeLists();
}

// ---- Saved screen states ----

namespace {

// The sample's in-game border window file, made once.
const fuzz::Bytes& BorderWindowBytes() {
    static const fuzz::Bytes border = [] {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        sampledata::BuildSampleWindows(files);
        for (auto& file : files)
            if (file.first == "wnd_border.wnd") return file.second;
        return fuzz::Bytes();
    }();
    return border;
}

// The border window, read anew for each input so that no state carries over.
CGUIWnd3* ReadBorderWindow() {
    const fuzz::Bytes& border = BorderWindowBytes();
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, border.data(), border.size());
    return fuzz::GuiManager()->ReadWnd(file, 0);
}

void CloseWindow(CGUIWnd3* wnd) {
    fuzz::GuiManager()->CloseWnd(wnd);
    wnd->Release();
}

} // namespace

void FuzzSetUp_guistate() {
    BorderWindowBytes();
    fuzz::GuiManager();
}

int FuzzOne_guistate(const uint8_t* data, size_t size) {
    CGUIWnd3* wnd = ReadBorderWindow();
    if (!wnd) return 0;
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    if (std::unique_ptr<CGUIControlDataBlock> block{ReadGUIDataBlock(file)}) {
        wnd->ApplyDataBlock(block.get());
        wnd->Update(0.05f);
        fuzz::DrawFrame([wnd](CGERenderer* renderer) { wnd->Render(renderer); });
        std::unique_ptr<CGUIControlDataBlock> again{wnd->CreateDataBlock()};
        CGMemFile out(4096, kReadWrite);
        if (again) again->Save(out);
    }
    CloseWindow(wnd);
    return 0;
}

void FuzzSeeds_guistate(fuzz::SeedList& seeds) {
    CGUIWnd3* wnd = ReadBorderWindow();
    if (!wnd) return;
    auto add = [&seeds, wnd] {
        std::unique_ptr<CGUIControlDataBlock> block{wnd->CreateDataBlock()};
        CGMemFile file(4096, kReadWrite);
        if (block && block->Save(file)) seeds.push_back(fuzz::TakeBytes(file));
    };
    add();
    // As the game leaves it on the hard level: the fill buttons do not recharge.
    for (const char16_t* name : {u"fillbtn_skip", u"fillbtn_hint"}) {
        if (CGUIControl3* control = fuzz::GuiManager()->FindControl(u"wnd_border\\container_right", name)) {
            control->ModifyGUIFlags(GUI_FLAG_WANT_TU, 0);
            control->Release();
        }
    }
    wnd->Update(0.5f);
    add();
    CloseWindow(wnd);
}
