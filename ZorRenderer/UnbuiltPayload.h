// RefuseUnbuiltPayload: what the registered modifiers whose engine-file payload this build does not
// read yet do with one. Reading, the run stops with an error naming the type, so nothing after it
// in the file is read as something else; writing, only the class id goes out.
#pragma once

#include "Common/Serialization/Serializer.h"

namespace ZorRenderer
{
void RefuseUnbuiltPayload(Serializer serializer, const char* className);
} // namespace ZorRenderer
