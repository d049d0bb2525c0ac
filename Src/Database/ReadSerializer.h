// The game's base of reading serializers over sheet data.
#pragma once

#include "Src/Database/ISerializer.h"

namespace Gnar
{
class ReadSerializer : public DataSheetSerializer::IReadSerializer
{
public:
    bool IsReading() const override { return true; }
};
} // namespace Gnar
