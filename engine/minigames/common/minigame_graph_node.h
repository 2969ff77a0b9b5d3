// DI20::CGGameGraphNodeBase: a graph puzzle's node element with its list of neighbour indexes,
// edited as an int array ("m_arrNeighbours": get and set an element, append or insert a 0,
// remove, clear, swap; indexes out of range answer false) and shown as " -> " followed by each
// index and a blank.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"

#include <cstdint>

namespace DI20 {

class CGRecordReader;
class CGRecordWriter;

class CGGameGraphNodeBase : public CEditParams {
public:
    CEditParams* GetObjectPtr() override { return this; }
    const char16_t* GetDisplayText() override;
    // AddArrayElement appends 0; answers the new index, or 1 for the nodes that say so.
    DI20_EDIT_PARAM_ARRAY_OVERRIDES;
    bool InsertArrayElement(const char16_t* name, int32_t index) override;

    int32_t GetNeighbourCount() const { return static_cast<int32_t>(m_arrNeighbours.GetCount()); }
    int32_t GetNeighbour(int32_t i) const { return m_arrNeighbours.GetAt(static_cast<uint32_t>(i)); }
    // The neighbour list of the node records: its count, then each index. The reader appends.
    void WriteNeighbours(CGRecordWriter& w) const;
    void ReadNeighbours(CGRecordReader& r);

    TValueArray<int32_t> m_arrNeighbours;

protected:
    explicit CGGameGraphNodeBase(bool addAnswersIndex) : m_blAddAnswersIndex(addAnswersIndex) {}

private:
    static bool IsNeighbours(const char16_t* name);

    CGString m_strDisplay;
    const bool m_blAddAnswersIndex;
};

} // namespace DI20
