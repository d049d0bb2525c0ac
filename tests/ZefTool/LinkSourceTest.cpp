// The engine file tool: sources parsed and refused by line, META blocks in bytes, engine
// files written and read back through the game's link code, and blocks that only dump as
// bytes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Common/Utils/ByteOrder.h"
#include "Support/LogCapture.h"
#include "tools/zef/LinkSource.h"

using namespace ZefTool;

namespace
{
// Covers the awkward parts of the format at once: comment lines and trailing comments, hex digits
// in mixed case, entries given out of index order with index 1 left out, and a record with a type
// but no bytes. Several tests below rest on these exact values, so a change here also changes the
// expected META bytes and the file header they compare.
const char kSource[] = "# two records\n"
                       "flag 251\n"
                       "persistent 0\n"
                       "record 1 09 08 07   # raw bytes\n"
                       "meta 0\n"
                       "entry 2 Cc\n"
                       "entry 0 aa bb\n"
                       "end\n"
                       "record 3\n";

// Uses EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. On
// a parse failure the test is marked failed with the parser's own message, and the caller still
// goes on with whatever the source holds by then. That is why callers assert sizes before they
// index.
LinkSource Parsed(const std::string& text)
{
    LinkSource source;
    std::string error;
    EXPECT_TRUE(ParseLinkSource(text, source, error)) << error;
    return source;
}
} // namespace

