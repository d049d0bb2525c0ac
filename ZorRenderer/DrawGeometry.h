// DrawGeometry: one drawable use of a geometry: a range of its primitives, the property that
// shades it and its slot in the batch of instances of the geometry; stored inside scene files.
// RenderDrawItem: an entry of a render step's sorted draw list.
#pragma once

#include <cstdint>

#include "Common/Serialization/Serializer.h"
#include "ZorRenderer/Property.h"

namespace ZorRenderer
{
class Bucket;
class Node;
struct LinkState;
class Geometry;
class PropertyVisitor;
class SerializationManager;
class Shader;

class DrawGeometry
{
public:
    // Slots of a geometry's batch: the low 5 bits of a batch key.
    static constexpr uint32_t kSlotCount = 32;
    // How Clone shares: 0 shares unless the property is unique, 1 always copies, 2 shares.
    enum ECloneMode : int32_t
    {
        CLONE_SHARE_UNLESS_UNIQUE = 0,
        CLONE_COPY = 1,
        CLONE_SHARE = 2,
    };

    DrawGeometry() = default;
    // The range and the property; "missing shader" when neither the shader nor the property
    // has one; then Init without a batch slot.
    DrawGeometry(Geometry* geometry, Shader* shader, const Property* property, uint32_t index,
                 uint32_t count);
    DrawGeometry(const DrawGeometry&) = delete;
    DrawGeometry& operator=(const DrawGeometry&) = delete;

    // Stores the geometry and the range; with a geometry the vertices used are its vertex
    // count, and a count of 0 is the whole geometry: an indexed one indices ÷ 3, else by
    // topology (line list ÷ 2, triangle list ÷ 3, strip − 2, line strip − 1, never below 0;
    // a point list leaves 0). A property given is copied in, a shader given set on it; with
    // assignSlot the batch key is assigned.
    void Init(Geometry* geometry, Shader* shader, const Property* property, uint32_t index, uint32_t count,
              bool assignSlot);
    void Init(Geometry* geometry, Shader* shader, uint32_t index, uint32_t count)
    {
        Init(geometry, shader, nullptr, index, count, false);
    }
    // The geometry's batch key with a slot: 0 for a first index of 0 (joining no list), else
    // the slot of a member of the geometry's list drawing the same range, or one above the
    // largest held ("Batch render can only render 32 differents instances of the same
    // Geometry" past 31, which is kept); it joins the head of the list.
    uint32_t AssignBatchSlot();
    uint32_t GetBatchKey() const { return m_batchKey; }
    // The draw geometry itself when shared; a copy from the bucket's pool with the given
    // geometry (else its own), its range and key, and a new property of the bucket holding the
    // modifiers with new buffers (unique in mode 1).
    DrawGeometry* Clone(Bucket& bucket, int32_t mode, Geometry* geometry);
    // Forgets the geometry (the bucket frees everything).
    void DetachGeometry() { m_pGeometry = nullptr; }
    Property& GetProperty() { return m_property; }
    Geometry* GetGeometry() const { return m_pGeometry; }
    // The override when not 0, else the geometry's bounding radius ("Geometry is null", and
    // 0, without a geometry).
    float GetRadius() const;
    void SetRadius(float radius) { m_radiusOverride = radius; }
    // The property's Accept.
    bool Accept(PropertyVisitor& visitor) { return m_property.Accept(visitor); }

    // The geometry reference, the property, the vertex range, first and count, the radius
    // override in fixed point. After a read (a render thread is needed, "No Render thread
    // while streaming"): the batch key is assigned and the property comes from the reading
    // bucket (with new buffers when the read one is unique).
    void Serialize(Serializer serializer);
    // A pooled draw geometry of the reading bucket; null without one. It stays in the pool
    // whatever the run gives: the bucket frees it. A shape's read (LinkShape) makes one of the
    // shape's own, which takes no batch slot and no bucket's property.
    static DrawGeometry* MakeForRead(SerializationManager& manager, uint32_t classId);
    static void ReleaseMadeForRead(SerializationManager&, DrawGeometry*) {}

    uint32_t m_index = 0;
    uint32_t m_count = 0;
    uint32_t m_minindex = 0;
    uint32_t m_verticesused = 0;
    Property m_property;
    Geometry* m_pGeometry = nullptr;
    uint32_t m_batchKey = 0xFFFFFFFFu;
    DrawGeometry* m_pNext = nullptr;
    float m_radiusOverride = 0.0f;

private:
    void FinishRead(SerializationManager& manager);
};

// A draw item: the 64-bit sort key (bits 44 and up the shader, 12 and up shader and material)
// and its owner, through which the draw geometry and its property are reached. A tree draw
// also names the link snapshot and node it draws and the technique its step chose (null: the
// owner's own shader).
struct RenderDrawItem
{
    static constexpr int kShaderShift = 44;
    static constexpr int kMaterialShift = 12;

    uint64_t key = 0;
    DrawGeometry* owner = nullptr;
    uint32_t value = 0;
    const LinkState* link = nullptr;
    const Node* node = nullptr;
    Shader* technique = nullptr;
};
} // namespace ZorRenderer
