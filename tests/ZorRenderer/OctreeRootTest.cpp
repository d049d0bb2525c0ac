// The octree root keeps where each link was filed: moves are re-filed, removals forget the
// link, and a link or octree that ends first leaves nothing dangling.
#include <gtest/gtest.h>

#include <memory>

#include "ZorRenderer/Link.h"
#include "ZorRenderer/OctreeRoot.h"

using namespace ZorRenderer;

namespace
{
Common::FixedVector3 At(float x, float y)
{
    return Common::FixedVector3::FromVector3({x, y, 0.0f});
}
} // namespace

TEST(OctreeRootTest, UpdateFilesAndRefilesRemoveTakesOut)
{
    LOctreeRoot octree;
    Link a;
    Link b;
    a.SetPosition(At(100.0f, 0.0f));
    octree.UpdateLink(a);
    octree.UpdateLink(b);
    EXPECT_EQ(octree.GetLinkCount(), 2);
    EXPECT_EQ(a.GetOctree(), &octree);
    // A move is seen only once the link is re-filed.
    a.SetPosition(At(300.0f, 50.0f));
    EXPECT_EQ(*octree.GetFiledPosition(a), At(100.0f, 0.0f));
    octree.UpdateLink(a);
    EXPECT_EQ(*octree.GetFiledPosition(a), At(300.0f, 50.0f));
    EXPECT_EQ(octree.GetLinkCount(), 2);

    octree.RemoveLink(a, nullptr);
    EXPECT_FALSE(octree.Contains(a));
    EXPECT_EQ(a.GetOctree(), nullptr);
    EXPECT_EQ(octree.GetFiledPosition(a), nullptr);
    octree.RemoveLink(a, nullptr); // not filed: nothing happens
    EXPECT_EQ(octree.GetLinkCount(), 1);
    EXPECT_TRUE(octree.Contains(b));
}

TEST(OctreeRootTest, LinkMovesBetweenOctreesAndCopiesAreNotFiled)
{
    LOctreeRoot first;
    LOctreeRoot second;
    Link link;
    first.UpdateLink(link);
    second.UpdateLink(link);
    EXPECT_FALSE(first.Contains(link));
    EXPECT_TRUE(second.Contains(link));
    second.RemoveLink(link, nullptr);
    first.UpdateLink(link);
    first.RemoveLink(link, nullptr);
    second.RemoveLink(link, nullptr); // filed elsewhere or nowhere: left alone
    EXPECT_EQ(first.GetLinkCount(), 0);
    second.UpdateLink(link);

    const Link copy(link);
    EXPECT_EQ(copy.GetOctree(), nullptr);
    EXPECT_FALSE(second.Contains(copy));
    EXPECT_EQ(second.GetLinkCount(), 1);
}

TEST(OctreeRootTest, WhicheverEndsFirstLeavesNothingDangling)
{
    LOctreeRoot octree;
    {
        Link shortLived;
        octree.UpdateLink(shortLived);
        EXPECT_EQ(octree.GetLinkCount(), 1);
    }
    EXPECT_EQ(octree.GetLinkCount(), 0);

    Link link;
    {
        auto shortOctree = std::make_unique<LOctreeRoot>();
        shortOctree->UpdateLink(link);
    }
    EXPECT_EQ(link.GetOctree(), nullptr);
}
