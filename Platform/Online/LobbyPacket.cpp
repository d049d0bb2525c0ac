// Writing and bounded reading of the lobby datagrams.
#include "Platform/Online/LobbyPacket.h"

#include "Common/Utils/ByteReader.h"
#include "Common/Utils/ByteWriter.h"

namespace Platform
{
namespace
{
// Turns a LobbyPacket into one datagram and back. Encode writes a four-byte header and then the
// fields its type uses; Decode checks that header and reads the same fields in the same order.
// Both sides apply the bounds in LobbyPacket, so a change to a field or its order has to be made
// in the write and read paths together, and kVersion is what tells peers with another layout
// apart.
constexpr uint8_t kMagic0 = 'V';
constexpr uint8_t kMagic1 = 'L';
constexpr uint8_t kVersion = 1;

class Writer
{
public:
    void U8(uint8_t value) { m_writer.Write(value); }
    void U16(uint16_t value) { m_writer.Write(value); }
    void U32(uint32_t value) { m_writer.Write(value); }
    void U64(uint64_t value) { m_writer.Write(value); }
    // The length is narrowed to one byte, so the caller has to bound the text first; StateInBounds
    // does so for keys and values. Chat text may reach 400 bytes and therefore uses Text16.
    void Text8(const std::string& text) { U8(static_cast<uint8_t>(text.size())), Raw(text); }
    void Text16(const std::string& text) { U16(static_cast<uint16_t>(text.size())), Raw(text); }
    std::vector<uint8_t>& Bytes() { return m_writer.GetBytes(); }

private:
    void Raw(const std::string& text) { m_writer.WriteBytes(text.data(), text.size()); }
    Common::CByteWriter m_writer;
};

class Reader
{
public:
    Reader(const uint8_t* bytes, size_t size) : m_reader(bytes, size) {}
    bool U8(uint8_t& value) { return m_reader.Read(value); }
    bool U16(uint16_t& value) { return m_reader.Read(value); }
    bool U32(uint32_t& value) { return m_reader.Read(value); }
    bool U64(uint64_t& value) { return m_reader.Read(value); }
    bool Text8(std::string& text, size_t bound)
    {
        uint8_t length = 0;
        return U8(length) && length <= bound && Raw(text, length);
    }
    bool Text16(std::string& text, size_t bound)
    {
        uint16_t length = 0;
        return U16(length) && length <= bound && Raw(text, length);
    }
    bool AtEnd() const { return m_reader.GetRemaining() == 0; }

private:
    bool Raw(std::string& text, size_t length)
    {
        // The length comes from the datagram, so it is checked against the bytes left before
        // assign copies that many.
        if (!m_reader.CanRead(length))
            return false;
        text.assign(reinterpret_cast<const char*>(m_reader.GetCurrent()), length);
        return m_reader.Skip(length);
    }
    Common::CByteReader m_reader;
};

// Checks counts and text lengths before WriteState narrows them to single bytes. It doesn't look
// at the total size, which Encode checks at the end.
bool StateInBounds(const LobbyState& state)
{
    if (state.members.size() > LobbyPacket::kMaxMembers || state.data.size() > LobbyPacket::kMaxDataEntries)
        return false;
    for (const LobbyDataEntry& entry : state.data)
        if (entry.key.size() > LobbyPacket::kMaxKey || entry.value.size() > LobbyPacket::kMaxValue)
            return false;
    return true;
}

// Leaves out state.lobbyId, because Encode has already written the packet's own lobbyId just
// before.
void WriteState(Writer& writer, const LobbyState& state)
{
    writer.U64(state.ownerId);
    writer.U8(state.memberLimit);
    writer.U8(static_cast<uint8_t>(state.members.size()));
    for (const LobbyMember& member : state.members)
    {
        writer.U64(member.id);
        writer.U32(member.address.ip);
        writer.U16(member.address.port);
    }
    writer.U8(static_cast<uint8_t>(state.data.size()));
    for (const LobbyDataEntry& entry : state.data)
    {
        writer.Text8(entry.key);
        writer.Text8(entry.value);
    }
}

bool ReadState(Reader& reader, LobbyState& state)
{
    uint8_t members = 0;
    // The count is checked before the resize, so a datagram can't ask for more than kMaxMembers
    // entries.
    if (!reader.U64(state.ownerId) || !reader.U8(state.memberLimit) || !reader.U8(members) ||
        members > LobbyPacket::kMaxMembers)
        return false;
    state.members.resize(members);
    for (LobbyMember& member : state.members)
        if (!reader.U64(member.id) || !reader.U32(member.address.ip) || !reader.U16(member.address.port))
            return false;
    uint8_t entries = 0;
    if (!reader.U8(entries) || entries > LobbyPacket::kMaxDataEntries)
        return false;
    state.data.resize(entries);
    for (LobbyDataEntry& entry : state.data)
        if (!reader.Text8(entry.key, LobbyPacket::kMaxKey) ||
            !reader.Text8(entry.value, LobbyPacket::kMaxValue))
            return false;
    return true;
}
} // namespace

std::vector<uint8_t> LobbyPacket::Encode() const
{
    Writer writer;
    writer.U8(kMagic0);
    writer.U8(kMagic1);
    writer.U8(kVersion);
    writer.U8(type);
    switch (type)
    {
    case LIST_REQUEST:
        writer.U64(userId);
        break;
    case LIST_REPLY:
        if (summaries.size() > kMaxSummaries)
            return {};
        writer.U8(static_cast<uint8_t>(summaries.size()));
        for (const LobbySummary& summary : summaries)
        {
            writer.U64(summary.lobbyId);
            writer.U64(summary.ownerId);
            writer.U8(summary.memberCount);
            writer.U8(summary.memberLimit);
        }
        break;
    case JOIN_REQUEST:
    case LEAVE:
    case INVITE:
        writer.U64(lobbyId);
        writer.U64(userId);
        break;
    case JOIN_REFUSED:
        writer.U64(lobbyId);
        writer.U8(response);
        break;
    case STATE:
        if (!StateInBounds(state))
            return {};
        writer.U64(lobbyId);
        WriteState(writer, state);
        break;
    case CHAT:
    case CHAT_RELAY:
        if (text.size() > kMaxChat)
            return {};
        writer.U64(lobbyId);
        writer.U64(userId);
        writer.U32(chatId);
        writer.Text16(text);
        break;
    default:
        return {};
    }
    // Fields can each be in bounds and still be too long together. A state with one member takes
    // 37 bytes without data, and three entries of 32 and 128 bytes add 3 * 162, giving 523, over
    // the 512 allowed.
    if (writer.Bytes().size() > kMaxSize)
        return {};
    // Bytes() returns a reference, so without the move the vector would be copied.
    return std::move(writer.Bytes());
}

bool LobbyPacket::Decode(const uint8_t* bytes, size_t size, LobbyPacket& out)
{
    // The size test comes first because the four header bytes are read directly, without the
    // Reader.
    if (!bytes || size < 4 || size > kMaxSize || bytes[0] != kMagic0 || bytes[1] != kMagic1 ||
        bytes[2] != kVersion)
        return false;
    Reader reader(bytes + 4, size - 4);
    out = LobbyPacket();
    // EType is backed by uint8_t, so it can hold whatever byte arrives; values without a case end
    // in the default branch below.
    out.type = static_cast<EType>(bytes[3]);
    bool read = false;
    switch (out.type)
    {
    case LIST_REQUEST:
        read = reader.U64(out.userId);
        break;
    case LIST_REPLY:
    {
        uint8_t count = 0;
        read = reader.U8(count) && count <= kMaxSummaries;
        if (read)
            out.summaries.resize(count);
        // After a failed count the list is still empty and the loop does nothing. After a failed
        // field, read stays false and stops further reads.
        for (LobbySummary& summary : out.summaries)
            read = read && reader.U64(summary.lobbyId) && reader.U64(summary.ownerId) &&
                   reader.U8(summary.memberCount) && reader.U8(summary.memberLimit);
        break;
    }
    case JOIN_REQUEST:
    case LEAVE:
    case INVITE:
        read = reader.U64(out.lobbyId) && reader.U64(out.userId);
        break;
    case JOIN_REFUSED:
        read = reader.U64(out.lobbyId) && reader.U8(out.response);
        break;
    case STATE:
        read = reader.U64(out.lobbyId) && ReadState(reader, out.state);
        // The state carries no lobby id of its own on the wire, so it's filled in from the packet.
        out.state.lobbyId = out.lobbyId;
        break;
    case CHAT:
    case CHAT_RELAY:
        read = reader.U64(out.lobbyId) && reader.U64(out.userId) && reader.U32(out.chatId) &&
               reader.Text16(out.text, kMaxChat);
        break;
    default:
        return false;
    }
    // Leftover bytes make the packet malformed: a LIST_REQUEST is exactly 4 + 8 bytes, so one of
    // 13 fails.
    return read && reader.AtEnd();
}
} // namespace Platform
