#include "tests/engine/render/test_render_host.h"

#include "engine/core/engine_log.h"
#include "engine/core/folders.h"
#include "engine/core/utf_convert.h"
#include "platform/win/messages.h"
#include "platform/win/paths.h"
#include "platform/win/wait_clock.h"
#include "platform/win/win_user.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace rendertest {
namespace {

HWND g_glWindow = nullptr;

class WindowsEnvironment : public testing::Environment {
public:
    void TearDown() override {
        plat::DestroyWindowRecord(g_glWindow);
        g_glWindow = nullptr;
    }
};

testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new WindowsEnvironment);

void CollectGfxLog(void* user, const char* line) {
    static_cast<std::vector<std::string>*>(user)->emplace_back(line);
}

void RecordAcquire() {
    ++VideoHookRecord().nAcquire;
}
void RecordRelease() {
    ++VideoHookRecord().nRelease;
}
void RecordUpdate(float fDelta) {
    VideoHookRecord().arrUpdates.push_back(fDelta);
}

bool EnterFolder(const std::string& path, bool remember) {
    return DI20::SetCurrentFolder(DI20::Utf8ToUtf16(path).c_str(), remember);
}

} // namespace

std::string HostCallText(const SHostCall& call) {
    switch (call.eCall) {
        case EHostCall::EnterShaderFolder:
            return "EnterShaderFolder";
        case EHostCall::EnterDataFolder:
            return "EnterDataFolder";
        case EHostCall::OnFreeResources:
            return "OnFreeResources(" + std::to_string(call.nResType) + ")";
        case EHostCall::OnRecreateResources:
            return "OnRecreateResources(" + std::to_string(call.nResType) + ")";
        case EHostCall::SetDefaultRenderStates:
            return "SetDefaultRenderStates";
        case EHostCall::FillDisplaySettings:
            return "FillDisplaySettings";
        case EHostCall::GetCursorResourceID:
            return "GetCursorResourceID";
        case EHostCall::OverrideClientSize:
            return "OverrideClientSize";
    }
    return "?";
}

// ---- The host ----------------------------------------------------------------------------------

void CTestRenderHost::Record(EHostCall eCall, int32_t nResType) {
    m_arrCalls.push_back(SHostCall{eCall, nResType, plat::GetGfxCalls().size()});
    if (m_fnOnCall) m_fnOnCall(eCall, nResType);
}

int CTestRenderHost::CountCalls(EHostCall eCall, int32_t nResType) const {
    return static_cast<int>(std::count_if(m_arrCalls.begin(), m_arrCalls.end(), [&](const SHostCall& call) {
        return call.eCall == eCall && (nResType < 0 || call.nResType == nResType);
    }));
}

std::vector<std::string> CTestRenderHost::CallTexts(size_t from) const {
    std::vector<std::string> texts;
    for (size_t i = from; i < m_arrCalls.size(); ++i)
        texts.push_back(HostCallText(m_arrCalls[i]));
    return texts;
}

bool CTestRenderHost::EnterShaderFolder(bool blWindowed) {
    Record(EHostCall::EnterShaderFolder, 0);
    bool done = EnterFolder(m_strShaderFolder, true);
    if (!blWindowed) done = DI20::SetCurrentFolder(u".\\full_hd\\", false);
    return done;
}

bool CTestRenderHost::EnterDataFolder() {
    Record(EHostCall::EnterDataFolder, 0);
    return EnterFolder(m_strDataFolder, true);
}

void CTestRenderHost::OnFreeResources(DI20::CGERenderer* pRenderer, int32_t nResType) {
    (void)pRenderer;
    Record(EHostCall::OnFreeResources, nResType);
}

void CTestRenderHost::OnRecreateResources(DI20::CGERenderer* pRenderer, int32_t nResType) {
    (void)pRenderer;
    Record(EHostCall::OnRecreateResources, nResType);
}

void CTestRenderHost::SetDefaultRenderStates(DI20::CGERenderer* pRenderer) {
    Record(EHostCall::SetDefaultRenderStates, 0);
    if (pRenderer == nullptr) return;
    if (IDirect3DDevice9* device = pRenderer->m_pD3DDevice) {
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    }
    DI20::CGERDisplaySettings settings;
    pRenderer->GetDisplaySettings(&settings);
    const float width = static_cast<float>(settings.m_nClientWidth);
    const float height = static_cast<float>(settings.m_nClientHeight);
    // A client narrower than the widest layout is centred on it.
    const float shift = settings.m_nClientWidth < settings.m_nMaxClientWidth
                            ? static_cast<float>(settings.m_nClientWidth - settings.m_nMaxClientWidth) * 0.5f
                            : 0.0f;
    DI20::CGMatrix view;
    view.SetTranslation(shift, 0.0f, 0.0f);
    pRenderer->SetViewMatrix(view);
    DI20::CGMatrix projection;
    projection.SetOrthoOffCenter(0.0f, 0.0f, width, height, -1000.0f, 1000.0f);
    pRenderer->SetProjectionMatrix(projection);
    pRenderer->TrimTextureMemory();
}

