// InputLayout: id and name checksums, offsets, stride, and the stored form of layouts and
// of the records they describe.
#include "ZorRenderer/InputLayout.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Serialization/Serializer.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/InputLayoutTree.h"

namespace ZorRenderer
{
namespace
{
void PutU32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

// One number of type T at bytes, which need not be aligned.
template <typename T> void TransferUnaligned(SerializationManager& manager, uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    manager.TransferValue(&value);
    if (manager.IsReading() && !manager.HasFailed())
        std::memcpy(bytes, &value, sizeof(T));
}

void TransferComponent(SerializationManager& manager, uint8_t* bytes, uint32_t width)
{
    switch (width)
    {
    case 1:
        TransferUnaligned<uint8_t>(manager, bytes);
        break;
    case 2:
        TransferUnaligned<uint16_t>(manager, bytes);
        break;
    case 4:
        TransferUnaligned<int32_t>(manager, bytes);
        break;
    case 8:
        TransferUnaligned<int64_t>(manager, bytes);
        break;
    default:
        break;
    }
}

void ResetLayoutField(void* field)
{
    *static_cast<InputLayout**>(field) = nullptr;
}
} // namespace

// The element records of a layout field, queued as an array buffer so that they follow in
// the stream where any array's elements would. Reading builds them into the shared layout.
template <> struct SerializationManager::ArrayTransfer<InputElementDesc, InputLayout*>
{
    static void Run(SerializationManager& manager, const PendingEntry& entry, int32_t self,
                    const DoneRecord* existing)
    {
        auto* field = static_cast<InputLayout**>(entry.target);
        if (entry.id == 0 || entry.count <= 0)
            return;
        if (existing)
        {
            manager.Fail("an array buffer id is used twice");
            return;
        }
        if (!manager.IsReading())
        {
            InputLayout* layout = *field;
            manager.SetRecordObject(self, layout);
            for (uint32_t i = 0; i < layout->GetElementCount() && !manager.HasFailed(); ++i)
            {
                InputElementDesc element = layout->GetElement(i);
                element.Serialize(Serializer(manager));
            }
            return;
        }
        InputElementDesc elements[InputLayout::kMaxElements];
        const uint32_t count = uint32_t(entry.count); // checked against the limit before queueing
        for (uint32_t i = 0; i < count && !manager.HasFailed(); ++i)
            elements[i].Serialize(Serializer(manager));
        if (manager.HasFailed())
            return;
        uint64_t bits = 0;
        for (uint32_t i = 0; i < count; ++i)
            bits += uint64_t(elements[i].GetItemCount()) * GetFormatBitSize(uint32_t(elements[i].format));
        if (bits >= InputLayout::kStrideUnknown)
        {
            manager.Fail("a layout's records are too large");
            return;
        }
        InputLayout* shared = InputLayoutTree::GetInstance().GetLayout(elements, count);
        if (!shared)
        {
            manager.Fail("a layout cannot be shared");
            return;
        }
        *field = shared;
        manager.SetRecordObject(self, shared);
        manager.RecordTarget(field, &ResetLayoutField);
    }
};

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

void InputElementDesc::Serialize(Serializer serializer)
{
    SerializationManager& manager = serializer.GetManager();
    manager.TransferBytes(name, sizeof(name));
    manager.TransferValue(&value);
    manager.TransferValue(&format);
    manager.TransferValue(&Quantity);
}

void InputLayout::Serialize(Serializer serializer, InputLayout*& layout)
{
    Serializer scope(serializer.GetManager()); // the records follow when this call ends
    SerializationManager& manager = scope.GetManager();
    if (!manager.CanTransfer())
        return;
    const bool reading = manager.IsReading();
    const bool counting = manager.IsSkipping();
    if (reading && !counting)
        layout = nullptr;
    int32_t count = !reading && layout ? int32_t(layout->m_count) : 0;
    manager.TransferValue(&count);
    if (manager.HasFailed())
        return;
    if (reading && (count < 0 || uint32_t(count) > kMaxElements))
    {
        manager.Fail("a layout has too many elements");
        return;
    }
    int32_t arrayCount = count;
    int64_t id = 0;
    if (!manager.TransferContainerHead(&arrayCount, &id, count > 0, 44, sizeof(InputElementDesc)))
        return;
    if (reading && arrayCount != count)
    {
        manager.Fail("a layout's element count differs from its elements");
        return;
    }
    if (reading && counting)
        return;
    if (reading && count == 0)
    {
        layout = InputLayoutTree::GetInstance().GetLayout(nullptr, 0);
        manager.RecordTarget(&layout, &ResetLayoutField);
        return;
    }
    manager.QueueArray<InputElementDesc>(id, &layout, count, false, false);
}

void InputLayout::SerializeData(Serializer serializer, void* data, uint32_t recordCount) const
{
    SerializationManager& manager = serializer.GetManager();
    if (!manager.CanTransfer() || !data)
        return;
    auto* bytes = static_cast<uint8_t*>(data);
    for (uint32_t record = 0; record < recordCount && !manager.HasFailed(); ++record)
    {
        for (uint32_t i = 0; i < m_count; ++i)
        {
            const uint32_t format = uint32_t(m_pElements[i].format);
            const uint32_t itemBits = GetFormatBitSize(format);
            const uint32_t componentBytes = GetFormatComponentBitSize(format) / 8;
            if (componentBytes == 0 || itemBits == 0)
            {
                // Nothing to transfer: the items are passed over at once.
                bytes += size_t(m_pElements[i].GetItemCount()) * (itemBits / 8);
                continue;
            }
            for (uint32_t item = 0; item < m_pElements[i].GetItemCount(); ++item)
            {
                for (uint32_t bits = 0; bits + componentBytes * 8 <= itemBits; bits += componentBytes * 8)
                {
                    TransferComponent(manager, bytes, componentBytes);
                    bytes += componentBytes;
                }
            }
        }
    }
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
