// Counted geometry lists of the games' records.
#include "engine/minigames/common/minigame_geometry_list_records.h"

#include "engine/core/record_io.h"
#include "engine/minigames/common/minigame_geometry_list.h"
#include "engine/render/exp_geometry_r.h"

namespace DI20 {

void WriteGameGeometryList(CGRecordWriter& w, const CGGameGeometryList& list, GameGeometryWriter write,
                           const char16_t* step) {
    // The count comes before the elements; once the writer fails, the elements left out are not
    // written, but the count already claims them.
    w.WriteInt32(list.Count());
    for (int32_t i = 0; i < list.Count() && w.Ok(); ++i)
        write(w, list.Peek(i), step);
}

void ReadGameGeometryList(CGRecordReader& r, CGGameGeometryList& list, GameGeometryReader read,
                          CGERenderer* renderer, bool build, const char16_t* step) {
    list.Clear();
    // ReadListCount checks the count against what is left to read before any element is read.
    const int32_t count = r.ReadListCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        TRefPtr<CGExpSimpleGeometryR> geometry;
        read(r, &geometry, renderer, build, step);
        // Detach hands the reference to the list; a null result is dropped, so the list can end
        // shorter than the count.
        list.Adopt(geometry.Detach());
    }
}

} // namespace DI20