void CTestRenderHost::FillDisplaySettings(DI20::CGERenderer* pRenderer,
                                          DI20::CGERDisplaySettings* pSettings) {
    Record(EHostCall::FillDisplaySettings, 0);
    if (pSettings == nullptr) return;
    DI20::CGERDisplaySettings& s = *pSettings;
    const HWND window = pRenderer != nullptr ? pRenderer->m_hWnd : nullptr;
    const SIZE screen = pRenderer != nullptr ? pRenderer->m_sDesktopSize : SIZE{0, 0};
    s.m_dwWindowedStyle = static_cast<uint32_t>(GetWindowLongW(window, GWL_STYLE));
    s.m_nWindowedClientWidth = 1366;
    s.m_nWindowedClientHeight = 768;
    s.m_nFullScreenWidth = 0;
    s.m_nFullScreenHeight = 0;
    s.m_blFitClientToScreen = true;
    s.m_nMinClientWidth = 1024;
    s.m_nMinClientHeight = 768;
    s.m_nMaxClientWidth = 1366;
    s.m_nMaxClientHeight = 768;
    s.m_fmtBackBuffer = D3DFMT_A8R8G8B8;
    s.m_fmtDepthStencil = D3DFMT_D32;
    s.m_fmtTexture = D3DFMT_A8R8G8B8;
    s.m_poolTexture = D3DPOOL_MANAGED;
    s.m_nBufferCount = 2;
    s.m_blWindowed = m_blWindowedSetting && screen.cx > 1024 && screen.cy > 768;
    s.m_blWideScreenCorrection = false;
    s.m_blWideDesktop =
        DI20::TruncToInt32(static_cast<double>(screen.cx) * 10000.0 / static_cast<double>(screen.cy)) > 17786;
    s.m_blCustomMouseCursor = m_blCustomCursorSetting;
    s.m_nAdapter = 0;
    s.m_dwMinVertexShaderVersion = 0xFFFE0200u;
    if (m_fnAdjustSettings) m_fnAdjustSettings(s);
}

int32_t CTestRenderHost::GetCursorResourceID(const char16_t* szCursorName, const char16_t* szFileName) {
    (void)szFileName;
    Record(EHostCall::GetCursorResourceID, 0);
    if (szCursorName == nullptr) return 0;
    static const struct {
        const char16_t* name;
        int32_t id;
    } kIds[] = {{u"default", 147},     {u"penalty", 148}, {u"action", 149}, {u"hand", 150},
                {u"drag_object", 150}, {u"forward", 151}, {u"back", 152},   {u"left", 153},
                {u"right", 154},       {u"up", 155},      {u"down", 156},   {u"lupa", 157},
                {u"eye", 158}};
    const std::u16string name(szCursorName);
    for (const auto& entry : kIds) {
        if (name == entry.name) return entry.id;
    }
    return 0;
}

bool CTestRenderHost::OverrideClientSize(int32_t* pnWidth, int32_t* pnHeight) {
    Record(EHostCall::OverrideClientSize, 0);
    if (!m_blOverrideClientSize) return false;
    *pnWidth = m_nOverrideWidth;
    *pnHeight = m_nOverrideHeight;
    return true;
}

// ---- Video hook stand-in -----------------------------------------------------------------------

SVideoHookRecord& VideoHookRecord() {
    static SVideoHookRecord record;
    return record;
}

void InstallRecordingVideoHook() {
    VideoHookRecord() = SVideoHookRecord{};
    const DI20::SGERVideoHook hook = {RecordAcquire, RecordRelease, RecordUpdate};
    DI20::SetRendererVideoHook(&hook);
}

HWND SharedGlWindow() {
    if (g_glWindow == nullptr) g_glWindow = plat::CreateSdlWindow("render tests", 320, 200);
    return g_glWindow;
}

std::string BackendName(const testing::TestParamInfo<GfxBackendKind>& info) {
    return info.param == GfxBackendKind::Null ? "Null" : "GL";
}

// ---- Fixture -----------------------------------------------------------------------------------

void CRenderTest::SetUp() {
    m_strSavedFolder = plat::GetCurrentFolder();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/zarvo_render_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_strRoot = std::filesystem::canonical(pattern).string();
    std::filesystem::create_directories(m_strRoot + "/shaders/full_hd");
    std::filesystem::create_directories(m_strRoot + "/data");
    m_host.m_strShaderFolder = m_strRoot + "/shaders";
    m_host.m_strDataFolder = m_strRoot + "/data";
    DI20::SetLogFolder(DI20::Utf8ToUtf16(m_strRoot).c_str());
    ASSERT_TRUE(DI20::OpenLogFile(u"render.log", true));

    plat::ResetGfxHooks();
    plat::SetGfxBackend(GetParam());
    plat::SetGfxLogSink(CollectGfxLog, &m_arrGfxLog);
    plat::SetManualClock(true, 100000);
    plat::ClearMessageQueue();
    SetDisplay(1920, 1080);
    InstallRecordingVideoHook();

    if (IsGl()) {
        m_hWnd = SharedGlWindow();
    } else {
        m_hHeadless = plat::CreateHeadlessWindow(640, 480);
        m_hWnd = m_hHeadless;
    }
    ASSERT_NE(m_hWnd, nullptr);
    SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    plat::SetGfxRecording(true);
    plat::ClearGfxCalls();
}

