// The base id of the automatic transfer events: the id cut at its last '_', and with the prefix cut
// only the part after the last '_' of what is left.
#include "engine/core/cg_string.h"
#include "engine/events/events_transfer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace DI20;

TEST(AutoReplaceBaseID, CutsTheLastPartAndThePrefix) {
    struct Case {
        const char16_t* id;
        bool cut;
        const char16_t* base;
    };
    const Case cases[] = {
        {u"shelf_key_1", false, u"shelf_key"},
        {u"shelf_key_1", true, u"key"},
        {u"key", false, u"key"},
        {u"key", true, u"key"},
        {u"key_1", true, u"key"}, // nothing before the key: all of what is left
        {u"a_b_c_d", true, u"c"},
        {u"a_b_c_d", false, u"a_b_c"},
        {u"_x", true, u""},
        {u"key_", false, u"key"},
        {u"", true, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::u16string(c.id).size());
        // The caller's id stays as it was.
        CGString id;
        id.Assign(c.id);
        CGString out;
        out.Assign(u"left over");
        CGAutoReplaceLOEvent::MakeBaseID(out, id.GetText(), c.cut);
        EXPECT_EQ(std::u16string(out.GetText()), std::u16string(c.base)) << c.cut;
        EXPECT_EQ(id.Compare(c.id), 0);
    }
}

} // namespace
