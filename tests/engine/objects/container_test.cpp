// The container: paths, look-ups, life, hit tests, fades, clones, sorting and the point test.
#include "engine/core/quick_sort.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/container_level_object.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;

namespace {

// Makes an active rect with the given ID and position and adds it to the box. The Release leaves
// the box as the rect's only owner, so the returned pointer is borrowed and stays valid only while
// the box holds the rect.
CGActiveRectLevelObject* AddRect(CGContainerLevelObject* box, const char16_t* id, float x, float y, float z) {
    CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
    rect->SetID(id);
    rect->SetPos(x, y, z);
    box->AddChild(rect);
    rect->Release();
    return rect;
}

// Takes over the reference a look-up returned and releases it after reading the ID. "(null)" marks
// a missing object, so it can't be confused with a found object whose ID is empty or null, which
// gives "".
std::u16string IdOf(CGLevelObject* object) {
    std::u16string id = object ? (object->GetID() ? object->GetID() : u"") : u"(null)";
    if (object) object->Release();
    return id;
}

} // namespace

// The tree is box holding lamp, an ID-less rect and shelf, with shelf holding cup. The box is
// searched as the root, so each path here starts with the box's own ID.
TEST(Container, PathsAndLookups) {
    CGContainerLevelObject* box = new CGContainerLevelObject;
    box->SetID(u"box");
    AddRect(box, u"lamp", 0, 0, 0);
    AddRect(box, u"", 0, 0, 0); // a placeholder with an empty ID matches nothing
    CGContainerLevelObject* inner = new CGContainerLevelObject;
    inner->SetID(u"shelf");
    AddRect(inner, u"cup", 0, 0, 0);
    box->AddChild(inner);
    inner->Release();

    struct SCase {
        const char16_t* path;
        const char16_t* want;
    };
    // The first part must match the root's ID whole ("bo" and "boxx" fail), and a trailing '\'
    // names that object itself. A path that skips the root ("lamp") or starts with '\' fails, and
    // an unknown last part fails even though its parent is found.
    const SCase cases[] = {
        {u"box\\", u"box"},
        {u"box", u"box"},
        {u"box\\lamp", u"lamp"},
        {u"box\\shelf\\cup", u"cup"},
        {u"box\\shelf\\", u"shelf"},
        {u"bo\\lamp", u"(null)"},
        {u"boxx\\lamp", u"(null)"},
        {u"lamp", u"(null)"},
        {u"box\\nothing", u"(null)"},
        {u"\\lamp", u"(null)"},
        {u"", u"(null)"},
    };
    // The path is narrowed unit by unit for the failure message, which is enough for these ASCII
    // paths.
    for (const SCase& c : cases)
        EXPECT_EQ(IdOf(box->FindObjectByPath(c.path)), c.want)
            << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    EXPECT_EQ(IdOf(box->FindObjectByPath(nullptr)), u"(null)");

    EXPECT_EQ(IdOf(box->FindChild(u"lamp")), u"lamp");
    EXPECT_EQ(IdOf(box->FindChild(u"")), u"(null)");
    EXPECT_EQ(IdOf(box->FindChild(nullptr)), u"(null)");
    EXPECT_EQ(IdOf(box->FindChild(u"cup")), u"(null)"); // direct children only
    // A new rect carries Visible and Enable but not Click, so the first filter finds lamp and the
    // second misses it.
    EXPECT_EQ(IdOf(box->FindChildWithFlags(u"lamp", EGLevObjFlags_Visible | EGLevObjFlags_Enable)), u"lamp");
    EXPECT_EQ(IdOf(box->FindChildWithFlags(u"lamp", EGLevObjFlags_Click)), u"(null)");
    // The except mask rejects lamp because it has Enable, even with no flags required.
    EXPECT_EQ(IdOf(box->FindChildWithFlagsExcept(u"lamp", 0, EGLevObjFlags_Enable)), u"(null)");

    // Full paths: emptied first, the parent's part with '\'.
    CGString path;
    // The junk text shows that GetFullPath replaces the string's contents rather than appending to
    // them.
    path.Assign(u"junk");
    EXPECT_TRUE(inner->GetFullPath(path, u'/'));
    // Traced: the parent's ID "box" is followed by '\', then the object's own ID "shelf" ends with
    // the separator passed in, '/'.
    EXPECT_EQ(path.Compare(u"box\\shelf/"), 0);
    Destroy(box);
}

