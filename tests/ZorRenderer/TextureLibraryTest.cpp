// The texture library of a bucket: ids of lower-cased paths and aliases, one texture per path,
// alias textures sharing a buffer reference, empty textures outside the maps, queries for the
// loads it starts, ids that collide and paths too long for the id buffer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "RenderTestSupport.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureLibrary.h"

using namespace ZorRenderer;
using namespace RenderTest;

namespace
{
// The ids seed zlib's crc32 with 0xFFFFFFFF instead of the usual 0. zlib inverts the seed on entry
// and the result on exit, so the register starts at zero and an id differs from the ordinary
// CRC-32 of the same text.
uint32_t Crc(const std::string& text)
{
    return uint32_t(crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

// A test works on a bucket created just for it, so the counts it checks start at zero and textures
// requested by an earlier test are not found.
class TextureLibraryTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderThreadFixture::SetUp();
        m_bucket = m_thread->CreateBucket("Library");
    }
    // Order matters: the loads must end before their bucket is deleted, and deleting it needs
    // m_thread, so the base fixture's teardown comes last.
    void TearDown() override
    {
        // The loads it started read nothing: their files are missing.
        WaitUntil([&] { return m_thread->GetLoadingThread().GetPendingLoads() == 0; });
        m_thread->DeleteBucket(m_bucket);
        RenderThreadFixture::TearDown();
    }
    Texture* Get(const char* path, const char* name, int32_t* status, spQuery* query = nullptr)
    {
        return m_bucket->GetTexture(TextureDesc(path, name), status, query);
    }
    TextureLibrary& Library() { return m_bucket->GetTextureLibrary(); }

    // As a member it captures from before SetUp until the test ends, so a search also sees
    // messages from earlier requests of the same test.
    Common::CLogCapture m_log;
    Bucket* m_bucket = nullptr;
};
} // namespace

TEST(TextureLibraryIdTest, IdsAreTheCrcOfTheLowerCasedPathThenTheAlias)
{
    uint32_t id = 0;
    ASSERT_TRUE(TextureLibrary::GenerateUIntIdFromString("3D/Textures/Wall.DDS", nullptr, id));
    EXPECT_EQ(id, Crc("3d/textures/wall.dds"));
    // Only the path is lower-cased; the alias is appended with its capitals kept and no separator.
    ASSERT_TRUE(TextureLibrary::GenerateUIntIdFromString("3D/Textures/Wall.DDS", "NORMAL", id));
    EXPECT_EQ(id, Crc("3d/textures/wall.ddsNORMAL"));
    // 259 characters and the terminator fill the buffer; one more would be cut.
    EXPECT_TRUE(TextureLibrary::GenerateUIntIdFromString(std::string(259, 'a').c_str(), nullptr, id));
    EXPECT_EQ(id, Crc(std::string(259, 'a')));
    EXPECT_FALSE(TextureLibrary::GenerateUIntIdFromString(std::string(260, 'a').c_str(), nullptr, id));
}

TEST_F(TextureLibraryTest, PathsDifferingInCaseShareOneTextureAndAliasesShareItsReference)
{
    int32_t status = -1;
    Texture* wall = Get("3d/Textures/Wall.dds", "DIFFUSE", &status);
    EXPECT_EQ(status, TextureLibrary::STATUS_LOADING);
    EXPECT_NE(wall->m_pRef->GetStatus() & BUFFER_STATUS_LOADING, 0u);
    EXPECT_EQ(Get("3D/textures/wall.DDS", "DIFFUSE", &status), wall);
    EXPECT_EQ(status, TextureLibrary::STATUS_FOUND);
    // An empty name and "DIFFUSE" both stand for the path's own texture, so neither creates an
    // alias.
    EXPECT_EQ(Get("3d/textures/wall.dds", "", &status), wall);
    EXPECT_EQ(status, TextureLibrary::STATUS_FOUND);

    // Any other name gets a second Texture over the same BufferReference. Nothing new is loaded,
    // and the reference count rises from 1 to 2.
    Texture* normal = Get("3d/textures/wall.dds", "NORMAL", &status);
    EXPECT_EQ(status, TextureLibrary::STATUS_ALIAS);
    EXPECT_NE(normal, wall);
    EXPECT_EQ(normal->m_pRef, wall->m_pRef);
    EXPECT_STREQ(normal->GetName(), "NORMAL");
    EXPECT_EQ(wall->m_pRef->GetReferenceCount(), 2);
    EXPECT_EQ(Get("3D/TEXTURES/WALL.DDS", "NORMAL", &status), normal);
    EXPECT_EQ(status, TextureLibrary::STATUS_FOUND);
    EXPECT_EQ(Library().GetTextureCount(), 1u);
    EXPECT_EQ(Library().GetAliasCount(), 1u);
    // Spellings that differ only in case must not be reported as two paths colliding on one id.
    EXPECT_FALSE(m_log.Contains("GenerateUIntIdFromString failed"));
}

