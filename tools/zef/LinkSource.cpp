// The link source: its parser and printer, META blocks from entries and back, and the engine
// file through the game's link writer and reader.
#include "tools/zef/LinkSource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/Utils/ByteOrder.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/MetaData.h"
#include "ZorRenderer/Node.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"
#include "ZorRenderer/UserData.h"
#include "ZorRenderer/ZefHeader.h"
#include "tools/zef/GeometryHost.h"
#include "tools/zef/ParticleSource.h"

namespace ZefTool
{
namespace
{
using ZorRenderer::MetaData;

// Cuts the line at the first # even inside a word, so "name a#b" gives "name" and "a". Without a #
// the search yields npos and substr keeps the whole line. A blank or comment line gives no words,
// which Parser::Line accepts as nothing to do.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream(line.substr(0, line.find('#')));
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// The number has to fill the whole word: "12x" stops from_chars before the end and fails, and so
// does a leading plus sign. A number outside the range is still stored in value before the test
// fails, so value may be used only after a true result.
bool Number(const std::string& word, int64_t low, int64_t high, int64_t& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

// count finite floats from words[1] on, and nothing after them.
template <size_t N> bool Floats(const std::vector<std::string>& words, std::array<float, N>& values)
{
    // The keyword counts as a word, so "position 1 0 0" has four words for three values.
    if (words.size() != N + 1)
        return false;
    for (size_t i = 0; i < N; ++i)
    {
        const std::string& word = words[i + 1];
        const char* end = word.data() + word.size();
        const auto result = std::from_chars(word.data(), end, values[i]);
        // from_chars also reads "inf" and "nan", so finiteness needs its own test. Values before a
        // bad word are already stored by then; the parse stops with an error in that case.
        if (result.ec != std::errc() || result.ptr != end || !std::isfinite(values[i]))
            return false;
    }
    return true;
}

// The shortest text that reads back as the same float.
template <size_t N> void AppendFloats(std::string& text, const std::array<float, N>& values)
{
    for (const float value : values)
    {
        // The shortest form of a float, sign and exponent included, stays well below 32
        // characters, so the result's error code is not looked at.
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
        text += ' ';
        text.append(buffer, result.ptr);
    }
}

// The comparison is strict, so a half extent of 0 is refused.
template <size_t N> bool Positive(const std::array<float, N>& values)
{
    return std::all_of(values.begin(), values.end(), [](float value) { return value > 0.0f; });
}

template <size_t N> bool InUnitRange(const std::array<float, N>& values)
{
    return std::all_of(values.begin(), values.end(),
                       [](float value) { return value >= 0.0f && value <= 1.0f; });
}

// A name the source can hold: one word without a comment sign.
bool IsWord(const std::string& text)
{
    return !text.empty() && text.find_first_of(" \t\r\n\v\f#") == std::string::npos;
}

// Takes both cases, while AppendHex prints lower case: "0A" in a source comes back as "0a". The -1
// for other characters is what HexBytes tests before it combines two digits.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The words from first on as bytes of two hex digits each.
bool HexBytes(const std::vector<std::string>& words, size_t first, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    // The subtraction is unsigned, so first must not exceed the word count; the callers check for
    // two words before they pass 2. No words after first is valid and gives an empty block.
    if (words.size() - first > kMaxRecordBytes)
        return false;
    for (size_t i = first; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        if (word.size() != 2 || HexDigit(word[0]) < 0 || HexDigit(word[1]) < 0)
            return false;
        // For "3f" this is 3 * 16 + 15 = 63.
        bytes.push_back(uint8_t(HexDigit(word[0]) * 16 + HexDigit(word[1])));
    }
    return true;
}

// Puts a space before each byte, so the caller's text ends without one and an empty block adds
// nothing to the line.
void AppendHex(std::string& text, const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    for (const uint8_t byte : bytes)
    {
        text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
}

// Parses one line at a time and keeps the open block between lines. The pointers m_pMeta, m_pNode
// and m_pLayout say which block is open and so which statements are valid; with none set, the line
// is a top-level one. After a false result the caller stops, since the source may be half filled.
class Parser
{
public:
    Parser(LinkSource& source, std::string& error) : m_source(source), m_error(error) {}

    bool Line(const std::vector<std::string>& words)
    {
        if (words.empty())
            return true;
        const std::string& keyword = words[0];
        // Meta blocks and nodes open only from the top level, so these two are not open together.
        // A particles block opens inside a node and leaves m_pNode set, so m_pLayout has to be
        // tested before m_pNode, or its lines would be taken for node lines.
        if (m_pMeta)
            return MetaLine(words);
        if (m_pLayout)
            return ParticleLine(words);
        if (m_pNode)
            return NodeLine(words);
        int64_t value = 0;
        // A value out of range does not match here and falls through to the general message at the
        // end: "flag 300" reports the expected keywords. A repeated flag or persistent line is
        // accepted and the last one counts.
        if (keyword == "flag" && words.size() == 2 && Number(words[1], 0, 255, value))
        {
            m_source.flag = uint8_t(value);
            return true;
        }
        if (keyword == "persistent" && words.size() == 2 && Number(words[1], 0, 1, value))
        {
            m_source.persistent = value != 0;
            return true;
        }
        if ((keyword == "record" || keyword == "meta") && words.size() >= 2 &&
            Number(words[1], 0, 255, value))
        {
            if (m_source.records.size() >= kMaxRecords)
                return Fail("too many records");
            SourceRecord record;
            record.type = uint8_t(value);
            record.meta = keyword == "meta";
            if (record.meta && words.size() != 2)
                return Fail("a meta line has only its type");
            // The bytes start at the third word; "record 1" alone is a record of no bytes.
            if (!record.meta && !HexBytes(words, 2, record.bytes))
                return Fail("record bytes are two hex digits each");
            m_source.records.push_back(std::move(record));
            if (m_source.records.back().meta)
            {
                // Taken after push_back, which may move the records. The pointer then holds until
                // the block's end, because MetaLine adds entries but no records.
                m_pMeta = &m_source.records.back();
                m_metaBytes = 0;
            }
            return true;
        }
        if (keyword == "node" && words.size() == 1)
        {
            if (m_source.nodes.size() >= kMaxNodes)
                return Fail("too many nodes");
            m_source.nodes.emplace_back();
            // Points into m_source.nodes; no node is added before EndNode clears it, so the vector
            // does not move under it.
            m_pNode = &m_source.nodes.back();
            m_nodeLines.clear();
            return true;
        }
        return Fail("expected flag, persistent, record, meta or node");
    }

    // To be called after the last line: a block still open means its end is missing. Particles are
    // tested before the node around them, so the message names the innermost open block.
    bool Finish()
    {
        if (m_pMeta)
            return Fail("meta block without end");
        if (m_pLayout)
            return Fail("particles without end");
        if (m_pNode)
            return Fail("node without end");
        return true;
    }

    void SetLine(int line) { m_line = line; }

private:
    bool MetaLine(const std::vector<std::string>& words)
    {
        if (words[0] == "end" && words.size() == 1)
        {
            // The source allows entries in any order, but BuildMetaBlock takes the last entry's
            // index as the highest. The indices are unique, so the sort never gets to compare the
            // bytes.
            std::sort(m_pMeta->entries.begin(), m_pMeta->entries.end());
            m_pMeta = nullptr;
            return true;
        }
        int64_t index = 0;
        // An entry may have no bytes: "entry 5" alone gives index 5 with length 0.
        if (words[0] != "entry" || words.size() < 2 || !Number(words[1], 0, kMaxEntryIndex, index))
            return Fail("expected entry <index 0..65535> or end");
        for (const auto& entry : m_pMeta->entries)
            if (entry.first == index)
                return Fail("entry given twice");
        std::vector<uint8_t> bytes;
        if (!HexBytes(words, 2, bytes))
            return Fail("entry bytes are two hex digits each");
        // HexBytes limits a single entry; this sum limits the block's data as a whole. The header
        // and the offset table are not counted in it.
        m_metaBytes += bytes.size();
        if (m_metaBytes > kMaxRecordBytes)
            return Fail("meta block too large");
        m_pMeta->entries.emplace_back(int32_t(index), std::move(bytes));
        return true;
    }

    bool NodeLine(const std::vector<std::string>& words)
    {
        const std::string& keyword = words[0];
        if (keyword == "end" && words.size() == 1)
            return EndNode();
        // The keyword is noted before it is known to be valid, which does no harm as an unknown
        // one fails below. "particles" is noted too, so a node holds at most one such block.
        if (!m_nodeLines.insert(keyword).second)
            return Fail("a node line given twice");
        int64_t value = 0;
        if (keyword == "particles")
        {
            if (words.size() != 1)
                return Fail("particles stands alone on its line");
            // From here lines go to ParticleLine until the block's own end. The layout starts with
            // its default values, and a field that the block leaves out keeps its default.
            m_pLayout = std::make_unique<ZorRenderer::ParticleSystemLayout>();
            m_particleFields.clear();
            return true;
        }
        // Fail returns false, so the whole expression is true only when the numbers were read, and
        // the error is set on the way out otherwise. The lines below use the same form.
        if (keyword == "position")
            return Floats(words, m_pNode->position) || Fail("position takes three numbers");
        if (keyword == "rotation")
            return Floats(words, m_pNode->rotation) || Fail("rotation takes four numbers");
        if (keyword == "offset")
            return Floats(words, m_pNode->offset) || Fail("offset takes three numbers");
        if (keyword == "flags")
        {
            if (words.size() != 2 || !Number(words[1], 0, 3, value))
                return Fail("flags takes 0 to 3");
            m_pNode->flags = uint8_t(value);
            return true;
        }
        if (keyword == "box")
            return (Floats(words, m_pNode->box) && Positive(m_pNode->box)) ||
                   Fail("box takes three half extents above 0");
        if (keyword == "colour")
            return (Floats(words, m_pNode->colour) && InUnitRange(m_pNode->colour)) ||
                   Fail("colour takes four numbers from 0 to 1");
        if (keyword == "shader")
        {
            // Words yields no empty words, so a shader line that passes makes IsDrawn true;
            // EndNode relies on that.
            if (words.size() != 2 || words[1].size() > kMaxShaderName)
                return Fail("shader takes one word of at most 63 characters");
            m_pNode->shader = words[1];
            return true;
        }
        if (keyword == "name")
        {
            if (words.size() != 2 || words[1].size() > kMaxNodeName)
                return Fail("name takes one word of at most 1017 characters");
            // Kept apart from the text so that a node without a name stays distinct: the writer
            // passes a null name for it and the printer leaves the line out.
            m_pNode->named = true;
            m_pNode->name = words[1];
            return true;
        }
        return Fail(
            "expected position, rotation, name, offset, flags, box, colour, shader, particles or end");
    }

    bool ParticleLine(const std::vector<std::string>& words)
    {
        if (words[0] == "end" && words.size() == 1)
        {
            // The layout becomes bytes at the block's end, so the source holds plain data that can
            // be compared. Resetting m_pLayout hands the following lines back to the node. An
            // empty payload is WriteParticlePayload's sign of failure.
            m_pNode->particles = true;
            m_pNode->particlePayload = WriteParticlePayload(*m_pLayout);
            m_pLayout.reset();
            return !m_pNode->particlePayload.empty() || Fail("the particle layout cannot be stored");
        }
        std::string reason;
        return ParseParticleLine(words, *m_pLayout, m_particleFields, reason) || Fail(reason.c_str());
    }

    // A node that has a box or an effect has both.
    bool EndNode()
    {
        const bool boxed = m_nodeLines.count("box") != 0;
        // True when one of the two is given without the other: a box alone has boxed true and
        // IsDrawn false, a shader alone the reverse.
        if (boxed != m_pNode->IsDrawn())
            return Fail("a drawn node needs both box and shader");
        // Looks at the lines given, not at the value: a colour line that gives the default white
        // could not be told from none by the value.
        if (!boxed && m_nodeLines.count("colour"))
            return Fail("colour belongs to a drawn node");
        if (boxed && m_pNode->particles)
            return Fail("a node draws a box or particles, not both");
        m_pNode = nullptr;
        return true;
    }

    // Returns false so that a caller can report and leave in one return statement. The line number
    // is the one last passed to SetLine.
    bool Fail(const char* reason)
    {
        m_error = "line " + std::to_string(m_line) + ": " + reason;
        return false;
    }

    LinkSource& m_source;
    std::string& m_error;
    // The open meta block inside m_source.records, null outside one.
    SourceRecord* m_pMeta = nullptr;
    // Sum of the entry bytes in the open meta block, reset when the next one starts.
    size_t m_metaBytes = 0;
    SourceNode* m_pNode = nullptr;
    // Keywords given so far in the open node. They refuse repeats and tell EndNode which lines
    // were there.
    std::set<std::string> m_nodeLines;
    // Non-null exactly while a particles block is open.
    std::unique_ptr<ZorRenderer::ParticleSystemLayout> m_pLayout;
    // Names of the fields given in the open particles block; ParseParticleLine leaves out those
    // that may repeat.
    std::set<std::string> m_particleFields;
    int m_line = 0;
};

// The record as a meta record when its block is one the entries rebuild exactly.
bool DecodeMeta(const std::vector<uint8_t>& block, SourceRecord& record)
{
    // The size test comes first, so that the first byte and the header can be read. A first byte
    // other than 0 cannot match what BuildMetaBlock writes.
    if (block.size() < MetaData::kHeaderSize || block[0] != 0)
        return false;
    // MetaData gets its own copy, so block stays untouched for the comparison at the end.
    std::vector<uint8_t> copy = block;
    const MetaData meta(copy.data(), copy.size());
    if (!meta.IsValid())
        return false;
    const int32_t last = meta.GetLastIndex();
    const uint32_t dataSize = meta.GetDataSize();
    std::vector<int32_t> offsets;
    for (int32_t i = 0; i <= last; ++i)
        offsets.push_back(int32_t(
            Common::LoadOrdered<uint32_t>(copy.data() + MetaData::kHeaderSize + 4 * size_t(i), false)));
    for (int32_t i = 0; i <= last; ++i)
    {
        // A slot of -1 is an index without an entry; it is skipped here and BuildMetaBlock writes
        // it again as -1.
        if (offsets[size_t(i)] == -1)
            continue;
        // An entry runs up to the next entry's start, the last to the data's end.
        int64_t end = dataSize;
        // The table holds starts but no lengths. With offsets 0, -1, 4 and 10 data bytes, entry 0
        // ends at 4 and has 4 bytes, while entry 2 finds no later start and gets the 6 bytes up to
        // 10.
        for (const int32_t other : offsets)
            if (other > offsets[size_t(i)] && other < end)
                end = other;
        // A start beyond the data would make the length negative; it is clamped to 0 before the
        // conversion to unsigned.
        const uint32_t length = uint32_t(std::max<int64_t>(0, end - offsets[size_t(i)]));
        const unsigned char* bytes = meta.GetEntry(i, length);
        if (!bytes)
            return false;
        record.entries.emplace_back(i, std::vector<uint8_t>(bytes, bytes + length));
    }
    record.meta = true;
    // The last word on whether the block is shown as entries. Gaps, shared bytes or data in
    // another order than the indices rebuild to a different block, and the caller then keeps the
    // raw bytes. On false the record may already hold entries, so the caller starts it afresh.
    return BuildMetaBlock(record) == block;
}
} // namespace

bool ParseLinkSource(const std::string& text, LinkSource& source, std::string& error)
{
    // Starts from the defaults, so nothing of an earlier source remains. After a false result the
    // source holds what was read up to the bad line.
    source = LinkSource();
    Parser parser(source, error);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        parser.SetLine(++number);
        // The file keeps its names up to their first zero byte.
        if (line.find('\0') != std::string::npos)
        {
            error = "line " + std::to_string(number) + ": a zero byte in the line";
            return false;
        }
        if (!parser.Line(Words(line)))
            return false;
    }
    // A missing end is reported at the last line of the text.
    parser.SetLine(number);
    return parser.Finish();
}

// Prints nodes before records, each group in its own order; the parser keeps them in separate
// lists, so how the two were mixed in the original text is lost. Position, rotation, offset and
// flags are printed even when they have their default values.
std::string FormatLinkSource(const LinkSource& source)
{
    std::string text =
        "flag " + std::to_string(source.flag) + "\npersistent " + (source.persistent ? "1" : "0") + "\n";
    for (const SourceNode& node : source.nodes)
    {
        text += "node\nposition";
        AppendFloats(text, node.position);
        text += "\nrotation";
        AppendFloats(text, node.rotation);
        text += "\n";
        if (node.named)
            text += "name " + node.name + "\n";
        text += "offset";
        AppendFloats(text, node.offset);
        text += "\nflags " + std::to_string(node.flags) + "\n";
        if (node.IsDrawn())
        {
            text += "box";
            AppendFloats(text, node.box);
            text += "\ncolour";
            AppendFloats(text, node.colour);
            text += "\nshader " + node.shader + "\n";
        }
        if (node.particles)
        {
            // The source keeps the particles as payload bytes, so they are read back into a layout
            // to print the fields by name. The block gets its own end here, and the node's end
            // follows below.
            ZorRenderer::ParticleSystemLayout layout;
            ReadParticlePayload(node.particlePayload, layout);
            text += "particles\n" + FormatParticleFields(layout) + "end\n";
        }
        text += "end\n";
    }
    for (const SourceRecord& record : source.records)
    {
        if (!record.meta)
        {
            text += "record " + std::to_string(record.type);
            AppendHex(text, record.bytes);
            text += "\n";
            continue;
        }
        text += "meta " + std::to_string(record.type) + "\n";
        for (const auto& entry : record.entries)
        {
            text += "entry " + std::to_string(entry.first);
            AppendHex(text, entry.second);
            text += "\n";
        }
        text += "end\n";
    }
    return text;
}

std::vector<uint8_t> BuildMetaBlock(const SourceRecord& record)
{
    // Needs the entries in ascending order, as MetaLine sorts them and DecodeMeta adds them.
    // Without entries the last index is -1, which makes the table empty and is stored as
    // 0xFFFFFFFF.
    const int32_t last = record.entries.empty() ? -1 : record.entries.back().first;
    size_t dataSize = 0;
    for (const auto& entry : record.entries)
        dataSize += entry.second.size();
    // The table has a slot for each index up to the last, given or not. Entries 0 and 2 of 4 and 6
    // bytes need three slots, so the data starts 12 bytes after the header and the block ends 10
    // bytes later.
    const size_t table = MetaData::kHeaderSize + 4 * size_t(last + 1);
    // The zero fill also supplies the marker in the first four bytes, which is not written
    // separately.
    std::vector<uint8_t> block(table + dataSize, 0);
    Common::StoreLittle<uint32_t>(block.data() + 4, MetaData::kMagic);
    Common::StoreLittle<uint32_t>(block.data() + 8, uint32_t(last));
    Common::StoreLittle<uint32_t>(block.data() + 12, uint32_t(dataSize));
    // Marks every slot as missing first; the loop below then overwrites those that have an entry.
    for (int32_t i = 0; i <= last; ++i)
        Common::StoreLittle<uint32_t>(block.data() + MetaData::kHeaderSize + 4 * size_t(i), 0xFFFFFFFFu);
    size_t offset = 0;
    for (const auto& entry : record.entries)
    {
        // Offsets count from the start of the data, not of the block. In the example above the
        // slots become 0, -1 and 4.
        Common::StoreLittle<uint32_t>(block.data() + MetaData::kHeaderSize + 4 * size_t(entry.first),
                                      uint32_t(offset));
        std::copy(entry.second.begin(), entry.second.end(), block.begin() + ptrdiff_t(table + offset));
        offset += entry.second.size();
    }
    return block;
}

bool WriteLinkSource(const LinkSource& source, std::vector<uint8_t>& file)
{
    const bool drawn = std::any_of(source.nodes.begin(), source.nodes.end(),
                                   [](const SourceNode& node) { return node.HasDrawGeometry(); });
    // Only drawn nodes need the device; the host outlives the link.
    std::unique_ptr<GeometryHost> host = drawn ? std::make_unique<GeometryHost>() : nullptr;
    // Stops before any geometry is asked for when the render thread did not start. Without drawn
    // nodes host is null and the link is written with no device at all.
    if (host && !host->IsRunning())
        return false;
    ZorRenderer::Link link;
    link.SetPersistent(source.persistent);
    for (const SourceNode& from : source.nodes)
    {
        ZorRenderer::Node node;
        node.position = {from.position[0], from.position[1], from.position[2]};
        node.rotation = {from.rotation[0], from.rotation[1], from.rotation[2], from.rotation[3]};
        node.SetName(from.named ? from.name.c_str() : nullptr);
        node.offset = {from.offset[0], from.offset[1], from.offset[2]};
        node.flags = from.flags;
        if (from.IsDrawn())
            node.drawGeometry = host->MakeBox(from.box, from.colour, from.shader);
        if (from.particles)
            node.drawGeometry = host->MakeParticles(from.particlePayload);
        // Covers both kinds of geometry: a null result ends the write, so a drawn node is not
        // stored as an undrawn one.
        if (from.HasDrawGeometry() && !node.drawGeometry)
            return false;
        link.AddNode(node);
    }
    // A link never frees its chain: the records are kept here.
    std::vector<std::unique_ptr<ZorRenderer::UserData>> records;
    for (const SourceRecord& record : source.records)
    {
        const std::vector<uint8_t> bytes = record.meta ? BuildMetaBlock(record) : record.bytes;
        records.push_back(std::make_unique<ZorRenderer::UserData>());
        // The link is given this raw pointer. Growing the vector moves the unique_ptr objects but
        // not the records they own, so pointers handed out earlier stay valid.
        ZorRenderer::UserData* data = records.back().get();
        data->type = record.type;
        data->size = uint32_t(bytes.size());
        // An empty record keeps a null data pointer with size 0, a form that ReadLinkSource takes
        // as an empty block.
        if (!bytes.empty())
        {
            data->data.reset(new unsigned char[bytes.size()]);
            std::memcpy(data->data.get(), bytes.data(), bytes.size());
        }
        link.AddUserData(data);
    }
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite("link");
    if (!ZorRenderer::WriteLinkFile(link, source.flag, &stream))
        return false;
    stream.SwitchToReading();
    file.assign(size_t(stream.GetSize()), 0);
    // An empty result counts as success without a read; otherwise the bytes have to be read back
    // in full.
    return file.empty() || stream.ReadExact(file.data(), uint32_t(file.size()));
}

bool ReadLinkSource(const std::vector<uint8_t>& file, LinkSource& source, std::string& error)
{
    source = LinkSource();
    std::vector<uint8_t> bytes = file;
    ZorRenderer::ZefHeader header;
    header.classId = ZorRenderer::Link::GetClassId();
    {
        // This stream serves the header check alone. The loader below gets a second one over the
        // same bytes, so it starts again at the first byte of the file.
        ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
        ZorRenderer::ReadZefHeader(header, &stream, 0);
    }
    if (!header.valid)
    {
        error = "not a link engine file of version 1.1.12";
        return false;
    }
    ZorRenderer::Link link;
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    if (!ZorRenderer::LoadLinkFile(nullptr, link, &stream))
    {
        error = "the link payload is damaged";
        return false;
    }
    // The flag comes from the file's header, whereas the persistent setting comes from the loaded
    // link.
    source.flag = header.flag;
    source.persistent = (link.GetFlags() & ZorRenderer::Link::LINK_PERSISTENT) != 0;
    for (const ZorRenderer::Node& from : link.GetNodes())
    {
        SourceNode node;
        node.position = {from.position.x, from.position.y, from.position.z};
        node.rotation = {from.rotation.x, from.rotation.y, from.rotation.z, from.rotation.w};
        node.named = from.name != nullptr;
        node.name = from.name ? from.name : "";
        // The text form splits lines at white space and cuts them at #, so a name with either
        // would not come back the same. A name that is present but empty is refused as well.
        if (node.named && !IsWord(node.name))
        {
            error = "a node name that is not one word";
            return false;
        }
        node.offset = {from.offset.x, from.offset.y, from.offset.z};
        node.flags = uint8_t(from.flags);
        source.nodes.push_back(std::move(node));
    }
    for (const ZorRenderer::UserData* data = link.GetUserData(); data; data = data->next)
    {
        SourceRecord record;
        record.type = data->type;
        // For null data the size is taken as 0, so both ends of the range are null and the block
        // is empty.
        const std::vector<uint8_t> block(data->data.get(), data->data.get() + (data->data ? data->size : 0));
        if (!DecodeMeta(block, record))
        {
            // DecodeMeta may have added entries before it gave up, so the record is reset before
            // it takes the raw bytes.
            record = SourceRecord();
            record.type = data->type;
            record.bytes = block;
        }
        source.records.push_back(std::move(record));
    }
    return true;
}
} // namespace ZefTool