TEST(LinkSourceTest, ASourceGivesItsFlagPersistenceAndRecords)
{
    const LinkSource source = Parsed(kSource);
    EXPECT_EQ(source.flag, 251);
    EXPECT_FALSE(source.persistent);
    ASSERT_EQ(source.records.size(), 3u);
    // The comment after the bytes is dropped and must not be taken for hex digits; "09 08 07"
    // gives 9, 8 and 7.
    EXPECT_EQ(source.records[0].bytes, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_TRUE(source.records[1].meta);
    // Entries come in index order whatever order the source gives them in.
    ASSERT_EQ(source.records[1].entries.size(), 2u);
    EXPECT_EQ(source.records[1].entries[0].first, 0);
    // "aa bb" is entry 0 although its line comes second, and "Cc" becomes entry 2. Index 1 has no
    // element here at all; the gap shows up again in the offset table of the built META block.
    EXPECT_EQ(source.records[1].entries[0].second, (std::vector<uint8_t>{0xAA, 0xBB}));
    EXPECT_EQ(source.records[1].entries[1].first, 2);
    EXPECT_EQ(source.records[2].type, 3);
    // A record line may end after its type: "record 3" is a valid record of type 3 with no bytes.
    EXPECT_TRUE(source.records[2].bytes.empty());
    // Compares the parsed values, not the text. The formatted text may differ from kSource in
    // comments, digit case and entry order, but it has to parse to an equal source.
    EXPECT_EQ(Parsed(FormatLinkSource(source)), source);
}

TEST(LinkSourceTest, NodesKeepTheirOrderAndDefaults)
{
    // The first node gives its lines in an order unlike the one the formatter prints, and the
    // second gives none, so its values are pure defaults. A record stands between the two nodes to
    // show that nodes and records are kept in separate lists.
    const LinkSource source = Parsed("node\n"
                                     "offset 0 0 2.5\n"
                                     "name flame   # the lit part\n"
                                     "position 1 -2 0.125\n"
                                     "rotation 0 0 0.70710677 0.70710677\n"
                                     "flags 1\n"
                                     "end\n"
                                     "record 1 01\n"
                                     "node\n"
                                     "end\n");
    ASSERT_EQ(source.nodes.size(), 2u);
    const SourceNode& lit = source.nodes[0];
    EXPECT_EQ(lit.position, (std::array<float, 3>{1.0f, -2.0f, 0.125f}));
    EXPECT_EQ(lit.rotation, (std::array<float, 4>{0.0f, 0.0f, 0.70710677f, 0.70710677f}));
    EXPECT_TRUE(lit.named);
    EXPECT_EQ(lit.name, "flame");
    EXPECT_EQ(lit.offset, (std::array<float, 3>{0.0f, 0.0f, 2.5f}));
    EXPECT_EQ(lit.flags, 1);
    // An empty node block equals a default-constructed SourceNode. The lines after it pin those
    // defaults by value, since this comparison would still pass if the defaults changed on both
    // sides.
    EXPECT_EQ(source.nodes[1], SourceNode());
    EXPECT_FALSE(source.nodes[1].named);
    // The default rotation is the identity quaternion with w last, so a node without a rotation
    // line is not turned.
    EXPECT_EQ(source.nodes[1].rotation, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(source.nodes[1].flags, 3);
    ASSERT_EQ(source.records.size(), 1u);
    // The output has one fixed layout. Flag and persistent are printed as 0 and 1 though the
    // source gave neither, the nodes come before the record that stood between them, and the node
    // lines follow a set order. A name line appears only for a named node, while the other plain
    // fields are printed even at their defaults.
    EXPECT_EQ(FormatLinkSource(source), "flag 0\n"
                                        "persistent 1\n"
                                        "node\n"
                                        "position 1 -2 0.125\n"
                                        "rotation 0 0 0.70710677 0.70710677\n"
                                        "name flame\n"
                                        "offset 0 0 2.5\n"
                                        "flags 1\n"
                                        "end\n"
                                        "node\n"
                                        "position 0 0 0\n"
                                        "rotation 0 0 0 1\n"
                                        "offset 0 0 0\n"
                                        "flags 3\n"
                                        "end\n"
                                        "record 1 01\n");
    EXPECT_EQ(Parsed(FormatLinkSource(source)), source);

    // Through the game's writer and reader.
    std::vector<uint8_t> file;
    // The text round trip above does not touch the engine format, so the same source also goes
    // through the binary writer and reader. The equality at the end includes the float fields, the
    // name and the difference between a named and an unnamed node.
    ASSERT_TRUE(WriteLinkSource(source, file));
    LinkSource read;
    std::string error;
    ASSERT_TRUE(ReadLinkSource(file, read, error)) << error;
    EXPECT_EQ(read, source);
}

TEST(LinkSourceTest, ADrawnNodeKeepsItsBoxColourAndEffect)
{
    // Box, colour and shader may come in any order: the first node gives its shader before its
    // box, the second puts the colour between them. Both are complete because a box and a shader
    // are present when the node ends.
    const LinkSource source = Parsed("node\n"
                                     "shader props_painter\n"
                                     "box 40 30 20\n"
                                     "end\n"
                                     "node\n"
                                     "box 1 2 3\n"
                                     "colour 0.75 0.5 0 1\n"
                                     "shader props_painter\n"
                                     "end\n");
    ASSERT_EQ(source.nodes.size(), 2u);
    EXPECT_TRUE(source.nodes[0].IsDrawn());
    EXPECT_EQ(source.nodes[0].box, (std::array<float, 3>{40.0f, 30.0f, 20.0f}));
    EXPECT_EQ(source.nodes[0].colour, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f})) << "white by default";
    EXPECT_EQ(source.nodes[1].colour, (std::array<float, 4>{0.75f, 0.5f, 0.0f, 1.0f}));
    EXPECT_EQ(source.nodes[1].shader, "props_painter");
    // The first node's white colour is printed although its source never gave one. A drawn node
    // gets its box, colour and shader lines after the plain fields, and a node without a box, as
    // in the test above, gets none of the three.
    EXPECT_EQ(FormatLinkSource(source), "flag 0\n"
                                        "persistent 1\n"
                                        "node\n"
                                        "position 0 0 0\n"
                                        "rotation 0 0 0 1\n"
                                        "offset 0 0 0\n"
                                        "flags 3\n"
                                        "box 40 30 20\n"
                                        "colour 1 1 1 1\n"
                                        "shader props_painter\n"
                                        "end\n"
                                        "node\n"
                                        "position 0 0 0\n"
                                        "rotation 0 0 0 1\n"
                                        "offset 0 0 0\n"
                                        "flags 3\n"
                                        "box 1 2 3\n"
                                        "colour 0.75 0.5 0 1\n"
                                        "shader props_painter\n"
                                        "end\n");
    EXPECT_EQ(Parsed(FormatLinkSource(source)), source);
    EXPECT_FALSE(SourceNode().IsDrawn());
}

