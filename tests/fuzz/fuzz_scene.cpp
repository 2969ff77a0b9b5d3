// Readers that need a renderer: the level file (read, and read-written-read as the same bytes),
// the scene's own records, effect records and movie files. They run on the null drawing device
// (fuzz::NullRenderer) with every class the game registers.
#include "tests/fuzz/fuzz_target.h"

#include "engine/core/mem_file.h"
#include "engine/effects/effect.h"
#include "engine/events/event.h"
#include "engine/gui/gui_manager.h"
#include "engine/minigames/minigame_registry.h"
#include "engine/movie/movie.h"
#include "engine/movie/movie_chunk.h"
#include "engine/movie/movie_controller.h"
#include "engine/movie/movie_layer.h"
#include "engine/objects/fish_layer_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_predicate.h"
#include "engine/scene/logic_variable.h"
#include "engine/scene/target_string.h"
#include "engine/scene/txt_help_array.h"
#include "platform/files/win_constants.h"
#include "tools/sampledata/level_builder.h"
#include "tools/sampledata/sample_tree.h"

#include <cstdio>
#include <cstdlib>

using namespace DI20;

namespace {

constexpr uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;

// Reads the level as the game does (its GUI manager handed over, the level hosted by it), runs one
// update and one frame, and writes it back into out. False when the read refuses the file.
bool ReadRunAndWrite(const uint8_t* data, size_t size, fuzz::Bytes* written) {
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    CGUIManager3* gui = fuzz::GuiManager();
    CGLevel* level = new CGLevel();
    const bool read =
        level->LoadFromFile(gui, file, fuzz::NullRenderer(), nullptr, nullptr, nullptr, nullptr);
    if (read) {
        CGMemFile out(4096, kReadWrite);
        level->WriteLevelDataToFile(out, nullptr, nullptr);
        if (written) *written = fuzz::TakeBytes(out);
        gui->SetLevel(level);
        level->OnTimeUpdate(0.05f);
        fuzz::DrawFrame([level](CGERenderer* renderer) { level->Render(renderer); });
        gui->SetLevel(nullptr);
    }
    level->CleanUp();
    level->Release();
    return read;
}

fuzz::Bytes LevelBytes(CGLevel& level) {
    CGMemFile file(4096, kReadWrite);
    level.WriteLevelDataToFile(file, nullptr, nullptr);
    return fuzz::TakeBytes(file);
}

// Every class the game registers, and the GUI manager on the null renderer that levels are read with.
void SetUpSceneReaders() {
    fuzz::RegisterGameClasses();
    fuzz::GuiManager();
}

// A level "root" holding the active "scene1" with object in it, as the writer writes it; takes
// over the caller's reference.
fuzz::Bytes LevelHolding(CGLevelObject* object) {
    object->SetID(u"object");
    TRefPtr<CGLevelFrame> root = sampledata::NewFrame(u"root");
    TRefPtr<CGLevelFrame> scene = sampledata::NewFrame(u"scene1");
    root->AddChildFrame(scene.Get());
    scene->AddChild(object);
    object->Release();
    CGLevel* level = new CGLevel();
    level->SetRootFrame(root.Get());
    level->SetActiveFrame(u"root\\scene1");
    fuzz::Bytes bytes = LevelBytes(*level);
    level->CleanUp();
    level->Release();
    return bytes;
}

// The sample level, an empty level, one level per registered class (LevelHolding an object of
// the class) and a level holding a fish layer with fish.
void LevelSeeds(fuzz::SeedList& seeds) {
    std::vector<sampledata::SampleFile> files;
    sampledata::BuildSampleTree(files);
    for (const sampledata::SampleFile& file : files)
        if (file.path == "Common/data/Level_Main.dat") seeds.push_back(file.bytes);
    CGLevel* empty = new CGLevel();
    seeds.push_back(LevelBytes(*empty));
    empty->CleanUp();
    empty->Release();

    std::vector<int32_t> classes;
    for (int32_t id = EGLevObjCLSID_GLevelObject; id <= EGLevObjCLSID_LastBase; ++id)
        classes.push_back(id);
    for (int32_t id = EGLevObjCLSID_FirstExt; id <= EGLevObjCLSID_LastExt; ++id)
        classes.push_back(id);
    for (int32_t i = 0; i < GetMiniGameClassCount(); ++i)
        classes.push_back(GetMiniGameClassID(i));
    for (int32_t id : classes) {
        CGLevelObject* object = CGLevelObject::CreateObject(id);
        if (!object) continue;
        seeds.push_back(LevelHolding(object));
    }
    // A fish layer holding fish: reading it launches them from the edges, and the writer must still
    // write each fish where the level placed it, also one whose answered position is not the one
    // its record holds (on the cursor with a drag delta, or a counter with a placed child).
    auto* layer = new CGFishLayerLevelObject;
    layer->m_rcGame = CGRect{0.0f, 0.0f, 800.0f, 400.0f, 0.0f};
    layer->m_nMaxFishCount = 5;
    const int32_t fishClasses[] = {EGLevObjCLSID_Static, EGLevObjCLSID_Static, EGLevObjCLSID_Animation,
                                   EGLevObjCLSID_Container, EGLevObjCLSID_Counter};
    for (int32_t i = 0; i < 5; ++i) {
        CGLevelObject* fish = CGLevelObject::CreateObject(fishClasses[i]);
        if (!fish) continue;
        fish->SetPos(100.0f * static_cast<float>(i) + 0.3f, 50.0f, 0.25f);
        fish->SetScale(0.7f, 0.7f, 1.0f);
        if (fishClasses[i] == EGLevObjCLSID_Container) {
            fish->SetViewMode(EGLevObjViewMode_MouseCursor);
            fish->SetDragPosDelta(CGVec3{3.0f, -4.0f, 0.5f});
        } else if (fishClasses[i] == EGLevObjCLSID_Counter) {
            if (CGLevelObject* child = CGLevelObject::CreateObject(EGLevObjCLSID_Static)) {
                child->SetPos(7.0f, -11.0f, 0.0f);
                fish->AddChild(child);
                child->Release();
            }
        }
        layer->AddChild(fish);
        fish->Release();
    }
    seeds.push_back(LevelHolding(layer));
}

} // namespace

