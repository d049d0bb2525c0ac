// Fuzz target of the skeleton hierarchy's payload reader: any bytes give a hierarchy or a clean
// failure; a hierarchy read has a name for every bone and fills a skin constant of two entries
// with nothing written past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "ZorRenderer/Hierarchy.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/NullRenderHarness.h"

namespace
{
using namespace ZorRenderer;

std::vector<uint8_t> Write(Hierarchy& hierarchy)
{
    IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    SerializationManager manager;
    if (!manager.SerializeRoot(hierarchy, &stream))
        std::abort();
    stream.SwitchToReading();
    std::vector<uint8_t> bytes(size_t(stream.GetSize()));
    if (!bytes.empty())
        stream.Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

// Hierarchies written by the serializer: empty, two bones, two bones with a key map.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Fuzz::NullRenderHarness::Get();
    Hierarchy empty;
    seeds.Add("empty.hier", Write(empty));
    Hierarchy pair;
    Bone arm;
    arm.m_afInverseBindTranslation[2] = -10.0f;
    pair.SetBones({"root", "arm"}, {Bone(), arm});
    seeds.Add("pair.hier", Write(pair));
    pair.GetKeyMap().Set(3, 9);
    seeds.Add("keyed.hier", Write(pair));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::NullRenderHarness::Get();
    std::vector<uint8_t> bytes(data, data + size);
    IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    Hierarchy hierarchy;
    SerializationManager manager;
    if (!manager.SerializeRoot(hierarchy, &stream))
        return 0;
    for (int i = 0; i < hierarchy.GetBoneCount(); ++i)
        if (!hierarchy.GetBoneName(i) || !hierarchy.GetBoneLookupName(i))
            std::abort();
    static const InputElementDesc s_element =
        InputElementDesc::Make(Hierarchy::kSkinConstant, Hierarchy::kSkinFormat, 2);
    static const InputElementDesc s_vertex = InputElementDesc::Make("BLENDWEIGHT", 116);
    // Made once for the run.
    static InputLayout* const s_constants =
        InputLayoutTree::GetInstance().CreateLayout(&s_element, 1, InputLayout::kStrideUnknown, false);
    static InputLayout* const s_vertices =
        InputLayoutTree::GetInstance().CreateLayout(&s_vertex, 1, InputLayout::kStrideUnknown, false);
    std::vector<unsigned char> block(3 * kSkinEntryBytes, 0xAB);
    SkinDrawRecord record;
    record.constants = block.data();
    record.constantLayout = s_constants;
    record.constantSize = 2 * kSkinEntryBytes;
    record.vertexLayout = s_vertices;
    hierarchy.Apply(record, 1);
    for (size_t i = 2 * kSkinEntryBytes; i < block.size(); ++i)
        if (block[i] != 0xAB)
            std::abort();
    return 0;
}
