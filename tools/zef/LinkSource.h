// The readable source of a link engine file, and its conversions: parsed from text, written
// as an engine file through the game's own link writer, read back through the game's own
// reader, and printed as text again. One line per statement, # starts a comment:
//
//   flag 0                      the header's flag byte (0..255)
//   persistent 1                the link's persistent flag (0 or 1)
//   record 1 09 08 07           a user-data record: its type byte, then its bytes in hex
//   meta 0                      a user-data record of that type holding a META block...
//   entry 0 00 00 80 3f ...     ...entry 0 with its bytes (entries in any order)...
//   end                         ...up to here
//   node                        a node, its lines in any order, each at most once...
//   position 1 0 0              ...relative to the link (0 0 0 by default)
//   rotation 0 0 0 1            ...a quaternion x y z w (identity by default)
//   name flame                  ...one word (no name by default)
//   offset 0 0 2                ...added to the position (0 0 0 by default)
//   flags 3                     ...bit 0 visible, bit 1 scaled (3 by default)
//   box 0.5 0.5 1               ...a drawn box of these half extents around the node...
//   colour 1 0.5 0 1            ...in this flat colour, red green blue alpha (white by default)...
//   shader props_painter        ...shaded by this effect (box and shader go together)
//   particles                   ...or drawing a particle layout, its fields up to their own end
//                               (tools/zef/ParticleSource.h)
//   end                         ...up to here; nodes keep their order, records theirs
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ZefTool
{
struct SourceRecord
{
    uint8_t type = 0;
    // A META block built from entries; otherwise the record holds bytes as they are.
    bool meta = false;
    std::vector<uint8_t> bytes;
    // Entry index and bytes, by ascending index.
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> entries;

    bool operator==(const SourceRecord&) const = default;
};

// A node, drawn as a box when it has half extents and an effect, or as a particle layout.
struct SourceNode
{
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};
    std::array<float, 4> rotation{0.0f, 0.0f, 0.0f, 1.0f};
    bool named = false;
    std::string name;
    std::array<float, 3> offset{0.0f, 0.0f, 0.0f};
    uint8_t flags = 3;
    std::array<float, 3> box{0.0f, 0.0f, 0.0f};
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    // The effect; empty for a node without a box.
    std::string shader;
    // The particle layout's payload (little-endian) of a node that draws one.
    bool particles = false;
    std::vector<uint8_t> particlePayload;

    bool IsDrawn() const { return !shader.empty(); }
    bool HasDrawGeometry() const { return IsDrawn() || particles; }
    bool operator==(const SourceNode&) const = default;
};

struct LinkSource
{
    uint8_t flag = 0;
    bool persistent = true;
    std::vector<SourceNode> nodes;
    std::vector<SourceRecord> records;

    bool operator==(const LinkSource&) const = default;
};

// Limits of a source: record and node counts, highest entry index, bytes of one record,
// characters of a node name.
constexpr size_t kMaxRecords = 4096;
constexpr size_t kMaxNodes = 4096;
constexpr size_t kMaxNodeName = 1017;
constexpr size_t kMaxShaderName = 63;
constexpr int32_t kMaxEntryIndex = 65535;
constexpr size_t kMaxRecordBytes = size_t(1) << 24;

// False with "line N: ..." in error for text that is not a source within the limits.
bool ParseLinkSource(const std::string& text, LinkSource& source, std::string& error);
// The text of a source; parsing it gives the source again.
std::string FormatLinkSource(const LinkSource& source);
// The little-endian META block of a meta record: marker 0, magic, last index, data size,
// the offset table (-1 for a missing index) and the entries' bytes in index order.
std::vector<uint8_t> BuildMetaBlock(const SourceRecord& record);
// The engine file of the source, written by the game's link writer; false if it refused. Drawn
// nodes (boxes and particle layouts) get their draw geometry on a null-device render thread
// started for the write.
bool WriteLinkSource(const LinkSource& source, std::vector<uint8_t>& file);
// The source of an engine file read by the game's link reader. A record is shown as a meta
// record when it is a little-endian META block that the entries rebuild byte for byte, else
// as its bytes. False with the reason for a file the reader refuses (a node with a draw
// geometry among them: the tool reads without a bucket).
bool ReadLinkSource(const std::vector<uint8_t>& file, LinkSource& source, std::string& error);
} // namespace ZefTool