// ---- The level file ----

void FuzzSetUp_level() {
    SetUpSceneReaders();
}

int FuzzOne_level(const uint8_t* data, size_t size) {
    ReadRunAndWrite(data, size, nullptr);
    return 0;
}

void FuzzSeeds_level(fuzz::SeedList& seeds) {
    LevelSeeds(seeds);
}

// ---- Levels read, written and read again ----
// What the level writer writes from a level it read must read back and write the same bytes: a
// saved game is such a level.

void FuzzSetUp_levelcycle() {
    SetUpSceneReaders();
}

int FuzzOne_levelcycle(const uint8_t* data, size_t size) {
    fuzz::Bytes first;
    if (!ReadRunAndWrite(data, size, &first)) return 0;
    fuzz::Bytes second;
    if (!ReadRunAndWrite(first.data(), first.size(), &second)) {
        std::fprintf(stderr, "levelcycle: a level the writer wrote (%zu bytes) does not read again\n",
                     first.size());
        std::abort();
    }
    fuzz::Bytes third;
    ReadRunAndWrite(second.data(), second.size(), &third);
    if (second != third) {
        size_t at = 0;
        while (at < second.size() && at < third.size() && second[at] == third[at])
            ++at;
        std::fprintf(stderr, "levelcycle: written again the level differs at byte %zu (%zu, %zu bytes)\n", at,
                     second.size(), third.size());
        std::abort();
    }
    return 0;
}

void FuzzSeeds_levelcycle(fuzz::SeedList& seeds) {
    LevelSeeds(seeds);
}

// ---- Scene records ----
// The first byte picks the record: rules, letters, logic variables, target strings, the text-hint
// table or a whole frame; the rest holds records one after the other.

void FuzzSetUp_scenerecords() {
    SetUpSceneReaders();
}