void CRenderTest::TearDown() {
    if (m_pRenderer != nullptr) m_pRenderer->Release();
    m_pRenderer = nullptr;
    plat::SetGfxRecording(false);
    plat::ClearGfxCalls();
    plat::ResetGfxHooks();
    plat::SetGfxLogSink(nullptr, nullptr);
    plat::SetGfxBackend(GfxBackendKind::Default);
    plat::SetScreenOverride(nullptr);
    plat::SetManualClock(false, 0);
    plat::ClearMessageQueue();
    DI20::SetRendererVideoHook(nullptr);
    plat::DestroyWindowRecord(m_hHeadless);
    m_hHeadless = nullptr;
    DI20::ShutdownLog();
    DI20::SetCurrentFolder(DI20::Utf8ToUtf16(m_strSavedFolder).c_str(), true);
    std::error_code ignored;
    if (!m_strRoot.empty()) std::filesystem::remove_all(m_strRoot, ignored);
}

void CRenderTest::SetDisplay(int width, int height) {
    plat::ScreenOverride screen;
    screen.width = width;
    screen.height = height;
    screen.workArea = RECT{0, 0, width, height - 40};
    plat::SetScreenOverride(&screen);
    const D3DDISPLAYMODE desktop = {static_cast<UINT>(width), static_cast<UINT>(height), 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes = {desktop};
    for (const D3DDISPLAYMODE& mode :
         {D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8}, D3DDISPLAYMODE{1280, 1024, 60, D3DFMT_X8R8G8B8},
          D3DDISPLAYMODE{1366, 768, 60, D3DFMT_X8R8G8B8}, D3DDISPLAYMODE{1920, 1080, 60, D3DFMT_X8R8G8B8}}) {
        if (mode.Width != desktop.Width || mode.Height != desktop.Height) modes.push_back(mode);
    }
    plat::SetDisplayModes(desktop, modes.data(), static_cast<UINT>(modes.size()));
}

DI20::CGERenderer* CRenderTest::Create() {
    if (m_pRenderer != nullptr) m_pRenderer->Release();
    m_pRenderer = DI20::GERender_CreateGERenderer(&m_host, nullptr, m_hWnd);
    return m_pRenderer;
}

void CRenderTest::RestartLog() {
    ASSERT_TRUE(DI20::OpenLogFile(u"render.log", true));
}

std::vector<std::string> CRenderTest::LogLines() const {
    std::ifstream in(m_strRoot + "/render.log", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text;
    for (size_t i = 2; i + 1 < raw.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                             (static_cast<unsigned char>(raw[i + 1]) << 8)));
    }
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(u"\r\n", start);
        if (end == std::u16string::npos) break;
        std::u16string line = text.substr(start, end - start);
        line.erase(0, line.find_first_not_of(u'\t') == std::u16string::npos ? line.size()
                                                                            : line.find_first_not_of(u'\t'));
        lines.push_back(DI20::Utf16ToUtf8(line));
        start = end + 2;
    }
    return lines;
}

bool CRenderTest::LogHas(const std::string& line) const {
    return LogFind(line) >= 0;
}

int CRenderTest::LogCount(const std::string& line) const {
    const std::vector<std::string> lines = LogLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

int CRenderTest::LogFind(const std::string& line, int from) const {
    const std::vector<std::string> lines = LogLines();
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < lines.size(); ++i) {
        if (lines[i] == line) return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string> CRenderTest::Timeline(size_t from) const {
    const std::vector<plat::GfxCall>& calls = plat::GetGfxCalls();
    std::vector<std::string> timeline;
    size_t hostIndex = 0;
    const std::vector<SHostCall>& host = m_host.m_arrCalls;
    for (size_t i = 0; i <= calls.size(); ++i) {
        while (hostIndex < host.size() && host[hostIndex].nGfxCallIndex <= i) {
            if (host[hostIndex].nGfxCallIndex >= from)
                timeline.push_back("host:" + HostCallText(host[hostIndex]));
            ++hostIndex;
        }
        if (i < calls.size() && i >= from) timeline.push_back(calls[i].Text());
    }
    return timeline;
}

std::vector<double> CRenderTest::CreatedIds(const std::string& call) const {
    std::vector<double> ids;
    for (const plat::GfxCall& recorded : plat::GetGfxCalls()) {
        if (recorded.name != call || FAILED(recorded.result) || recorded.args.empty()) continue;
        ids.push_back(recorded.args.back());
    }
    return ids;
}

} // namespace rendertest
