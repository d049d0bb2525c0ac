// Reading and writing a whole sheet database. A database file is outside input: every count,
// size and index is checked against the file before use, and a damaged file is emptied.
#include "Src/Database/DataFile.h"

#include <algorithm>
#include <cstring>

namespace Gnar::DataSheetSerializer
{
namespace
{
// The least bytes one table record takes: name length, column count, row size, key column.
constexpr int64_t kMinTableRecord = 16;
} // namespace

// Loads and saves a sheet database through one ISerializer, whose direction picks Read or Write.
// Both share SerializeTables and SerializeBlobs, so the stored order is the same either way: tag,
// version, tables, blob sizes, data size, data block. Reading then derives what is not stored: the
// name index, each table's file pointer, the blob offsets and the key maps. The Add methods fill
// the same members for a file built in memory.
DataFile::DataFile(const std::string& fileName, int32_t fileIndex) : index(fileIndex), name(fileName) {}

bool DataFile::Serialize(ISerializer& serializer)
{
    serializer.BeginObject(name.c_str());
    bool ok = true;
    if (serializer.IsReading())
        ok = Read(serializer);
    else
        Write(serializer);
    serializer.EndObject();
    return ok;
}

bool DataFile::ReadTag(ISerializer& serializer, const char* expected, int length, std::string& field,
                       bool& unknown)
{
    char stored[32] = {};
    serializer.SerializeBytes(stored, length);
    // Checked before the comparison, so input that ends early is reported as a failure and not as
    // an unknown tag.
    if (serializer.HasFailed())
        return false;
    if (std::memcmp(stored, expected, static_cast<size_t>(length)) != 0)
    {
        unknown = true;
        return false;
    }
    field.assign(stored, static_cast<size_t>(length));
    return true;
}

bool DataFile::Read(ISerializer& serializer)
{
    Clear();
    formatTag = "UnknownFormat";
    version = "UnknownVersion";
    if (!ReadTag(serializer, kFormatTag, kFormatTagLength, formatTag, unknownFormat) ||
        !ReadTag(serializer, kVersion, kVersionLength, version, unknownVersion))
    {
        // A wrong tag or version is a readable answer; a file too short for them is damaged.
        if (!serializer.HasFailed())
            return true;
        damaged = true;
        return false;
    }
    serializer.Marker("DataFile::SerializeTables");
    if (!SerializeTables(serializer) || !SerializeBlobs(serializer))
    {
        Clear();
        damaged = true;
        return false;
    }
    return true;
}

bool DataFile::SerializeTables(ISerializer& serializer)
{
    int32_t count = static_cast<int32_t>(tables.size());
    serializer.SerializeInt(count);
    if (serializer.IsReading())
    {
        // Tested before the allocation, so a bad count cannot ask for more records than the input
        // could hold: a count of 1000 needs at least 16000 bytes left. The constant is 64-bit,
        // which keeps the product from overflowing.
        if (count < 0 || !serializer.CanRead(count * kMinTableRecord))
            return false;
        tables.assign(static_cast<size_t>(count), Table());
    }
    for (Table& table : tables)
        if (!table.Serialize(serializer))
            return false;
    return !serializer.HasFailed();
}

bool DataFile::SerializeBlobs(ISerializer& serializer)
{
    int32_t count = static_cast<int32_t>(blobs.size());
    serializer.SerializeInt(count);
    if (serializer.IsReading())
    {
        // Each blob record is only its int32 size, hence 4 bytes per blob.
        if (count < 0 || !serializer.CanRead(static_cast<int64_t>(count) * 4))
            return false;
        blobs.assign(static_cast<size_t>(count), Blob());
    }
    for (Blob& blob : blobs)
    {
        serializer.Marker("Blob::Serialize");
        blob.Serialize(serializer);
        // A negative size would move the running offset below backwards.
        if (blob.size < 0)
            return false;
    }
    int32_t dataSize = static_cast<int32_t>(data.size());
    serializer.SerializeInt(dataSize);
    if (!serializer.IsReading())
    {
        serializer.Marker("DataFile::Data");
        serializer.SerializeBytes(data.data(), dataSize);
        return true;
    }
    if (dataSize < 0 || !serializer.CanRead(dataSize))
        return false;
    data.assign(static_cast<size_t>(dataSize), 0);
    serializer.Marker("DataFile::Data");
    serializer.SerializeBytes(data.data(), dataSize);
    if (serializer.HasFailed())
        return false;

    serializer.Marker("DataFile::TableIndex");
    for (size_t i = 0; i < tables.size(); ++i)
    {
        // With two tables of one name the later index overwrites the earlier.
        tableIndex[tables[i].name] = static_cast<int32_t>(i);
        tables[i].file = this;
    }
    // Offsets are the running sum of the sizes, so blobs must lie in the data block in list order
    // without gaps. Sizes 4, 6 and 3 give offsets 0, 4 and 10; the last ends at 13, so a block of
    // 12 bytes is refused. The sum is 64-bit and cannot wrap before the test.
    int64_t offset = 0;
    for (Blob& blob : blobs)
    {
        if (offset + blob.size > dataSize)
            return false;
        blob.offset = static_cast<int32_t>(offset);
        offset += blob.size;
    }
    // Done last, when the file pointers, the data and the blob offsets are all in place.
    for (Table& table : tables)
        if (!table.BuildKeyMaps())
            return false;
    return true;
}

void DataFile::Write(ISerializer& serializer)
{
    // The field has a fixed width: a shorter tag is padded with zero bytes and a longer one is
    // cut.
    char tag[kFormatTagLength] = {};
    std::memcpy(tag, formatTag.data(), std::min(formatTag.size(), sizeof(tag)));
    serializer.SerializeBytes(tag, kFormatTagLength);
    char stored[kVersionLength] = {};
    std::memcpy(stored, version.data(), std::min(version.size(), sizeof(stored)));
    serializer.SerializeBytes(stored, kVersionLength);
    serializer.Marker("DataFile::SerializeTables");
    SerializeTables(serializer);
    SerializeBlobs(serializer);
}

void DataFile::Clear()
{
    tables.clear();
    tableIndex.clear();
    data.clear();
    blobs.clear();
}

const Table* DataFile::FindTable(const std::string& tableName) const
{
    const auto found = tableIndex.find(tableName);
    if (found == tableIndex.end())
        return nullptr;
    return &tables[static_cast<size_t>(found->second)];
}

bool DataFile::GetBlob(int32_t blobIndex, const uint8_t*& start, int32_t& size) const
{
    // On a bad index start and size are left as the caller set them.
    if (blobIndex < 0 || blobIndex >= static_cast<int32_t>(blobs.size()))
        return false;
    const Blob& blob = blobs[static_cast<size_t>(blobIndex)];
    start = data.data() + blob.offset;
    size = blob.size;
    return true;
}

const char* DataFile::GetBlobText(int32_t blobIndex) const
{
    const uint8_t* start = nullptr;
    int32_t size = 0;
    if (!GetBlob(blobIndex, start, size) || size < 1)
        return nullptr;
    // The search stops at the blob's end, so a text without its own NUL is refused instead of
    // running on into the next blob.
    if (!std::memchr(start, 0, static_cast<size_t>(size)))
        return nullptr;
    return reinterpret_cast<const char*>(start);
}

Table& DataFile::AddTable(const std::string& tableName)
{
    // The returned reference points into the vector, so it holds only until the next AddTable,
    // which may move the tables.
    Table& table = tables.emplace_back();
    table.name = tableName;
    table.file = this;
    tableIndex[tableName] = static_cast<int32_t>(tables.size()) - 1;
    return table;
}

int32_t DataFile::AddBlob(const void* bytes, int32_t size)
{
    Blob blob;
    // Appending at the end of the data keeps the gapless list order from which reading recomputes
    // the offsets. A size of 0 adds a blob but no bytes.
    blob.offset = static_cast<int32_t>(data.size());
    blob.size = size;
    const auto* start = static_cast<const uint8_t*>(bytes);
    if (size > 0)
        data.insert(data.end(), start, start + size);
    blobs.push_back(blob);
    return static_cast<int32_t>(blobs.size()) - 1;
}

int32_t DataFile::AddTextBlob(const std::string& text)
{
    // The extra byte stores the NUL that GetBlobText looks for: "abc" takes 4 bytes.
    return AddBlob(text.c_str(), static_cast<int32_t>(text.size()) + 1);
}
} // namespace Gnar::DataSheetSerializer
