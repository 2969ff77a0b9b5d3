/*
 * Keeps one shared CGBassSound per (option bits, file name) pair in an array sorted by
 * CompareSoundCacheEntry. GetSound looks a stack key up in that array. On a hit it hands the
 * cached sound back with a new reference, rebinding and reloading it if a holder freed it, or
 * taking a new channel if it is idle. On a miss the manager creates the sound, and an inserted
 * entry keeps a second reference. ApplyGroupVolume, ReloadSound and CleanUp walk the entries from
 * last to first.
 */
#include "engine/media/sound_cache.h"

#include "engine/core/engine_log.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"

namespace DI20 {

namespace {

constexpr int32_t kCacheGrowStep = 16;

// The loop stops at the first differing unit or at both terminators, so a proper prefix orders
// first: "ab" against "abc" ends at 0 versus 'c' and gives -1.
int32_t CompareUnits(const char16_t* a, const char16_t* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    if (*a == *b) return 0;
    return *a < *b ? -1 : 1;
}

} // namespace

int32_t CompareSoundCacheEntry(const void* pKey, const void* pItem) {
    if (!pKey || !pItem) return 0;
    const SSoundCacheEntry* key = *static_cast<const SSoundCacheEntry* const*>(pKey);
    const SSoundCacheEntry* item = *static_cast<const SSoundCacheEntry* const*>(pItem);
    if (!key || !item) return 0;
    // Option bits decide first, so one file under two option sets makes two entries.
    if (key->dwOptions != item->dwOptions) return key->dwOptions < item->dwOptions ? -1 : 1;
    return CompareUnits(key->strFileName.GetText(), item->strFileName.GetText());
}

CSoundCache::CSoundCache() : m_arrEntries(CompareSoundCacheEntry) {
    m_arrEntries.SetGrowStep(kCacheGrowStep);
}

CSoundCache::~CSoundCache() {
    CleanUp();
}

CGBassSound* CSoundCache::GetSound(const char16_t* fileName, uint32_t options, int32_t group,
                                   CGSndManager* manager) {
    if (!fileName) return nullptr;
    SSoundCacheEntry key;
    key.dwOptions = options;
    key.strFileName.Assign(fileName);

    if (SSoundCacheEntry* entry = m_arrEntries.Find(&key)) {
        auto sound = entry->pSound; // the caller's reference
        // Rebinding needs a manager; without one, a freed sound is handed out as it is.
        if (!sound->HasSound() && !sound->GetManager() && manager) {
            // A holder freed the shared sound: it is made whole again for everyone who holds it.
            sound->Bind(manager, group, options);
            manager->EnterSoundFolder();
            if (sound->Load(entry->strFileName.GetText())) sound->ApplyGroupVolume(manager->GetVolume(group));
        } else if (!sound->IsPlayingOrPaused()) {
            // The channel another holder plays (or paused) stays with the sound; only an idle one
            // is replaced.
            sound->AcquireChannel();
        }
        return sound.Detach();
    }

    // A miss with no manager yields null and caches nothing.
    auto sound =
        TRefPtr<CGBassSound>::Adopt(manager ? manager->CreateSound(fileName, options, group) : nullptr);
    if (!sound) return nullptr;
    auto* entry = new SSoundCacheEntry;
    entry->dwOptions = options;
    entry->pSound = sound;
    // If Assign fails on a non-empty name, the entry could not serve as a key, so the sound goes
    // out uncached.
    if (!entry->strFileName.Assign(fileName) && fileName[0] != 0) {
        delete entry;
        entry = nullptr;
    }
    // Not cached, the caller gets the only reference; cached, the entry holds one beside it.
    if (!entry || m_arrEntries.InsertPointer(entry) < 0) delete entry;
    return sound.Detach();
}

bool CSoundCache::ApplyGroupVolume(int32_t group, float volume) {
    for (uint32_t i = m_arrEntries.GetCount(); i-- > 0;) {
        CGBassSound* sound = m_arrEntries.GetAt(i)->pSound;
        if (sound && sound->GetGroup() == group) sound->ApplyGroupVolume(volume);
    }
    return true;
}

int32_t CSoundCache::ReloadSound() {
    int32_t reloaded = 0;
    for (uint32_t i = m_arrEntries.GetCount(); i-- > 0;) {
        SSoundCacheEntry* entry = m_arrEntries.GetAt(i);
        if (!entry->pSound || !entry->pSound->IsLocalised() || !entry->strFileName.HasText()) continue;
        WriteLog(u"CSoundCache::ReloadSound() =>> %s", entry->strFileName);
        entry->pSound->Load(entry->strFileName.GetText());
        ++reloaded;
    }
    return reloaded;
}

void CSoundCache::CleanUp() {
    // Walking backwards keeps the indexes still to visit valid while DeleteAt removes the current
    // one.
    for (uint32_t i = m_arrEntries.GetCount(); i-- > 0;) {
        SSoundCacheEntry* entry = m_arrEntries.GetAt(i);
        // Detach moves the cache's reference out of the entry, so deleting the entry does not
        // release it a second time. Release then returns the count still held elsewhere.
        CGBassSound* sound = entry->pSound.Detach();
        if (sound) {
            sound->StopNow();
            // Released by hand: the references other holders keep are logged.
            const int32_t left = sound->Release();
            if (left > 0)
                WriteLog(u"CSoundCache::CleanUp() FREE sound = %s, n_refs = %d", entry->strFileName, left);
        }
        m_arrEntries.DeleteAt(i);
    }
}

} // namespace DI20
