// CLevelNodeInterestPoint: a point of an element or room with an interest value, a
// destruction animation and the offset of an effect (type 30); the offset turns with it.
#pragma once

#include <cstdint>

#include "Src/Level/LevelNode.h"

namespace Gnar
{
class CLevelNodeInterestPoint : public CLevelNode
{
public:
    static constexpr int32_t kType = 30;
    static constexpr int kAnimSize = 32;

    // Interest, DestructionAnim, EffectPosition ((120, 0, 0) when absent) and EffectExists
    // (true when absent; only "true" is true).
    CLevelNodeInterestPoint(const TiXmlElement& element, int32_t type);
    CLevelNodeInterestPoint(const CLevelNodeInterestPoint& source, int32_t octree, int32_t type);

    // Turns the effect offset by the change of rotation, q x inverse(old).
    void SetRotation(const Common::Quaternion& rotation) override;
    // Interest, DestructionAnim, then EffectExists and EffectPosition only when the effect exists.
    TiXmlElement* WriteXml(const Common::Vector3& origin) const override;

    int32_t GetInterest() const { return m_iInterest; }
    const char* GetDestructionAnim() const { return m_szDestructionAnim; }
    const Common::Vector3& GetEffectPosition() const { return m_effectPosition; }
    bool EffectExists() const { return m_bEffectExists; }

private:
    int32_t m_iInterest = 0;
    char m_szDestructionAnim[kAnimSize] = {};
    Common::Vector3 m_effectPosition{120.0f, 0.0f, 0.0f};
    bool m_bEffectExists = true;
};
} // namespace Gnar
