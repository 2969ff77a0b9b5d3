// What the story book and the strategy guide do alike with their chapters and pages: attribute
// tables, new list entries, cleaning up and numbering the pages through the whole document.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/ref_counter.h"
#include "engine/core/str_loc_table.h"

#include <cstdint>

namespace DI20 {

// An empty attribute table; null when memory ran out.
inline TRefPtr<CStrLocTable> NewAttributeTable() {
    return TRefPtr<CStrLocTable>::Adopt(new CStrLocTable);
}

// Makes a new object and stores it in a reference array, which then holds the only reference;
// null when it could not be made or stored.
template <class T>
T* AppendNew(TRefArray<T>& array) {
    const auto item = TRefPtr<T>::Adopt(new T);
    return array.AppendRef(item) ? item.Get() : nullptr;
}

// Lets every entry clean up what it holds, then releases them all.
template <class T>
void CleanUpAll(TRefArray<T>& array) {
    for (uint32_t i = 0; i < array.GetCount(); ++i) {
        if (T* item = array.GetAt(i)) item->CleanUp();
    }
    array.ReleaseAll();
}

// Numbers the pages from 0 through every chapter in order.
template <class Chapter>
void NumberPages(const TRefArray<Chapter>& chapters) {
    int32_t number = 0;
    for (uint32_t c = 0; c < chapters.GetCount(); ++c) {
        const Chapter* chapter = chapters.GetAt(c);
        for (uint32_t p = 0; p < chapter->GetPageCount(); ++p)
            chapter->GetPage(p)->SetPageNumber(number++);
    }
}

} // namespace DI20
