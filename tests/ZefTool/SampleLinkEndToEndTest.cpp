// The sample models built by the engine file tool, loaded as the game loads models: through a
// bucket on a fresh render thread of the null device, by their resource paths.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MetaData.h"
#include "ZorRenderer/Node.h"
#include "ZorRenderer/RenderTestSupport.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/Shader.h"

using namespace ZorRenderer;

namespace
{
// The bytes of the source's "entry 0" line, read from the source text itself.
std::vector<uint8_t> SourceEntryZero(const std::string& path)
{
    // Taking the expected bytes from the source text keeps the test in step with the sample: an
    // edit to the model's entry needs no edit here, as long as it keeps its 32 bytes.
    std::istringstream lines(TestSupport::ReadFile(path));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string keyword;
        std::string index;
        words >> keyword >> index;
        // The index is compared as text, so an entry written "00" would not match. On a blank line
        // both words stay empty and the line is passed over.
        if (keyword != "entry" || index != "0")
            continue;
        std::vector<uint8_t> bytes;
        std::string hex;
        // The word is read first, so hex[0] is looked at only when there is one. A word starting
        // with # begins a trailing comment and ends the bytes.
        while (words >> hex && hex[0] != '#')
            bytes.push_back(uint8_t(std::stoul(hex, nullptr, 16)));
        return bytes;
    }
    // No such line gives an empty vector, which the size check in the test reports.
    return {};
}

class SampleLinkEndToEndTest : public RenderTest::SampleDataThreadFixture
{
};
} // namespace

TEST_F(SampleLinkEndToEndTest, TheSampleModelLoadsWithItsPickShape)
{
    const std::vector<uint8_t> expected =
        SourceEntryZero(VORLUND_SOURCE_DIR "/data/3d/models/pick_marker.zeflink");
    ASSERT_EQ(expected.size(), 32u);
    Link link;
    // Marks the link as not ready before the load, so that the cleared flag checked below shows
    // the load has finished its work and is not just the starting state.
    link.SetNotReady();
    spQuery query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
    m_thread->GetDefaultBucket()->LoadLink("3d/models/pick_marker", &link);
    ASSERT_TRUE(RenderTest::WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; }));
    EXPECT_FALSE(query->HasFailed());
    EXPECT_EQ(link.GetFlags() & Link::LINK_NOT_READY, 0u);
    const unsigned char* entry = GetMetaEntry(&link, 0, 32);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(entry, entry + 32), expected);
    // One byte more than the entry holds gives null. With the 32-byte request succeeding above,
    // this pins the entry's size exactly.
    EXPECT_EQ(GetMetaEntry(&link, 0, 33), nullptr);
    // The link lives on this function's stack, so the test lets the loading thread run out of
    // pending loads before the link goes away.
    EXPECT_TRUE(RenderTest::WaitUntil([&] { return m_thread->GetLoadingThread().GetPendingLoads() == 0; }));
}

TEST_F(SampleLinkEndToEndTest, TheSampleCrateLoadsAsItsBoxInItsColourShadedByThePropsPainter)
{
    // Stands before the load so that an assert raised at any step of it is caught; the list is
    // compared with an empty one at the very end.
    Common::CAssertCapture asserts;
    Link link;
    link.SetNotReady();
    spQuery query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
    m_thread->GetDefaultBucket()->LoadLink("models/props/crate.mdl", &link);
    ASSERT_TRUE(RenderTest::WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; }));
    EXPECT_FALSE(query->HasFailed());
    ASSERT_EQ(link.GetNodes().Count(), 1);
    const Node& node = link.GetNodes()[0];
    EXPECT_STREQ(node.name, "body");
    EXPECT_EQ(node.position.z, 40.0f);
    ASSERT_NE(node.drawGeometry, nullptr);
    const Geometry* geometry = node.drawGeometry->GetGeometry();
    ASSERT_NE(geometry, nullptr);
    // Eight corners, two triangles a face, reaching the corners.
    EXPECT_EQ(geometry->GetVertexCount(), 8u);
    // Six faces of two triangles with three indices each make 36 indices, while m_count below
    // counts the 12 triangles.
    EXPECT_EQ(geometry->GetIndexCount(), 36u);
    EXPECT_EQ(node.drawGeometry->m_count, 12u);
    // The radius reaches a corner of a cube with half extents of 40: the root of 3 * 40 * 40,
    // about 69.28. Since the node sits at z = 40, the crate's lower face is at height 0.
    EXPECT_NEAR(geometry->GetBoundingRadius(), std::sqrt(3.0f) * 40.0f, 1e-3f);
    Property& property = node.drawGeometry->m_property;
    ASSERT_NE(property.GetShader(), nullptr);
    EXPECT_EQ(property.GetShader()->GetFullName(), "props_painter");
    auto* material = static_cast<Material*>(property.FindModifier(Material::StaticClassId()));
    ASSERT_NE(material, nullptr);
    float colour[4] = {};
    // The returned size is in bytes: four floats of 4 bytes are 16.
    EXPECT_EQ(material->GetStreamBuffer().GetValue("PROPCOLOR", colour, 1, 0), 16u);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0.75f, 0.55f, 0.25f, 1.0f}));
    EXPECT_TRUE(RenderTest::WaitUntil([&] { return m_thread->GetLoadingThread().GetPendingLoads() == 0; }));
    // Its shared property took a parameter-block map of its own on the way.
    EXPECT_NE(property.GetDeviceMap(), nullptr);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{});
}
