// The names a game's record failure lines carry ("<class>::Save", "<class>::Load",
// "<class>::SaveState", "<class>::LoadState"), spelt once from the class name at compile time:
//     const CGMiniGameLevelObject::SRecordNames& CGGamePipeLevelObject::RecordNames() const {
//         return MiniGameRecordNames<SRecordNames, u"CGGamePipeLevelObject">();
//     }
// The game passes its base's SRecordNames, which only the family's classes may name.
#pragma once

#include <cstddef>

namespace DI20 {

// A text as a template argument: its units and the terminating zero.
template <size_t N>
struct TMiniGameRecordText {
    char16_t szText[N] = {};

    constexpr TMiniGameRecordText(const char16_t (&text)[N]) {
        for (size_t i = 0; i < N; ++i)
            szText[i] = text[i];
    }
    template <size_t A, size_t B>
    constexpr TMiniGameRecordText(const char16_t (&head)[A], const char16_t (&tail)[B]) {
        for (size_t i = 0; i + 1 < A; ++i)
            szText[i] = head[i];
        for (size_t i = 0; i < B; ++i)
            szText[A - 1 + i] = tail[i];
    }
};

template <size_t A, size_t B>
TMiniGameRecordText(const char16_t (&)[A], const char16_t (&)[B]) -> TMiniGameRecordText<A + B - 1>;

template <class Names, TMiniGameRecordText Class>
struct TMiniGameRecordNames {
    static constexpr TMiniGameRecordText kSave{Class.szText, u"::Save"};
    static constexpr TMiniGameRecordText kLoad{Class.szText, u"::Load"};
    static constexpr TMiniGameRecordText kSaveState{Class.szText, u"::SaveState"};
    static constexpr TMiniGameRecordText kLoadState{Class.szText, u"::LoadState"};
    static constexpr Names kNames{kSave.szText, kLoad.szText, kSaveState.szText, kLoadState.szText};
};

template <class Names, TMiniGameRecordText Class>
constexpr const Names& MiniGameRecordNames() {
    return TMiniGameRecordNames<Names, Class>::kNames;
}

} // namespace DI20
