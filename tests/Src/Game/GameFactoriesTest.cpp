// The start-up registration makes the saved build orders again from their class ids.
#include <gtest/gtest.h>

#include <memory>

#include "Common/Crc32.h"
#include "Common/Serialization/ClassFactory.h"
#include "Src/Game/GameFactories.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"

namespace
{
using namespace Gnar;

// Registers the factories, then asks for each build order by the id hashed from its class name and
// checks the type of the object made.
TEST(GameFactoriesTest, BothBuildOrdersAreMadeByTheHashOfTheirClassName)
{
    RegisterGameFactories();
    const auto made = [](const char* name)
    {
        return std::unique_ptr<ZorRenderer::BaseObject>(
            ZorRenderer::CreateObjectByTypeId(Common::MakeClassId(name), -1));
    };
    const auto room = made("CRoomBuildRequest");
    EXPECT_NE(dynamic_cast<CRoomBuildRequest*>(room.get()), nullptr);
    const auto hall = made("CHallBuildRequest");
    EXPECT_NE(dynamic_cast<CHallBuildRequest*>(hall.get()), nullptr);
    // A failed creation compares 0 with the id here and fails the check instead of dereferencing
    // null.
    EXPECT_EQ(hall ? hall->GetClassId() : 0u, Common::MakeClassId("CHallBuildRequest"));
}
} // namespace
