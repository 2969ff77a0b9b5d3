// The four record step names of a mini-game class, "<class>::Save", "<class>::Load",
// "<class>::SaveState" and "<class>::LoadState". DI20_CLASS_RECORD_NAMES is the initialiser of its
// names record; DI20_MINI_GAME_RECORD_NAMES(Class), written on a line of its own in the class's
// source file, defines Class::RecordNames() to return that record.
#pragma once

#define DI20_CLASS_RECORD_NAMES(Class)                                                                       \
    { u"" #Class "::Save", u"" #Class "::Load", u"" #Class "::SaveState", u"" #Class "::LoadState" }

#define DI20_MINI_GAME_RECORD_NAMES(Class)                                                                   \
    const CGMiniGameLevelObject::SRecordNames& Class::RecordNames() const {                                  \
        static constexpr SRecordNames kNames = DI20_CLASS_RECORD_NAMES(Class);                               \
        return kNames;                                                                                       \
    }
