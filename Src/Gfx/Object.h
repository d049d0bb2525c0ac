// CObject: a render object made from its description, with its scene link and the names of
// the animations its animation component holds; and the list of render objects still loading.
// Models are not loaded in this build, so objects have no bounds and rays miss them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Src/Gfx/ObjectDesc.h"
#include "ZorRenderer/Link.h"

namespace Gnar::Gfx
{
class CObject
{
public:
    // A new render object of the description, its link at the description's position.
    static std::unique_ptr<CObject> Create(const CObjectDesc& desc);

    const CObjectDesc& GetDesc() const { return m_desc; }
    ZorRenderer::Link& GetLink() { return m_link; }
    const ZorRenderer::Link& GetLink() const { return m_link; }
    // Registers a named animation of a file; false when the name is there already.
    bool LoadAnimation(const char* path, const char* name);
    const std::vector<std::string>& GetAnimationNames() const { return m_animationNames; }
    // No bounds without a model: always a miss.
    bool IntersectRay() const { return false; }

private:
    explicit CObject(const CObjectDesc& desc);

    CObjectDesc m_desc;
    ZorRenderer::Link m_link;
    std::vector<std::string> m_animationNames;
    std::vector<std::string> m_animationFiles;
};

// Updates every render object that is still loading, reading the next one before each update.
void UpdateLoadingObjects();
} // namespace Gnar::Gfx
