// ParticleSystemLayout: one particle effect, shared by every link that shows it: emitter shape
// and rates, particle properties over life, forces, colliders, strips, texture animation and
// colour, with a per-link ParticleLayoutInstance. It is a property modifier that a node's draw
// geometry carries; the particles live in the draw's instance block (ParticleArrays). Used only
// on the render thread once read.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/LocalVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"
#include "ZorRenderer/Particles/ParticleArrays.h"
#include "ZorRenderer/Particles/ParticleDynamicProperty.h"
#include "ZorRenderer/Particles/ParticleLayoutInstance.h"
#include "ZorRenderer/Particles/ParticleLayoutRecords.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class ParticleSystemLayout : public PropertyModifier
{
public:
    static constexpr const char* kClassName = "ZorRenderer::ParticleSystemLayout";
    VORLUND_OBJECT_CLASS_ID(kClassName)

    // The most particles one instance holds.
    static constexpr uint32_t kMaxCapacity = 1024;
    // Emitter shapes.
    enum EEmitterShape : int32_t
    {
        EMITTER_BOX = 0,
        EMITTER_DISC = 1,
        EMITTER_LINE = 2,
        EMITTER_POINT = 3,
        EMITTER_SPHERE = 4,
    };

    using Prop = ParticleDynamicProperty;
    using Points = Common::TArray<Common::LocalVector3>;

    ParticleSystemLayout() = default;

    // The base table's operations.
    bool IsInstanced() const override { return true; }
    // The layout changes every frame: its version is the frame.
    int32_t GetVersion(int32_t frame) const override { return frame; }
    // The capacity, computed once and cached.
    uint32_t GetMaxQuantity() const override;
    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitParticleSystemLayout(*this); }
    // True for a key without instance or not started yet, and for a running instance that
    // still emits; false once stopped or its emission has ended.
    bool IsActiveFor(uint32_t key) const override;
    // Declared with the drawing of the layout.
    void DeclareConstants(std::vector<InputElementDesc>&) override {}
    // The payload: 76 fields, every list emptied before it is read; the runtime fields are
    // never transferred. A read that gives odd values evens them out with one log line.
    void Serialize(Serializer serializer) override;

    // The operations the particle visitors call, by the link's instance key.
    bool HasInstance(int32_t key) const;
    // Target scale 1.0 and a restart request of mode (1 ends a fade, 2 keeps it); false
    // without instance.
    bool Restart(int32_t key, int32_t mode);
    // Starts a fade of time seconds unless one runs; a time of 0 or less changes nothing.
    // True when the instance exists.
    bool Fade(int32_t key, float time);
    bool SetLocalPosition(int32_t key, const Common::Vector3& position);
    bool SetGlobalScale(int32_t key, float scale);
    // Recolours every colour key that is not black to colour (0 to 1 each) x 255; alphas and
    // times stay. Shared by every link: the key is not used.
    bool SetColour(int32_t key, const Common::Vector3& colour);

    // With m_bPerInstance 0 the shared instance; otherwise the key's entry, or null.
    ParticleLayoutInstance* GetInstance(int32_t key);
    const ParticleLayoutInstance* GetInstance(int32_t key) const;
    // The key's instance, a fresh one inserted in order when missing (the draw's lookup).
    ParticleLayoutInstance& FindOrAddInstance(int32_t key);
    int GetInstanceCount() const { return m_instances.Count(); }

    // The lists that go in parallel use the shortest of them.
    uint32_t GetColourKeyCount() const;
    uint32_t GetVortexCount() const;
    uint32_t GetAttractorCount() const;
    uint32_t GetOscillatorCount() const;
    // The arrays present in a particle block of this layout.
    ParticleArrays::SShape GetArrayShape() const;
    // Particles per emitted unit: the strip points with strips, else 1.
    uint32_t GetGroupSize() const;

    // The emitter's steps, in the order the draw runs them.
    // Marks the instance started, draws its vortex and oscillator randoms, takes the emitter's
    // transform and the first phase; the live count becomes 0.
    void StartInstance(ParticleLayoutInstance& instance, const Common::FixedVector3& position,
                       const Common::Quaternion& rotation, uint32_t& liveCount) const;
    // Start, fade, maximum duration and restart; false when the update goes no further.
    bool UpdateInstanceLife(ParticleLayoutInstance& instance, float dt, const Common::FixedVector3& position,
                            const Common::Quaternion& rotation, uint32_t& liveCount) const;
    // Particles to create now for an emission amount (frame time or distance), never past
    // the capacity; groupSize particles form one unit.
    uint32_t GetEmissionCount(ParticleLayoutInstance& instance, uint32_t capacity, uint32_t liveCount,
                              float amount, uint32_t groupSize) const;
    // Emission while neither paused nor over: the count above, spawned from liveCount on;
    // returns how many were created (liveCount grows by them).
    uint32_t EmitParticles(ParticleLayoutInstance& instance, ParticleArrays& arrays, uint32_t& liveCount,
                           float dt, const Common::FixedVector3& position) const;
    // The initial state of count new particles from first on (the first of each group of
    // groupSize with strips).
    void SpawnParticles(ParticleLayoutInstance& instance, ParticleArrays& arrays, uint32_t first,
                        uint32_t count, uint32_t groupSize) const;
    // The phase timer at the end of the update.
    void AdvancePhase(ParticleLayoutInstance& instance, float dt) const;

    // Runtime fields.
    char m_szStreamList[128] = {};
    int32_t m_iStreamStride = 0;
    bool m_bPerInstance = true;
    Common::TMap<int32_t, ParticleLayoutInstance> m_instances;
    ParticleLayoutInstance m_sharedInstance;
    bool m_bRealTime = false;
    mutable bool m_bCapacityKnown = false;
    mutable uint32_t m_iCapacity = 0;

    // The effect's fields, in declaration order.
    float m_fSpeedScale = 1.0f;
    float m_fTimeScale = 1.0f;
    float m_fMaxDuration = 0.0f;
    int32_t m_iCycleCount = 0;
    bool m_bSortByDepth = false;
    bool m_bLocalSpace = false;
    bool m_bSizeOverLifeZ = false;
    bool m_bTextureAnimation = false;
    bool m_bRandomStartFrame = false;
    Prop m_propFrameRate{30.0f};
    int32_t m_iAtlasColumns = 1;
    int32_t m_iAtlasRows = 1;
    float m_fScrollSpeedU = 0.0f;
    float m_fScrollSpeedV = 0.0f;
    Common::Vector3 m_vEmitterOffset;
    int32_t m_eEmitterShape = EMITTER_POINT;
    Common::Vector3 m_vBoxSize{1.0f, 1.0f, 1.0f};
    bool m_bRingOnly = true;
    Prop m_propInnerRadius{0.0f};
    Prop m_propOuterRadius{0.0f};
    float m_fSphereRadius = 0.0f;
    Common::Vector3 m_vLineVector;
    Points m_emitterPoints;
    Prop m_propEmissionRate{1.0f};
    Prop m_propEmissionTime{1.0f};
    Prop m_propPauseTime{0.0f};
    bool m_bStartPaused = false;
    Prop m_propSize{1.0f};
    bool m_bUniformSize = true;
    Prop m_propSizeY{1.0f};
    Prop m_propSizeX{1.0f};
    Prop m_propSizeZ{1.0f};
    bool m_bEmitByDistance = false;
    Prop m_propSpeed{0.0f};
    Common::Vector3 m_vDirection{0.0f, 0.0f, 1.0f};
    Prop m_propSpreadAngle{0.0f};
    Common::Vector3 m_vSpreadAxis{1.0f, 0.0f, 0.0f};
    bool m_bLoopParticles = false;
    Prop m_propLifetime{3.0f};
    bool m_bStrips = false;
    float m_fStripMaxLength = 10.0f;
    int32_t m_iStripPoints = 5;
    float m_fStripWidth = 1.0f;
    bool m_bStripLocal = true;
    bool m_bReserved1 = false;
    bool m_bSpeedStream = false;
    bool m_bRotation = false;
    Prop m_propRotationSpeed{0.0f};
    Prop m_propStartRotation{0.0f};
    bool m_bCollisionStopsSpin = false;
    bool m_bOrientation = false;
    Common::TArray<stGeometryRotator> m_rotators;
    bool m_bSizeOverLife = false;
    bool m_bUniformSizeOverLife = true;
    Prop m_propSizeOverLifeX{0.0f};
    Prop m_propSizeOverLifeY{0.0f};
    Prop m_propSizeOverLifeZ{0.0f};
    Common::TArray<float> m_colourKeyTimes;
    // Four integers per key: alpha, then three colour channels, 0 to 255 each.
    Common::TArray<int32_t> m_colourKeys;
    Common::Vector3 m_vAcceleration;
    Points m_vortexCentres;
    Points m_vortexAxes;
    Common::TArray<Prop> m_vortexSpeeds;
    Common::TArray<Prop> m_speedFactors;
    Points m_attractorPoints;
    Common::TArray<float> m_attractorStrengths;
    Points m_oscillatorVectors;
    Common::TArray<float> m_oscillatorLow;
    Common::TArray<float> m_oscillatorHigh;
    bool m_bReserved2 = false;
    bool m_bReserved3 = false;
    bool m_bReserved4 = true;
    Common::TArray<stSphereCollision> m_sphereColliders;
    Common::TArray<stBoxCollision> m_boxColliders;
    Common::TArray<stPlaneCollision> m_planeColliders;

private:
    // The transfer of the 76 fields in payload order.
    void SerializeFields(Serializer& serializer);
    // After a read: atlas columns, rows and strip points below 1 become 1, and what was evened
    // out (those, and parallel lists of unequal length) is logged once.
    void CheckRead();
    // The instance stops: inactive, no particle left.
    static void Stop(ParticleLayoutInstance& instance, uint32_t& liveCount);
};
} // namespace ZorRenderer
