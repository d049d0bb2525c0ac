// MetaData: a link's block of user metadata read in place: numbered entries of raw bytes
// behind a small header and an offset table. The block is made little-endian on first use;
// every entry handed out lies inside the block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZorRenderer
{
class Link;

class MetaData
{
public:
    static constexpr uint32_t kMagic = 0x4D455441;
    // Byte-order marker, three unused bytes, magic, last index, data size.
    static constexpr size_t kHeaderSize = 16;

    // Wraps block (blockSize bytes, kept by the caller). A block marked big-endian is swapped
    // in place and marked little-endian. A null block logs "No Data"; a bad magic, or a table
    // or data area that does not fit in the block, logs "Invalid data" and yields no entries.
    MetaData(unsigned char* block, size_t blockSize);

    bool IsValid() const { return m_bValid; }
    int32_t GetLastIndex() const;
    uint32_t GetDataSize() const;
    // Entry index when it exists and size bytes from its start stay in the data area; null otherwise.
    const unsigned char* GetEntry(int32_t index, uint32_t size) const;

private:
    // Checks the header and table geometry for fields read in the given byte order.
    bool Fits(bool bigEndian) const;
    void SwapToLittleEndian();
    int32_t Field(size_t offset, bool bigEndian) const;
    const unsigned char* DataArea() const;

    unsigned char* m_pBlock;
    size_t m_size;
    bool m_bValid = false;
};

// The entry of a metadata block (null without a block), as MetaData::GetEntry.
const unsigned char* GetMetaEntry(unsigned char* block, size_t blockSize, int32_t index, uint32_t size);
// The entry of the link's metadata block: the first user-data record that holds a META block.
const unsigned char* GetMetaEntry(const Link* link, int32_t index, uint32_t size);
} // namespace ZorRenderer
