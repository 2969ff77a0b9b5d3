// The object kinds of a property that holds a channel-data packet, and DI20::TChanelDataHolder<Base>:
// a class whose properties include such packets, a packet of the chosen kind replacing the held one.
// A holder names its packet slots in ChanelDataSlot; every other name goes to Base.
#pragma once

#include "engine/core/edit_params.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGChanelData;

// The object kinds of a packet property: entry i is kind i + 1 ("LVM Events", "GUI Button",
// "Command String", "GUI Message"); null out of range.
const char16_t* GetChanelDataKindName(int32_t index);
// The same property's kind count (4) and the kind id of entry i (i + 1; -1 out of range).
inline constexpr int32_t kChanelDataKindCount = 4;
int32_t GetChanelDataKindID(int32_t index);
// A packet property set to a new packet of kind classId: the old one released; false (slot kept)
// for an unknown kind.
bool ReplaceWithNewChanelData(TRefPtr<CGChanelData>& slot, int32_t classId);
// The same for a holder that keeps its packet in a plain counted slot.
bool ReplaceWithNewChanelData(CGChanelData*& slot, int32_t classId);

template <class Base>
class TChanelDataHolder : public Base {
public:
    // A packet property offers the four packet kinds; choosing one replaces the packet.
    int32_t GetObjectKindCount(const char16_t* name) override {
        return ChanelDataSlot(name) ? kChanelDataKindCount : Base::GetObjectKindCount(name);
    }
    int32_t GetObjectKindID(const char16_t* name, int32_t index) override {
        return ChanelDataSlot(name) ? GetChanelDataKindID(index) : Base::GetObjectKindID(name, index);
    }
    const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override {
        return ChanelDataSlot(name) ? GetChanelDataKindName(index) : Base::GetObjectKindName(name, index);
    }
    bool CreateObjectOfKind(const char16_t* name, int32_t classId) override {
        TRefPtr<CGChanelData>* slot = ChanelDataSlot(name);
        return slot ? ReplaceWithNewChanelData(*slot, classId) : Base::CreateObjectOfKind(name, classId);
    }

protected:
    using Base::Base;

    // The packet slot a property name stands for, or null.
    virtual TRefPtr<CGChanelData>* ChanelDataSlot(const char16_t* name) = 0;
};

} // namespace DI20
