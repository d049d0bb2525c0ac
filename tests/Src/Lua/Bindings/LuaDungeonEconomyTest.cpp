// The script functions that give a player dungeon its storehouses and its stock, on the world of
// the script host's functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
class LuaDungeonEconomyTest : public LuaTest::CLuaWorldTest
{
protected:
    CDungeonEconomy& Economy() { return Dungeon().GetEconomy(); }
};

TEST_F(LuaDungeonEconomyTest, StorehousesMakeRoomForTheStockAScriptStores)
{
    const int32_t storehouses = Economy().GetStorehouses();
    Lua("dkAlterStorehouses(1, 2)");
    EXPECT_EQ(Economy().GetStorehouses(), storehouses + 2);
    const int32_t material = Economy().GetMaterial();
    Lua("dkStoreItem(1, 5, 120, false)");
    EXPECT_EQ(Economy().GetMaterial(), material + 120);
    // Past the room the storehouses have for it nothing more is stored.
    Lua("dkStoreItem(1, 5, 1000000)");
    EXPECT_EQ(Economy().GetMaterial(), Economy().GetStorehouseCapacity());
    EXPECT_GT(Economy().GetMaterial(), material + 120);
    Lua("dkAlterStorehouses(1, -1)");
    EXPECT_EQ(Economy().GetStorehouses(), storehouses + 1);
    EXPECT_TRUE(m_asserts.Messages().empty());
    EXPECT_FALSE(m_log.Contains("not available yet"));
}

TEST_F(LuaDungeonEconomyTest, BadArgumentsAndDungeonsOfNoPlayerChangeNothing)
{
    Lua("dkAlterStorehouses(1, 1)");
    Lua("dkStoreItem(1, 5, 50)");
    const int32_t storehouses = Economy().GetStorehouses();
    const int32_t material = Economy().GetMaterial();
    struct Case
    {
        const char* call;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"dkAlterStorehouses(1)", {"dkAlterStorehouses: Bad Arguments"}},
        {"dkAlterStorehouses(0, 3)",
         {"Specified ID does not correpond to a player dungeon! Imminent crash!"}},
        {"dkAlterStorehouses(9, 3)", {"TArray Index out of range"}},
        {"dkStoreItem(1, 5)", {"dkStoreItem: Bad Arguments"}},
        {"dkStoreItem(0, 5, 10)", {"Specified ID does not correpond to a player dungeon! Imminent crash!"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        Lua(c.call);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
        EXPECT_EQ(Economy().GetStorehouses(), storehouses);
        EXPECT_EQ(Economy().GetMaterial(), material);
    }
}
} // namespace
