// A skinned model's skeleton: its stored form, names and skin entries.
#include "ZorRenderer/Hierarchy.h"

#include <cstring>

#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/Node.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/StreamingContext.h"

namespace ZorRenderer
{
namespace
{
// The block's bytes through a container head and a pointer node, transferred at the flush.
template <typename T>
void QueueBlock(SerializationManager& manager, std::unique_ptr<T[]>& block, int32_t& count)
{
    int64_t id = 0;
    if (manager.IsReading())
        block.reset();
    if (!manager.CanTransfer() || !manager.TransferContainerHead(&count, &id, block != nullptr && count > 0,
                                                                 SerialDetail::MinBytes<T>::value, sizeof(T)))
        return;
    manager.QueueArray<T>(id, &block, count, false, false);
}

const float kIdentityEntry[8] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
} // namespace

void Hierarchy::DeclareConstants(std::vector<InputElementDesc>& elements)
{
    elements.push_back(InputElementDesc::Make(kSkinConstant, kSkinFormat, uint32_t(GetBoneCount())));
}

bool Hierarchy::IndexNames(const std::vector<char>& block, int count, std::vector<uint32_t>& starts)
{
    starts.clear();
    uint32_t start = 0;
    for (size_t i = 0; i < block.size() && int(starts.size()) < count; ++i)
        if (block[i] == 0)
        {
            starts.push_back(start);
            start = uint32_t(i + 1);
        }
    return int(starts.size()) == count;
}

void Hierarchy::Serialize(Serializer serializer)
{
    SerializationManager& manager = serializer.GetManager();
    const bool reading = serializer.IsReading();
    // The holders are members: a run that fails lets go of them before it frees what it made.
    int32_t nameBytes = int32_t(m_names.size());
    int32_t elementCount = m_keyMap.Count();
    m_pNameBlock.reset();
    m_pMapBlock.reset();
    if (reading)
        m_bones.reset();
    if (reading)
        m_iBoneCount = 0;
    else
    {
        if (nameBytes > 0)
        {
            m_pNameBlock = std::make_unique<char[]>(size_t(nameBytes));
            std::memcpy(m_pNameBlock.get(), m_names.data(), m_names.size());
        }
        if (elementCount > 0)
            m_pMapBlock = std::make_unique<MapElement[]>(size_t(elementCount));
        for (int32_t i = 0; i < elementCount; ++i)
            m_pMapBlock[size_t(i)] = m_keyMap.Elements()[i];
    }
    int32_t boneCount = m_iBoneCount;
    QueueBlock(manager, m_pNameBlock, nameBytes);
    QueueBlock(manager, m_bones, boneCount);
    QueueBlock(manager, m_pMapBlock, elementCount);
    manager.Flush();
    if (!reading)
    {
        m_pNameBlock.reset();
        m_pMapBlock.reset();
        return;
    }
    // A failed run frees the blocks it made (and lets go of the holders) itself.
    if (serializer.IsSkipping() || serializer.HasFailed())
        return;
    m_iBoneCount = m_bones ? boneCount : 0;
    std::vector<char> block(m_pNameBlock.get(), m_pNameBlock.get() + (m_pNameBlock ? nameBytes : 0));
    std::vector<uint32_t> starts;
    if (!IndexNames(block, m_iBoneCount, starts))
    {
        serializer.Fail("the names block holds fewer names than bones");
        m_iBoneCount = 0;
        return;
    }
    Common::TMap<uint32_t, int64_t> keyMap;
    for (int32_t i = 0; i < elementCount && m_pMapBlock; ++i)
        keyMap.Set(m_pMapBlock[size_t(i)].key, m_pMapBlock[size_t(i)].value);
    if (keyMap.Count() != (m_pMapBlock ? elementCount : 0))
    {
        serializer.Fail("map keys are not in ascending order");
        m_iBoneCount = 0;
        return;
    }
    m_names = std::move(block);
    m_nameStarts = std::move(starts);
    m_overrideNames.clear();
    m_overrideStarts.clear();
    // The blocks stay held until the next run: the run may still fail after this and free them.
    m_keyMap = std::move(keyMap);
    FinishRead(serializer);
}

void Hierarchy::FinishRead(Serializer& serializer)
{
    for (int32_t i = 0; i < GetBoneCount(); ++i)
    {
        m_bones[size_t(i)].m_uHierarchyIndex = i < Bone::kUnset ? uint8_t(i) : Bone::kUnset;
        m_bones[size_t(i)].m_uAnimatedIndex = Bone::kUnset;
    }
    m_writer.m_bSequential = m_keyMap.Count() > 0;
    RenderThread* thread = FindStreamingRenderThread(serializer.GetManager());
    if (!thread)
    {
        ENGINE_ASSERT(false, "No Render thread while streaming");
        return;
    }
    m_pAnimManager = thread->GetAnimManager();
}

bool Hierarchy::IsSkinned(const InputLayout* vertexLayout)
{
    if (!vertexLayout)
        return false;
    for (uint32_t i = 0; i < vertexLayout->GetElementCount(); ++i)
    {
        const char* name = vertexLayout->GetElement(i).name;
        if (std::strncmp(name, "BLENDWEIGHT", 32) == 0 || std::strncmp(name, "BLENDINDICES", 32) == 0)
            return true;
    }
    return false;
}

bool Hierarchy::Apply(const SkinDrawRecord& record, int selector)
{
    if (selector != 1 || !IsSkinned(record.vertexLayout) || !record.constants || !record.constantLayout)
        return true;
    uint32_t offset = 0;
    uint32_t size = 0;
    record.constantLayout->GetOffsetAndSize(kSkinConstant, false, offset, size);
    if (size % kSkinEntryBytes != 0)
        ENGINE_ASSERT(false, "Wrong buffer size");
    // The block holds what the layout says, and no more than its own bytes.
    if (offset >= record.constantSize)
        size = 0;
    else if (size > record.constantSize - offset)
        size = record.constantSize - offset;
    // The node's inverse transform.
    const Common::Quaternion& q = record.nodeRotation;
    const float squared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    m_writer.m_inverseRotation = squared < kEpsilon ? Common::Quaternion(0.0f, 0.0f, 0.0f, 0.0f)
                                                    : Common::Quaternion(-q.x / squared, -q.y / squared,
                                                                         -q.z / squared, q.w / squared);
    const Common::Vector3 back = m_writer.m_inverseRotation.RotateVector(record.nodePosition * -1.0f);
    m_writer.m_afInverseTranslation[0] = back.x;
    m_writer.m_afInverseTranslation[1] = back.y;
    m_writer.m_afInverseTranslation[2] = back.z;
    m_writer.m_afInverseTranslation[3] = 0.0f;
    m_writer.m_pOutput = record.constants + offset;
    m_writer.m_uCapacity = size / kSkinEntryBytes;
    m_writer.m_uWritten = 0;
    const uint32_t identities = std::min<uint32_t>(m_writer.m_uCapacity, uint32_t(GetBoneCount()));
    for (uint32_t i = 0; i < identities; ++i)
        std::memcpy(m_writer.m_pOutput + size_t(i) * kSkinEntryBytes, kIdentityEntry, kSkinEntryBytes);
    if (m_pAnimManager)
        m_pAnimManager->UpdateSkinBones(record.handle, *this, m_writer);
    m_writer.m_pOutput = nullptr;
    return true;
}

bool Hierarchy::ApplyToBuffer(PropertyApplyContext& context, int buffer)
{
    if (buffer < 0 || buffer >= PropertyApplyContext::kBufferCount || !context.blocks[buffer])
        return true;
    const PropertyBufferBlock& block = *context.blocks[buffer];
    SkinDrawRecord record;
    record.constants = block.data;
    record.constantLayout = block.layout;
    record.constantSize = block.size;
    if (const Geometry* geometry = context.drawGeometry ? context.drawGeometry->GetGeometry() : nullptr)
        for (uint32_t i = 0; i < geometry->GetStreamCount() && !record.vertexLayout; ++i)
        {
            const BufferReference* stream = geometry->GetStream(i);
            if (stream && (stream->m_flags & BBF_RESOURCE_VERTEXBUFFER))
                record.vertexLayout = stream->m_pLayout;
        }
    if (context.link)
        record.handle = context.link->instance;
    if (context.node)
    {
        record.nodePosition = context.node->position;
        record.nodeRotation = context.node->rotation;
    }
    return Apply(record, 1);
}

const char* Hierarchy::GetBoneName(int i) const
{
    if (i < 0 || i >= GetBoneCount() || size_t(i) >= m_nameStarts.size())
        return nullptr;
    return m_names.data() + m_nameStarts[size_t(i)];
}

const char* Hierarchy::GetBoneLookupName(int i) const
{
    if (m_overrideNames.empty() || i < 0 || size_t(i) >= m_overrideStarts.size())
        return GetBoneName(i);
    return m_overrideNames.data() + m_overrideStarts[size_t(i)];
}

const Bone* Hierarchy::FindBoneByLookupName(const char* name) const
{
    for (int i = 0; name && i < GetBoneCount(); ++i)
    {
        const char* lookup = GetBoneLookupName(i);
        if (lookup && std::strcmp(lookup, name) == 0)
            return &GetBone(i);
    }
    return nullptr;
}

const Bone* Hierarchy::FindNodeBone(const Node* node, const char* name)
{
    DrawGeometry* drawGeometry = node ? node->drawGeometry : nullptr;
    const auto* hierarchy =
        drawGeometry
            ? static_cast<const Hierarchy*>(drawGeometry->GetProperty().FindModifier(StaticClassId()))
            : nullptr;
    return hierarchy ? hierarchy->FindBoneByLookupName(name) : nullptr;
}

void Hierarchy::ResetBoneIndices()
{
    for (int32_t i = 0; i < GetBoneCount(); ++i)
        m_bones[size_t(i)].m_uAnimatedIndex = Bone::kUnset;
}

void Hierarchy::SetOverrideBoneNames(const std::vector<std::string>& names)
{
    if (int(names.size()) != GetBoneCount())
        return;
    std::vector<char> block;
    for (const std::string& name : names)
    {
        block.insert(block.end(), name.c_str(), name.c_str() + std::strlen(name.c_str()));
        block.push_back(0);
    }
    m_overrideNames = std::move(block);
    IndexNames(m_overrideNames, GetBoneCount(), m_overrideStarts);
}

void Hierarchy::SetBones(const std::vector<std::string>& names, const std::vector<Bone>& bones)
{
    const size_t count = std::min(names.size(), bones.size());
    m_bones = std::make_unique<Bone[]>(count);
    m_iBoneCount = int32_t(count);
    m_names.clear();
    for (size_t i = 0; i < count; ++i)
    {
        m_bones[i].m_inverseBindRotation = bones[i].m_inverseBindRotation;
        std::memcpy(m_bones[i].m_afInverseBindTranslation, bones[i].m_afInverseBindTranslation,
                    sizeof(float) * 4);
        m_bones[i].m_uHierarchyIndex = i < Bone::kUnset ? uint8_t(i) : Bone::kUnset;
        m_names.insert(m_names.end(), names[i].c_str(), names[i].c_str() + std::strlen(names[i].c_str()));
        m_names.push_back(0);
    }
    IndexNames(m_names, m_iBoneCount, m_nameStarts);
    m_overrideNames.clear();
    m_overrideStarts.clear();
}
} // namespace ZorRenderer
