// A graph puzzle's node with its neighbour list.
#include "engine/minigames/common/minigame_graph_node.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"

namespace DI20 {

void CGGameGraphNodeBase::WriteNeighbours(CGRecordWriter& w) const {
    // The count comes first, then each neighbour index as a 32-bit word; ReadNeighbours expects
    // this order.
    w.WriteInt32(GetNeighbourCount());
    for (int32_t j = 0; j < GetNeighbourCount(); ++j)
        w.WriteInt32(GetNeighbour(j));
}

void CGGameGraphNodeBase::ReadNeighbours(CGRecordReader& r) {
    // Neighbours are appended to the existing ones, so reading into a node that already has
    // neighbours keeps them in front.
    const int32_t count = r.ReadListCount(4);
    for (int32_t j = 0; j < count && r.Ok(); ++j)
        m_arrNeighbours.Add(r.ReadInt32());
}

bool CGGameGraphNodeBase::IsNeighbours(const char16_t* name) {
    // This name alone is served by this class; every other array name goes to CEditParams.
    return ParamNamesEqual(name, u"m_arrNeighbours");
}

const char16_t* CGGameGraphNodeBase::GetDisplayText() {
    // The text is rebuilt into a member, so the returned pointer stays valid until the next call.
    // Neighbours 2 and 5 give " -> 2 5 ".
    m_strDisplay.Assign(u" -> ");
    for (int32_t i = 0; i < GetNeighbourCount(); ++i) {
        m_strDisplay.AppendInt(GetNeighbour(i));
        m_strDisplay.Append(u" ");
    }
    return m_strDisplay.GetText();
}

int32_t CGGameGraphNodeBase::GetArrayElementType(const char16_t* name) {
    return IsNeighbours(name) ? EPT_INT : CEditParams::GetArrayElementType(name);
}

int32_t CGGameGraphNodeBase::GetArraySize(const char16_t* name) {
    return IsNeighbours(name) ? GetNeighbourCount() : CEditParams::GetArraySize(name);
}

bool CGGameGraphNodeBase::SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) {
    if (!IsNeighbours(name)) return CEditParams::SetArrayElement(name, index, value);
    // A negative index gives no slot, and the value must be an integer for the write to happen.
    int32_t* slot = index >= 0 ? m_arrNeighbours.GetItemPtr(static_cast<uint32_t>(index)) : nullptr;
    if (!slot || value.m_nType != EPT_INT) return false;
    *slot = value.m_nValue;
    return true;
}

bool CGGameGraphNodeBase::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsNeighbours(name)) return CEditParams::GetArrayElement(name, index, value);
    if (index < 0 || index >= GetNeighbourCount()) return false;
    value.m_nType = EPT_INT;
    value.m_nValue = GetNeighbour(index);
    return true;
}

int32_t CGGameGraphNodeBase::AddArrayElement(const char16_t* name) {
    if (!IsNeighbours(name)) return CEditParams::AddArrayElement(name);
    // m_blAddAnswersIndex picks the meaning of the result: either the new index (3 for a node that
    // had 3 neighbours) or -1 on failure, or else 1 for success and 0 for failure.
    if (!m_arrNeighbours.Add(0)) return m_blAddAnswersIndex ? -1 : 0;
    return m_blAddAnswersIndex ? GetNeighbourCount() - 1 : 1;
}

bool CGGameGraphNodeBase::InsertArrayElement(const char16_t* name, int32_t index) {
    if (!IsNeighbours(name)) return CEditParams::InsertArrayElement(name, index);
    // A new neighbour 0 is inserted before index, and a negative index is refused.
    return index >= 0 && m_arrNeighbours.InsertAt(static_cast<uint32_t>(index), 0);
}

bool CGGameGraphNodeBase::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsNeighbours(name)) return CEditParams::RemoveArrayElement(name, index);
    return index >= 0 && m_arrNeighbours.EraseAt(static_cast<uint32_t>(index));
}

bool CGGameGraphNodeBase::ClearArray(const char16_t* name) {
    if (!IsNeighbours(name)) return CEditParams::ClearArray(name);
    // FreeBuffer empties the neighbour list.
    m_arrNeighbours.FreeBuffer();
    return true;
}

bool CGGameGraphNodeBase::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!IsNeighbours(name)) return CEditParams::SwapArrayElements(name, i, j);
    // Both indices are bounds-checked before the swap.
    return i >= 0 && j >= 0 && i < GetNeighbourCount() && j < GetNeighbourCount() &&
           m_arrNeighbours.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

} // namespace DI20
