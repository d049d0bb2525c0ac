// InputLayout: id and name checksums, offsets, stride.
#include "ZorRenderer/InputLayout.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "ZorRenderer/DX9/DX9Format.h"

namespace ZorRenderer
{
namespace
{
void PutU32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}
} // namespace

InputElementDesc InputElementDesc::Make(const char* name, int32_t format, uint32_t quantity, uint32_t value)
{
    InputElementDesc element;
    if (name)
        std::strncpy(element.name, name, sizeof(element.name) - 1);
    element.format = format;
    element.Quantity = quantity;
    element.value = value;
    return element;
}

void InputElementDesc::ToBytes(uint8_t (&bytes)[44]) const
{
    std::memcpy(bytes, name, 32);
    PutU32(bytes + 32, value);
    PutU32(bytes + 36, uint32_t(format));
    PutU32(bytes + 40, Quantity);
}

size_t InputLayout::GetAllocationSize(uint32_t count)
{
    return (size_t(count) * 52 + sizeof(InputLayout) + 15) & ~size_t(15);
}

InputLayout* InputLayout::Construct(void* block, const InputElementDesc* elements, uint32_t count,
                                    uint32_t stride, BufferChunk* chunk)
{
    auto* layout = new (block) InputLayout();
    auto* bytes = static_cast<uint8_t*>(block) + sizeof(InputLayout);
    layout->m_count = count;
    layout->m_pNameCrcs = reinterpret_cast<uint32_t*>(bytes);
    layout->m_pOffsets = reinterpret_cast<uint32_t*>(bytes + size_t(count) * 4);
    layout->m_pElements = reinterpret_cast<InputElementDesc*>(bytes + size_t(count) * 8);
    for (uint32_t i = 0; i < count; ++i)
        new (&layout->m_pElements[i]) InputElementDesc(elements[i]);
    layout->m_stride = stride;
    layout->m_pChunk = chunk;
    layout->ComputeId();
    return layout;
}

uint32_t InputLayout::GetElementBits(const InputElementDesc& element)
{
    return element.GetItemCount() * GetFormatBitSize(uint32_t(element.format));
}

void InputLayout::ComputeId()
{
    // The standard CRC-32 of every record's 44 bytes, in order.
    uint32_t crc = 0xFFFFFFFFu;
    uint32_t bits = 0;
    for (uint32_t i = 0; i < m_count; ++i)
    {
        uint8_t bytes[44];
        m_pElements[i].ToBytes(bytes);
        for (uint8_t byte : bytes)
            crc = Common::Crc32TableEntry(uint8_t((crc ^ byte) & 0xFF)) ^ (crc >> 8);
        char name[33] = {};
        std::memcpy(name, m_pElements[i].name, 32);
        m_pNameCrcs[i] = Common::Crc32String(name, 0xFFFFFFFFu);
        m_pOffsets[i] = bits / 8;
        bits += GetElementBits(m_pElements[i]);
    }
    m_id = ~crc;
}

void InputLayout::GetOffsetAndSize(const char* name, bool oneItem, uint32_t& offset, uint32_t& size) const
{
    offset = 0;
    size = 0;
    if (!name)
        return;
    uint32_t running = 0;
    for (uint32_t i = 0; i < m_count; ++i)
    {
        const InputElementDesc& element = m_pElements[i];
        const uint32_t bytes = GetElementBits(element) / 8;
        if (std::strncmp(element.name, name, sizeof(element.name)) == 0)
        {
            offset = running;
            size = oneItem ? GetFormatBitSize(uint32_t(element.format)) / 8 : bytes;
            return;
        }
        running += bytes;
    }
}

void InputLayout::GetOffsetAndSize(uint32_t index, bool oneItem, uint32_t& offset, uint32_t& size) const
{
    offset = 0;
    size = 0;
    if (index >= m_count)
    {
        ENGINE_ASSERT(false, "Invalid index for GetOffsetAndSize layout");
        return;
    }
    uint32_t bits = 0;
    for (uint32_t i = 0; i < index; ++i)
        bits += GetElementBits(m_pElements[i]);
    offset = bits / 8;
    const InputElementDesc& element = m_pElements[index];
    size = (oneItem ? GetFormatBitSize(uint32_t(element.format)) : GetElementBits(element)) / 8;
}

uint32_t InputLayout::GetStride()
{
    if (m_stride != kStrideUnknown)
        return m_stride;
    uint32_t bits = 0;
    for (uint32_t i = 0; i < m_count; ++i)
        bits += GetElementBits(m_pElements[i]);
    m_stride = bits;
    return m_stride;
}
} // namespace ZorRenderer
