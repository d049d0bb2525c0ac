// CObject: a render object made from its description, with its scene link, the names of the
// animations its animation component holds and the named shader parameters set on its
// materials; and the list of render objects still loading.
// Models are not loaded in this build, so objects have no bounds and rays miss them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/Math/Vector3.h"
#include "Common/Math/Vector4.h"
#include "Src/Gfx/ObjectDesc.h"
#include "ZorRenderer/Link.h"

namespace Gnar::Gfx
{
class CObject
{
public:
    // A shader parameter set on the object's materials: its name and its first count values.
    struct SMaterialParameter
    {
        std::string m_name;
        Common::Vector4 m_value;
        int m_iCount = 0;
    };

    // A new render object of the description, its link at the description's position.
    static std::unique_ptr<CObject> Create(const CObjectDesc& desc);

    const CObjectDesc& GetDesc() const { return m_desc; }
    // The octree of the world the object is filed in.
    int32_t GetOctreeIndex() const { return m_iOctree; }
    // Moves the object from one octree into another; its link stays.
    void ChangeOctree(int32_t from, int32_t to);
    ZorRenderer::Link& GetLink() { return m_link; }
    const ZorRenderer::Link& GetLink() const { return m_link; }
    // Registers a named animation of a file; false when the name is there already.
    bool LoadAnimation(const char* path, const char* name);
    const std::vector<std::string>& GetAnimationNames() const { return m_animationNames; }
    // Set a named shader parameter on every material of the object (nothing for a null object).
    static void SetMaterialVec3(CObject* object, const Common::Vector3& value, const char* name);
    static void SetMaterialFloat(CObject* object, float value, const char* name);
    static void SetMaterialVec4(CObject* object, const Common::Vector4& value, const char* name);
    // The parameter of a name, or null when none was set.
    const SMaterialParameter* FindMaterialParameter(const char* name) const;
    // No bounds without a model: always a miss.
    bool IntersectRay() const { return false; }

private:
    explicit CObject(const CObjectDesc& desc);
    void SetMaterialParameter(const char* name, const Common::Vector4& value, int count);

    CObjectDesc m_desc;
    ZorRenderer::Link m_link;
    int32_t m_iOctree = 0;
    std::vector<std::string> m_animationNames;
    std::vector<std::string> m_animationFiles;
    std::vector<SMaterialParameter> m_materialParameters;
};

// Updates every render object that is still loading, reading the next one before each update.
void UpdateLoadingObjects();
} // namespace Gnar::Gfx
