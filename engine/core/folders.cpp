/*
 * Keeps the search-folder list and the remembered base folder in function-local statics built on
 * first use. SetCurrentFolder hands paths to the platform layer in UTF-8 and, when asked, reads
 * back the absolute current folder as the new base.
 */
#include "engine/core/folders.h"

#include "engine/core/cg_string.h"
#include "engine/core/utf_convert.h"
#include "platform/files/paths.h"

namespace DI20 {

namespace {

CGStringArray& SearchFolders() {
    static CGStringArray s_folders;
    return s_folders;
}

CGString& BaseFolder() {
    static CGString s_base;
    return s_base;
}

} // namespace

bool SetCurrentFolder(const char16_t* path, bool remember) {
    if (!path) return false;
    if (!plat::SetCurrentFolder(Utf16ToUtf8(path).c_str())) return false;
    if (remember) {
        // The platform's answer is stored rather than the argument, so a relative name is
        // remembered as its absolute path.
        const std::u16string current = Utf8ToUtf16(plat::GetCurrentFolder());
        BaseFolder().Assign(current.c_str());
    }
    return true;
}

const char16_t* GetBaseFolder() {
    const CGString& base = BaseFolder();
    return base.HasText() ? base.GetText() : nullptr;
}

void ClearSearchFolders() {
    SearchFolders().Clear();
}

bool AddSearchFolder(const char16_t* path) {
    if (!path) return false;
    auto* copy = new CGString;
    copy->Assign(path);
    if (SearchFolders().AddPointer(copy)) return true;
    // The list did not take the copy, so it is freed here.
    delete copy;
    return false;
}

uint32_t GetSearchFolderCount() {
    return SearchFolders().GetCount();
}

const char16_t* GetSearchFolder(uint32_t i) {
    const CGString* folder = SearchFolders().GetAt(i);
    return folder ? folder->GetText() : nullptr;
}

} // namespace DI20
