// Test helper: a world's save with one saved value made bad, for each value that a load logs,
// mends and goes on past: a craft order whose recipe no sheet has, a transport drop-off off
// every player dungeon's grid, a spell cooldown that is no number. The world first gets the
// objects those values sit in.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Transport/TransportRequest.h"

namespace SessionTest
{
// The id of the transport order that holds the drop-off, and the first arguments of the three
// craft orders (the second's recipe goes).
constexpr int32_t kBadValueTransport = 0x7E57AB1E;
constexpr int32_t kBadValueOrders[3] = {0x5EED01, 0x5EED02, 0x5EED03};
constexpr const char* kBadValueSpell = "Ward.spell";

struct SBadSaveValue
{
    const char* name;
    std::string bytes;
    // What the load logs or shows about it.
    const char* message;
    // What the loaded world saves again; empty where the mend leaves a record out.
    std::string mended;
};

// Dungeon 1 gets three room-build orders of "kitchen.room" and a transport order with a drop-off
// in its own grid. False when the world cannot hold them.
inline bool AddBadValueHolders(Gnar::CActorSession& world)
{
    Gnar::CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(1);
    Gnar::DataSheetManager* sheets = Gnar::DataSheetManager::GetActive();
    if (!dungeon || !dungeon->GetCrafter() || !dungeon->GetGrid() || !sheets)
        return false;
    const int32_t kitchen = sheets->SheetNameToId("kitchen.room");
    for (const int32_t order : kBadValueOrders)
        if (!dungeon->GetCrafter()->AddCraft(Gnar::RoomKitchen, 0, Gnar::RecipeType_Room, kitchen, order, 0,
                                             0))
            return false;
    const Gnar::CNavMap& grid = *dungeon->GetGrid();
    auto* transport = new Gnar::CTransportRequest(&world);
    transport->Create(1, grid.GetCellIndex(*grid.GetCellAt(6, 6)), 0);
    transport->SetId(kBadValueTransport);
    // The drop-off is the target's navigable neighbour.
    dungeon->GetGrid()->GetCellAt(11, 10)->m_uFlags |= Gnar::Navigable;
    transport->SetDropOffCell(grid.GetCellIndex(*grid.GetCellAt(10, 10)), 1);
    dungeon->AddTransportRequest(transport);
    return transport->GetDropOffCell() != 0;
}

namespace BadSaveDetail
{
inline size_t Find(const std::string& bytes, const void* needle, size_t size)
{
    return bytes.find(std::string(static_cast<const char*>(needle), size));
}

template <typename T> std::string Patched(std::string bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(T));
    return bytes;
}
} // namespace BadSaveDetail

// The bad forms of saved bytes that hold what AddBadValueHolders adds (a whole world, or one
// record of it): one per value whose object the bytes hold.
inline std::vector<SBadSaveValue> BadSaveValues(const std::string& saved)
{
    using BadSaveDetail::Patched;
    std::vector<SBadSaveValue> cases;
    // The transport record: its id, then at 15 the drop-off dungeon (byte), at 16 its cell and at
    // 20 its target.
    if (const size_t order = BadSaveDetail::Find(saved, &kBadValueTransport, 4);
        order != std::string::npos && order + 24 <= saved.size())
    {
        const char* dropOff = "its drop-off";
        // A refused drop-off is none, as a new order holds.
        const std::string none = Patched(
            Patched(Patched(saved, order + 15, uint8_t(0)), order + 16, int32_t(0)), order + 20, int32_t(0));
        cases.push_back(
            {"a drop-off cell off the grid", Patched(saved, order + 16, int32_t(1 << 20)), dropOff, none});
        cases.push_back({"a negative drop-off cell", Patched(saved, order + 16, int32_t(-1)), dropOff, none});
        cases.push_back(
            {"a drop-off in the central zone", Patched(saved, order + 15, uint8_t(0)), dropOff, none});
        cases.push_back(
            {"a drop-off in no dungeon", Patched(saved, order + 15, uint8_t(200)), dropOff, none});
    }
    // The spell's 48-byte name field comes right after its cooldown; a refused one is 0.
    std::string name(kBadValueSpell);
    name.resize(48, '\0');
    if (const size_t spell = saved.find(name); spell != std::string::npos && spell >= 4)
    {
        const char* cooldown = "its saved cooldown is not a number";
        const std::string cooled = Patched(saved, spell - 4, 0.0f);
        cases.push_back(
            {"a cooldown that is no number", Patched(saved, spell - 4, std::nanf("")), cooldown, cooled});
        cases.push_back({"an infinite cooldown", Patched(saved, spell - 4, INFINITY), cooldown, cooled});
        cases.push_back(
            {"a cooldown of minus infinity", Patched(saved, spell - 4, -INFINITY), cooldown, cooled});
    }
    // The second craft order: its recipe id comes right before its first argument.
    if (const size_t craft = BadSaveDetail::Find(saved, &kBadValueOrders[1], 4);
        craft != std::string::npos && craft >= 4)
        cases.push_back({"an order whose recipe has no sheet",
                         Patched(saved, craft - 4, int32_t(0x0BADF00D)),
                         "Saved datasheet not found",
                         {}});
    return cases;
}

// A file name for a seed of the bad value: "bad-" and its name, words joined by '-'.
inline std::string BadValueSeedName(const SBadSaveValue& value)
{
    std::string name = std::string("bad-") + value.name;
    for (char& c : name)
        if (c == ' ')
            c = '-';
    return name;
}
} // namespace SessionTest
