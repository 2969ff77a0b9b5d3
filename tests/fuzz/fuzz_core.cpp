// Core readers: string records, key/value tables, scrambled streams, the three XML documents and
// the curve records (scalar and vector functions, colour lines).
#include "tests/fuzz/fuzz_target.h"

#include "engine/core/cg_string.h"
#include "engine/core/color_line.h"
#include "engine/core/lang_list.h"
#include "engine/core/mem_file.h"
#include "engine/core/scalar_function.h"
#include "engine/core/story_book.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/strategy_guide.h"
#include "engine/core/vector_function.h"
#include "platform/files/win_constants.h"

#include <cstring>
#include <string>

using namespace DI20;

namespace {

// Every memory file in these targets is opened for both reading and writing, since records are
// read and then saved again.
constexpr uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;

// Each code unit is written low byte first. For example, u'A' (0x0041) becomes 0x41, 0x00.
fuzz::Bytes Utf16Bytes(const std::u16string& text) {
    fuzz::Bytes out(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    return out;
}

// The inverse of Utf16Bytes. An odd trailing byte is dropped: 5 bytes give 2 code units.
std::u16string Utf16Text(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    return text;
}

} // namespace

// ---- String records ----

void FuzzSetUp_strings() {}

// Strings are loaded until Load fails, and each one is saved into a fresh file to exercise Save on
// what was read. The same bytes are then reread as lines from the start.
int FuzzOne_strings(const uint8_t* data, size_t size) {
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    CGString s;
    while (s.Load(file)) {
        CGMemFile out(4096, kReadWrite);
        s.Save(out);
    }
    file.Seek(0, FILE_BEGIN);
    bool atEnd = false;
    // Capped at 4096 lines. The loop stops early when ReadLine fails or reports the end.
    for (int i = 0; i < 4096 && s.ReadLine(file, &atEnd) && !atEnd; ++i) {}
    return 0;
}

// All four strings go into one file, one seed, so a run starts with several records in a row. They
// include an empty string, a CR LF pair and a leading byte-order mark.
void FuzzSeeds_strings(fuzz::SeedList& seeds) {
    CGMemFile file(4096, kReadWrite);
    for (const char16_t* text : {u"", u"hidden object", u"line one\r\nline two\r\n", u"\uFEFFkey=value"}) {
        CGString s;
        s.Assign(text);
        s.Save(file);
    }
    seeds.push_back(fuzz::TakeBytes(file));
}

// ---- Key/value tables ----

void FuzzSetUp_tables() {}

// The input is taken as UTF-16 text and parsed as a table. At most 64 keys are queried as int and
// float, and the table is written back out. The table is reference-counted, so it ends with
// Release, not delete.
int FuzzOne_tables(const uint8_t* data, size_t size) {
    const std::u16string text = Utf16Text(data, size);
    CStrLocTable* table = new CStrLocTable();
    table->ParseText(text.data(), static_cast<int32_t>(text.size()));
    int32_t value = 0;
    for (uint32_t i = 0; i < table->GetCount() && i < 64; ++i) {
        table->TryGetInt(table->GetKeyAt(i), &value);
        table->GetFloat(table->GetKeyAt(i), 0.0f);
    }
    CGMemFile out(4096, kReadWrite);
    table->Write(out);
    table->Release();
    return 0;
}

// The seed mixes a float-looking string, an int, plain text and a value that itself contains '='
// signs.
void FuzzSeeds_tables(fuzz::SeedList& seeds) {
    CStrLocTable* table = new CStrLocTable();
    table->SetString(u"SoundFX", u"0.5");
    table->SetInt(u"NotFirstTimeRun", 1);
    table->SetString(u"LocalFolder", u"English");
    table->SetString(u"multi", u"a=b=c");
    CGMemFile out(4096, kReadWrite);
    table->Write(out);
    table->Release();
    seeds.push_back(fuzz::TakeBytes(out));
}

// ---- Scrambled streams ----

void FuzzSetUp_scrambled() {}

// Header detection runs before reading and again after rewinding. The read loop ends at the first
// read that returns fewer than 97 bytes. The copy then loads the whole file through LoadFromFile.
int FuzzOne_scrambled(const uint8_t* data, size_t size) {
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    file.DetectScrambleHeader();
    uint8_t chunk[97];
    while (file.Read(chunk, sizeof chunk) == sizeof chunk) {}
    file.Seek(0, FILE_BEGIN);
    file.DetectScrambleHeader();
    CGMemFile copy(4096, kReadWrite);
    copy.LoadFromFile(file);
    return 0;
}

// The same text is seeded twice: once behind the scramble header and once as plain bytes.
void FuzzSeeds_scrambled(fuzz::SeedList& seeds) {
    CGMemFile file(4096, kReadWrite);
    file.SetScrambled(true);
    file.WriteScrambleHeader();
    const char text[] = "TotalPlayTime=120\r\nSoundFX=0.5\r\n";
    file.Write(text, sizeof text - 1);
    seeds.push_back(fuzz::TakeBytes(file));
    seeds.push_back(fuzz::Bytes(text, text + sizeof text - 1));
}

// ---- XML documents ----

void FuzzSetUp_documents() {}

// The same text goes to all three document parsers in turn, each created and released on its own.
int FuzzOne_documents(const uint8_t* data, size_t size) {
    const std::u16string text = Utf16Text(data, size);
    const int32_t length = static_cast<int32_t>(text.size());
    CLangXmlParser* languages = new CLangXmlParser();
    languages->ParseText(text.data(), length);
    // GetDefaultLanguage hands back a reference when it finds one, released here at once. A
    // document with no default yields null and nothing to release.
    if (CLang* lang = languages->GetDefaultLanguage()) lang->Release();
    languages->Release();
    CGStrategyGuideXML* guide = new CGStrategyGuideXML();
    guide->ParseText(text.data(), length);
    guide->Release();
    CGBook* book = new CGBook();
    book->ParseText(text.data(), length);
    book->Release();
    return 0;
}

void FuzzSeeds_documents(fuzz::SeedList& seeds) {
    seeds.push_back(Utf16Bytes(u"\uFEFF<?xml?>\r\n<LANGUAGES version=\"2\">\r\n"
                               u" <LANG title=\"English\" folder=\"English\" default=\"1\"/>\r\n"
                               u" <LANG title=\"Deutsch\" folder=\"German\"></LANG>\r\n"
                               u"</LANGUAGES>\r\n"));
    seeds.push_back(Utf16Bytes(
        u"<toc id=\"t\"><h2>Guide</h2><ul><li>One</li><li>Two</li></ul></toc>\r\n"
        u"<guide version=\"1\">\r\n<chapter id=\"c1\"><h2>One</h2>\r\n"
        u" <page n=\"1\"><img src=\"a.png\" position=\"left\"/><ul><li>t1</li><li>t2</li></ul></page>\r\n"
        u"</chapter>\r\n<chapter><h2>Two</h2><page n=\"2\"><ul><li>p2</li></ul></page></chapter>\r\n"
        u"</guide>"));
    seeds.push_back(Utf16Bytes(u"<STORY id=\"book\"><CHAPTER><PAGE><TEXT>one</TEXT></PAGE>"
                               u"<PAGE><TEXT>two</TEXT></PAGE></CHAPTER></STORY>"));
}

// ---- Curve records ----

void FuzzSetUp_curves() {}

// With an empty input there is no selector byte, so nothing is read. An input of only one byte
// gives an empty record.
int FuzzOne_curves(const uint8_t* data, size_t size) {
    // The first byte picks the record kind; the rest is the record.
    if (size == 0) return 0;
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data + 1, size - 1);
    // Byte 0x05 gives 5 % 3 = 2, a colour line. Byte 0x03 gives 0, a scalar function.
    switch (data[0] % 3) {
        case 0:
            if (CGBaseScalarFunction* f = ReadScalarFunction(file)) {
                // The probe points include a negative x, values past 1 and a very large one.
                for (float x : {-1.0f, 0.0f, 0.37f, 1.0f, 10.0f, 1e6f}) {
                    f->GetValue(x);
                    f->GetIntegral(x);
                }
                CGMemFile out(4096, kReadWrite);
                f->Save(out);
                f->Release();
            }
            break;
        case 1:
            if (CGBaseVectorFunction* f = ReadVectorFunction(file)) {
                CGVec3 point;
                const float length = f->GetLength();
                // The points mix fixed distances with half and all of the reported length, which
                // may itself be zero or out of range for a read record.
                for (float d : {0.0f, 0.5f, 1.0f, length * 0.5f, length}) {
                    f->GetPoint(point, d);
                    f->GetTangent(point, d);
                }
                CGMemFile out(4096, kReadWrite);
                f->Save(out);
                f->Release();
            }
            break;
        default: {
            CGColorLine line;
            if (line.Load(file)) {
                for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 100.0f})
                    line.GetValue(t);
                CGMemFile out(4096, kReadWrite);
                line.Save(out);
            }
            break;
        }
    }
    return 0;
}

