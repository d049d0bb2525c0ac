// The ground's saved payload: its byte layout, the textured ground's sets, the sizes a read
// refuses and streams cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Gfx/GroundResetListener.h"
#include "Src/Gfx/NoGround.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Navigation/NavMap.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

using namespace Gnar::Gfx;

namespace
{
// Saves the ground through a disk stream into a temporary folder and returns the file's bytes. The
// stream is closed before the file is read back, so the bytes are complete. The checks are EXPECT
// because ASSERT needs a function that returns void.
std::string WriteGround(CGround& ground)
{
    TestSupport::CTempFolder folder;
    const std::string path = folder / "ground.bin";
    ZorRenderer::IOSTreamDiskNoPackage out;
    EXPECT_TRUE(out.OpenWrite(path.c_str()));
    ZorRenderer::SerializationManager manager;
    EXPECT_TRUE(manager.SerializeRoot(ground, &out));
    EXPECT_TRUE(out.Close());
    return TestSupport::ReadFile(path);
}

// Runs the same SerializeRoot call as WriteGround, here over a memory stream. The bytes come in by
// value because the stream is given a writable pointer, so the caller's payload stays as it was
// for the next read. The result is returned unchecked, since many tests want a refusal.
bool ReadGround(CGround& ground, std::string bytes)
{
    ZorRenderer::IOSTreamExistingMemory in(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::SerializationManager manager;
    return manager.SerializeRoot(ground, &in);
}

// Builds the value from the highest byte down, which reads little-endian data on a host of either
// byte order: 2C 01 00 00 gives 0x12C, or 300. The four bytes from offset on must lie inside the
// string.
uint32_t U32At(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[offset + size_t(i)]);
    return value;
}

// Copies the bits instead of casting the pointer, which would break the aliasing rules. Stored
// floats can then be compared exactly.
float F32At(const std::string& bytes, size_t offset)
{
    const uint32_t word = U32At(bytes, offset);
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

// The reverse of U32At, lowest byte first, for putting sizes and counts of a test's choosing at
// the front of a payload.
std::string U32(uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A 3 x 2 cell ground with one open cell, a sun and bloom values.
void FillGround(CGround& ground)
{
    // A cell is 100 units wide, so 300 x 200 gives 3 x 2 cells. A failing ASSERT leaves this
    // helper but not the test that called it.
    ASSERT_TRUE(ground.Build(300, 200, 2));
    ground.GetGrid()->GetCellAt(1, 1)->m_uFlags = Gnar::Navigable;
    ground.GetGrid()->GetCellAt(2, 0)->m_uTileType = 24;
    // The payload keeps these in another order: the two colours, each followed by its fourth
    // value, then the vector 0.5, 0.25, -1, and the light type 1 after that. Distinct numbers make
    // a swapped field show up.
    ground.SetSunLight(1, {0.5f, 0.25f, -1.0f}, {1.0f, 0.5f, 0.25f}, 2.0f, {0.1f, 0.2f, 0.3f}, 0.75f);
    const float bloom[CGround::kBloomValues] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
    ground.SetBloomValues(bloom);
}

// The tests find this block by counting back from the end, so they need not know how long the
// grid's payload is.
constexpr size_t kTailSize = 17 * 4; // 11 f32, i32 light type, 5 f32
} // namespace

TEST(GroundTest, PayloadIsSizesGridThenSunAndBloom)
{
    CNoGround ground;
    FillGround(ground);
    const std::string bytes = WriteGround(ground);
    // Two ground sides and two grid sides take 16 bytes. The check has to stop the test here,
    // because on a shorter payload the unsigned subtraction for the tail would wrap round.
    ASSERT_GT(bytes.size(), 16 + kTailSize);
    EXPECT_EQ(U32At(bytes, 0), 300u);
    EXPECT_EQ(U32At(bytes, 4), 200u);
    // The grid's own payload starts with its cell sides.
    EXPECT_EQ(U32At(bytes, 8), 3u);
    EXPECT_EQ(U32At(bytes, 12), 2u);
    const size_t tail = bytes.size() - kTailSize;
    const std::vector<float> expected = {1.0f, 0.5f,  0.25f, 2.0f,  0.1f, 0.2f,
                                         0.3f, 0.75f, 0.5f,  0.25f, -1.0f};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(F32At(bytes, tail + 4 * i), expected[i]) << i;
    // Eleven floats fill bytes 0 to 43 of the tail, so the light type is at 44 and the bloom
    // values run from 48 to the end at 68.
    EXPECT_EQ(U32At(bytes, tail + 44), 1u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(F32At(bytes, tail + 48 + 4 * i), 1.5f + float(i)) << i;
}

// Build alone, with no SetSunLight, must still write a full tail. The literals are compared
// exactly, so a default changed in its last digits fails here.
TEST(GroundTest, GroundWithoutSunWritesTheDefaults)
{
    CNoGround ground;
    ASSERT_TRUE(ground.Build(100, 100, 0));
    const std::string bytes = WriteGround(ground);
    const size_t tail = bytes.size() - kTailSize;
    const std::vector<float> expected = {0.0f,        0.0f,   0.0f,  0.0f,  0.15294118f, 0.38823530f,
                                         0.92941177f, 0.359f, -1.0f, -0.8f, -1.0f};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(F32At(bytes, tail + 4 * i), expected[i]) << i;
}

TEST(GroundTest, ReadBackKeepsGridSunAndBloom)
{
    CNoGround ground;
    FillGround(ground);
    CNoGround copy;
    // The placement is set while the copy has no grid. The read creates the grid and must hand the
    // placement on to it, which the origin check below proves.
    copy.SetTransform({0.0f, 0.0f, 0.70710677f, 0.70710677f}, {400.0f, 0.0f, 0.0f});
    ASSERT_TRUE(ReadGround(copy, WriteGround(ground)));
    ASSERT_NE(copy.GetGrid(), nullptr);
    EXPECT_NE(CGroundResetListener::Find(copy), nullptr) << "a read ground is in the device-reset ring";
    EXPECT_EQ(copy.GetWidth(), 300u);
    EXPECT_EQ(copy.GetHeight(), 200u);
    EXPECT_EQ(copy.GetGrid()->GetWidth(), 3);
    EXPECT_EQ(copy.GetGrid()->GetHeight(), 2);
    EXPECT_TRUE(copy.GetGrid()->GetCellAt(1, 1)->IsNavigable());
    EXPECT_FALSE(copy.GetGrid()->GetCellAt(0, 1)->IsNavigable());
    // 24 is also the floor tile that reading a CNoGround puts in each cell, whatever tile was
    // saved.
    EXPECT_EQ(copy.GetGrid()->GetCellAt(2, 0)->m_uTileType, 24);
    // The new grid takes the ground's placement.
    EXPECT_EQ(copy.GetGrid()->GetOrigin().x, 400.0f);
    EXPECT_TRUE(copy.HasSun());
    EXPECT_EQ(copy.GetLightType(), 1);
    EXPECT_EQ(copy.GetSunColour(), (Common::Vector4{1.0f, 0.5f, 0.25f, 2.0f}));
    EXPECT_EQ(copy.GetDirectionalColour(), (Common::Vector4{0.1f, 0.2f, 0.3f, 0.75f}));
    EXPECT_EQ(copy.GetBloomValues()[4], 5.5f);
}

// The opposite order to the read test: the grid already exists when the placement changes, so
// SetTransform must pass it on as well as keep it in the ground.
TEST(GroundTest, SetTransformReachesTheGrid)
{
    CNoGround ground;
    ASSERT_TRUE(ground.Build(200, 200, 0));
    ground.SetTransform({0.0f, 0.0f, 1.0f, 0.0f}, {10.0f, 20.0f, 30.0f});
    EXPECT_EQ(ground.GetGrid()->GetOrientation(), (Common::Quaternion{0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(ground.GetGrid()->GetOrigin().y, 20.0f);
    EXPECT_EQ(ground.GetTranslation().z, 30.0f);
}

// A textured payload is a set count, the sets, then the same bytes a plain ground writes. A set is
// 12 paths of 256 bytes, 3072 in all, so with two sets the ground's width sits at 4 + 6144 = 6148.
TEST(GroundTest, TexturedPayloadStartsWithItsSets)
{
    CTexturedGround ground;
    FillGround(ground);
    auto& sets = ground.GetTextureSets();
    sets.Add(CTexturedGround::STextureSet{});
    sets.Add(CTexturedGround::STextureSet{});
    std::strcpy(sets[0].m_aszPaths[0], "ground_a_diff.tga");
    std::strcpy(sets[1].m_aszPaths[11], "wall_b_norm.tga");
    const std::string bytes = WriteGround(ground);

    EXPECT_EQ(U32At(bytes, 0), 2u);
    // The explicit length of 18 keeps the terminating zero in the comparison: 17 characters and
    // the zero.
    EXPECT_EQ(bytes.substr(4, 18), std::string("ground_a_diff.tga\0", 18));
    EXPECT_EQ(bytes.substr(4 + 3072 + 11 * 256, 16), std::string("wall_b_norm.tga\0", 16));
    EXPECT_EQ(U32At(bytes, 4 + 2 * 3072), 300u);
    CNoGround plain;
    FillGround(plain);
    EXPECT_EQ(bytes.size(), 4 + 2 * 3072 + WriteGround(plain).size());

    CTexturedGround copy;
    ASSERT_TRUE(ReadGround(copy, bytes));
    ASSERT_EQ(copy.GetTextureSets().Count(), 2);
    // Sets 0 and 1 are built in: what the payload stored in them is replaced.
    EXPECT_EQ(std::string(copy.GetTextureSets()[1].m_aszPaths[11]), CTexturedGround::GetBuiltInPath(1, 11));
    EXPECT_EQ(copy.GetGrid()->GetWidth(), 3);
}

// Reading puts the built-in paths over sets 0 and 1 and leaves set 2 as stored, its empty paths
// included. The path stored in set 0 here must therefore be gone from the copy.
TEST(GroundTest, BuiltInSetsAfterAReadAndLaterSetsKept)
{
    CTexturedGround ground;
    FillGround(ground);
    auto& sets = ground.GetTextureSets();
    for (int i = 0; i < 3; ++i)
        sets.Add(CTexturedGround::STextureSet{});
    std::strcpy(sets[0].m_aszPaths[0], "ground_a_diff.tga");
    std::strcpy(sets[2].m_aszPaths[4], "own_wall_spec.tga");
    CTexturedGround copy;
    ASSERT_TRUE(ReadGround(copy, WriteGround(ground)));
    const auto& read = copy.GetTextureSets();
    ASSERT_EQ(read.Count(), 3);
    // The options after .tga belong to the path string, so the cases compare them too.
    const std::string folder = "3d\\environments\\gameplay_area_props\\textures\\export\\";
    struct SCase
    {
        int set;
        int path;
        std::string expected;
    };
    for (const SCase& c : {SCase{0, 0, folder + "corridor_dirt_test_diff.tga -bc1a"},
                           SCase{0, 5, folder + "corridor_wall_test_norm.tga -bc3n"},
                           SCase{0, 7, folder + "ceiling_spec.tga -bc1"},
                           SCase{1, 2, folder + "corridor_dirt_test_norm.tga -bc3n"},
                           SCase{1, 3, folder + "corridor_wall_unliving_diff.tga -bc1a"},
                           SCase{1, 8, folder + "ceiling_norm.tga -bc3n"},
                           SCase{1, 10, folder + "corridor_ground_unliving_spec.tga -bc1"},
                           SCase{2, 4, "own_wall_spec.tga"}, SCase{2, 0, ""}})
        EXPECT_EQ(std::string(read[c.set].m_aszPaths[c.path]), c.expected) << c.set << " " << c.path;
    // A fresh ground that never read a payload has no sets until they are made.
    CTexturedGround fresh;
    EXPECT_EQ(fresh.GetTextureSets().Count(), 0);
    fresh.SetBuiltInSets();
    ASSERT_EQ(fresh.GetTextureSets().Count(), 2);
    EXPECT_EQ(std::string(fresh.GetTextureSets()[1].m_aszPaths[11]),
              folder + "corridor_ground_unliving_norm.tga -bc3n");
}

// Cell (0, 0) is saved with 25, the tile a wall has in the dig tests. A plain ground's read
// replaces it with floor but keeps the cell flags.
TEST(GroundTest, ReadPlainGroundIsFloorEverywhere)
{
    CNoGround ground;
    FillGround(ground);
    ground.GetGrid()->GetCellAt(0, 0)->m_uTileType = 25;
    CNoGround copy;
    ASSERT_TRUE(ReadGround(copy, WriteGround(ground)));
    for (int32_t i = 0; i < copy.GetGrid()->GetCellCount(); ++i)
        EXPECT_EQ(copy.GetGrid()->GetCell(i)->m_uTileType, CNoGround::kFloorTile) << i;
    // The flags come back as saved.
    EXPECT_TRUE(copy.GetGrid()->GetCellAt(1, 1)->IsNavigable());
}

TEST(GroundTest, SetOutsideTheListAppliesSetZero)
{
    CTexturedGround ground;
    EXPECT_EQ(ground.GetAppliedSet(), -1);
    ground.GetTextureSets().Add(CTexturedGround::STextureSet{});
    ground.GetTextureSets().Add(CTexturedGround::STextureSet{});
    // Set 1 goes first so that the fall back to 0 is a visible change. With two sets, index 2 is
    // just past the end. -1 is what GetAppliedSet reports before any set is applied, yet passing
    // it also selects set 0.
    ground.ApplyTextureSet(1);
    EXPECT_EQ(ground.GetAppliedSet(), 1);
    ground.ApplyTextureSet(2);
    EXPECT_EQ(ground.GetAppliedSet(), 0);
    ground.ApplyTextureSet(-1);
    EXPECT_EQ(ground.GetAppliedSet(), 0);
}

// Refused are 150, which is one and a half cells, 0, and 102500, which is 1025 cells. 102400 is
// exactly 1024 cells, the largest side allowed. Refusals leave the ground without a grid.
TEST(GroundTest, BuildRefusesSidesOutsideWholeCells)
{
    CNoGround ground;
    EXPECT_FALSE(ground.Build(150, 100, 0));
    EXPECT_FALSE(ground.Build(0, 100, 0));
    EXPECT_FALSE(ground.Build(100, 102500, 0));
    EXPECT_EQ(ground.GetGrid(), nullptr);
    EXPECT_TRUE(ground.Build(102400, 100, 0));
}

// Sides a read refuses: not whole cells, no cells, over 1024 cells, a grid of another size.
TEST(GroundTest, ReadRefusesBadSidesAndLeavesNoGrid)
{
    CNoGround ground;
    FillGround(ground);
    const std::string good = WriteGround(ground);
    struct SCase
    {
        uint32_t width;
        uint32_t height;
    };
    // The first three cases break the rules for sides. 400 x 200 and 300 x 100 are valid in
    // themselves but disagree with the 3 x 2 grid that follows in the payload.
    for (const SCase c :
         {SCase{350, 200}, SCase{0, 200}, SCase{300, 102500}, SCase{400, 200}, SCase{300, 100}})
    {
        // Swaps the first eight bytes, the two sides, and keeps the rest of a good payload.
        std::string bytes = U32(c.width) + U32(c.height) + good.substr(8);
        CNoGround copy;
        Common::CLogCapture log;
        EXPECT_FALSE(ReadGround(copy, bytes)) << c.width << " x " << c.height;
        EXPECT_EQ(CGroundResetListener::Find(copy), nullptr) << "a refused read does not join the ring";
        // The second read starts from a ground that has a grid. A refusal must drop that grid and
        // zero the width, not leave the old state behind.
        ASSERT_TRUE(copy.Build(100, 100, 0));
        EXPECT_FALSE(ReadGround(copy, bytes));
        EXPECT_EQ(copy.GetGrid(), nullptr);
        EXPECT_EQ(copy.GetWidth(), 0u);
        EXPECT_FALSE(log.Lines().empty());
    }
}

TEST(GroundTest, EveryShortStreamFails)
{
    CTexturedGround ground;
    FillGround(ground);
    ground.GetTextureSets().Add(CTexturedGround::STextureSet{});
    const std::string bytes = WriteGround(ground);
    Common::CLogCapture log;
    // Each length is tried below 64 and near the end, with steps of 97 between. A step taken at
    // size - 200 or earlier lands no later than size - 103, so no cut within the 68 byte tail is
    // skipped.
    for (size_t size = 0; size < bytes.size(); size += (size < 64 || size > bytes.size() - 200) ? 1 : 97)
    {
        CTexturedGround copy;
        EXPECT_FALSE(ReadGround(copy, bytes.substr(0, size))) << size;
        EXPECT_EQ(copy.GetGrid(), nullptr) << size;
        // The sets come first in the payload, so a cut in the grid or the tail happens after them.
        // They must be gone all the same.
        EXPECT_EQ(copy.GetTextureSets().Count(), 0) << size;
    }
}

TEST(GroundTest, HugeSetCountFailsAtTheStreamEnd)
{
    // The count promises far more sets than the two that follow. The read has to stop where the
    // stream ends and leave the list empty, though two whole sets were there.
    const std::string bytes = U32(0xFFFFFFFFu) + std::string(3072 * 2, 'a');
    CTexturedGround copy;
    Common::CLogCapture log;
    EXPECT_FALSE(ReadGround(copy, bytes));
    EXPECT_EQ(copy.GetTextureSets().Count(), 0);
}

// Every byte of a payload turned over: the read fails with no grid, or its grid fits its size.
TEST(GroundTest, FlippedBytesFailOrFit)
{
    CTexturedGround ground;
    ASSERT_TRUE(ground.Build(200, 100, 0));
    ground.GetTextureSets().Add(CTexturedGround::STextureSet{});
    const std::string bytes = WriteGround(ground);
    Common::CLogCapture log;
    // Most of bytes 4 to 3075 are path text, sampled every 61. The set count and everything from
    // the ground's sides on are flipped byte by byte.
    for (size_t i = 0; i < bytes.size(); i += (i < 4 || i > 3000) ? 1 : 61)
    {
        std::string flipped = bytes;
        flipped[i] = char(flipped[i] ^ 0xFF);
        CTexturedGround copy;
        const bool read = ReadGround(copy, flipped);
        if (!read)
        {
            EXPECT_EQ(copy.GetGrid(), nullptr) << i;
            // Failing is one allowed outcome. A flip in a path or a sun value may still read, and
            // then the grid must match the stored sides at 100 units a cell.
            continue;
        }
        ASSERT_NE(copy.GetGrid(), nullptr) << i;
        EXPECT_EQ(uint32_t(copy.GetGrid()->GetWidth()) * 100, copy.GetWidth()) << i;
        EXPECT_EQ(uint32_t(copy.GetGrid()->GetHeight()) * 100, copy.GetHeight()) << i;
    }
}
