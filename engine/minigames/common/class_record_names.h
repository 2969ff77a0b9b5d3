// The four record step names of a mini-game class, "<class>::Save", "<class>::Load",
// "<class>::SaveState" and "<class>::LoadState", made once at compile time from the class name:
//
//     const CGMiniGameLevelObject::SRecordNames& CGGameFooLevelObject::RecordNames() const {
//         return ClassRecordNames<SRecordNames, u"CGGameFooLevelObject">();
//     }
//
// Names is the game family's record-names type (its four step-name pointers in that order),
// passed by the class that may name it.
#pragma once

#include <cstddef>

namespace DI20 {

namespace class_record_names {

// A class name as a template argument (the terminating zero included).
template <size_t N>
struct TClassName {
    consteval TClassName(const char16_t (&name)[N]) {
        for (size_t i = 0; i < N; ++i)
            text[i] = name[i];
    }
    char16_t text[N]{};
};

// The class name followed by a suffix, zero-terminated.
template <size_t N, size_t M>
struct TStepName {
    char16_t text[N + M - 1]{};
};

template <size_t N, size_t M>
consteval TStepName<N, M> StepName(const TClassName<N>& name, const char16_t (&suffix)[M]) {
    TStepName<N, M> step;
    for (size_t i = 0; i + 1 < N; ++i)
        step.text[i] = name.text[i];
    for (size_t i = 0; i < M; ++i)
        step.text[N - 1 + i] = suffix[i];
    return step;
}

template <class Names, TClassName Name>
struct TNames {
    static constexpr auto kSave = StepName(Name, u"::Save");
    static constexpr auto kLoad = StepName(Name, u"::Load");
    static constexpr auto kSaveState = StepName(Name, u"::SaveState");
    static constexpr auto kLoadState = StepName(Name, u"::LoadState");
    static constexpr Names kNames{kSave.text, kLoad.text, kSaveState.text, kLoadState.text};
};

} // namespace class_record_names

template <class Names, class_record_names::TClassName Name>
constexpr const Names& ClassRecordNames() {
    return class_record_names::TNames<Names, Name>::kNames;
}

} // namespace DI20
