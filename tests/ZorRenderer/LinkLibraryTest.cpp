// Link libraries: library ids, the lowest free of 1 to 255, given back with their library; link ids from one
// shared counter, serials that are never -1 nor 0, the pool and the free list, and prototypes shared by every
// request for one file name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Support/AssertCapture.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LinkLibrary.h"
#include "ZorRenderer/OctreeRoot.h"

using namespace ZorRenderer;

// The id tests create libraries directly, while the link tests go through an LOctreeRoot and look
// into the library it holds. The count of live libraries and the link number are static, so they
// carry over from one test to the next: the first two tests need a start with no live library, and
// the counter test sets the number itself and puts it back to 0. A link id has its library's id in
// the top 8 bits and the shared number in the low 24.
TEST(LinkLibraryTest, LibraryIdsAreTheLowestFreeAndComeBackWhenTheirLibraryGoes)
{
    ASSERT_EQ(LinkLibrary::GetLiveLibraryCount(), 0) << "no library outlives its test";
    std::vector<std::unique_ptr<LinkLibrary>> libraries;
    for (int i = 0; i < 3; ++i)
        libraries.push_back(std::make_unique<LinkLibrary>());
    EXPECT_EQ(libraries[0]->GetLibraryId(), 1u);
    EXPECT_EQ(libraries[1]->GetLibraryId(), 2u);
    EXPECT_EQ(libraries[2]->GetLibraryId(), 3u);
    // Leaves 1 and 3 in use, so the next two libraries must get 2 and then 4; counting on from the
    // highest id would give 4 first.
    libraries[1].reset();
    EXPECT_EQ(LinkLibrary::GetLiveLibraryCount(), 2);
    libraries.push_back(std::make_unique<LinkLibrary>());
    EXPECT_EQ(libraries.back()->GetLibraryId(), 2u) << "the freed id is the lowest";
    libraries.push_back(std::make_unique<LinkLibrary>());
    EXPECT_EQ(libraries.back()->GetLibraryId(), 4u);
    // The vector would otherwise still hold its libraries when the count is checked.
    libraries.clear();
    EXPECT_EQ(LinkLibrary::GetLiveLibraryCount(), 0);
}

TEST(LinkLibraryTest, Only256LiveLibrariesReportAndTheOneWithoutAnIdGivesNothingBack)
{
    ASSERT_EQ(LinkLibrary::GetLiveLibraryCount(), 0);
    Common::CAssertCapture asserts;
    std::vector<std::unique_ptr<LinkLibrary>> libraries;
    while (libraries.size() < 255)
        libraries.push_back(std::make_unique<LinkLibrary>());
    EXPECT_FALSE(asserts.Contains("Too much LinkLibrary for id generation"));
    std::vector<uint32_t> ids;
    for (const auto& library : libraries)
        ids.push_back(library->GetLibraryId());
    // With 255 distinct ids, a smallest of 1 and a largest of 255, every id in the range is taken.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "live ids are distinct";
    EXPECT_EQ(ids.front(), 1u);
    EXPECT_EQ(ids.back(), 255u);

    auto extra = std::make_unique<LinkLibrary>();
    EXPECT_TRUE(asserts.Contains("Too much LinkLibrary for id generation"));
    EXPECT_EQ(extra->GetLibraryId(), 0u);
    // Live ids start at 1, so a top byte of 0 cannot be mistaken for one of them.
    EXPECT_EQ(extra->MakeLinkId() >> 24, 0u) << "its link ids name no live library";
    extra.reset();
    EXPECT_EQ(LinkLibrary::GetLiveLibraryCount(), 255);

    // The earlier report would otherwise still match in the last check.
    asserts.Clear();
    // The old library must go first: a plain assignment would build the new one while all 255 ids
    // are still taken. Ids were handed out in order from 1, so index 16 holds id 17.
    libraries[16].reset();
    libraries[16] = std::make_unique<LinkLibrary>();
    EXPECT_EQ(libraries[16]->GetLibraryId(), 17u);
    EXPECT_FALSE(asserts.Contains("Too much LinkLibrary for id generation"));
}

TEST(LinkLibraryTest, LinkIdsShareOneCounterAndReportPastTwentyFourBits)
{
    LinkLibrary::SetLinkNumber(0);
    LinkLibrary first;
    LinkLibrary second;
    // With library ids 1 and 2, for example, the three calls give 0x01000001, 0x02000002 and
    // 0x01000003.
    const uint32_t a = first.GetLibraryId() << 24;
    const uint32_t b = second.GetLibraryId() << 24;
    EXPECT_EQ(first.MakeLinkId(), a + 1u);
    EXPECT_EQ(second.MakeLinkId(), b + 2u);
    EXPECT_EQ(first.MakeLinkId(), a + 3u);
    Common::CAssertCapture asserts;
    // Two below 2^24. The next id uses 16777215, the last number that fits in 24 bits; the one
    // after needs 16777216, which would run into the library id.
    LinkLibrary::SetLinkNumber(16777214);
    first.MakeLinkId();
    EXPECT_FALSE(asserts.Contains("Too much Link for Id generation"));
    first.MakeLinkId();
    EXPECT_TRUE(asserts.Contains("Too much Link for Id generation"));
    LinkLibrary::SetLinkNumber(0);
}