TEST_F(TextureLibraryTest, DescriptorsWithoutAPathGetANewEmptyTextureEveryTime)
{
    int32_t status = -1;
    Texture* first = Get("", "DIFFUSE", &status);
    EXPECT_EQ(status, TextureLibrary::STATUS_EMPTY);
    Texture* second = Get("", "DIFFUSE", &status);
    EXPECT_EQ(status, TextureLibrary::STATUS_EMPTY);
    EXPECT_NE(first, second);
    EXPECT_NE(first->m_pRef, second->m_pRef);
    // Without a file the kind is unknown, so the 2D, volume and cube flags must all be absent.
    EXPECT_EQ(first->m_pRef->m_flags, uint32_t(BBF_RESOURCE_TEXTURE));
    EXPECT_EQ(Library().GetTextureCount(), 0u);
    EXPECT_EQ(Library().GetEmptyCount(), 2u);
}

TEST_F(TextureLibraryTest, AHeldQueryGoesFirstAndALoadGetsANewOne)
{
    int32_t status = -1;
    // A second handle keeps the old query alive. Were it freed, the new query could be given the
    // same address and the comparison of pointers below would prove nothing.
    spQuery held(QueryBase::Create(__FILE__, __LINE__));
    spQuery query = held;
    Get("3d/textures/missing.dds", "DIFFUSE", &status, &query);
    EXPECT_EQ(status, TextureLibrary::STATUS_LOADING);
    ASSERT_TRUE(query);
    EXPECT_NE(query.Get(), held.Get());
    // The load reads done once its loader ran; the file is missing.
    ASSERT_TRUE(WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; }));
    // A missing file still brings the query to done, so a waiter is released and has to ask
    // HasFailed to learn the outcome.
    EXPECT_TRUE(query->HasFailed());

    // A found texture starts nothing: the handle is only emptied.
    Get("3d/textures/missing.dds", "DIFFUSE", &status, &query);
    EXPECT_EQ(status, TextureLibrary::STATUS_FOUND);
    EXPECT_FALSE(query);
}

TEST_F(TextureLibraryTest, TwoPathsOfOneIdShareTheFirstTextureAndAreReported)
{
    // The test rests on this collision. Both paths are already lower case, so Crc of the raw text
    // equals the library's id.
    ASSERT_EQ(Crc("textures/t29685295.dds"), Crc("textures/t32060020.dds"));
    int32_t status = -1;
    Texture* first = Get("textures/t29685295.dds", "DIFFUSE", &status);
    EXPECT_EQ(Get("textures/t32060020.dds", "DIFFUSE", &status), first);
    EXPECT_EQ(status, TextureLibrary::STATUS_FOUND);
    // The caller of the second path sees an ordinary STATUS_FOUND; the log is what tells the
    // collision apart from a real match.
    EXPECT_TRUE(m_log.Contains("GenerateUIntIdFromString failed"));
}

TEST_F(TextureLibraryTest, APathTooLongForTheIdBufferGetsAnEmptyTexture)
{
    // 3 + 257 = 260 characters, one more than fits beside the terminator.
    const std::string longPath = "3d/" + std::string(257, 'x');
    int32_t status = -1;
    Texture* refused = Get(longPath.c_str(), "DIFFUSE", &status);
    EXPECT_EQ(status, TextureLibrary::STATUS_EMPTY);
    EXPECT_TRUE(m_log.Contains("Texture path of 260 characters refused"));
    EXPECT_EQ(refused->m_pRef->GetStatus() & BUFFER_STATUS_LOADING, 0u);
    // It never enters the map, so a path it would have been cut to stays its own.
    Texture* cut = Get(longPath.substr(0, 259).c_str(), "DIFFUSE", &status);
    EXPECT_EQ(status, TextureLibrary::STATUS_LOADING);
    EXPECT_NE(cut, refused);
    EXPECT_EQ(Library().GetTextureCount(), 1u);

    // Clear has to empty both stores: the one mapped texture and the refused one kept among the
    // empties.
    Library().Clear();
    EXPECT_EQ(Library().GetTextureCount(), 0u);
    EXPECT_EQ(Library().GetEmptyCount(), 0u);
}
