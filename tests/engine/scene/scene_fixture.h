// What the scene suites share: a fake GUI manager that records the system-command calls and answers
// texts from a string table, a temporary folder with the engine log in it, a bare renderer for the
// readers, and writers and readers of whole levels in memory.
#pragma once

#include "engine/core/engine_log.h"
#include "engine/core/mem_file.h"
#include "engine/core/ref_counter.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "engine/objects/level_object.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/scene_clients.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/support/log_capture.h"
#include "tests/fixtures/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace scenetest {

class CFakeGUIManager : public DI20::IGUIManager3 {
public:
    CFakeGUIManager() { m_pTable = new DI20::CStrLocTable(); }
    const char16_t* GetLocString(const char16_t* key) override {
        const char16_t* s = key ? m_pTable->GetString(key) : nullptr;
        return s ? s : key;
    }
    const char16_t* FindLocString(const char16_t* key) override {
        return key ? m_pTable->GetString(key) : nullptr;
    }
    int32_t GetLocInt(const char16_t* key) override { return key ? m_pTable->GetInt(key, 0) : 0; }
    // The font given for the alias with a new reference, or null.
    DI20::CGImgFontR* GetFont(const char16_t* alias) override {
        auto it = alias ? m_fonts.find(alias) : m_fonts.end();
        if (it == m_fonts.end()) return nullptr;
        it->second->AddRef();
        return it->second.Get();
    }
    // Holds font under alias (null drops it), "Font_system" included.
    void SetFont(const char16_t* alias, DI20::CGImgFontR* font) {
        if (font)
            m_fonts[alias] = DI20::TRefPtr<DI20::CGImgFontR>(font);
        else
            m_fonts.erase(alias);
    }
    void OnSysCommandEnabled(const char16_t* id) override { calls.push_back(u"+" + std::u16string(id)); }
    void OnSysCommandDisabled(const char16_t* id) override { calls.push_back(u"-" + std::u16string(id)); }
    bool OnChanelData(DI20::CGChanelData* packet, const char16_t* channelId) override {
        (void)channelId;
        ++packets;
        return packet != nullptr;
    }

    DI20::CStrLocTable* m_pTable;
    std::map<std::u16string, DI20::TRefPtr<DI20::CGImgFontR>> m_fonts;
    std::vector<std::u16string> calls;
    int packets = 0;

protected:
    ~CFakeGUIManager() override { m_pTable->Release(); }
};

// A frame listener that records the codes it hears.
class CListener : public DI20::IGCmdListener {
public:
    void OnCmd(int32_t code, void* argument) override {
        (void)argument;
        codes.push_back(code);
    }
    std::vector<int32_t> codes;
};

// A fresh temporary folder with the log "scene.log" in it; base object classes registered.
class CSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = m_temp.Make("scene");
        ASSERT_FALSE(m_folder.empty());
        const std::u16string folder = DI20::Utf8ToUtf16(m_folder);
        DI20::SetLogFolder(folder.c_str());
        ASSERT_TRUE(DI20::OpenLogFile(u"scene.log", true));
        DI20::RegisterBaseObjectClasses();
        m_renderer = DI20::TRefPtr<DI20::CGERenderer>::Adopt(new DI20::CGERenderer());
        m_gui = DI20::TRefPtr<CFakeGUIManager>::Adopt(new CFakeGUIManager());
    }
    void TearDown() override {
        m_gui.Reset();
        m_renderer.Reset();
        DI20::ShutdownLog();
        m_temp.Remove();
    }

    // True when the log holds the text.
    bool LogHas(const std::u16string& text) {
        return testsupport::ReadEngineLog(m_folder + "/scene.log").find(text) != std::u16string::npos;
    }

    std::vector<uint8_t> Write(DI20::CGLevel& level, DI20::LoadProgressCallback cb = nullptr,
                               void* data = nullptr, bool* ok = nullptr) {
        DI20::CGMemFile f(4096, GENERIC_READ | GENERIC_WRITE);
        const bool written = level.WriteLevelDataToFile(f, cb, data);
        if (ok) {
            *ok = written;
        } else {
            EXPECT_TRUE(written);
        }
        return std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetSize(false));
    }

    // Reads bytes into a new level; null when the read fails (the level released).
    DI20::TRefPtr<DI20::CGLevel> Read(const std::vector<uint8_t>& bytes,
                                      DI20::LoadProgressCallback cb = nullptr, void* data = nullptr) {
        DI20::CGMemFile f(4096, GENERIC_READ | GENERIC_WRITE);
        if (!bytes.empty()) f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        f.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
        auto level = DI20::TRefPtr<DI20::CGLevel>::Adopt(new DI20::CGLevel());
        if (!level->LoadFromFile(m_gui.Get(), f, m_renderer.Get(), nullptr, nullptr, cb, data)) {
            level->CleanUp();
            return {};
        }
        return level;
    }

    testsupport::CTempFolder m_temp;
    std::string m_folder;
    DI20::TRefPtr<DI20::CGERenderer> m_renderer;
    DI20::TRefPtr<CFakeGUIManager> m_gui;
};

// Releases a level after taking it apart.
inline void Dispose(DI20::TRefPtr<DI20::CGLevel>& level) {
    if (level) level->CleanUp();
    level.Reset();
}

// A frame of that name with the class's own defaults (resources loaded on demand).
inline DI20::TRefPtr<DI20::CGLevelFrame> NewFrame(const char16_t* name) {
    auto f = DI20::TRefPtr<DI20::CGLevelFrame>::Adopt(new DI20::CGLevelFrame());
    f->m_strName.Assign(name);
    return f;
}

} // namespace scenetest
