// Finding a skeleton's bones.
#include "Platform/Skeleton/Skeleton.h"

#include <strings.h>

namespace Skeleton
{
// Looks bones up by a linear, case-blind scan in index order; a null name gives -1, like an
// unknown one.
int Skeleton::FindBone(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_bones.size(); ++i)
        if (strcasecmp(m_bones[i].m_name.c_str(), name) == 0)
            return static_cast<int>(i);
    return -1;
}
} // namespace Skeleton
