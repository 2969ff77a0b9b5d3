// What the editor can make, the level writes and reads back: for every registered mini-game class,
// a default element added to every array and the int properties set to 0 and to -1 (all of them,
// every bool with them, before and after the elements; then each alone, on the defaults and on a
// board whose ints are 4), then the whole level saved and read back as a saved game. Every level
// reads, every int property reads back the value its setter kept, and the read level saved and
// read again gives the object the same record.
#include "tests/engine/minigames/minigame_fixture.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace minigametest;

namespace {

// Int rows the record leaves out by design (a run-time setting the load puts back to its default).
struct SNotStored {
    int32_t nClassID;
    const char16_t* szName;
};
constexpr SNotStored kNotStored[] = {
    {10026, u"m_nLastVisibleTile"},
    {10026, u"m_nEditElementIndex"},
};

bool Stored(int32_t classId, const std::u16string& name) {
    return std::none_of(std::begin(kNotStored), std::end(kNotStored),
                        [&](const SNotStored& row) { return row.nClassID == classId && name == row.szName; });
}

// Where two records part: the sizes and the first offset that differs.
std::string Difference(const Bytes& a, const Bytes& b) {
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return std::to_string(a.size()) + " and " + std::to_string(b.size()) + " bytes, first difference at " +
           std::to_string(at.first - a.begin());
}

std::string Name(const std::u16string& name) {
    return Utf16ToUtf8(name.c_str());
}

class RecordsRoundTrip : public CMiniGameTest {
protected:
    // The names of the object's rows of that type.
    static std::vector<std::u16string> Rows(CGLevelObject& object, int32_t type) {
        std::vector<std::u16string> names;
        const int32_t count = object.GetParamCount();
        for (int32_t i = 0; i < count; ++i) {
            const char16_t* name = object.GetParamName(i);
            if (name && object.GetParamType(name) == type) names.emplace_back(name);
        }
        return names;
    }
    // A default element added to every array, one of each kind where the array holds several.
    static void AddToEveryArray(CGLevelObject& object) {
        for (const std::u16string& name : Rows(object, EPT_ARRAY)) {
            const int32_t kinds = object.GetArrayKindCount(name.c_str());
            if (kinds <= 0) {
                object.AddArrayElement(name.c_str());
                continue;
            }
            for (int32_t k = 0; k < kinds; ++k)
                object.AddArrayElementOfKind(name.c_str(), object.GetArrayKindID(name.c_str(), k));
        }
        object.OnParamsChanged();
    }
    // The one object of the read level's current frame (a class may leave its ID out of the record).
    CGLevelObject* BackGame() {
        auto frame = TRefPtr<IGLevelFrame>::Adopt(m_back->FindFrame(u"root\\cur"));
        return frame && frame->GetChildCount() == 1 ? Borrow(frame->GetChild(0)) : nullptr;
    }
    static int32_t IntOf(CGLevelObject& object, const std::u16string& name) {
        CEditParamValue v;
        return object.GetParam(name.c_str(), v) ? v.m_nValue : 0;
    }
    // A new object of the class in the current frame; set(object) edits it and names the int rows
    // whose setter took the value. Then the level is saved and read back as a saved game: it must
    // read, each of those rows must read back the value the object holds, and the read level, saved
    // and read again, must give the object the same record (a board the first read dealt stays).
    // The object leaves the frame.
    template <class F>
    void ExpectRoundTrip(int32_t classId, F&& set) {
        CGLevelObject* object = Place<CGLevelObject>(classId, u"game");
        ASSERT_NE(object, nullptr);
        std::vector<std::u16string> kept;
        set(*object, kept);
        const bool read = ReadBack(SaveLevel(*level));
        EXPECT_TRUE(read) << "the saved level does not read";
        CGLevelObject* back = read ? BackGame() : nullptr;
        if (read) {
            EXPECT_NE(back, nullptr);
        }
        if (back) {
            for (const std::u16string& name : kept) {
                if (!Stored(classId, name)) continue;
                EXPECT_EQ(IntOf(*back, name), IntOf(*object, name)) << Name(name);
            }
            const Bytes record = Record(*back);
            EXPECT_TRUE(ReadBack(SaveLevel(*m_back))) << "the read level, saved again, does not read";
            CGLevelObject* again = m_back ? BackGame() : nullptr;
            if (again) {
                const Bytes second = Record(*again);
                EXPECT_TRUE(second == record)
                    << "the object reads back to other bytes: " << Difference(second, record);
            }
        }
        object->CleanUp();
        cur->RemoveChild(object);
    }
};

std::vector<int32_t> TestedClasses() {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < GetMiniGameClassCount(); ++i) ids.push_back(GetMiniGameClassID(i));
    return ids;
}

} // namespace

TEST_F(RecordsRoundTrip, EveryClassReadsBackEveryValueAtOnce) {
    ASSERT_EQ(GetMiniGameClassCount(), 64);
    for (const int32_t classId : TestedClasses()) {
        for (const int32_t value : {0, -1}) {
            for (const bool elementsFirst : {true, false}) {
                SCOPED_TRACE("class " + std::to_string(classId) + ", value " + std::to_string(value) +
                             (elementsFirst ? ", elements first" : ", elements after"));
                ExpectRoundTrip(classId, [&](CGLevelObject& object, std::vector<std::u16string>& kept) {
                    if (elementsFirst) AddToEveryArray(object);
                    for (const std::u16string& name : Rows(object, EPT_INT))
                        if (SetInt(object, name.c_str(), value)) kept.push_back(name);
                    for (const std::u16string& name : Rows(object, EPT_BOOL))
                        SetBool(object, name.c_str(), value != 0);
                    if (!elementsFirst) AddToEveryArray(object);
                });
            }
        }
    }
}

TEST_F(RecordsRoundTrip, EveryClassReadsBackEachValueAlone) {
    for (const int32_t classId : TestedClasses()) {
        CGLevelObject* probe = CGLevelObject::CreateObject(classId);
        ASSERT_NE(probe, nullptr);
        const std::vector<std::u16string> ints = Rows(*probe, EPT_INT);
        probe->CleanUp();
        probe->Release();
        for (const std::u16string& name : ints) {
            for (const auto& [value, smallBoard] :
                 {std::pair{0, false}, {-1, false}, {0, true}, {-1, true}}) {
                SCOPED_TRACE("class " + std::to_string(classId) + ", " + Name(name) + " = " +
                             std::to_string(value) + (smallBoard ? " on a small board" : ""));
                ExpectRoundTrip(classId, [&](CGLevelObject& object, std::vector<std::u16string>& kept) {
                    // The defaults or a small working board (every int 4, so a game left empty by
                    // default has cells), the elements, then the one value.
                    for (const std::u16string& other : ints)
                        if (smallBoard) SetInt(object, other.c_str(), 4);
                    AddToEveryArray(object);
                    if (SetInt(object, name.c_str(), value)) kept.push_back(name);
                });
            }
        }
    }
}
