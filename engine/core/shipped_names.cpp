/*
 * Maps logical data-file extensions to the extensions the files ship under, using one process-wide
 * CStrLocTable. InitDataFiles sets up the scramble constants, then refills the table from
 * kShippedPairs. GetShippedFileName rewrites a name's last extension through the table into one
 * shared result string. ShutdownDataFiles frees the scramble buffers, the write scratch and the
 * table.
 */
#include "engine/core/shipped_names.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/cg_string.h"
#include "engine/core/disk_file.h"
#include "engine/core/scramble.h"
#include "engine/core/str_loc_table.h"

#include <string>

namespace DI20 {

namespace {

// One table entry: szLogical is the key and szShipped is the stored value.
struct CShippedPair {
    const char16_t* szLogical;
    const char16_t* szShipped;
};

constexpr CShippedPair kShippedPairs[] = {
    {u"png", u"a"},   {u"jpg", u"r"},  {u"xml", u"ctf"},  {u"loc", u"ctd"},  {u"map", u"csf"},
    {u"fxo", u"csh"}, {u"gef", u"fx"}, {u"gui3", u"wnd"}, {u"glv2", u"dat"}, {u"mov", u"vs"},
    {u"ogv", u"vd"},  {u"ogg", u"sd"}, {u"mp3", u"sdm"},  {u"tf3", u"fn"},
};

// Created on demand by MakeTable and released by ShutdownDataFiles.
CStrLocTable* g_pShippedNames = nullptr;

CGString& ShippedNameResult() {
    // Each GetShippedFileName call overwrites this string.
    static CGString s_result;
    return s_result;
}

bool MakeTable() {
    // Creates the table at most once; later calls keep the existing one.
    if (!g_pShippedNames) g_pShippedNames = new CStrLocTable;
    return true;
}

} // namespace

void InitDataFiles() {
    // Each part only allocates a few hundred bytes: it cannot fail short of memory, which ends the
    // process anyway.
    InitScrambleTag();
    InitScrambleKey();
    InitScrambleSignature();
    InitShippedNameTable();
    AddExtraShippedNames(); // after the table is made, which empties it
}

bool InitShippedNameTable() {
    if (g_pShippedNames) {
        // Clearing an existing table means a second call ends with only the built-in pairs.
        g_pShippedNames->Clear();
    } else if (!MakeTable()) {
        return false;
    }
    bool all = true;
    for (const CShippedPair& pair : kShippedPairs) {
        // Continues after a failed pair, so the remaining pairs are still stored.
        if (!AddShippedName(pair.szShipped, pair.szLogical)) all = false;
    }
    return all;
}

bool AddShippedName(const char16_t* shipped, const char16_t* logical) {
    if (!shipped || !logical || !MakeTable()) return false;
    // The table is keyed by the logical extension, hence the argument order (logical, shipped).
    return g_pShippedNames->SetString(logical, shipped);
}

void AddExtraShippedNames() {}

const char16_t* LookupShippedExtension(const char16_t* extension) {
    // Without a table, the input is returned unchanged rather than null.
    if (!g_pShippedNames) return extension;
    return g_pShippedNames->GetString(extension);
}

const char16_t* GetShippedFileName(const char16_t* name) {
    if (!name) return nullptr;
    // A copy first: the name may be an earlier result, which lives in the same string.
    const std::u16string copy(name);
    CGString& result = ShippedNameResult();
    if (!result.Assign(copy.c_str())) return name; // an empty name, or no memory
    // For "ui/menu.gui3", dot = 7 and "gui3" is looked up, giving "wnd". Truncating to 8 units
    // leaves "ui/menu.", and the result is "ui/menu.wnd".
    const int32_t dot = result.ReverseFind(u'.');
    // A name with no dot, such as "readme", comes back unchanged.
    if (dot < 0 || !g_pShippedNames) return result.GetText();
    const char16_t* shipped = g_pShippedNames->GetString(copy.c_str() + dot + 1);
    if (!shipped) return result.GetText();
    result.Truncate(dot + 1);
    // When the append fails, the unchanged name is restored rather than a bare "ui/menu.".
    if (!result.Append(shipped)) result.Assign(copy.c_str());
    return result.GetText();
}

CStrLocTable* GetShippedNameTable() {
    return g_pShippedNames;
}

void ShutdownDataFiles() {
    FreeScrambleBuffers();
    GetScrambledWriteScratch().Free();
    if (g_pShippedNames) {
        g_pShippedNames->Clear();
        g_pShippedNames->Release();
        g_pShippedNames = nullptr;
    }
}

} // namespace DI20
