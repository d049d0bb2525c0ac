// Node: one drawable entry of a scene link: a draw geometry placed by a position, a rotation
// and a further offset relative to the link, its name from the model file (kept in a bucket's
// strings, never owned) with the name id nodes are matched by, and its visible and scaled bits.
#pragma once

#include <cstdint>

#include "Common/Crc32.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Serialization/Serializer.h"

namespace ZorRenderer
{
class Bucket;
class DrawGeometry;

class Node
{
public:
    static constexpr uint32_t kVisible = 0x1;
    // The link's scales apply to the node.
    static constexpr uint32_t kScaled = 0x2;

    // The name id of a node name: its class-id CRC-32; 0 for none.
    static uint32_t MakeNameId(const char* name) { return name && *name ? Common::MakeClassId(name) : 0; }

    void SetName(const char* text)
    {
        name = text;
        nameId = MakeNameId(text);
    }
    void Show() { flags |= kVisible; }
    void Hide() { flags &= ~kVisible; }
    bool IsVisible() const { return (flags & kVisible) != 0; }
    bool IsScaled() const { return (flags & kScaled) != 0; }
    // Stores the geometry; a null one is reported ("Null DrawGeometry !") and stored anyway.
    void SetDrawGeometry(DrawGeometry* geometry);
    // Copies placement, name and flags into target, whose draw geometry becomes this one's
    // cloned into the bucket by the mode (1 always a new one, 2 shared, else new only when
    // the property must be unique). Without a bucket to clone into it is shared.
    void CloneInto(Node& target, Bucket* bucket, int32_t cloneMode) const;

    // The longest name a node reads, its zero included (what one bucket string holds).
    static constexpr uint32_t kMaxNameLength = 1018;
    // The least bytes a node takes in a file: placement, an empty name, both bits, a null
    // draw geometry.
    static constexpr uint64_t kMinStoredBytes = 12 + 16 + 4 + 12 + 1 + 1 + 8;

    // Position, rotation, the name (int32 length with its zero, 0 for none, then the bytes),
    // offset, the visible and the scaled byte, then the draw geometry as a pending reference.
    // A read name goes to the run's bucket, else to the link storage the run belongs to.
    void Serialize(Serializer serializer);

    Common::Vector3 position;
    Common::Quaternion rotation;
    const char* name = nullptr; // not owning
    Common::Vector3 offset;
    DrawGeometry* drawGeometry = nullptr; // not owning: the bucket's
    uint32_t flags = kVisible | kScaled;
    uint32_t nameId = 0;

private:
    void SerializeName(Serializer& serializer);
};

namespace SerialDetail
{
// A node count is checked against the bytes a node takes at least.
template <> struct MinBytes<Node>
{
    static constexpr uint64_t value = Node::kMinStoredBytes;
};
} // namespace SerialDetail
} // namespace ZorRenderer
