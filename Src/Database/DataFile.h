// A sheet database held in memory: its tables, its blobs and the data block they lie in.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Src/Database/DataTable.h"
#include "Src/Database/ISerializer.h"

namespace Gnar::DataSheetSerializer
{
inline constexpr char kFormatTag[] = "MARROWHOLDING_DSMGR";
inline constexpr char kVersion[] = "2010121601";
inline constexpr int kFormatTagLength = 19;
inline constexpr int kVersionLength = 10;

struct Blob
{
    int32_t offset = 0;
    int32_t size = 0;
    void Serialize(ISerializer& serializer) { serializer.SerializeInt(size); }
};

class DataFile
{
public:
    explicit DataFile(const std::string& name, int32_t index = 0);
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Reads or writes the whole file. Reading a damaged file (anything that does not fit in
    // the input or contradicts itself) returns false and leaves the file empty and damaged.
    bool Serialize(ISerializer& serializer);
    // The table of that name (the later of two with one name), or null.
    const Table* FindTable(const std::string& name) const;

    // Blob start and size, false for an index outside the blobs.
    bool GetBlob(int32_t index, const uint8_t*& start, int32_t& size) const;
    // The NUL-terminated text at a blob's start, null when the blob holds no NUL.
    const char* GetBlobText(int32_t index) const;

    // Building a file for writing.
    Table& AddTable(const std::string& tableName);
    int32_t AddBlob(const void* bytes, int32_t size);
    int32_t AddTextBlob(const std::string& text);

    int32_t index;
    bool unknownFormat = false;
    bool unknownVersion = false;
    bool damaged = false;
    std::vector<Table> tables;
    std::map<std::string, int32_t> tableIndex;
    std::vector<uint8_t> data;
    std::vector<Blob> blobs;
    std::string name;
    std::string version = kVersion;
    std::string formatTag = kFormatTag;

private:
    bool Read(ISerializer& serializer);
    void Write(ISerializer& serializer);
    bool ReadTag(ISerializer& serializer, const char* expected, int length, std::string& field,
                 bool& unknown);
    bool SerializeTables(ISerializer& serializer);
    bool SerializeBlobs(ISerializer& serializer);
    void Clear();
};
} // namespace Gnar::DataSheetSerializer
