// The four record step names of a mini-game class, "<class>::Save", "<class>::Load",
// "<class>::SaveState" and "<class>::LoadState", as the initialiser of its names record:
//
//     const CGMiniGameLevelObject::SRecordNames& CGGameFooLevelObject::RecordNames() const {
//         static constexpr SRecordNames kNames = DI20_CLASS_RECORD_NAMES(CGGameFooLevelObject);
//         return kNames;
//     }
#pragma once

#define DI20_CLASS_RECORD_NAMES(Class)                                                                       \
    { u"" #Class "::Save", u"" #Class "::Load", u"" #Class "::SaveState", u"" #Class "::LoadState" }