int FuzzOne_scenerecords(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data + 1, size - 1);
    for (int records = 0; records < 64; ++records) {
        CGMemFile out(4096, kReadWrite);
        bool read = false;
        switch (data[0] % 6) {
            case 0: {
                CGLogicPredicate predicate;
                read = predicate.Load(file) && predicate.Save(out);
                break;
            }
            case 1:
                if (CGLetter* letter = ReadLetter(file)) {
                    read = letter->Save(out);
                    CGString text;
                    letter->GetDisplayText(text);
                    if (CGLetter* copy = letter->Clone()) delete copy;
                    delete letter;
                }
                break;
            case 2:
                if (CGBasicLogicVariable* variable = ReadLogicVariable(file)) {
                    variable->OnTimeUpdate(1, 0.5f);
                    read = variable->Save(out);
                    variable->Release();
                }
                break;
            case 3: {
                CGTargetString* target = new CGTargetString();
                read = target->Load(file) && target->Save(out);
                target->Release();
                break;
            }
            case 4: {
                CTxtHelpArray* hints = new CTxtHelpArray();
                read = hints->Load(file) && hints->Save(out);
                hints->GetCurrentText();
                hints->Release();
                break;
            }
            default: {
                CGLevelFrame* frame = new CGLevelFrame();
                int32_t units = 0;
                read = frame->ReadFrameDataFromFile(file, fuzz::NullRenderer(), nullptr, nullptr, nullptr,
                                                    nullptr) &&
                       frame->WriteFrameDataToFile(out, nullptr, nullptr, 1, units);
                frame->CleanUp(nullptr, nullptr);
                frame->Release();
                break;
            }
        }
        if (!read) break;
    }
    return 0;
}

void FuzzSeeds_scenerecords(fuzz::SeedList& seeds) {
    auto add = [&seeds](uint8_t kind, auto write) {
        CGMemFile file(4096, kReadWrite);
        file.Write(&kind, 1);
        write(file);
        seeds.push_back(fuzz::TakeBytes(file));
    };
    // A frame as levels hold them: a child frame, a clickable rectangle, variables and a rule.
    TRefPtr<CGLevelFrame> frame = sampledata::NewFrame(u"scene1");
    TRefPtr<CGLevelFrame> child = sampledata::NewFrame(u"closeup");
    frame->AddChildFrame(child.Get());
    constexpr uint32_t kClickable = EGLevObjFlags_Visible | EGLevObjFlags_Enable | EGLevObjFlags_Click;
    sampledata::AddRect(*frame, u"ar_door", kClickable, kClickable);
    for (int32_t kind = 0; kind < 3; ++kind)
        sampledata::AddVar(*frame, kind == 0 ? u"v0" : kind == 1 ? u"v1" : u"v2", kind != 1, kind);
    CGLogicPredicate* rule = sampledata::AddRule(*frame, u"door_open", {u"ar_door", u"v0"}, {u"v1"});
    rule->m_arrEvents.AppendRef(sampledata::CmdEvent(EGCEC_LevelComplete, EGEFA_UserHandler).Get());
    auto* set = new CGSetLetter();
    set->SetName(u"keys");
    set->AddMember(u"key1");
    set->AddMember(u"key2");
    rule->m_arrLeft.AddPointer(set);
    auto* spy = new CGISpyLetter();
    spy->SetName(u"spy");
    spy->AddMember(u"cup");
    spy->AddFullSetName(u"cup");
    spy->AddFullSetName(u"plate");
    rule->m_arrRight.AddPointer(spy);

    add(0, [rule](CGMemFile& f) { rule->Save(f); });
    add(1, [rule](CGMemFile& f) {
        for (uint32_t i = 0; i < rule->m_arrLeft.GetCount(); ++i)
            rule->m_arrLeft.GetAt(i)->Save(f);
        for (uint32_t i = 0; i < rule->m_arrRight.GetCount(); ++i)
            rule->m_arrRight.GetAt(i)->Save(f);
    });
    add(2, [](CGMemFile& f) {
        for (int32_t kind = 0; kind < 3; ++kind) {
            CGBasicLogicVariable* variable = CreateLogicVariable(kind);
            variable->SetName(u"flag");
            variable->SetValue(true);
            variable->Save(f);
            variable->Release();
        }
    });
    add(3, [](CGMemFile& f) {
        CGTargetString* target = new CGTargetString();
        target->SetId(u"find_the_key");
        target->SetState(1);
        target->SetAge(3);
        target->Save(f);
        target->Release();
    });
    add(4, [](CGMemFile& f) {
        CTxtHelpArray* hints = new CTxtHelpArray();
        hints->Add(u"hint_door", u"Open the door", 2);
        hints->Add(u"hint_key", u"Find the key", 1);
        hints->Save(f);
        hints->Release();
    });
    add(5, [&frame](CGMemFile& f) {
        int32_t units = 0;
        frame->WriteFrameDataToFile(f, nullptr, nullptr, 1, units);
    });
    frame->CleanUp(nullptr, nullptr);
}

