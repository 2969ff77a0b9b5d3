// The record head of the games that keep their file names between the ID and the place: the ID,
// each name in turn, m_vPos and the game rect. The version word before it stays the game's own
// (some games gate on it, some read any).
#pragma once

#include <initializer_list>

namespace DI20 {

class CGMiniGameLevelObject;
class CGRecordReader;
class CGRecordWriter;
class CGString;

void WriteGameNamesHead(CGRecordWriter& w, const CGMiniGameLevelObject& game,
                        std::initializer_list<const CGString*> names);
// Reads what WriteGameNamesHead wrote into the game and the names, in the same order.
void ReadGameNamesHead(CGRecordReader& r, CGMiniGameLevelObject& game,
                       std::initializer_list<CGString*> names);

} // namespace DI20
