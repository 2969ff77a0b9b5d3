// What the geometry-drawn mini-games share: the presence-word geometry field of their records,
// the angle wrap of the turning pieces and the alignment test of stacked rings.
#pragma once

#include "engine/core/ref_counter.h"

#include <cstdint>
#include <vector>

namespace DI20 {

class CGERenderer;
class CGExpSimpleGeometryR;
class CGFile;
struct CGVec3;
class CGRecordReader;
class CGRecordWriter;

// 2π as the turning games store it (single precision).
inline constexpr float kMiniGameTwoPi = 6.2831855f;

// One wrap step: above 2π loses 2π, below 0 becomes 2π - |a|.
float WrapGameAngle(float a);
// An angle read from a record; a non-finite one reads as 0.
float ReadGameAngle(CGRecordReader& r);

// Whether every angle stands within epsilon of the reference (0 with a fixed zero, else the first
// angle; 0 when there is none): a ring fails when epsilon < |angle - reference| < 2π - epsilon.
bool GameAnglesAligned(const float* angles, int32_t count, bool fixedZero, float epsilon);

// The turn of a ring dragged from last to current about centre, for a ring width wide: a drag
// across the whole width turns it half a turn. Horizontal motion (|dx| >= |dy|) turns one way above
// the centre and the other below it; vertical motion one way right of it and the other left. No
// turn for a width of 0 or less.
float RingDragTurn(float lastX, float lastY, float x, float y, float centreX, float centreY, float width);
// One of the steps of a full turn by click at random (0 for a click of 0 or below).
float ShuffledRingAngle(float click);

// One ring of a stack turned about a centre: drawn and hit under the turn by its angle followed by
// the move to the centre.
struct SGameRingView {
    CGExpSimpleGeometryR* pNormal; // also the hit shape
    CGExpSimpleGeometryR* pOver;   // drawn instead while the ring is the current one
    float fAngle;
};
// The last ring whose normal geometry holds the point, or -1.
int32_t FindGameRingAt(const std::vector<SGameRingView>& rings, const CGVec3& centre, float x, float y);
// The width of the geometry moved to the centre, unturned (0 without one).
float GameRingWidth(CGExpSimpleGeometryR* geometry, const CGVec3& centre);
// Draws the rings in order about the centre moved by shake, with the alpha; the current ring draws
// its over geometry (nothing without one).
void RenderGameRings(CGERenderer* renderer, const std::vector<SGameRingView>& rings, int32_t current,
                     const CGVec3& centre, float shakeX, float shakeY, float alpha);
// Pushes the renderer's world matrix and moves it by at; the caller pops it.
void PushGameTranslation(CGERenderer* renderer, const CGVec3& at);
// Draws the geometry (nothing for null) with the alpha, moved by at.
void RenderGameGeometryAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, const CGVec3& at,
                          float alpha);

// Orders rings by the names of their normal geometries, code unit by code unit; a ring without a
// named geometry compares equal to any other.
bool GameRingNameLess(CGExpSimpleGeometryR* a, CGExpSimpleGeometryR* b);

// Writes a presence word and, for a geometry, its geometry record.
void WriteGameGeometry(CGRecordWriter& w, CGExpSimpleGeometryR* geometry, const char16_t* step);
// Reads a presence word and, when set, a geometry record into *slot (null when absent or when the
// data reads but cannot be built). A record that does not read (a class word other than 1, a cut)
// fails r with the step: records carry no lengths, so nothing after it can be read. True when a
// geometry record was present and read.
bool ReadGameGeometry(CGRecordReader& r, TRefPtr<CGExpSimpleGeometryR>* slot, CGERenderer* renderer,
                      bool build, const char16_t* step);

// The geometry record alone, without the presence word (the geometry must exist), and its reader.
void WriteGameGeometryRecord(CGRecordWriter& w, CGExpSimpleGeometryR* geometry, const char16_t* step);
bool ReadGameGeometryRecord(CGRecordReader& r, TRefPtr<CGExpSimpleGeometryR>* slot, CGERenderer* renderer,
                            bool build, const char16_t* step);

// A game's geometry slots in record order (an empty slot holds null).
using GameGeometrySlots = std::vector<TRefPtr<CGExpSimpleGeometryR>*>;

// The geometries of a state record's second stream, after its version word: per slot a presence
// word and the record. Nothing without an open stream; false when writing or reading failed.
bool WriteGeometryStream(CGFile* second, const char16_t* method, const GameGeometrySlots& slots,
                         const char16_t* step);
bool ReadGeometryStream(CGFile* second, const char16_t* method, const GameGeometrySlots& slots,
                        CGERenderer* renderer, bool build, const char16_t* step);

// Releases every geometry the slots hold.
void ReleaseGeometrySlots(const GameGeometrySlots& slots);
// Per slot a presence word and the geometry record; step names a failure.
void WriteGeometrySlots(CGRecordWriter& w, const GameGeometrySlots& slots, const char16_t* step);
// Reads what WriteGeometrySlots wrote; once r has failed the slots left keep what they hold.
void ReadGeometrySlots(CGRecordReader& r, const GameGeometrySlots& slots, CGERenderer* renderer, bool build,
                       const char16_t* step);
// The renderer's device events and the precache passed to every present geometry.
void RecreateGeometries(const GameGeometrySlots& slots, CGERenderer* renderer, int32_t kind);
void FreeGeometries(const GameGeometrySlots& slots, CGERenderer* renderer, int32_t kind);
void BuildGeometries(const GameGeometrySlots& slots, CGERenderer* renderer);

} // namespace DI20
