// The particle layout of a node in a link source: a block of lines between "particles" and "end",
// one line per field by its name, in any order:
//
//   m_bPerInstance 1              a flag, 0 or 1
//   m_iCycleCount 2               a whole number (atlas columns, rows and strip points at least 1)
//   m_fSphereRadius 1.5           a number
//   m_vDirection 0 0 1            three numbers
//   m_propEmissionRate 2 0 1 0 0 1 5    a property: kind 0..5, A, B, then its keys (whole keys)
//   m_colourKeyTimes 0 0.5 1      a list of numbers, all on one line
//   m_colourKeys 255 255 0 0      a list of whole numbers (four channels a key, each 0..255)
//   m_vortexCentres 0 0 1         lists of points, properties, colliders and rotators take one
//   m_vortexSpeeds 0 3 3          line per element:
//   m_sphereColliders 0 0 0 0.5 0 4     centre, bounce, response, squared radius
//   m_boxColliders 0 0 0 0.5 1 1 1 1    centre, bounce, response, half extents
//   m_planeColliders 0 0 0 0.5 2 0 0 1  point, bounce, response, normal
//   m_rotators 1 0.5 2 0 0 1 1    speed kind (0 or 1), A, B, axis, flag
//
// Fields not given keep their defaults; the block is stored as the layout's payload.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ZorRenderer
{
class ParticleSystemLayout;
}

namespace ZefTool
{
// Most elements of one list, and floats of one property's keys.
constexpr size_t kMaxParticleList = 1024;

// One line of a block applied to the layout; false with the reason. seen holds the fields given
// once already (lists of elements may repeat).
bool ParseParticleLine(const std::vector<std::string>& words, ZorRenderer::ParticleSystemLayout& layout,
                       std::set<std::string>& seen, std::string& reason);
// The lines of the fields off their defaults, each ending in a newline.
std::string FormatParticleFields(const ZorRenderer::ParticleSystemLayout& layout);
// The layout's little-endian payload, and the layout of one.
std::vector<uint8_t> WriteParticlePayload(ZorRenderer::ParticleSystemLayout& layout);
bool ReadParticlePayload(const std::vector<uint8_t>& payload, ZorRenderer::ParticleSystemLayout& layout);
} // namespace ZefTool