TEST(Container, ChildListOperations) {
    CGContainerLevelObject* box = new CGContainerLevelObject;
    CGActiveRectLevelObject* a = AddRect(box, u"a", 0, 0, 0);
    CGActiveRectLevelObject* b = AddRect(box, u"b", 0, 0, 0);
    EXPECT_EQ(a->PeekParent(), box);
    EXPECT_EQ(box->IndexOfChild(b), 1);
    EXPECT_FALSE(box->AddChild(nullptr));
    // a is already a child, so inserting it again is refused.
    EXPECT_FALSE(box->InsertChild(0, a));
    EXPECT_FALSE(box->SwapChildren(0, 1));
    EXPECT_EQ(box->GetChild(5), nullptr);
    // AddRect left the box as b's only owner, so this reference keeps b alive once RemoveChild
    // drops the box's; the Release below ends it.
    b->AddRef();
    EXPECT_TRUE(box->RemoveChild(b));
    EXPECT_EQ(b->PeekParent(), nullptr);
    // A second removal of the same object fails, and so does an index past the one remaining
    // child.
    EXPECT_FALSE(box->RemoveChild(b));
    EXPECT_FALSE(box->RemoveChildAt(3));
    b->Release();
    EXPECT_EQ(box->GetChildCount(), 1);

    // Frames reach every child.
    CTestFrame* frame = new CTestFrame;
    frame->AddChild(box);
    // a is the box's child, not the frame's, yet it reports the frame: adding the box passes the
    // frame down to it.
    EXPECT_EQ(a->PeekFrame(), frame);
    // The frame now holds the box. Clear runs before the frame's last Release, the teardown order
    // the other frame tests also use.
    box->Release();
    frame->Clear();
    frame->Release();
}

TEST(Container, LifeHitTestAndPicking) {
    CGContainerLevelObject* box = new CGContainerLevelObject;
    EXPECT_TRUE(box->IsAlive());
    // With m_blRemoveIfDeadChilds set, an empty container counts as dead, and one child is enough
    // to make it alive again.
    box->m_blRemoveIfDeadChilds = true;
    EXPECT_FALSE(box->IsAlive());
    AddRect(box, u"near", 0, 0, 1);
    CGActiveRectLevelObject* far = AddRect(box, u"far", 0, 0, 4);
    EXPECT_TRUE(box->IsAlive());

    // Scale and rotation are not undone: only the position shifts the point.
    box->SetPos(100, 100, 10);
    box->SetScale(3, 3, 1);
    box->SetAngleZ(1.0f);
    float depth = 0;
    // The point is 16 right of and 16 below the box's position, on the edge of the near rect,
    // which reaches 16 from its centre. The depth is the box's z 10 plus near's z 1.
    EXPECT_TRUE(box->HitTest(116, 116, &depth));
    EXPECT_FLOAT_EQ(depth, 11.0f);
    // 17 to the right is past that edge. On a miss the depth is still written, as the no-hit value
    // 1e38 plus the box's z.
    EXPECT_FALSE(box->HitTest(117, 100, &depth));
    EXPECT_FLOAT_EQ(depth, 1e38f + 10.0f);

    // Both rects cover the point, and near wins for its smaller depth. Requiring Click excludes
    // both until far gets the flag, and then far wins although near is closer.
    EXPECT_EQ(IdOf(box->PickChildAt(100, 100, 0)), u"near");
    EXPECT_EQ(IdOf(box->PickChildAt(100, 100, EGLevObjFlags_Click)), u"(null)");
    far->m_nFlags |= EGLevObjFlags_Click;
    EXPECT_EQ(IdOf(box->PickChildAt(100, 100, EGLevObjFlags_Click)), u"far");

    CGRect rc;
    EXPECT_TRUE(box->GetBoundingRect(&rc, false));
    // The bounds reach 16 either side of the box's position: 100 - 16 = 84 and 100 + 16 = 116. z
    // is the nearer child's depth, 10 + 1 = 11, which GetRealZ also reports.
    EXPECT_FLOAT_EQ(rc.left, 84.0f);
    EXPECT_FLOAT_EQ(rc.bottom, 116.0f);
    EXPECT_FLOAT_EQ(rc.z, 11.0f);
    EXPECT_FLOAT_EQ(box->GetRealZ(), 11.0f);
    Destroy(box);

    CGContainerLevelObject* empty = new CGContainerLevelObject;
    // With no children the real depth is the 1e38 no-hit value and there is no bounding rect.
    EXPECT_FLOAT_EQ(empty->GetRealZ(), 1e38f);
    EXPECT_FALSE(empty->GetBoundingRect(&rc, false));
    Destroy(empty);
}

