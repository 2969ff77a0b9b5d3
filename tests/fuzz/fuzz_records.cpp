// Event records, event arrays and system commands, channel-data packets, level-object records through their
// factories, and the sound records (descriptions, palettes, command arrays, players).
#include "tests/fuzz/fuzz_target.h"

#include "engine/core/mem_file.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/events/sys_command.h"
#include "engine/media/ambient_snd_player.h"
#include "engine/media/fx_snd_player.h"
#include "engine/media/music_list_player.h"
#include "engine/media/sound_cpi.h"
#include "engine/media/sound_palette.h"
#include "engine/objects/flight_object_classes.h"
#include "engine/objects/hint_level_object.h"
#include "engine/objects/level_object.h"
#include "platform/files/win_constants.h"

using namespace DI20;

namespace {

// Memory files here are both written and read back, so each is opened with both access flags.
constexpr uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;

using fuzz::ReadAll;
using fuzz::SavedBytes;

// Registers the base, hint and flight class sets so the object factory can build their ids; run
// once from FuzzSetUp_objects before any input.
void RegisterObjectClasses() {
    RegisterBaseObjectClasses();
    RegisterHintObjectClasses();
    RegisterFlightObjectClasses();
}

} // namespace

// ---- Events ----

void FuzzSetUp_events() {}

// Each record is read, saved into a scratch file and cloned; the lambda returns false once no
// event could be read, and true after a full round.
int FuzzOne_events(const uint8_t* data, size_t size) {
    ReadAll(data, size, [](CGMemFile& file) {
        CGEvent* event = CGEvent::ReadEventFromFile(file);
        if (!event) return false;
        CGMemFile out(4096, kReadWrite);
        event->Save(out);
        CGEvent* clone = event->Clone();
        if (clone) clone->Release();
        event->Release();
        return true;
    });
    return 0;
}

void FuzzSeeds_events(fuzz::SeedList& seeds) {
    // One seed per event type the factory can create; types for which CreateEvent returns null are
    // skipped.
    for (int32_t type = 0; type < CGEvent::GetEventTypeCount(); ++type) {
        CGEvent* event = CGEvent::CreateEvent(type);
        if (!event) continue;
        seeds.push_back(SavedBytes([event](CGMemFile& file) { event->Save(file); }));
        event->Release();
    }
}

// ---- Event arrays and system commands ----
// The first byte picks the record (even: an event array, odd: a system command); the rest holds
// records one after the other.

void FuzzSetUp_eventarrays() {}

// An empty input has no selector byte, so it returns before data[0] is read.
int FuzzOne_eventarrays(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Only the low bit counts: 0x00 and 0x02 read event arrays, 0x01 and 0x03 system commands.
    const bool command = (data[0] & 1) != 0;
    ReadAll(data + 1, size - 1, [command](CGMemFile& file) {
        CGMemFile out(4096, kReadWrite);
        if (command) {
            CGSysCommand* read = new CGSysCommand();
            const bool ok = read->Load(file);
            if (ok) {
                read->Save(out);
                CGSysCommand* copy = read->Clone();
                if (copy) copy->Release();
            }
            // CleanUp runs whether or not Load succeeded, before the command is released.
            read->CleanUp();
            read->Release();
            return ok;
        }
        CGEventArray* read = new CGEventArray();
        const bool ok = read->Load(file);
        if (ok) {
            read->Save(out);
            // The copy is released at once; nothing else uses it.
            CGEventArray* copy = CGEventArray::CreateCopy(read);
            copy->Release();
        }
        read->Release();
        return ok;
    });
    return 0;
}

