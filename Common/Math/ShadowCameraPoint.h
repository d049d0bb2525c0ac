// ShadowCameraPoint: a point with the object it belongs to and a set flag, collected by the
// cascaded-shadow camera.
#pragma once

#include "Common/Math/Vector3.h"

namespace Common
{
struct ShadowCameraPoint
{
    Vector3 point;
    const void* object = nullptr;
    int flag = 0;

    void Set(const Vector3& p, const void* owner)
    {
        point = p;
        object = owner;
        flag = 1;
    }
    void Clear()
    {
        point = Vector3();
        object = nullptr;
        flag = 0;
    }
};
} // namespace Common
