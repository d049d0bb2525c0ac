// Node: the draw geometry it holds, its clone and its payload.
#include "ZorRenderer/Node.h"

#include <cstring>
#include <memory>

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/LinkStorage.h"

namespace ZorRenderer
{
namespace
{
// Room for a read name: the run's bucket strings, else the storage of the link being read.
char* AllocName(SerializationManager& manager, uint32_t length)
{
    if (Bucket* bucket = manager.GetBucket())
        return bucket->AllocString(length);
    auto* storage = static_cast<LinkStorage*>(manager.GetOwner());
    if (!storage)
        return nullptr;
    // The storage owns the characters, so the name lives as long as its entry there. Each name has
    // its own allocation, so its address holds when the vector grows.
    storage->names.push_back(std::make_unique<char[]>(length));
    return storage->names.back().get();
}
} // namespace

void Node::SetDrawGeometry(DrawGeometry* geometry)
{
    // Null is reported but still stored below.
    if (!geometry)
        Common::EngineAssert(LOG_POS, "Null DrawGeometry !");
    drawGeometry = geometry;
}

void Node::CloneInto(Node& target, Bucket* bucket, int32_t cloneMode) const
{
    target.position = position;
    target.rotation = rotation;
    // Only the pointer is copied: both nodes share the characters, which must outlive the target
    // too.
    target.name = name;
    target.nameId = nameId;
    target.offset = offset;
    target.flags = flags;
    // Without a bucket the target shares this node's geometry; with one it gets a clone made in
    // that bucket.
    target.drawGeometry =
        drawGeometry && bucket ? drawGeometry->Clone(*bucket, cloneMode, nullptr) : drawGeometry;
}

void Node::SerializeName(Serializer& serializer)
{
    SerializationManager& manager = serializer.GetManager();
    if (!serializer.IsReading())
    {
        // The length includes the terminator: "arm" is stored as 4, an empty name as 1 and a null
        // name as 0, so null and empty stay distinct.
        const size_t length = name ? std::strlen(name) + 1 : 0;
        // The same limit as on reading, checked before anything is written.
        if (length > kMaxNameLength)
        {
            serializer.Fail("a node name too long to be read back");
            return;
        }
        int32_t stored = int32_t(length);
        serializer.SerializeInteger(&stored);
        if (length > 0)
            manager.TransferBytes(const_cast<char*>(name), uint32_t(length));
        return;
    }
    int32_t length = 0;
    serializer.SerializeInteger(&length);
    if (serializer.HasFailed())
        return;
    if (length < 0 || uint32_t(length) > kMaxNameLength)
    {
        serializer.Fail("Node name length out of range");
        return;
    }
    // Checked before room is allocated for a length that came from the stream.
    if (!manager.CheckCount(length, 1, 1))
        return;
    if (length == 0)
    {
        SetName(nullptr);
        return;
    }
    char* text = AllocName(manager, uint32_t(length));
    if (!text)
    {
        serializer.Fail("No room for a node name");
        return;
    }
    manager.TransferBytes(text, uint32_t(length));
    if (serializer.HasFailed())
        return;
    // The stored bytes need not end in zero, so the terminator is forced before the text is used
    // as a string.
    text[length - 1] = 0;
    SetName(text);
}

void Node::Serialize(Serializer serializer)
{
    // Reading and writing share this sequence, so its order is the stored format; moving a call
    // makes existing data unreadable.
    serializer.SerializeVec3(&position);
    serializer.SerializeVec4(&rotation);
    SerializeName(serializer);
    serializer.SerializeVec3(&offset);
    uint8_t visible = IsVisible() ? 1 : 0;
    uint8_t scaled = IsScaled() ? 1 : 0;
    serializer.SerializeByte(&visible);
    serializer.SerializeByte(&scaled);
    // The flags are rebuilt from these two bytes alone, so any other bit is cleared by a read.
    // After a failure they stay as they were.
    if (serializer.IsReading() && !serializer.HasFailed())
        flags = (visible ? kVisible : 0u) | (scaled ? kScaled : 0u);
    serializer.SerializePointer(&drawGeometry);
}
} // namespace ZorRenderer