void FuzzSeeds_eventarrays(fuzz::SeedList& seeds) {
    // One array holding an event of each type the factory builds; each event is released right
    // after Append.
    CGEventArray* events = new CGEventArray();
    for (int32_t type = 0; type < CGEvent::GetEventTypeCount(); ++type) {
        if (CGEvent* event = CGEvent::CreateEvent(type)) {
            events->Append(event);
            event->Release();
        }
    }
    CGMemFile arrays(4096, kReadWrite);
    // A zero selector byte, then the full array and an empty one, so this seed holds two array
    // records in a row.
    arrays.Write("\0", 1);
    events->Save(arrays);
    CGEventArray* empty = new CGEventArray();
    empty->Save(arrays);
    empty->Release();
    seeds.push_back(fuzz::TakeBytes(arrays));

    CGMemFile commands(4096, kReadWrite);
    // Selector byte 1 takes the system-command branch; the command carries a copy of the full
    // event array.
    commands.Write("\1", 1);
    CGSysCommand* command = new CGSysCommand();
    command->SetCmdID(u"SysCmd_BtnSkip");
    command->SetCmdFlags(EGSCF_OneTime);
    command->GetEventsArray()->CopyFrom(events);
    command->Save(commands);
    command->CleanUp();
    command->Release();
    seeds.push_back(fuzz::TakeBytes(commands));
    // The shared array is released last, after the command has copied from it.
    events->Release();
}

// ---- Channel data ----

void FuzzSetUp_chanel() {}

int FuzzOne_chanel(const uint8_t* data, size_t size) {
    ReadAll(data, size, [](CGMemFile& file) {
        CGChanelData* packet = ReadChanelData(file);
        if (!packet) return false;
        CGMemFile out(4096, kReadWrite);
        packet->Save(out);
        packet->Release();
        return true;
    });
    return 0;
}

void FuzzSeeds_chanel(fuzz::SeedList& seeds) {
    // Kinds run from 1 up to kChanelDataKindCount inclusive; kinds for which CreateChanelData
    // returns null add no seed.
    for (int32_t kind = 1; kind <= kChanelDataKindCount; ++kind) {
        CGChanelData* packet = CreateChanelData(kind);
        if (!packet) continue;
        seeds.push_back(SavedBytes([packet](CGMemFile& file) { packet->Save(file); }));
        packet->Release();
    }
}

// ---- Level objects ----

void FuzzSetUp_objects() {
    // Registration happens once here, before any input, so every input sees the same class set.
    RegisterObjectClasses();
}

int FuzzOne_objects(const uint8_t* data, size_t size) {
    ReadAll(data, size, [](CGMemFile& file) {
        // Read with a null renderer and a null second argument; each object is saved back, cleaned
        // up and released.
        CGLevelObject* object = CGLevelObject::ReadObjectFromFile(file, nullptr, nullptr, 0);
        if (!object) return false;
        CGMemFile out(4096, kReadWrite);
        object->Save(out);
        object->CleanUp();
        object->Release();
        return true;
    });
    return 0;
}

void FuzzSeeds_objects(fuzz::SeedList& seeds) {
    auto add = [&seeds](int32_t classId) {
        CGLevelObject* object = CGLevelObject::CreateObject(classId);
        if (!object) return;
        seeds.push_back(SavedBytes([object](CGMemFile& file) { object->Save(file); }));
        object->CleanUp();
        object->Release();
    };
    // Ids in the base range and then the extended range are tried one by one; ids with no
    // creatable class are skipped by the null check in add.
    for (int32_t id = EGLevObjCLSID_GLevelObject; id <= EGLevObjCLSID_LastBase; ++id)
        add(id);
    for (int32_t id = EGLevObjCLSID_FirstExt; id <= EGLevObjCLSID_LastExt; ++id)
        add(id);
}

// ---- Sound records: descriptions, palettes, command arrays, the three players ----

void FuzzSetUp_sounds() {}