TEST(Container, HidingFadesChildrenWithFadeOut) {
    CGContainerLevelObject* box = new CGContainerLevelObject;
    CGActiveRectLevelObject* fading = AddRect(box, u"fading", 0, 0, 0);
    fading->m_nAvailableFlags |= EGLevObjFlags_AlphaFadeOut;
    CGActiveRectLevelObject* plain = AddRect(box, u"plain", 0, 0, 0);
    // Clearing Visible on the box reaches its children. The one with AlphaFadeOut available gets
    // that flag instead and stays drawable while it fades; the other goes invisible at once.
    box->ChangeFlags(0, EGLevObjFlags_Visible);
    EXPECT_EQ(fading->m_nFlags & (EGLevObjFlags_Visible | EGLevObjFlags_AlphaFadeOut),
              static_cast<uint32_t>(EGLevObjFlags_AlphaFadeOut));
    EXPECT_FALSE(plain->m_nFlags & EGLevObjFlags_Visible);
    EXPECT_FALSE(plain->IsDrawable());
    EXPECT_TRUE(fading->IsDrawable());
    // The container's update runs the child's fade.
    for (int32_t tick = 1; tick <= 10; ++tick)
        box->OnTimeUpdate(tick, 0.1f);
    EXPECT_FALSE(fading->IsDrawable());
    Destroy(box);
}

TEST(Container, CloneKeepsUnitScaleAndMarksTheID) {
    CGContainerLevelObject* box = new CGContainerLevelObject;
    box->SetScale(2, 2, 1);
    box->SetAngleZ(0.3f);
    box->SetPos(5, 6, 7);
    AddRect(box, u"r", 1, 2, 3);
    CGContainerLevelObject* clone = box->Clone();
    ASSERT_NE(clone, nullptr);
    // The box had no ID set, so this is its default ID with "_clone" appended; the child "r"
    // likewise becomes "r_clone".
    EXPECT_EQ(std::u16string(clone->GetID()), u"cont__clone");
    // Scale and rotation come back at 1 and 0 while the position is kept, as z 7 shows.
    EXPECT_FLOAT_EQ(clone->m_vScale.x, 1.0f);
    EXPECT_FLOAT_EQ(clone->m_fAngleZ, 0.0f);
    EXPECT_FLOAT_EQ(clone->m_vPos.z, 7.0f);
    ASSERT_EQ(clone->GetChildCount(), 1);
    CGLevelObject* child = clone->GetChild(0);
    EXPECT_EQ(std::u16string(child->GetID()), u"r_clone");
    EXPECT_EQ(child->PeekParent(), nullptr); // until SetFrame or a re-add
    EXPECT_EQ(child->PeekFrame(), nullptr);
    // Balances the reference GetChild returned.
    child->Release();
    Destroy(clone);
    Destroy(box);
}

