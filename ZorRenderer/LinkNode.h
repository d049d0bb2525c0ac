// LinkNode: one node of a scene link: its name (kept in a bucket's strings) and the name id
// nodes are matched by, its offset from the link, a second vector the attachments copy, the
// draw geometry it shows and its flags.
#pragma once

#include <cstdint>

#include "Common/Crc32.h"
#include "Common/Math/Vector3.h"
#include "Common/Math/Vector4.h"

namespace ZorRenderer
{
class DrawGeometry;

struct LinkNode
{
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

    const char* name = nullptr; // not owning
    uint32_t nameId = 0;
    Common::Vector3 offset;
    Common::Vector4 secondVector;
    DrawGeometry* drawGeometry = nullptr; // not owning: the bucket's
    uint32_t flags = kVisible | kScaled;
};
} // namespace ZorRenderer
