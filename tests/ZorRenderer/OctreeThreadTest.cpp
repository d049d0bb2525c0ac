// The octree's queue between threads: a producer queues moves and loads of 10,000 links over
// 100 frames while the main thread applies; every link ends where its last command put it,
// and neither side waits on the other for good (loads queue under the octree lock while the
// apply step takes that lock for each command).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/OctreeRoot.h"

using namespace ZorRenderer;

namespace
{
// Runs one producer thread against the main thread on a single octree: the producer queues moves,
// scales and loads while the main thread keeps applying them. The links are made before the
// producer starts, so both threads only read that vector. When the producer has finished, the rest
// of the queue is applied and each link is compared with the place computed again from its index.
constexpr int kLinks = 10000;
constexpr int kFrames = 100;
// The frames must divide the links evenly, here 100 in each; a remainder would be left without
// commands and be counted as misplaced.
constexpr int kPerFrame = kLinks / kFrames;

// Puts the links on a grid of 100 by 100, spaced 20 apart from -1000. Link 250 at step 1 is in
// column 50 and row 2: x = 1, y = -960, z = 1.
Common::FixedVector3 Place(int link, int step)
{
    const float x = float(link % 100) * 20.0f - 1000.0f + float(step);
    const float y = float(link / 100) * 20.0f - 1000.0f;
    return Common::FixedVector3::FromVector3({x, y, float(step % 7)});
}
} // namespace

TEST(OctreeThreadTest, AProducerQueuesWhileTheMainThreadApplies)
{
    LOctreeRoot octree(4096.0f, 6);
    Geometry geometry;
    geometry.SetBoundingRadius(2.0f);
    DrawGeometry drawGeometry;
    drawGeometry.m_pGeometry = &geometry;
    std::vector<Link*> links;
    links.reserve(kLinks);
    for (int i = 0; i < kLinks; ++i)
    {
        Link* link = octree.NewLink();
        Node node;
        node.drawGeometry = &drawGeometry;
        link->AddNode(node);
        links.push_back(link);
    }

    std::atomic<bool> done{false};
    std::vector<Link*> loaded;
    // The producer's future is declared after the octree and the vectors, so it is destroyed
    // first, and its destructor waits for the thread. They outlive the producer even if the
    // assertion below returns early.
    auto producer = std::async(std::launch::async,
                               [&]
                               {
                                   for (int frame = 0; frame < kFrames; ++frame)
                                   {
                                       for (int k = 0; k < kPerFrame; ++k)
                                       {
                                           const int i = frame * kPerFrame + k;
                                           links[size_t(i)]->SetPosition(Place(i, 0));
                                           // The scale sits between two moves, so it must survive
                                           // the second one, and the move to step 1 must win over
                                           // step 0.
                                           links[size_t(i)]->SetScale(1.5f);
                                           links[size_t(i)]->SetPosition(Place(i, 1));
                                       }
                                       spQuery query;
                                       loaded.push_back(octree.LoadLink(nullptr, "3d/models/crate", query));
                                   }
                                   done.store(true);
                               });
    int applies = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done.load() && std::chrono::steady_clock::now() < deadline)
    {
        octree.ApplyQueuedCommands();
        ++applies;
    }
    // Once the future is ready, the producer's writes to the loaded list are visible here and
    // nothing more is queued.
    ASSERT_EQ(producer.wait_until(deadline), std::future_status::ready);
    octree.ApplyQueuedCommands();
    octree.ApplyQueuedCommands(); // both buffers drained
    EXPECT_GT(applies, 0);
    EXPECT_EQ(octree.GetQueuedCommandCount(), 0u);

    int misplaced = 0;
    int unfiled = 0;
    for (int i = 0; i < kLinks; ++i)
    {
        const Link* link = links[size_t(i)];
        if (!(link->GetPosition() == Place(i, 1)) || link->GetScale() != 1.5f)
            ++misplaced;
        const LOctreeRoot::Cell* cell = octree.GetCell(link->GetCellIndex());
        // A link of radius 2 fits far below the root, so one still at level 0 counts as unfiled.
        if (!cell || cell->links.Find(const_cast<Link*>(link)) < 0 || cell->GetLevel() == 0)
            ++unfiled;
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(unfiled, 0);
    ASSERT_EQ(loaded.size(), size_t(kFrames));
    EXPECT_EQ(octree.GetLibrary().GetPrototypeCount(), 1);
    // The 10,000 links, one for each of the 100 loads and the one prototype they share: 10,101.
    EXPECT_EQ(octree.GetLibrary().GetLinkCount(), kLinks + kFrames + 1);
}