TEST(Container, SortingByRealDepth) {
    CGContainerLevelObject* box = new CGContainerLevelObject;
    CGContainerLevelObject* empty = new CGContainerLevelObject; // depth 1e38
    empty->SetID(u"empty");
    box->AddChild(empty);
    empty->Release();
    AddRect(box, u"z5", 0, 0, 5);
    CGLevelObject* base = new CGLevelObject; // depth 1e38
    box->AddChild(base);
    base->Release();
    AddRect(box, u"z-2", 0, 0, -2);
    AddRect(box, u"z1", 0, 0, 1);
    // Ascending order gives -2, 1, 5, with the two 1e38 children last in no set order, so those
    // two are checked only by depth.
    box->SortChildren(true);
    const char16_t* want[] = {u"z-2", u"z1", u"z5"};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(IdOf(box->GetChild(i)), want[i]);
    for (int32_t i = 3; i < 5; ++i) {
        CGLevelObject* child = box->GetChild(i);
        EXPECT_FLOAT_EQ(child->GetRealZ(), 1e38f);
        child->Release();
    }
    // Descending order puts the two 1e38 children first, then 5, 1 and -2, so indices 3 and 4 hold
    // z1 and z-2.
    box->SortChildren(false);
    EXPECT_EQ(IdOf(box->GetChild(3)), u"z1");
    EXPECT_EQ(IdOf(box->GetChild(4)), u"z-2");
    Destroy(box);
}

// Many children with many equal depths: the sort gives exactly the engine's quicksort order of
// the list as it stood, every child held once, in time that grows as n log n.
TEST(Container, SortingManyChildrenKeepsTheQuicksortOrder) {
    CGContainerLevelObject* box = new CGContainerLevelObject;
    // Many children over few distinct depths make ties everywhere, so the result depends on how
    // the sort orders equal keys, which the expected list reproduces.
    constexpr int kChildren = 4000;
    std::vector<CGLevelObject*> expected;
    for (int i = 0; i < kChildren; ++i) {
        // IDs cycle through 26 letters, so they repeat and can't identify a child; the checks
        // below compare pointers instead.
        const std::u16string id = u"c" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        // Depths (i * 7919) % 97 take at most 97 values over 4000 children. expected keeps the
        // insertion order, the list as it stood before sorting.
        expected.push_back(AddRect(box, id.c_str(), 0, 0, static_cast<float>((i * 7919) % 97)));
    }
    // The expected order through the pointer entry point, the sort's own through the typed one.
    QuickSort(expected.data(), expected.size(), sizeof(CGLevelObject*), [](const void* a, const void* b) {
        // The arguments are swapped, b before a, so sorting ascending by this comparison gives the
        // descending order that SortChildren(false) produces.
        return CompareObjectsByRealZ(*static_cast<CGLevelObject* const*>(b),
                                     *static_cast<CGLevelObject* const*>(a));
    });
    box->SortChildren(false);
    ASSERT_EQ(box->GetChildCount(), kChildren);
    for (int i = 0; i < kChildren; ++i) {
        CGLevelObject* child = box->GetChild(i);
        ASSERT_EQ(child, expected[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(child->GetRefCount(), 2) << i; // the box's and the one GetChild gave
        child->Release();
    }
    Destroy(box);
}

// A point on an edge counts as inside (0). A point just past an edge, or one with a NaN
// coordinate, counts as outside (2).
TEST(Container, ClassifyPoint) {
    CGRect rc;
    rc.left = -10;
    rc.top = -5;
    rc.right = 10;
    rc.bottom = 5;
    struct SCase {
        float x, y;
        int32_t want;
    };
    const SCase cases[] = {{0, 0, 0},      {10, 0, 0},       {10.001f, 0, 2}, {-10, -5, 0},
                           {0, 5.001f, 2}, {-10.001f, 0, 2}, {NAN, 0, 2}};
    for (const SCase& c : cases)
        EXPECT_EQ(rc.ClassifyPoint(c.x, c.y), c.want) << c.x << " " << c.y;
}
