// Resource paths of the renderer's loaders: resolution through the renderer's provider and
// the files read directly.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "Common/Assert.h"
#include "Common/System/FileSystem/DataKind.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/RendererDataProvider.h"

using namespace ZorRenderer;

namespace
{
// Checks how a logical resource path becomes a file path and which paths pass through as they
// stand. The tests call GetResourceFilePath, which fills the caller's string and returns whether
// it took the path. The checksum helper computes the number that effect defines add to a file
// name, so the expected names need no fixed constants. The provider behind these calls is shared
// state: the last test changes its data folder and then destroys it, which brings the folder data
// back for later calls.
std::string DecimalCrc(const char* text)
{
    // Register from 0, inverted at the end: zlib's crc32 started from all ones.
    const uLong crc =
        crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(std::strlen(text)));
    return std::to_string(static_cast<uint32_t>(crc));
}
} // namespace

TEST(ResourcePathTest, ResolvesLogicalPathsUnderTheDataRoot)
{
    struct Case
    {
        const char* path;
        int kind;
        const char* defines;
        std::string expected;
    };
    // The kind chooses the extension, which replaces the one given. Non-empty defines put their
    // checksum before it; null and empty defines add nothing. Backslashes come out as slashes. The
    // dot in v1.2 belongs to a directory, so 3d/v1.2/orc gains .zef after orc instead of being cut
    // at that dot.
    const Case cases[] = {
        {"3d/shaders/Restore.fx", Common::DATA_KIND_EFFECT, "/D_NoHardwareShadow_=1",
         "data/3d/shaders/Restore_" + DecimalCrc("/D_NoHardwareShadow_=1") + ".fxo"},
        {"3d/shaders/Restore.fx", Common::DATA_KIND_EFFECT, nullptr, "data/3d/shaders/Restore.fxo"},
        {"3d/shaders/Restore.fx", Common::DATA_KIND_EFFECT, "", "data/3d/shaders/Restore.fxo"},
        {"3d\\textures\\wall.tga", Common::DATA_KIND_TEXTURE, nullptr, "data/3d/textures/wall.dds"},
        {"3d/models/orc", Common::DATA_KIND_ENGINE, nullptr, "data/3d/models/orc.zef"},
        {"3d/v1.2/orc", Common::DATA_KIND_ENGINE, nullptr, "data/3d/v1.2/orc.zef"},
        {"3d/v1.2/orc.mdl", Common::DATA_KIND_ENGINE, nullptr, "data/3d/v1.2/orc.zef"},
    };
    for (const Case& c : cases)
    {
        std::string file;
        EXPECT_TRUE(GetResourceFilePath(c.path, c.kind, c.defines, file)) << c.path;
        EXPECT_EQ(file, c.expected) << c.path;
    }
}

TEST(ResourcePathTest, DirectPathsAreReadUnchanged)
{
    const char* const direct[] = {"data/x.dds", "Data/x.dds", "DATA/levels/a.zef", "../ZoratechViewer/x.fx",
                                  "../../Tools/ZoratechViewer/Data/x.dds"};
    for (const char* path : direct)
    {
        std::string file;
        EXPECT_TRUE(IsDirectResourcePath(path)) << path;
        // The .zef and .fx paths are asked for as textures with defines, yet gain neither a .dds
        // extension nor a checksum.
        EXPECT_TRUE(GetResourceFilePath(path, Common::DATA_KIND_TEXTURE, "/DX=1", file)) << path;
        EXPECT_EQ(file, path);
    }
    // Near misses of the direct prefixes, among them a data/ that is not at the start of the path.
    const char* const resolved[] = {"dat/x.dds", "../Zoratech/x.fx", "../../Tools/x.dds", "3d/data/x.dds"};
    for (const char* path : resolved)
        EXPECT_FALSE(IsDirectResourcePath(path)) << path;
}

TEST(ResourcePathTest, EmptyAndOverLongPathsAreRefused)
{
    Common::CAssertCapture asserts;
    std::string file = "stale";
    // A single character is refused with the same message as an empty or null path, hence three
    // messages below. The stale content shows that a refusal clears the output.
    EXPECT_FALSE(GetResourceFilePath("a", Common::DATA_KIND_TEXTURE, nullptr, file));
    EXPECT_TRUE(file.empty());
    EXPECT_FALSE(GetResourceFilePath("", Common::DATA_KIND_TEXTURE, nullptr, file));
    EXPECT_FALSE(GetResourceFilePath(nullptr, Common::DATA_KIND_TEXTURE, nullptr, file));
    EXPECT_EQ(asserts.Messages(), (std::vector<std::string>(3, "Trying to ask for an empty filename")));

    // The longest path taken is 1,023 characters; one more is refused, never cut short.
    const std::string longest = "3d/" + std::string(1016, 'a') + ".dds";
    ASSERT_EQ(longest.size(), 1023u);
    EXPECT_TRUE(GetResourceFilePath(longest.c_str(), Common::DATA_KIND_TEXTURE, nullptr, file));
    // The limit counts the path asked for, 3 + 1016 + 4 = 1,023; the result is five characters
    // longer.
    EXPECT_EQ(file, "data/" + longest);
    const std::string tooLong = "3d/" + std::string(1017, 'a') + ".dds";
    EXPECT_FALSE(GetResourceFilePath(tooLong.c_str(), Common::DATA_KIND_TEXTURE, nullptr, file));
    EXPECT_TRUE(file.empty());
    // Direct paths skip the resolution but not the limit: 5 + 1,100 = 1,105 characters.
    const std::string directTooLong = "data/" + std::string(1100, 'b');
    EXPECT_FALSE(GetResourceFilePath(directTooLong.c_str(), Common::DATA_KIND_TEXTURE, nullptr, file));
}

TEST(ResourcePathTest, TheProviderIsCreatedAgainAfterItsDestruction)
{
    Common::DataProviderLocal& first = GetRendererDataProvider();
    first.SetDataFolder("elsewhere");
    std::string file;
    ASSERT_TRUE(GetResourceFilePath("x.tga", Common::DATA_KIND_TEXTURE, nullptr, file));
    EXPECT_EQ(file, "elsewhere/x.dds");
    // The reference first must not be used from here on. The next call makes a new provider with
    // the default folder.
    DestroyRendererDataProvider();
    ASSERT_TRUE(GetResourceFilePath("x.tga", Common::DATA_KIND_TEXTURE, nullptr, file));
    EXPECT_EQ(file, "data/x.dds");
}
