#include "tests/engine/render/sprite_anim_stand_in.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/disk_file.h"
#include "engine/core/utf_convert.h"
#include "engine/render/renderer.h"
#include "platform/files/win_constants.h"

#include <cstdlib>

namespace rendertest {

DI20::CRefCounter* CStandInSpriteServices::LoadSpriteAnimationFile(const char16_t* szFileName,
                                                                   DI20::CGERenderer* pRenderer) {
    // A null name or renderer returns before Record, so such calls never show up in m_arrCalls or
    // the timeline.
    if (szFileName == nullptr || pRenderer == nullptr) return nullptr;
    Record("Load(" + DI20::Utf16ToUtf8(szFileName) + ")");
    DI20::CGDiskFile file(FILE_SHARE_READ);
    // A file that cannot be opened still leaves its Load(...) record behind, then yields null.
    if (!file.Open(szFileName, GENERIC_READ, true)) return nullptr;
    // The buffer is zeroed and only 8 bytes are read, so the text always ends in a terminator.
    // strtoul in base 16 stops at the first non-hex character, so "FF00FF00" followed by a line
    // break reads as 0xFF00FF00. A file with no leading hex digit yields colour 0.
    char text[16] = {};
    file.Read(text, 8);
    return new CStandInAnimation(static_cast<uint32_t>(std::strtoul(text, nullptr, 16)));
}

void CStandInSpriteServices::SetSpriteAnimationFiltered(DI20::CRefCounter* pAnimation, bool blFiltered) {
    Record(std::string("Filtered(") + (blFiltered ? "1" : "0") + ")");
    // Every handle passed in must be one this class created, since it is cast without a check.
    static_cast<CStandInAnimation*>(pAnimation)->m_blFiltered = blFiltered;
}

// The handle is ignored. Every call writes the same rect and returns true.
bool CStandInSpriteServices::GetSpriteAnimationRect(DI20::CGRect* pOut, DI20::CRefCounter*) {
    Record("Rect");
    *pOut = DI20::CGRect{0.0f, 0.0f, 4.0f, 4.0f, 0.0f};
    return true;
}

void CStandInSpriteServices::DrawSpriteAnimation(DI20::CRefCounter* pAnimation,
                                                 DI20::CGERenderer* pRenderer) {
    Record("Draw");
    auto* anim = static_cast<CStandInAnimation*>(pAnimation);
    // A call that is not ready, or has no device, is still recorded as "Draw" but draws nothing.
    if (!anim->m_blReady || pRenderer->PeekDevice() == nullptr) return;
    // A 4 x 4 quad of the colour at the world origin.
    pRenderer->ApplyFixedFunctionTransforms();
    pRenderer->DrawTexturedRect(nullptr, DI20::CGRect{0.0f, 0.0f, 4.0f, 4.0f, 0.0f}, anim->m_nColor, 0.0f,
                                0.0f, 1.0f, 1.0f);
}

bool CStandInSpriteServices::UpdateSpriteAnimation(DI20::CRefCounter* pAnimation, float fTimeStep,
                                                   void (*)(void*, int32_t), void*) {
    // std::to_string prints six decimals, so the first three characters of 0.5 give "0.5", and
    // 12.5 would give "12.". The marker callback and its data are never called.
    Record("Update(" + std::to_string(fTimeStep).substr(0, 3) + ")");
    static_cast<CStandInAnimation*>(pAnimation)->m_fTime += fTimeStep;
    return false;
}

void CStandInSpriteServices::SpriteAnimationOnRecreateResources(DI20::CRefCounter* pAnimation,
                                                                DI20::CGERenderer*, int32_t nResType) {
    Record("Recreate(" + std::to_string(nResType) + ")");
    static_cast<CStandInAnimation*>(pAnimation)->m_blReady = true;
}

void CStandInSpriteServices::SpriteAnimationOnFreeResources(DI20::CRefCounter* pAnimation, DI20::CGERenderer*,
                                                            int32_t nResType) {
    Record("Free(" + std::to_string(nResType) + ")");
    static_cast<CStandInAnimation*>(pAnimation)->m_blReady = false;
}

void CStandInSpriteServices::Record(const std::string& call) {
    m_arrCalls.push_back(call);
    // The timeline is optional. When it is set, it receives the same strings in the same order as
    // m_arrCalls.
    if (m_pTimeline != nullptr) m_pTimeline->push_back(call);
}

// Counts the recorded calls that begin with prefix. For example, Count("Load") counts every
// Load(...) whatever its file, and an empty prefix counts all calls.
int CStandInSpriteServices::Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& call : m_arrCalls)
        n += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
}

} // namespace rendertest