// ---- Effect records ----

void FuzzSetUp_effects() {
    SetUpSceneReaders();
}

int FuzzOne_effects(const uint8_t* data, size_t size) {
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    if (CGEffect* effect = ReadEffect(file, fuzz::NullRenderer(), nullptr, false)) {
        CGMemFile out(4096, kReadWrite);
        effect->Save(out);
        effect->Clear();
        effect->Release();
    }
    return 0;
}

void FuzzSeeds_effects(fuzz::SeedList& seeds) {
    for (int32_t type = 0; type < 8; ++type) {
        CGEffect* effect = CreateEffect(type);
        if (!effect) continue;
        seeds.push_back(fuzz::SavedBytes([effect](CGMemFile& file) { effect->Save(file); }));
        effect->Clear();
        effect->Release();
    }
}

// ---- Movie files ----

void FuzzSetUp_movie() {
    SetUpSceneReaders();
}

int FuzzOne_movie(const uint8_t* data, size_t size) {
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    CGMovie* movie = new CGMovie();
    if (movie->Load(file, fuzz::NullRenderer(), nullptr, nullptr, nullptr, nullptr, nullptr)) {
        CGMemFile out(4096, kReadWrite);
        movie->Save(out);
        movie->Play();
        for (int i = 0; i < 4; ++i)
            movie->Update(0.25f);
        fuzz::DrawFrame([movie](CGERenderer* renderer) {
            movie->RenderInRect(renderer, CGRect{0.0f, 0.0f, 1366.0f, 768.0f, 0.0f});
        });
        movie->NextChunk();
        movie->Update(0.25f);
    }
    movie->Clear();
    movie->Release();
    return 0;
}

namespace {

// A chunk holding one layer of every registered type (the container with a child) and one
// controller of every kind, bound where its kind can drive the camera's width or a layer's place.
TRefPtr<CGMovieChunk> FullChunk() {
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    chunk->PeekViewport()->m_strID.Assign(u"Cam");
    CGMovieLayer* first = nullptr;
    for (int32_t type = MLT_SIMPLE; type <= MLT_SUBTITLES; ++type) {
        CGMovieLayer* layer = CreateMovieLayer(type);
        if (!layer) continue;
        layer->SetID(type == MLT_CONTAINER ? u"group" : u"layer");
        if (type == MLT_CONTAINER) {
            if (CGMovieLayer* inner = CreateMovieLayer(MLT_SIMPLE)) {
                inner->SetID(u"inner");
                layer->AddChild(inner);
                inner->Release();
            }
        }
        chunk->AddChild(layer);
        if (!first) first = layer;
        layer->Release();
    }
    for (int32_t kind = MCK_INTERVAL_FLOAT; kind <= MCK_FLOAT_SPLINE; ++kind) {
        CGMovieParamController* controller = CreateMovieController(kind);
        if (!controller) continue;
        if (!controller->BindParam(chunk->PeekViewport(), u"m_fWidth") && first)
            controller->BindParam(first, u"m_vStaticPos");
        chunk->AddParamController(controller);
        controller->Release();
    }
    chunk->AddTimeMarker(0.5f);
    chunk->AddTimeMarker(2.0f);
    return chunk;
}

} // namespace

void FuzzSeeds_movie(fuzz::SeedList& seeds) {
    auto add = [&seeds](CGMovie* movie) {
        CGMemFile file(4096, kReadWrite);
        movie->Save(file);
        movie->Clear();
        movie->Release();
        seeds.push_back(fuzz::TakeBytes(file));
    };
    add(new CGMovie());
    CGMovie* movie = new CGMovie();
    movie->m_strFilename.Assign(u"track.ogg");
    movie->m_dwSndFlags = kMovieSndAutoPlay | kMovieSndFadeOut;
    movie->m_dwSndType = 1;
    movie->AddChunk(FullChunk().Get());
    movie->AddChunk(FullChunk().Get());
    add(movie);
}
