// SerializeOwnedUnique: an object its holder keeps in a unique_ptr, transferred as an owning
// pointer field. The object follows its id at once, so the holder has it when the call returns.
#pragma once

#include <memory>

#include "Common/Serialization/Serializer.h"

namespace ZorRenderer
{
// field must stay valid for the whole run: a failed read resets it and frees the object, and
// the holder then only lets go of it.
template <typename T> void SerializeOwnedUnique(Serializer& s, std::unique_ptr<T>& holder, T*& field)
{
    field = s.IsReading() ? nullptr : holder.get();
    {
        Serializer scope = s; // the object follows when this scope ends
        scope.SerializeOwnedPointer(&field);
    }
    if (!s.IsReading() || s.HasFailed())
        return;
    holder.reset(field);
    if (field)
        s.AddUndo(&holder, [](void* target) { static_cast<std::unique_ptr<T>*>(target)->release(); });
}
} // namespace ZorRenderer
