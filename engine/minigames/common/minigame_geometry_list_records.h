// The counted geometry lists of the games' records: the count, then each geometry by one of the
// geometry writers of minigame_geometry.h (with its presence word, or the geometry record alone).
#pragma once

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGExpSimpleGeometryR;
class CGGameGeometryList;
class CGRecordReader;
class CGRecordWriter;
template <class T>
class TRefPtr;

using GameGeometryWriter = void (*)(CGRecordWriter& w, CGExpSimpleGeometryR* geometry, const char16_t* step);
using GameGeometryReader = bool (*)(CGRecordReader& r, TRefPtr<CGExpSimpleGeometryR>* slot,
                                    CGERenderer* renderer, bool build, const char16_t* step);

// Writes the count, then each geometry by write (stopping once the writer has failed).
void WriteGameGeometryList(CGRecordWriter& w, const CGGameGeometryList& list, GameGeometryWriter write,
                           const char16_t* step);
// Empties the list, then reads what WriteGameGeometryList wrote (the count checked against what is
// left to read); a geometry that reads as none adds no element, so later ones move down.
void ReadGameGeometryList(CGRecordReader& r, CGGameGeometryList& list, GameGeometryReader read,
                          CGERenderer* renderer, bool build, const char16_t* step);

} // namespace DI20
