/*
 * Caches compiled D3DX effects by file name in an array kept sorted by exact 16-bit comparison, so
 * every lookup is a binary search. GetMaterialFx either returns a cached effect with one more
 * reference, or reads and compiles the file and inserts the result where the search said it
 * belongs. Each entry holds one reference of its own, and FreeUnused drops entries that nobody
 * else holds. A pure-resource release tells each effect the device is lost and empties the cache,
 * so effects are compiled again when next requested. The renderer creates the manager on its first
 * GetEffect call.
 */
#include "engine/render/effect_cache.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/cg_string.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/utf_convert.h"
#include "engine/render/renderer.h"
#include "platform/files/win_constants.h"
#include "platform/gfx/device_ptr.h"
#include "platform/gfx/dx_texts.h"

#include <string>

namespace DI20 {

namespace {

// Exact comparison by 16-bit units.
int32_t CompareNames(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        // The first differing unit decides the order. A name that is a prefix of another sorts
        // first because its terminating 0 is smaller.
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
}

} // namespace

CFxManager::CFxManager() {
    m_arrEntries.SetGrowStep(16);
}

SFxEntry::~SFxEntry() {
    FreeWideString(szName);
}

int32_t CFxManager::Find(const char16_t* szName) const {
    int32_t lo = 0;
    int32_t hi = static_cast<int32_t>(m_arrEntries.GetCount()) - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        const int32_t c = CompareNames(m_arrEntries.GetAt(static_cast<uint32_t>(mid))->szName, szName);
        if (c == 0) return mid;
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // The result is never negative when found. When not found it is -(insertion point) - 1: an
    // empty array gives -1, and GetMaterialFx turns that back into slot 0.
    return -lo - 1;
}

ID3DXEffect* CFxManager::GetMaterialFx(const char16_t* szFileName, IDirect3DDevice9* pDevice) {
    if (szFileName == nullptr || pDevice == nullptr) return nullptr;
    const int32_t found = Find(szFileName);
    if (found >= 0) {
        ID3DXEffect* pEffect = m_arrEntries.GetAt(static_cast<uint32_t>(found))->pEffect;
        // On a cache hit the caller gets a reference of its own and must release it.
        pEffect->AddRef();
        return pEffect;
    }

    CGDiskFile file(FILE_SHARE_READ);
    OpenDataFile(file, szFileName);
    CGByteBuffer data;
    // A file that failed to open shows up as !IsOpen and is logged the same way as a failed read.
    if (!file.IsOpen() || !file.ReadAll(data)) {
        WriteLog(u"CFxManager::GetMaterialFx() ->> FAILED: [%s]", szFileName);
        return nullptr;
    }
    file.Close();

    plat::TDevicePtr<ID3DXEffect> pEffect;
    plat::TDevicePtr<ID3DXBuffer> pErrors;
    const HRESULT hr = D3DXCreateEffect(pDevice, data.GetData(), data.GetSize(), nullptr, nullptr, 0, nullptr,
                                        pEffect.Out(), pErrors.Out(), szFileName);
    // Compiler messages are logged even when compilation succeeded, so warnings also reach the
    // log.
    if (pErrors != nullptr) {
        const char* szText = static_cast<const char*>(pErrors->GetBufferPointer());
        if (szText != nullptr && szText[0] != '\0') {
            const std::u16string text = Utf8ToUtf16(std::string_view(szText));
            WriteLog(u"CFxManager::GetMaterialFx() ->> failed: %s", text.c_str());
        }
    }
    if (SUCCEEDED(hr) && pEffect != nullptr) {
        char16_t* szName = DuplicateWideString(szFileName);
        if (szName == nullptr) return pEffect.Detach(); // not cached: the caller gets the only reference
        SFxEntry* pEntry = new SFxEntry(pEffect, szName);
        pEffect->AddRef(); // the entry's reference; the caller gets the one made
        // The insertion slot comes from the failed search earlier in this call, which keeps the
        // array sorted.
        if (!m_arrEntries.InsertAt(static_cast<uint32_t>(-found - 1), pEntry)) delete pEntry;
        return pEffect.Detach();
    }
    WriteLog(u"CFxManager::GetMaterialFx() ->> failed: hr = %s", DXGetErrorString(hr));
    WriteLog(u"CFxManager::GetMaterialFx() ->> hr = %s", DXGetErrorDescription(hr));
    return nullptr;
}

void CFxManager::FreeUnused() {
    // The loop walks backwards so that DeleteAt never shifts an entry that has not been visited
    // yet.
    for (uint32_t i = m_arrEntries.GetCount(); i-- > 0;) {
        ID3DXEffect* pEffect = m_arrEntries.GetAt(i)->pEffect;
        if (pEffect != nullptr) {
            // Release returns the count after the decrement, so 2 or more means someone besides
            // the entry holds the effect. If only the entry holds it, AddRef gives 2 and Release
            // returns 1, so the entry is deleted.
            pEffect->AddRef();
            if (pEffect->Release() >= 2) continue;
        }
        m_arrEntries.DeleteAt(i);
    }
}

void CFxManager::OnCreateResources(int32_t nResType) {
    if (nResType != nEDXRT_Pure) return;
    for (uint32_t i = 0; i < m_arrEntries.GetCount(); ++i) {
        ID3DXEffect* pEffect = m_arrEntries.GetAt(i)->pEffect;
        if (pEffect != nullptr) pEffect->OnResetDevice();
    }
}

void CFxManager::OnReleaseResources(int32_t nResType) {
    if (nResType != nEDXRT_Pure) return;
    for (uint32_t i = m_arrEntries.GetCount(); i-- > 0;) {
        SFxEntry* pEntry = m_arrEntries.GetAt(i);
        if (pEntry->pEffect != nullptr) pEntry->pEffect->OnLostDevice();
        // The entries are not kept through a device reset: after this, Clear empties the array and
        // GetMaterialFx compiles each effect again.
        pEntry->pEffect = nullptr;
    }
    Clear();
}

void CFxManager::Clear() {
    while (m_arrEntries.GetCount() > 0)
        m_arrEntries.DeleteAt(m_arrEntries.GetCount() - 1);
}

// ---- The renderer's access ---------------------------------------------------------------------

ID3DXEffect* CGERenderer::GetEffect(const char16_t* szFileName) {
    if (m_pD3DDevice == nullptr || m_pCallback == nullptr) return nullptr;
    EnterShaderFolder();
    // The manager is created the first time an effect is requested with both a device and a
    // callback present.
    if (m_pFxManager == nullptr) m_pFxManager = new CFxManager();
    return m_pFxManager->GetMaterialFx(szFileName, m_pD3DDevice);
}

} // namespace DI20