// A node's particle block keeps the fields it gives, in any order, and prints back only those
// off their defaults; lists of elements take a line each.
TEST(LinkSourceTest, AParticleNodeKeepsItsLayoutsFields)
{
    // The fields stand in a different order from the one they are printed in. A property line
    // holds its kind, A, B and then its keys: m_propLifetime has kind 1 with A 0.5 and B 1.5 and
    // no keys, while m_propOuterRadius has kind 2, A 0, B 0 and the four key numbers 0 1 1 2. The
    // two m_vortexCentres lines add two elements and do not count as a field given twice.
    const LinkSource source = Parsed("node\n"
                                     "name flame\n"
                                     "particles  # a flame\n"
                                     "m_propLifetime 1 0.5 1.5\n"
                                     "m_eEmitterShape 1\n"
                                     "m_propOuterRadius 2 0 0 0 1 1 2\n"
                                     "m_colourKeyTimes 0 1\n"
                                     "m_colourKeys 255 255 128 0 0 90 20 0\n"
                                     "m_vortexCentres 0 0 1\n"
                                     "m_vortexCentres 0 0 2\n"
                                     "m_sphereColliders 0 0 0 0.5 2 4\n"
                                     "m_boxColliders 1 1 1 0.25 1 2 2 2\n"
                                     "m_rotators 1 0.5 2 0 0 1 1\n"
                                     "m_bReserved4 1\n"
                                     "end\n"
                                     "end\n");
    ASSERT_EQ(source.nodes.size(), 1u);
    const SourceNode& node = source.nodes[0];
    EXPECT_TRUE(node.particles);
    // IsDrawn stands for a node with a box and shader, so it is false here, while HasDrawGeometry
    // is true for particles too. Code that must handle both kinds of node has to ask the second.
    EXPECT_FALSE(node.IsDrawn());
    EXPECT_TRUE(node.HasDrawGeometry());
    // 771 bytes is the size of a block with no fields given, and the lists add to it: two key
    // times of 4 bytes, eight colour channels of 4, two vortex centres of 12, a sphere collider of
    // 24, a box collider of 32, a rotator of 40, and the outer radius's four key numbers of 4.
    // That makes 771 + 176 = 947.
    EXPECT_EQ(node.particlePayload.size(), 771u + 4 * 2 + 4 * 8 + 12 * 2 + 24 + 32 + 40 + 4 * 4);
    // The fields come out in the layout's order and not the source's, so the shape precedes the
    // lifetime. m_bReserved4 was given as 1 but is missing here because 1 is its default. The two
    // vortex centres get a line each again, while the colour key channels stay together on one
    // line.
    EXPECT_EQ(FormatLinkSource(source), "flag 0\n"
                                        "persistent 1\n"
                                        "node\n"
                                        "position 0 0 0\n"
                                        "rotation 0 0 0 1\n"
                                        "name flame\n"
                                        "offset 0 0 0\n"
                                        "flags 3\n"
                                        "particles\n"
                                        "m_eEmitterShape 1\n"
                                        "m_propOuterRadius 2 0 0 0 1 1 2\n"
                                        "m_propLifetime 1 0.5 1.5\n"
                                        "m_rotators 1 0.5 2 0 0 1 1\n"
                                        "m_vortexCentres 0 0 1\n"
                                        "m_vortexCentres 0 0 2\n"
                                        "m_colourKeyTimes 0 1\n"
                                        "m_colourKeys 255 255 128 0 0 90 20 0\n"
                                        "m_sphereColliders 0 0 0 0.5 2 4\n"
                                        "m_boxColliders 1 1 1 0.25 1 2 2 2\n"
                                        "end\n"
                                        "end\n");
    EXPECT_EQ(Parsed(FormatLinkSource(source)), source);
    // The first "end" closes the particle block and the second the node. A block without fields
    // still gives the payload its fixed 771 bytes.
    EXPECT_EQ(Parsed("node\nparticles\nend\nend\n").nodes[0].particlePayload.size(), 771u);
}

