// Shipped names and the data-file layer's set-up. Data files reach the player under other
// extensions than the ones the code names ("png" ships as "a", "gui3" as "wnd"): a loader that
// cannot open a name tries once more with GetShippedFileName of it.
//
// The shipped-name table is one process-wide CStrLocTable keyed by the logical extension (without
// the dot, case-sensitive: "PNG" has no shipped name) whose value is the shipped extension.
//
// Start-up, before any data file is opened: InitDataFiles. Exit: ShutdownDataFiles. Main thread
// only.
#pragma once

#include <cstdint>

namespace DI20 {

class CStrLocTable;

// The data-file layer's set-up, before any data file is opened: the scramble tag, key and signature
// (scramble.h), then the shipped-name table with its extra pairs. Every reader of the program's data
// (the start check, the start-up) sets it up through this one call, so none reads a file otherwise
// than the game does: a scrambled file is read unscrambled everywhere. Calling it again sets the
// same values; ShutdownDataFiles undoes it.
void InitDataFiles();

// Creates the table when there is none, else empties it; then adds the 14 pairs png->a, jpg->r,
// xml->ctf, loc->ctd, map->csf, fxo->csh, gef->fx, gui3->wnd, glv2->dat, mov->vs, ogv->vd, ogg->sd,
// mp3->sdm, tf3->fn. False when the table cannot be made or a pair cannot be stored.
bool InitShippedNameTable();

// Stores logical -> shipped (an existing key gets the new value), creating the table when missing.
// False for a null argument or when the table cannot be made.
bool AddShippedName(const char16_t* shipped, const char16_t* logical);

// Extra pairs beyond the table above: there are none. Offered for the start-up sequence; any extra
// pair must be added after InitShippedNameTable, which empties the table.
void AddExtraShippedNames();

// The shipped extension of a logical one: null when the table has no such key; the argument itself
// while there is no table.
const char16_t* LookupShippedExtension(const char16_t* extension);

// The name with the extension after its last '.' replaced by its shipped extension; the name itself
// when it has no '.' or the extension is not in the table; null for null. The result lives in one
// process-wide string, valid until the next call: use it at once.
const char16_t* GetShippedFileName(const char16_t* name);

// The table, or null while there is none.
CStrLocTable* GetShippedNameTable();

// Exit clean-up: frees the scramble buffers (key, signature, the scratch of scrambled writes) and
// empties and releases the table. Every file opened afterwards reads plain.
void ShutdownDataFiles();

} // namespace DI20