TEST(LinkLibraryTest, SerialsSkipMinusOneAndZeroAndReleasedLinksAreMarked)
{
    LOctreeRoot octree;
    LinkLibrary& library = octree.GetLibrary();
    Link* a = octree.NewLink();
    EXPECT_EQ(a->GetRecycleId(), 1u);
    EXPECT_EQ(a->GetFlags(), Link::LINK_PERSISTENT | Link::LINK_RADIUS_DIRTY);
    EXPECT_EQ(a->GetOctree(), &octree);
    EXPECT_EQ(a->GetCellIndex(), 0);
    EXPECT_EQ(a->GetInstanceHandle().owner, 0xFFFFFFFFu);
    EXPECT_EQ(library.GetLinkCount(), 1);

    // Counting on from -2 passes -1 and 0, so the next serial is 1. It equals the serial of the
    // first link, so a serial alone does not identify a link.
    library.SetSerialCounter(0xFFFFFFFEu); // -2
    Link* b = octree.NewLink();
    EXPECT_EQ(b->GetRecycleId(), 1u);

    // Changes the count and the flags from their initial state, so the checks below can tell a
    // real reset from values that were never touched.
    a->IncrementModifierCount();
    a->Hide();
    a->SetFaceCamera(Link::LINK_FACE_CAMERA_X);
    octree.RemoveLink(a, nullptr);
    // The pointer can still be read after the removal because the library keeps the link for
    // reuse.
    EXPECT_EQ(a->GetRecycleId(), Link::kFreeRecycleId);
    EXPECT_EQ(a->GetModifierCount(), 0u);
    EXPECT_EQ(library.GetFreeCount(), 1);
    // The free list is a stack: the released link comes back first, reset.
    Link* c = octree.NewLink();
    EXPECT_EQ(c, a);
    // The same address now has serial 2 instead of 1, which tells the new use from the old.
    EXPECT_EQ(c->GetRecycleId(), 2u);
    EXPECT_EQ(c->GetFlags(), Link::LINK_PERSISTENT | Link::LINK_RADIUS_DIRTY);
    EXPECT_EQ(library.GetFreeCount(), 0);
    EXPECT_EQ(library.GetLinkCount(), 2);
    EXPECT_EQ(octree.GetCell(0)->GetLinkCount(), 2);
}

TEST(LinkLibraryTest, ThePoolGrowsBy1024AndClearFreesEverything)
{
    LOctreeRoot octree;
    std::vector<Link*> links;
    // One link more than a single growth of 1024 holds, so the pool has to grow a second time and
    // the alignment check covers links from both.
    for (int i = 0; i < 1025; ++i)
        links.push_back(octree.NewLink());
    EXPECT_EQ(octree.GetLibrary().GetLinkCount(), 1025);
    for (Link* link : links)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(link) % 16, 0u);
    // The pointers in the vector must not be followed after this.
    octree.Clear();
    EXPECT_EQ(octree.GetLibrary().GetLinkCount(), 0);
    // Removing links one by one would put them on the free list; clearing leaves none there.
    EXPECT_EQ(octree.GetLibrary().GetFreeCount(), 0);
}

TEST(LinkLibraryTest, RequestsForOneFileShareOnePrototypeWithoutARenderThread)
{
    // Without a render thread nothing reads the file: the prototype stays not ready.
    LOctreeRoot octree;
    spQuery first;
    spQuery second;
    Link* a = octree.LoadLink(nullptr, "3d/models/crate", first);
    Link* b = octree.LoadLink(nullptr, "3d/models/crate", second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(octree.GetLibrary().GetPrototypeCount(), 1);
    const LinkLibrary::PrototypeEntry* entry = octree.GetLibrary().FindPrototype("3d/models/crate");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->prototype->IsPrototype());
    EXPECT_TRUE(entry->prototype->IsLoading());
    EXPECT_EQ(entry->prototype->GetOctree(), nullptr);
    // Compares the pointers, not the text: the link uses the very name its prototype entry holds.
    // The next line checks the characters.
    EXPECT_EQ(a->GetName(), entry->name);
    EXPECT_STREQ(a->GetName(), "3d/models/crate");
    EXPECT_TRUE(a->IsLoading());
    EXPECT_EQ(a->GetInstanceHandle().owner >> 24, octree.GetLibraryId());
    EXPECT_NE(a->GetInstanceHandle().owner, b->GetInstanceHandle().owner);
    // The prototype carries the owner id of the first request, and the second request does not
    // change it.
    EXPECT_EQ(entry->prototype->GetInstanceHandle().owner, a->GetInstanceHandle().owner);

    // A target whose name is not the file name's pointer is reported.
    Link* stub = octree.NewLink();
    stub->SetName("3d/models/other");
    Common::CAssertCapture asserts;
    spQuery third;
    // The mismatch is only reported: the request still goes on and returns the target it was
    // given.
    EXPECT_EQ(octree.LoadLink(nullptr, "3d/models/barrel", third, 0xFFFFFFFFu, stub), stub);
    EXPECT_TRUE(asserts.Contains("Bad link name pointer for stub link"));
}