// Tags 0, 1 and 2 match the selector byte's cases: 2 % 3 = 2 reaches the colour-line branch. Each
// function is saved inside the lambda before it is released.
void FuzzSeeds_curves(fuzz::SeedList& seeds) {
    for (int32_t type : {0, 1}) {
        CGBaseScalarFunction* f = CreateScalarFunction(type);
        seeds.push_back(fuzz::TaggedBytes(0, [f](CGMemFile& file) { f->Save(file); }));
        f->Release();
    }
    for (int32_t type : {0, 1}) {
        CGBaseVectorFunction* f = CreateVectorFunction(type);
        seeds.push_back(fuzz::TaggedBytes(1, [f](CGMemFile& file) { f->Save(file); }));
        f->Release();
    }
    CGColorLine line;
    // One key with every field zero, enough for Save to write a non-empty line.
    CGColorKey key{};
    line.Insert(key);
    seeds.push_back(fuzz::TaggedBytes(2, [&line](CGMemFile& file) { line.Save(file); }));
}

// ---- String-table files ----
// The file layer under the tables: the file found by name, read whole (unscrambled when it carries
// the scramble header), then parsed; a second read merges into what the first left.

void FuzzSetUp_tablefiles() {}

// An empty path means the scratch file could not be written, so the run is skipped. Write is
// reached only when both loads succeed, the second with true.
int FuzzOne_tablefiles(const uint8_t* data, size_t size) {
    const std::u16string path = fuzz::WriteScratchFile("table.loc", data, size);
    if (path.empty()) return 0;
    CStrLocTable* table = new CStrLocTable();
    if (table->LoadFile(path.c_str(), false) && table->LoadFile(path.c_str(), true)) {
        CGMemFile out(4096, kReadWrite);
        table->Write(out);
    }
    table->Release();
    return 0;
}

// One seed is the table as written plainly, and a second the same table behind the scramble
// header.
void FuzzSeeds_tablefiles(fuzz::SeedList& seeds) {
    CStrLocTable* table = new CStrLocTable();
    table->SetString(u"TotalPlayTime", u"120.5");
    table->SetInt(u"NotFirstTimeRun", 1);
    table->SetString(u"Font_system", u"fonts\\sample.tf3");
    CGMemFile plain(4096, kReadWrite);
    table->Write(plain);
    seeds.push_back(fuzz::TakeBytes(plain));
    // As the settings file is written: scrambled.
    CGMemFile scrambled(4096, kReadWrite);
    scrambled.SetScrambled(true);
    scrambled.WriteScrambleHeader();
    table->Write(scrambled);
    seeds.push_back(fuzz::TakeBytes(scrambled));
    table->Release();
}
