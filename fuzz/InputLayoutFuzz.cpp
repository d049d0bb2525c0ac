// Fuzz target of the input layout reader: a layout field read from any bytes, in both byte
// orders; a layout that comes back must describe what it holds, and its records must read
// and write within one record buffer of its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SerializedBytes.h"

namespace
{
using namespace ZorRenderer;

constexpr uint32_t kMaxRecordBytes = 1 << 16;

// A layout field followed by two records of that layout.
struct CLayoutRecords
{
    InputLayout* m_pLayout = nullptr;
    std::vector<uint8_t> m_records;
    void Serialize(Serializer s)
    {
        InputLayout::Serialize(s, m_pLayout);
        // Records of any size are the buffer reader's to bound; here they stay small.
        if (s.HasFailed() || !m_pLayout || m_pLayout->GetSize() > kMaxRecordBytes)
            return;
        if (s.IsReading())
            m_records.assign(size_t(m_pLayout->GetSize()) * 2, 0);
        m_pLayout->SerializeData(s, m_records.data(), 2);
    }
};

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const InputElementDesc elements[] = {InputElementDesc::Make("POSITION", 116),
                                         InputElementDesc::Make("COLOR", 21),
                                         InputElementDesc::Make("TEXCOORD", 112, 2)};
    CLayoutRecords root;
    root.m_pLayout = InputLayoutTree::GetInstance().GetLayout(elements, 3);
    root.m_records.assign(size_t(root.m_pLayout->GetSize()) * 2, 0x5A);
    seeds.Add("little.layout", Fuzz::Serialized(root, 0));
    seeds.Add("big.layout", Fuzz::Serialized(root, 1));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const int32_t swap : {0, 1})
    {
        std::vector<uint8_t> bytes(data, data + size);
        IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
        SerializationManager manager;
        CLayoutRecords root;
        const bool read = manager.SerializeRoot(root, &stream, 0, swap);
        if (!read && root.m_pLayout)
            std::abort();
        if (!read)
            continue;
        if (!root.m_pLayout || root.m_pLayout->GetElementCount() > InputLayout::kMaxElements)
            std::abort();
        std::string written;
        Fuzz::WriteSerialized(root, written, swap);
    }
    InputLayoutTree::GetInstance().Clear(); // shared layouts of one input do not pile up
    return 0;
}