int FuzzOne_sounds(const uint8_t* data, size_t size) {
    // The first byte picks the record; the rest is the record. No sound manager: nothing plays.
    if (size == 0) return 0;
    // The bytes after the selector fill the memory file that every branch reads from.
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data + 1, size - 1);
    CGMemFile out(4096, kReadWrite);
    // Reads the record into a new object, writes it back and lets the object go.
    auto trip = [&file, &out](auto* object, auto read, auto write) {
        if (read(*object, file)) write(*object, out);
        object->Release();
    };
    auto read = [](auto& object, CGFile& f) { return object.Load(f, nullptr); };
    auto write = [](auto& object, CGFile& f) { object.Save(f); };
    // The first byte mod 8 picks the record: 0x0B gives 3, the music-list player in binary form; 4
    // and 6 read the XML and text forms of the music-list and ambient players, and 7 the effects
    // player.
    switch (data[0] % 8) {
        case 0:
            trip(new CGSoundCPI(), read, write);
            break;
        // The palette is handled apart from trip because it needs CleanUp before Release.
        case 1: {
            CGSoundPalette* palette = new CGSoundPalette();
            if (palette->Load(file, nullptr)) palette->Save(out);
            palette->CleanUp();
            palette->Release();
            break;
        }
        case 2:
            // The command array's Load takes only the file, so it gets its own reader instead of
            // the shared one.
            trip(
                new CGSndCmdArray(), [](CGSndCmdArray& o, CGFile& f) { return o.Load(f); }, write);
            break;
        case 3:
            trip(new CGMusicListPlayer(), read, write);
            break;
        case 4:
            trip(
                new CGMusicListPlayer(),
                [](CGMusicListPlayer& o, CGFile& f) { return o.LoadXML(f, nullptr); },
                [](CGMusicListPlayer& o, CGFile& f) { o.SaveXML(f); });
            break;
        case 5:
            trip(new CGAmbientSndPlayer(), read, write);
            break;
        case 6:
            trip(
                new CGAmbientSndPlayer(),
                [](CGAmbientSndPlayer& o, CGFile& f) { return o.LoadText(f, nullptr); },
                [](CGAmbientSndPlayer& o, CGFile& f) { o.SaveText(f); });
            break;
        default:
            trip(new CGFXSndPlayer(), read, write);
            break;
    }
    return 0;
}

void FuzzSeeds_sounds(fuzz::SeedList& seeds) {
    // The kind numbers match the cases in FuzzOne_sounds: 4 is saved as XML and 6 as text, the
    // same forms those cases read back.
    auto save = [&seeds](uint8_t kind, auto* object, auto write) {
        seeds.push_back(fuzz::TaggedBytes(kind, [&](CGMemFile& file) { write(object, file); }));
        object->Release();
    };
    save(0, new CGSoundCPI(), [](CGSoundCPI* o, CGFile& f) { o->Save(f); });
    save(1, new CGSoundPalette(), [](CGSoundPalette* o, CGFile& f) { o->Save(f); });
    save(2, new CGSndCmdArray(), [](CGSndCmdArray* o, CGFile& f) { o->Save(f); });
    save(3, new CGMusicListPlayer(), [](CGMusicListPlayer* o, CGFile& f) { o->Save(f); });
    save(4, new CGMusicListPlayer(), [](CGMusicListPlayer* o, CGFile& f) { o->SaveXML(f); });
    save(5, new CGAmbientSndPlayer(), [](CGAmbientSndPlayer* o, CGFile& f) { o->Save(f); });
    CGAmbientSndPlayer* ambient = new CGAmbientSndPlayer();
    // A filled ambient player, so the text-form seed has content rather than an empty player.
    const char16_t text[] = u"[bird.ogg]\r\nvolume=0.5\r\ndelay=1-3\r\npause=2\r\nloop=1\r\npan=-1,1\r\n";
    // The length leaves out the terminating null: sizeof text / sizeof text[0] counts one
    // character more than the text holds.
    ambient->ParseText(text, static_cast<int32_t>(sizeof text / sizeof text[0] - 1));
    save(6, ambient, [](CGAmbientSndPlayer* o, CGFile& f) { o->SaveText(f); });
    save(7, new CGFXSndPlayer(), [](CGFXSndPlayer* o, CGFile& f) { o->Save(f); });
}