// Each case pairs a source with its exact message, so both the wording and the line number are
// fixed. Lines count from 1 and blank ones count too. A fault in one line names that line; a fault
// that shows only when the block closes names its "end" line; and a block that is never closed
// names the last line read.
TEST(LinkSourceTest, BadSourcesAreRefusedWithTheirLine)
{
    using namespace std::string_literals;
    struct Case
    {
        // A std::string and not a char pointer, because the last two cases hold a zero byte inside
        // the text. The s suffix keeps the full length of those literals; without it the text
        // would stop at the zero and the parser would never see that byte.
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"flag 256\n", "line 1: expected flag, persistent, record, meta or node"},
        {"flag\n", "line 1: expected flag, persistent, record, meta or node"},
        {"\npersistent 2\n", "line 2: expected flag, persistent, record, meta or node"},
        {"record 1 0g\n", "line 1: record bytes are two hex digits each"},
        {"record 1 abc\n", "line 1: record bytes are two hex digits each"},
        {"meta 0 01\n", "line 1: a meta line has only its type"},
        {"meta 0\nentry 65536 01\nend\n", "line 2: expected entry <index 0..65535> or end"},
        {"meta 0\nentry -1 01\nend\n", "line 2: expected entry <index 0..65535> or end"},
        {"meta 0\nentry 1 01\nentry 1 02\nend\n", "line 3: entry given twice"},
        {"meta 0\nentry 0 01\n", "line 2: meta block without end"},
        {"meta 0\nrecord 1 01\nend\n", "line 2: expected entry <index 0..65535> or end"},
        {"node 1\n", "line 1: expected flag, persistent, record, meta or node"},
        {"node\nposition 1 2\nend\n", "line 2: position takes three numbers"},
        {"node\nposition 1 2 3 4\nend\n", "line 2: position takes three numbers"},
        {"node\nposition 1 2 inf\nend\n", "line 2: position takes three numbers"},
        {"node\nrotation 0 0 1\nend\n", "line 2: rotation takes four numbers"},
        {"node\noffset 0 0 x\nend\n", "line 2: offset takes three numbers"},
        {"node\nflags 4\nend\n", "line 2: flags takes 0 to 3"},
        {"node\nname a b\nend\n", "line 2: name takes one word of at most 1017 characters"},
        {"node\nname\nend\n", "line 2: name takes one word of at most 1017 characters"},
        {"node\nflags 1\nflags 2\nend\n", "line 3: a node line given twice"},
        {"node\nrecord 1 01\nend\n",
         "line 2: expected position, rotation, name, offset, flags, box, colour, shader, particles or end"},
        {"node\nparticles 1\nend\nend\n", "line 2: particles stands alone on its line"},
        {"node\nparticles\nm_bStrips 2\nend\nend\n", "line 3: m_bStrips: a flag takes 0 or 1"},
        {"node\nparticles\nm_iCycleCount 1.5\nend\nend\n",
         "line 3: m_iCycleCount: a whole number of 32 bits"},
        {"node\nparticles\nm_fSphereRadius nan\nend\nend\n", "line 3: m_fSphereRadius: one number"},
        {"node\nparticles\nm_iAtlasRows 0\nend\nend\n", "line 3: m_iAtlasRows: a count of at least 1"},
        {"node\nparticles\nm_vDirection 0 1\nend\nend\n", "line 3: m_vDirection: three numbers"},
        {"node\nparticles\nm_propSpeed 6 1 1\nend\nend\n",
         "line 3: m_propSpeed: a property takes its kind (0 to 5), A and B, then its keys"},
        {"node\nparticles\nm_propSpeed 2 0 0 0 1 1\nend\nend\n",
         "line 3: m_propSpeed: a property's keys are whole keys of its kind (at most 1024 numbers)"},
        {"node\nparticles\nm_propSpeed 0 1 1 5\nend\nend\n",
         "line 3: m_propSpeed: a property's keys are whole keys of its kind (at most 1024 numbers)"},
        {"node\nparticles\nm_colourKeys 255 0 0\nend\nend\n",
         "line 3: m_colourKeys: colour keys take four channels each"},
        {"node\nparticles\nm_colourKeys 255 0 0 256\nend\nend\n",
         "line 3: m_colourKeys: a colour channel is 0 to 255"},
        {"node\nparticles\nm_rotators 2 1 1 0 0 1 0\nend\nend\n",
         "line 3: m_rotators: a rotator takes its speed kind (0 or 1), A, B, axis and flag"},
        {"node\nparticles\nm_sphereColliders 0 0 0 1 0\nend\nend\n",
         "line 3: m_sphereColliders: a sphere collider takes its centre, bounce, response and squared "
         "radius"},
        {"node\nparticles\nm_iCycleCount 1\n\nm_iCycleCount 2\nend\nend\n",
         "line 5: a particle field given twice"},
        {"node\nparticles\nm_nothing 1\nend\nend\n", "line 3: expected a particle field or end"},
        {"node\nparticles\nm_iCycleCount 1\n", "line 3: particles without end"},
        {"node\nparticles\nend\nbox 1 1 1\nshader a\nend\n",
         "line 6: a node draws a box or particles, not both"},
        {"node\nbox 1 0 1\nshader props_painter\nend\n", "line 2: box takes three half extents above 0"},
        {"node\nbox 1 1\nshader props_painter\nend\n", "line 2: box takes three half extents above 0"},
        {"node\nbox 1 1 1\ncolour 1 1.5 0 1\nshader a\nend\n",
         "line 3: colour takes four numbers from 0 to 1"},
        {"node\nbox 1 1 1\ncolour 1 1 1\nshader a\nend\n", "line 3: colour takes four numbers from 0 to 1"},
        {"node\nshader a b\nend\n", "line 2: shader takes one word of at most 63 characters"},
        {"node\nbox 1 1 1\nend\n", "line 3: a drawn node needs both box and shader"},
        {"node\nshader props_painter\nend\n", "line 3: a drawn node needs both box and shader"},
        {"node\ncolour 1 0 0 1\nend\n", "line 3: colour belongs to a drawn node"},
        {"node\nflags 1\n", "line 2: node without end"},
        {"node\nname a\0b\nend\n"s, "line 2: a zero byte in the line"},
        {"node\nshader \0\nend\n"s, "line 2: a zero byte in the line"},
    };
    for (const Case& c : cases)
    {
        // Fresh for every case, so a message left by the case before cannot satisfy the
        // comparison. The text is streamed into both checks because the loop alone would not tell
        // which case failed.
        LinkSource source;
        std::string error;
        EXPECT_FALSE(ParseLinkSource(c.text, source, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(LinkSourceTest, AMetaBlockIsLaidOutInBytes)
{
    const LinkSource source = Parsed(kSource);
    // Three entry offsets follow the 16 fixed bytes because the last index is 2. Offsets count
    // from the start of the data: entry 0 takes two bytes at 0, so entry 2 starts at 2. The
    // missing entry 1 is marked 0xFFFFFFFF, which no real offset in this block can be confused
    // with. Together 16 + 12 + 3 = 31 bytes.
    const std::vector<uint8_t> expected = {
        0,    0,    0,    0,    // marker: little-endian, three unused bytes
        0x41, 0x54, 0x45, 0x4D, // magic 0x4D455441, little-endian
        2,    0,    0,    0,    // last index
        3,    0,    0,    0,    // data size
        0,    0,    0,    0,    // entry 0 at 0
        0xFF, 0xFF, 0xFF, 0xFF, // entry 1 missing
        2,    0,    0,    0,    // entry 2 at 2
        0xAA, 0xBB, 0xCC,       // data
    };
    EXPECT_EQ(BuildMetaBlock(source.records[1]), expected);
    // With no entries the last index is -1, stored as four 0xFF bytes. The offset count, last
    // index plus one, is then 0, and the block ends after its 16 fixed bytes with a data size of
    // 0.
    SourceRecord empty;
    empty.meta = true;
    EXPECT_EQ(BuildMetaBlock(empty),
              (std::vector<uint8_t>{0, 0, 0, 0, 0x41, 0x54, 0x45, 0x4D, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST(LinkSourceTest, EngineFilesReadBackAsTheirSource)
{
    const LinkSource source = Parsed(kSource);
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteLinkSource(source, file));
    // The header of a link file with flag 251.
    ASSERT_GE(file.size(), 11u);
    // The numbers 1, 1 and 12 after the letters are the version that ReadLinkSource names when it
    // refuses a file, and 0xFB is 251. The size is asserted first, since forming begin() + 11 on a
    // shorter vector would be undefined.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 11),
              (std::vector<uint8_t>{'Z', 'E', 'F', 1, 1, 12, 0xFB, 0xFB, 0x47, 0xAF, 0x99}));
    LinkSource read;
    std::string error;
    ASSERT_TRUE(ReadLinkSource(file, read, error)) << error;
    // Equality also needs the META record to come back as entries with meta set, not as the raw
    // bytes that the file stores for it.
    EXPECT_EQ(read, source);
}

// The reader may turn a block into entries only when building those entries gives the same bytes
// back. The big-endian block fails this because BuildMetaBlock writes a little-endian one. Dumping
// such blocks as plain bytes keeps a dump and rebuild from changing them.
TEST(LinkSourceTest, BlocksTheEntriesCannotRebuildDumpAsBytes)
{
    // Big-endian, entries stored out of index order, and a block too short for its table.
    std::vector<uint8_t> bigEndian = {1, 0, 0, 0, 0x4D, 0x45, 0x54, 0x41, 0, 0, 0,
                                      0, 0, 0, 0, 1,    0,    0,    0,    0, 7};
    // The table puts entry 0 at offset 1 and entry 1 at offset 0, with data 5 6, so entry 0 is 6
    // and entry 1 is 5. A rebuild in index order would store 6 5 with offsets 0 and 1: the same
    // entries, but different bytes.
    std::vector<uint8_t> reordered = {0, 0, 0, 0, 0x41, 0x54, 0x45, 0x4D, 1, 0, 0, 0, 2,
                                      0, 0, 0, 1, 0,    0,    0,    0,    0, 0, 0, 5, 6};
    // A last index of 9 calls for ten offsets, 40 bytes, but the block ends right after its 16
    // fixed bytes. Reading the table without a length check would run past the end.
    std::vector<uint8_t> shortTable = {0, 0, 0, 0, 0x41, 0x54, 0x45, 0x4D, 9, 0, 0, 0, 0, 0, 0, 0};
    for (const std::vector<uint8_t>& block : {bigEndian, reordered, shortTable})
    {
        LinkSource source;
        // The block goes in as a plain record of type 0 with meta false and no entries. The
        // comparison below therefore fails if the reader decodes it, even if the entries it finds
        // are right.
        source.records.push_back(SourceRecord{0, false, block, {}});
        std::vector<uint8_t> file;
        ASSERT_TRUE(WriteLinkSource(source, file));
        Common::CLogCapture log;
        LinkSource read;
        std::string error;
        ASSERT_TRUE(ReadLinkSource(file, read, error)) << error;
        EXPECT_EQ(read, source);
    }
}

TEST(LinkSourceTest, FilesTheReaderRefusesAreNotDumped)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteLinkSource(Parsed(kSource), file));
    std::vector<uint8_t> otherVersion = file;
    // Byte 5 is the last number of the version, 12 in a file the writer makes. With 11 the rest of
    // the file is untouched, so the version check alone must refuse it.
    otherVersion[5] = 11;
    // Dropping one byte at the end leaves the header whole. The reader gets past the version check
    // and must fail on the payload, which has its own message.
    const std::vector<uint8_t> cut(file.begin(), file.end() - 1);
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // The five-byte file stops just before the last version number, so it gets the same message as
    // a wrong version and must not be read beyond its end.
    const Case cases[] = {
        {otherVersion, "not a link engine file of version 1.1.12"},
        {std::vector<uint8_t>(file.begin(), file.begin() + 5), "not a link engine file of version 1.1.12"},
        {cut, "the link payload is damaged"},
    };
    for (const Case& c : cases)
    {
        Common::CLogCapture log;
        LinkSource read;
        std::string error;
        EXPECT_FALSE(ReadLinkSource(c.bytes, read, error));
        EXPECT_EQ(error, c.error);
    }
}
