// ParticleSystemLayout: the payload, one routine for both directions, and the checks a read
// makes on what it got.
#include <string>

#include "Common/Logger.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"

namespace ZorRenderer
{
// Moves the layout's fields through the serializer in one fixed order and, after a successful
// read, corrects or reports values that do not fit together. Serialize is the entry: it runs
// SerializeFields for either direction, flushes the manager and then calls CheckRead. The checks
// are skipped when writing and when the serializer has failed, as the fields may then be only
// partly filled.
void ParticleSystemLayout::Serialize(Serializer serializer)
{
    SerializeFields(serializer);
    serializer.GetManager().Flush();
    if (serializer.IsReading() && !serializer.HasFailed())
        CheckRead();
}

// The order of these calls is the payload's format. Moving, adding or removing one shifts
// everything behind it, so existing payloads would be read into the wrong fields.
void ParticleSystemLayout::SerializeFields(Serializer& s)
{
    s.SerializeBool(&m_bPerInstance);
    // The shape is taken as read, without a range check. SpawnParticles leaves a particle at the
    // emitter offset for a value it has no case for.
    s.SerializeInteger(&m_eEmitterShape);
    s.SerializeVec3(&m_vEmitterOffset);
    s.SerializeVec3(&m_vBoxSize);
    s.SerializeBool(&m_bRingOnly);
    s.Serialize(m_propInnerRadius);
    s.Serialize(m_propOuterRadius);
    s.SerializeFloat(&m_fSphereRadius);
    s.SerializeVec3(&m_vLineVector);
    s.SerializeBool(&m_bSizeOverLifeZ);
    s.SerializeBool(&m_bTextureAnimation);
    s.SerializeBool(&m_bRandomStartFrame);
    s.Serialize(m_propFrameRate);
    s.SerializeInteger(&m_iAtlasColumns);
    s.SerializeInteger(&m_iAtlasRows);
    s.SerializeFloat(&m_fScrollSpeedU);
    s.SerializeFloat(&m_fScrollSpeedV);
    s.SerializeFloat(&m_fMaxDuration);
    s.SerializeInteger(&m_iCycleCount);
    s.Serialize(m_propEmissionTime);
    s.Serialize(m_propPauseTime);
    s.SerializeBool(&m_bStartPaused);
    s.SerializeBool(&m_bLoopParticles);
    s.Serialize(m_propLifetime);
    s.Serialize(m_propSize);
    s.SerializeBool(&m_bUniformSize);
    // Y comes before X here, unlike in the other size groups; sorting these lines would swap the
    // two curves of existing payloads.
    s.Serialize(m_propSizeY);
    s.Serialize(m_propSizeX);
    s.Serialize(m_propSizeZ);
    s.SerializeBool(&m_bEmitByDistance);
    s.Serialize(m_propSpeed);
    s.SerializeVec3(&m_vDirection);
    s.SerializeVec3(&m_vSpreadAxis);
    s.Serialize(m_propSpreadAngle);
    s.Serialize(m_propEmissionRate);
    s.SerializeBool(&m_bRotation);
    s.Serialize(m_propRotationSpeed);
    s.Serialize(m_propStartRotation);
    s.SerializeBool(&m_bCollisionStopsSpin);
    s.SerializeBool(&m_bOrientation);
    s.SerializeArray(m_rotators);
    s.SerializeVec3(&m_vAcceleration);
    s.SerializeArray(m_vortexCentres);
    s.SerializeArray(m_vortexAxes);
    s.SerializeArray(m_vortexSpeeds);
    s.SerializeBool(&m_bSizeOverLife);
    s.SerializeBool(&m_bUniformSizeOverLife);
    s.Serialize(m_propSizeOverLifeX);
    s.Serialize(m_propSizeOverLifeY);
    s.Serialize(m_propSizeOverLifeZ);
    s.SerializeArray(m_colourKeyTimes);
    s.SerializeArray(m_colourKeys);
    s.SerializeArray(m_emitterPoints);
    s.SerializeBool(&m_bStrips);
    s.SerializeFloat(&m_fStripMaxLength);
    s.SerializeInteger(&m_iStripPoints);
    s.SerializeFloat(&m_fStripWidth);
    s.SerializeBool(&m_bStripLocal);
    // The reserved flags have to pass through too, because they hold the place of the fields that
    // follow them.
    s.SerializeBool(&m_bReserved1);
    s.SerializeArray(m_attractorPoints);
    s.SerializeArray(m_attractorStrengths);
    s.SerializeArray(m_speedFactors);
    s.SerializeBool(&m_bSpeedStream);
    s.SerializeFloat(&m_fSpeedScale);
    s.SerializeFloat(&m_fTimeScale);
    s.SerializeBool(&m_bReserved2);
    s.SerializeBool(&m_bReserved3);
    s.SerializeBool(&m_bReserved4);
    s.SerializeArray(m_oscillatorVectors);
    s.SerializeArray(m_oscillatorLow);
    s.SerializeArray(m_oscillatorHigh);
    s.SerializeBool(&m_bSortByDepth);
    s.SerializeBool(&m_bLocalSpace);
    s.SerializeArray(m_sphereColliders);
    s.SerializeArray(m_planeColliders);
    s.SerializeArray(m_boxColliders);
}

// Raises the atlas and strip counts to at least 1 and gathers the names of everything that did not
// fit into one message. Atlas columns of 0 and strip points of -3 both become 1 and are reported
// as "atlas columns, strip points".
void ParticleSystemLayout::CheckRead()
{
    std::string evened;
    auto atLeastOne = [&evened](int32_t& value, const char* what)
    {
        if (value >= 1)
            return;
        value = 1;
        evened += evened.empty() ? what : std::string(", ") + what;
    };
    atLeastOne(m_iAtlasColumns, "atlas columns");
    atLeastOne(m_iAtlasRows, "atlas rows");
    atLeastOne(m_iStripPoints, "strip points");
    // Only adds the name to the message; the lists themselves stay as they were read.
    auto shortest = [&evened](bool unequal, const char* what)
    {
        if (unequal)
            evened += evened.empty() ? what : std::string(", ") + what;
    };
    // Each key time goes with four entries in the colour list, so 3 times need 12 entries.
    shortest(m_colourKeyTimes.Count() * 4 != m_colourKeys.Count(), "colour keys");
    shortest(m_vortexCentres.Count() != m_vortexAxes.Count() ||
                 m_vortexCentres.Count() != m_vortexSpeeds.Count(),
             "vortices");
    shortest(m_attractorPoints.Count() != m_attractorStrengths.Count(), "attractors");
    shortest(m_oscillatorVectors.Count() != m_oscillatorLow.Count() ||
                 m_oscillatorVectors.Count() != m_oscillatorHigh.Count(),
             "oscillators");
    // One message per read, however many values were touched, and none when everything fitted.
    if (!evened.empty())
        LogMessage(LOG_POS, "Particle layout evened out on reading: %s", evened.c_str());
}
} // namespace ZorRenderer
