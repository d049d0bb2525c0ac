// The material's parameter block: named values, layout changes and the stored form.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/Material.h"

namespace ZorRenderer
{
namespace
{
// The bytes of count items from item index of a constant at offset: false when nothing of it
// lies inside both the constant and the block.
bool ItemRange(uint32_t offset, uint32_t wholeSize, uint32_t itemSize, uint32_t count, uint32_t index,
               uint32_t blockSize, uint64_t& start, uint64_t& length)
{
    // Guards the division below; a zero item size means there is nothing to copy.
    if (itemSize == 0)
        return false;
    const uint64_t items = wholeSize / itemSize;
    if (index >= items)
        return false;
    // Worked in 64 bits so that a large index cannot wrap. With offset 16, a whole size of 64,
    // items of 16, index 2 and count 5, start is 48 and only the 2 remaining items count, so
    // length is 32; a block of 70 bytes cuts that to 22.
    start = uint64_t(offset) + uint64_t(index) * itemSize;
    length = std::min<uint64_t>(count, items - index) * itemSize;
    if (start >= blockSize)
        return false;
    // The check above keeps start below blockSize, so this subtraction cannot wrap.
    length = std::min<uint64_t>(length, blockSize - start);
    return length != 0;
}
} // namespace

Material::StreamBuffer::~StreamBuffer()
{
    Empty();
}

void Material::StreamBuffer::Empty()
{
    // Only a layout taken over by SetLayoutAndData goes back to the tree. One filled in by
    // Serialize leaves m_ownsLayout false and is merely forgotten here.
    if (m_pLayout && m_ownsLayout)
        InputLayoutTree::GetInstance().FreeLayout(m_pLayout);
    m_pLayout = nullptr;
    m_ownsLayout = false;
    m_pData.reset();
    m_dataSize = 0;
}

void Material::StreamBuffer::GetOffsetAndSize(const char* name, uint32_t& offset, uint32_t& size) const
{
    // Zeroed before the layout check, so a caller without a layout still reads defined values.
    offset = size = 0;
    if (!m_pLayout)
    {
        ENGINE_ASSERT(false, "No Layout!  ");
        return;
    }
    m_pLayout->GetOffsetAndSize(name, false, offset, size);
}

uint32_t Material::StreamBuffer::SetValue(const char* name, const void* source, uint32_t count,
                                          uint32_t index)
{
    if (!m_pLayout)
    {
        ENGINE_ASSERT(false, "No Layout!  ");
        return 0;
    }
    uint32_t offset = 0, whole = 0, item = 0;
    // Two queries on one name: the first gives the size of the whole constant, the second the size
    // of a single item. ItemRange needs both to work out how many items there are.
    m_pLayout->GetOffsetAndSize(name, false, offset, whole);
    m_pLayout->GetOffsetAndSize(name, true, offset, item);
    uint64_t start = 0, length = 0;
    // A count running past the end is clipped, not refused; an index past the end copies nothing.
    if (source && ItemRange(offset, whole, item, count, index, m_dataSize, start, length))
        std::memcpy(m_pData.get() + start, source, size_t(length));
    // The item size comes back whether or not anything was copied, so it tells that the constant
    // exists, not that the write took place.
    return item;
}

uint32_t Material::StreamBuffer::GetValue(const char* name, void* destination, uint32_t count,
                                          uint32_t index) const
{
    if (!m_pLayout)
    {
        ENGINE_ASSERT(false, "No Layout!  ");
        return 0;
    }
    uint32_t offset = 0, whole = 0, item = 0;
    m_pLayout->GetOffsetAndSize(name, false, offset, whole);
    m_pLayout->GetOffsetAndSize(name, true, offset, item);
    uint64_t start = 0, length = 0;
    // A null destination skips the copy, which makes the call a plain query for the item size;
    // MaterialVisitor uses it that way.
    if (destination && ItemRange(offset, whole, item, count, index, m_dataSize, start, length))
        std::memcpy(destination, m_pData.get() + start, size_t(length));
    return item;
}

bool Material::StreamBuffer::GetElement(uint32_t i, const InputElementDesc*& desc, unsigned char*& bytes,
                                        uint32_t& size)
{
    desc = nullptr;
    bytes = nullptr;
    size = 0;
    if (!m_pLayout)
    {
        ENGINE_ASSERT(false, "Null Layout.  ");
        return false;
    }
    if (i >= m_pLayout->GetElementCount())
    {
        ENGINE_ASSERT(false, "Out of Bounds.  ");
        return false;
    }
    uint32_t offset = 0;
    m_pLayout->GetOffsetAndSize(i, false, offset, size);
    // Summed in 64 bits against wrapping. On failure size is cleared again, so the caller gets
    // null pointers and a zero size together.
    if (uint64_t(offset) + size > m_dataSize)
    {
        size = 0;
        return false;
    }
    desc = &m_pLayout->GetElement(i);
    bytes = m_pData.get() + offset;
    return true;
}

bool Material::StreamBuffer::SetLayoutAndData(InputLayout* layout, std::unique_ptr<unsigned char[]> data)
{
    // The old contents go before the arguments are checked, so a failed call leaves the block
    // empty.
    Empty();
    if (!layout)
    {
        ENGINE_ASSERT(false, "Null Layout!  ");
        return false;
    }
    if (!data)
    {
        ENGINE_ASSERT(false, "Null Data!  ");
        // The call takes over the layout even when it fails, so it has to be released here.
        InputLayoutTree::GetInstance().FreeLayout(layout);
        return false;
    }
    m_pLayout = layout;
    m_ownsLayout = true;
    m_pData = std::move(data);
    // The size comes from the layout, not from the caller: data must hold at least
    // layout->GetSize() bytes, and nothing checks this.
    m_dataSize = layout->GetSize();
    return true;
}

void Material::StreamBuffer::AddConstant(const InputElementDesc& desc)
{
    std::vector<InputElementDesc> elements;
    if (m_pLayout)
        elements.assign(m_pLayout->GetElements(), m_pLayout->GetElements() + m_pLayout->GetElementCount());
    // The new constant goes last, so the old bytes can be carried over below as a plain prefix.
    // That relies on the earlier elements keeping their offsets in the longer layout.
    elements.push_back(desc);
    InputLayout* layout = InputLayoutTree::GetInstance().CreateLayout(
        elements.data(), uint32_t(elements.size()), InputLayout::kStrideUnknown, true);
    // Without a new layout the block keeps its old layout and values.
    if (!layout)
        return;
    const uint32_t size = layout->GetSize();
    // Zero-filled, so the added constant starts at 0. At least one byte is allocated, since
    // SetLayoutAndData rejects null data.
    std::unique_ptr<unsigned char[]> data(new unsigned char[std::max<uint32_t>(size, 1)]());
    if (m_pData)
        std::memcpy(data.get(), m_pData.get(), std::min(m_dataSize, size));
    // Must come after the copy, because it frees the old data and layout first.
    SetLayoutAndData(layout, std::move(data));
}

void Material::StreamBuffer::Serialize(Serializer serializer)
{
    SerializationManager& manager = serializer.GetManager();
    const bool reading = serializer.IsReading();
    const bool skipping = serializer.IsSkipping();
    // A skipping read leaves the present contents in place.
    if (reading && !skipping)
        Empty();
    // The layout: a reference (0 for none) whose elements follow at once.
    int64_t id = !reading && m_pLayout ? manager.NewArrayId(true) : 0;
    serializer.SerializeInt64(&id);
    if (id != 0)
        InputLayout::Serialize(serializer, m_pLayout);
    uint32_t size = reading ? 0 : (m_pLayout ? m_dataSize : 0);
    serializer.SerializeUInt(&size);
    if (serializer.HasFailed())
        return;
    if (reading)
    {
        const uint32_t expected = m_pLayout ? m_pLayout->GetSize() : 0;
        // The block is later addressed by layout offsets alone, so a stored size that differs from
        // the layout's is refused before anything is allocated.
        if (size != expected)
        {
            serializer.Fail("a material's data size is not its layout's");
            return;
        }
        if (!manager.CheckCount(size, 1, 1))
            return;
        if (!skipping)
        {
            m_pData.reset(new unsigned char[std::max<uint32_t>(size, 1)]());
            m_dataSize = size;
        }
    }
    // From here on size is not 0, which implies a layout: without one, writing stores 0 and
    // reading accepts nothing else.
    if (size == 0)
        return;
    // Raw bytes can be moved in one go only when no byte swapping is needed; otherwise the
    // transfer goes through the layout, which knows the elements.
    if (manager.GetSwap() || skipping)
        m_pLayout->SerializeData(serializer, m_pData.get(), 1);
    else
        manager.TransferBytes(m_pData.get(), size);
}
} // namespace ZorRenderer
