// Gives a dungeon economy an exact stock of one kind of goods through the game's own ways:
// whatever it holds is taken, storehouses or treasure pits are added until the amount fits,
// and the amount is stored (no event). The economy must know a world with a configuration.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "Src/Actors/Dungeon/DungeonEconomy.h"

namespace TestSupport
{
inline void SetStock(Gnar::CDungeonEconomy& economy, int32_t type, int32_t amount)
{
    economy.TakeItem(type, economy.GetItem(type));
    const bool goods = type == Gnar::ItemMush || type == Gnar::ItemMaterial;
    for (int guard = 0; guard < 10000; ++guard)
    {
        const int32_t room = goods ? economy.GetStorehouseCapacity() - economy.GetItem(type)
                                   : economy.GetTreasureCapacity() - economy.GetStoredTreasure();
        if (room >= amount)
            break;
        if (goods)
            economy.AlterStorehouses(1);
        else
            economy.AlterTreasurePits(1);
    }
    EXPECT_EQ(economy.StoreItem(amount, type, false), amount) << "the economy has no storage to fill";
}
} // namespace TestSupport
