// Held geometry slots (TRefPtr) passed to the scene controls' geometry-list reader and writer,
// which take plain slots: the held geometries are lent to them, and what a read leaves in the
// plain slots is taken over by the held ones.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGExpSimpleGeometryR;
class CGFile;
class CGRecordReader;
class CGRecordWriter;

void WriteHeldGeometries(CGRecordWriter& w, CGFile& file, const TRefPtr<CGExpSimpleGeometryR>* slots,
                         int32_t count);
void ReadHeldGeometries(CGRecordReader& r, TRefPtr<CGExpSimpleGeometryR>* slots, int32_t count,
                        CGERenderer* renderer, int32_t flag);
bool UnionOfHeldGeometryRects(const TRefPtr<CGExpSimpleGeometryR>* slots, int32_t count, const CGMatrix& m,
                              CGRect& out);

} // namespace DI20
