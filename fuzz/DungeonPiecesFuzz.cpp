// Fuzz target of the saved pieces of a player dungeon and the world: the build order's base
// body, the economy, the crafter, the spells, the scenario state, the repair and transport
// orders of the sample world, the achievement rows, the drop table, a unit's combat record, and
// a room (with its prop moves), a prop, a squad pet, a projectile and a dungeon lord's body of the sample
// world. The first byte
// picks the piece, the rest is its saved form. Whatever they hold, the read keeps its counts within their
// bounds and the piece writes itself again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "FuzzSupport.h"
#include "SerializedBytes.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/Craft.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Dungeon/Quest.h"
#include "Src/Actors/Dungeon/Spell.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/QuietSessionHost.h"
#include "Src/Actors/Session/RandomDrop.h"
#include "Src/Actors/Squad/PropMove.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_DungeonLord.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordPart.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Projectile/Projectile.h"
#include "Src/Request/Build/BuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "Src/Request/Repair/RepairRequest.h"
#include "Src/Request/Transport/TransportRequest.h"
#include "fuzz/SampleWorld.h"
#include "tests/Src/Session/BadSaveValues.h"

namespace
{
enum EPiece : uint8_t
{
    PieceBuildRequest,
    PieceEconomy,
    PieceCrafter,
    PieceSpells,
    PieceScenario,
    PieceRepair,
    PieceTransport,
    PieceAchievements,
    PieceDropTable,
    PieceCombat,
    PieceRoom,
    PieceProp,
    PiecePet,
    PieceProjectile,
    PieceLordBody,
    PieceCount
};

// Rows without a world: none are built, so a read accepts only empty rows.
struct SAchievementsPiece
{
    Gnar::CDungeonAchievements m_rows;
    void Serialize(ZorRenderer::Serializer s) { m_rows.Serialize(s, 1); }
};

struct SDropTablePiece
{
    Gnar::SDropTable m_table;
    void Serialize(ZorRenderer::Serializer s) { Gnar::SerializeDropTable(m_table, s); }
};

// A unit's combat record in a world without sheets: every saved skill is dropped, and the
// cooldown positions and bags are checked all the same.
struct SCombatPiece
{
    Gnar::CQuietSessionHost m_host;
    Gnar::CActorSession m_world{m_host};
    Gnar::CActorCharacter m_unit{m_world};
    Gnar::CCombatStats m_stats{m_world, m_unit};
    void Serialize(ZorRenderer::Serializer s) { m_stats.Serialize(s); }
};

// A room's record read as the west dungeon of a sample world reads its rooms: the record names
// its sheet and its level node, and must fit the prefab registered for them.
struct SRoomPiece
{
    SRoomPiece() { m_world.SetDungeonBeingRead(m_world.GetDungeon(kDungeon)); }
    ~SRoomPiece()
    {
        m_world.SetDungeonBeingRead(nullptr);
        delete m_pRoom;
    }
    SRoomPiece(const SRoomPiece&) = delete;
    SRoomPiece& operator=(const SRoomPiece&) = delete;

    // A room of the sheet's prefab built with its origin at cell (x, y).
    Gnar::CActorRoom* Build(const char* sheet, int32_t x, int32_t y)
    {
        const Gnar::CActorDungeon* dungeon = m_world.GetDungeon(kDungeon);
        const Gnar::CNavCell* origin =
            dungeon && dungeon->GetGrid() ? dungeon->GetGrid()->GetCellAt(x, y) : nullptr;
        if (!origin)
            std::abort(); // the sample level changed: the seeds would be worthless
        Common::Quaternion rotation;
        Common::Vector3 position;
        Gnar::CRoomBuildRequest::GetRoomTransform(m_world, *origin, kDungeon, 0, rotation, position);
        delete m_pRoom;
        m_pRoom = new Gnar::CActorRoom(m_world, kDungeon, sheet, rotation, position);
        return m_pRoom;
    }

    void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&m_pRoom); }

    static constexpr int8_t kDungeon = 1;
    // One world for every input: a room read into it leaves nothing there when it goes. It is
    // placed while it is made, so that it goes before what placing it made.
    struct SPlacedWorld
    {
        SPlacedWorld()
        {
            if (!sample.Init())
                std::abort(); // the sample data changed: the target would read into nothing
        }
        Fuzz::SSampleWorld sample;
    };
    static Fuzz::SSampleWorld& Sample()
    {
        static SPlacedWorld s_world;
        return s_world.sample;
    }
    Gnar::CActorSession& m_world = *Sample().world;
    Gnar::CActorRoom* m_pRoom = nullptr;
};

// A prop's record read as the west dungeon of the sample world reads its props.
struct SPropPiece
{
    SPropPiece() { m_world.SetDungeonBeingRead(m_world.GetDungeon(SRoomPiece::kDungeon)); }
    ~SPropPiece()
    {
        m_world.SetDungeonBeingRead(nullptr);
        delete m_pProp;
    }
    SPropPiece(const SPropPiece&) = delete;
    SPropPiece& operator=(const SPropPiece&) = delete;
    void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&m_pProp); }

    Gnar::CActorSession& m_world = *SRoomPiece::Sample().world;
    Gnar::CDungeonProps* m_pProp = nullptr;
};

// A squad's pet record without its squad, in the sample world.
struct SPetPiece
{
    Gnar::CSquadPet m_pet{*SRoomPiece::Sample().world};
    void Serialize(ZorRenderer::Serializer s) { m_pet.Serialize(nullptr, s); }
};

struct SProjectilePiece
{
    Gnar::CProjectile m_projectile{*SRoomPiece::Sample().world};
    void Serialize(ZorRenderer::Serializer s) { m_projectile.Serialize(s); }
};

// A dungeon lord's body without its unit, on the sample sheets.
struct SLordBodyPiece
{
    ~SLordBodyPiece() { m_model.Release(true); }
    void Serialize(ZorRenderer::Serializer s) { m_model.Serialize(nullptr, s); }
    Gnar::CDungeonLordModel m_model{nullptr, SRoomPiece::Sample().host.m_pSheets};
};

template <typename T> std::string Written(T& piece)
{
    std::string bytes;
    Fuzz::WriteSerialized(piece, bytes);
    return bytes;
}

// Whether the read succeeded; the piece writes itself again either way. The owner is the world
// the read makes its objects for.
template <typename T> bool Read(T& piece, const uint8_t* data, size_t size, void* owner = nullptr)
{
    std::string copy(reinterpret_cast<const char*>(data), size);
    ZorRenderer::IOSTreamExistingMemory stream(copy.data(), uint32_t(copy.size()), false, true);
    ZorRenderer::SerializationManager manager;
    manager.SetOwner(owner);
    const bool read = manager.SerializeRoot(piece, &stream);
    Written(piece);
    return read;
}

// A seed of the piece for each bad value its record holds.
void AddBadValueSeeds(Fuzz::CSeedFolder& seeds, EPiece piece, const std::string& record)
{
    const std::vector<SessionTest::SBadSaveValue> values = SessionTest::BadSaveValues(record);
    if (values.empty())
        std::abort(); // the record no longer holds what the seeds mend
    for (const SessionTest::SBadSaveValue& bad : values)
        seeds.Add(SessionTest::BadValueSeedName(bad), std::string(1, char(piece)) + bad.bytes);
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Gnar::CBuildRequest request;
    request.SetRequestId(3);
    seeds.Add("build", std::string(1, char(PieceBuildRequest)) + Written(request));
    Gnar::CDungeonEconomy economy;
    economy.AlterTechPoints(40, false);
    economy.SetCardModifier(Gnar::TrapCostLess, 25);
    seeds.Add("economy", std::string(1, char(PieceEconomy)) + Written(economy));
    {
        // A crafter and the spells of the sample world's first dungeon, with orders, an unlocked
        // package and a spell cooling down.
        Fuzz::SSampleWorld sample;
        if (!sample.Init())
            std::abort();
        Gnar::CActorPlayerDungeon* dungeon = sample.world->GetPlayerDungeon(1);
        Gnar::CActorCrafter& crafter = *dungeon->GetCrafter();
        crafter.UnlockPackage(2, Gnar::CActorCrafter::kKindRooms, 0);
        crafter.AddCraft(1, 0, Gnar::RecipeType_Room, 5, 6, 0, 0);
        crafter.AddCraft(4, 0, Gnar::RecipeType_Room, 5, 7, 1, 0);
        crafter.SetPackageLimitation("pre");
        seeds.Add("crafter", std::string(1, char(PieceCrafter)) + Written(crafter));
        Gnar::CDungeonSpells& spells = *dungeon->GetSpells();
        spells.SetAllowed(3, false);
        spells.Step(50.0f);
        seeds.Add("spells", std::string(1, char(PieceSpells)) + Written(spells));
        // Values a load mends: an order whose recipe left the sheets, cooldowns of no number.
        if (!SessionTest::AddBadValueHolders(*sample.world))
            std::abort();
        AddBadValueSeeds(seeds, PieceCrafter, Written(crafter));
        AddBadValueSeeds(seeds, PieceSpells, Written(spells));
    }
    Gnar::CDungeonScenario scenario;
    scenario.SetBuildRestriction(1, 2, 90);
    seeds.Add("scenario", std::string(1, char(PieceScenario)) + Written(scenario));
    const int32_t main = scenario.StartQuest(Gnar::QuestMain, "QUEST_MAIN", "MainQuestScript");
    scenario.AddQuestObjective(main, "OBJ_ONE", "OBJ_ONE_DETAILS", "ObjectiveOne");
    const uint8_t red[3] = {200, 10, 10};
    scenario.AddPlayerToQuest(main, "Player", red);
    const int32_t side = scenario.StartQuest(Gnar::QuestSecondary, "QUEST_SIDE", "");
    scenario.AddQuestObjective(side, "OBJ_SIDE", "", "");
    scenario.SetObjectiveCounter(side, 1, "1/3");
    seeds.Add("scenario-quests", std::string(1, char(PieceScenario)) + Written(scenario));
    Gnar::CRepairRequest repair(nullptr, 1, 6);
    repair.SetId(4);
    repair.SetWorker(9);
    seeds.Add("repair", std::string(1, char(PieceRepair)) + Written(repair));
    {
        // An item lying in the west dungeon of the sample world, and one carried to a drop-off.
        Gnar::CTransportRequest lying(SRoomPiece::Sample().world.get());
        lying.Create(SRoomPiece::kDungeon, 40, -90);
        lying.SetId(4);
        seeds.Add("transport", std::string(1, char(PieceTransport)) + Written(lying));
        Gnar::CTransportRequest carried(SRoomPiece::Sample().world.get());
        carried.Create(SRoomPiece::kDungeon, 90, 180);
        carried.SetDropOffCell(43, SRoomPiece::kDungeon);
        carried.SetState(Gnar::TransportPickedUp);
        carried.SetWorker(12);
        seeds.Add("transport-carried", std::string(1, char(PieceTransport)) + Written(carried));
        // Drop-offs a load clears: off the grid, off every player dungeon.
        carried.SetId(SessionTest::kBadValueTransport);
        AddBadValueSeeds(seeds, PieceTransport, Written(carried));
    }
    SAchievementsPiece achievements;
    seeds.Add("achievements", std::string(1, char(PieceAchievements)) + Written(achievements));
    SDropTablePiece drops;
    drops.m_table.m_iTotalWeight = 10;
    drops.m_table.m_aDig.Add(Gnar::CRandomDrop{1, 20, 3});
    drops.m_table.m_aHero.Add(Gnar::CRandomDrop{3, 50, 6});
    seeds.Add("drops", std::string(1, char(PieceDropTable)) + Written(drops));
    SCombatPiece combat;
    const Gnar::CDataSheet_Character sheet;
    combat.m_stats.Init(sheet);
    combat.m_stats.SetHitModifier(-1, 10);
    combat.m_stats.SetDamageDOT(Gnar::EDamageType::Poison, -1, 4, true);
    combat.m_stats.AddAggro(combat.m_unit, 12);
    seeds.Add("combat", std::string(1, char(PieceCombat)) + Written(combat));
    // Rooms in their states: a kitchen at work with a worker and a user, a training room out
    // of order with users and prisoners.
    SRoomPiece kitchen;
    Gnar::CActorRoom* working = kitchen.Build("kitchen.room", 3, 3);
    working->Activate();
    working->SetBusy(true);
    working->SetWorker(77);
    working->SetDestroyed(1, true);
    working->FadeLights(-0.25f, 2.0f);
    working->AddUserAt(1, 78);
    seeds.Add("room-kitchen", std::string(1, char(PieceRoom)) + Written(kitchen));
    SRoomPiece training;
    Gnar::CActorRoom* out = training.Build("training_room.room", 14, 12);
    out->AddUserAt(0, 80);
    out->AddUserAt(5, 81);
    out->AddPrisoner(82);
    out->SetUnderRepair(true);
    out->SetWorkerWanted(true);
    out->SetInteractionEnabled(false);
    seeds.Add("room-training", std::string(1, char(PieceRoom)) + Written(training));
    // A stockroom moving two of its crates, one of them twice.
    SRoomPiece stock;
    Gnar::CActorRoom* moving = stock.Build("stockroom.room", 6, 10);
    moving->MoveGameplayProp(0, 1, 40, 20.0f, 50.0f);
    moving->MoveGameplayProp(0, 1, 41, 0.0f, 30.0f);
    moving->MoveGameplayProp(1, 0, 43, 10.0f, 80.0f);
    moving->Step(50.0f);
    seeds.Add("room-stock-moves", std::string(1, char(PieceRoom)) + Written(stock));
    // A crate hit into its second state, closed, moving and playing a loop sound.
    SPropPiece crate;
    crate.m_pProp = crate.m_world.GetDungeon(SRoomPiece::kDungeon)->CreateProp("Crate", 40, 90);
    if (!crate.m_pProp)
        std::abort();
    crate.m_pProp->Hit(35, 3);
    crate.m_pProp->SetZoneNavigable(0);
    crate.m_pProp->MoveToCell(43, 100.0f, true);
    crate.m_pProp->Step(50.0f);
    {
        // The seed's prop is the dungeon's: its record is read alone, and the dungeon lets it go.
        const std::string record = Written(crate);
        crate.m_world.GetDungeon(SRoomPiece::kDungeon)->DestroyProp(crate.m_pProp->GetId());
        crate.m_pProp = nullptr;
        seeds.Add("prop-crate", std::string(1, char(PieceProp)) + record);
    }
    SPetPiece pet;
    pet.m_pet.CreateAt("Bat.squadpet", 1, 40);
    seeds.Add("pet-bat", std::string(1, char(PiecePet)) + Written(pet));
    SProjectilePiece projectile;
    projectile.m_projectile.InitFromTrap(7, 0, 100, 12, nullptr, true, 40.0f, {});
    seeds.Add("projectile", std::string(1, char(PieceProjectile)) + Written(projectile));
    // The sample lord with two upgrades and a skin.
    SLordBodyPiece lord;
    Gnar::DataSheetManager* sheets = SRoomPiece::Sample().host.m_pSheets;
    const auto* minus = Gnar::GetSheet<Gnar::CDataSheet_DungeonLord>(sheets, "Minus.dungeonlord");
    const auto* helm =
        Gnar::GetSheet<Gnar::CDataSheet_DungeonLordUpgrade>(sheets, "WarHelm.dungeonlordupgrade");
    const auto* fist =
        Gnar::GetSheet<Gnar::CDataSheet_DungeonLordUpgrade>(sheets, "FireFist.dungeonlordupgrade");
    if (!minus || !helm || !fist)
        std::abort();
    lord.m_model.Create({0.3f, 0.2f, 0.6f}, nullptr, minus->Parts, 0);
    lord.m_model.ApplyUpgrade(*helm);
    lord.m_model.ApplyUpgrade(*fist);
    lord.m_model.SetSkin(1, 1);
    seeds.Add("lord-body", std::string(1, char(PieceLordBody)) + Written(lord));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t piece = data[0] % PieceCount;
    ++data;
    --size;
    switch (piece)
    {
    case PieceBuildRequest:
    {
        // No world: cell references find no grid, and a read that names a cell fails.
        Gnar::CBuildRequest request;
        Read(request, data, size);
        if (request.GetDigPath().Count() != 0 || request.GetMarkedCells().Count() != 0)
            std::abort();
        break;
    }
    case PieceEconomy:
    {
        Gnar::CDungeonEconomy economy;
        Read(economy, data, size);
        economy.GetSyncSum();
        break;
    }
    case PieceCrafter:
    {
        Gnar::CActorCrafter crafter;
        Read(crafter, data, size);
        if (crafter.GetCrafts().Count() > Gnar::CActorCrafter::kMaxOrders)
            std::abort();
        // Every order kept can be made: its recipe has a sheet.
        for (const Gnar::CCraft* order : crafter.GetCrafts())
            if (!order || !Gnar::CActorCrafter::GetRecipeSheetById(order->m_iKind, order->m_iRecipeId))
                std::abort();
        break;
    }
    case PieceSpells:
    {
        Gnar::CDungeonSpells spells;
        Read(spells, data, size);
        // Whatever was read, each spell sits in the place of its kind with a cooldown that is a
        // number.
        for (int32_t kind = 0; kind <= Gnar::CDungeonSpells::kKinds; ++kind)
            if (const Gnar::CSpell* spell = spells.GetSpell(kind);
                spell && (spell->m_pSheet->SpellKind != kind || !std::isfinite(spell->m_fCooldown)))
                std::abort();
        break;
    }
    case PieceScenario:
    {
        Gnar::CDungeonScenario scenario;
        Read(scenario, data, size);
        scenario.ResumeWaitForClick(0, 0, 0, 0); // no coroutine is held after a read
        scenario.EndDialog();
        // The quests read are whole: every line can be found and changed by its id.
        for (const auto& entry : scenario.GetSubQuests())
            for (const auto& line : entry.value->GetObjectives())
                scenario.SetObjectiveCounter(entry.key, line.key, "x");
        if (const Gnar::CQuest* quest = scenario.GetMainQuest())
            scenario.AddQuestObjective(quest->GetId(), "added", "", "");
        break;
    }
    case PieceRepair:
    {
        // Read for the sample world: an order of a dungeon that is no player dungeon is refused.
        Gnar::CActorSession& world = *SRoomPiece::Sample().world;
        Gnar::CRepairRequest repair;
        ZorRenderer::SerializationManager check;
        const bool read = Read(repair, data, size, &world) && repair.OnWorldRead(check, world);
        if (read && (repair.GetDungeon() < 1 || repair.GetDungeon() > world.GetPlayerCount()))
            std::abort();
        break;
    }
    case PieceAchievements:
    {
        SAchievementsPiece achievements;
        Read(achievements, data, size);
        for (int32_t k = 0; k < Gnar::CDungeonAchievements::kClasses; ++k)
            if (achievements.m_rows.GetRow(k).Count() != 0)
                std::abort();
        break;
    }
    case PieceDropTable:
    {
        SDropTablePiece drops;
        Read(drops, data, size);
        Common::CRandom random;
        random.Seed(7);
        Gnar::RollRandomDrop(drops.m_table.m_aDig, drops.m_table, random);
        break;
    }
    case PieceTransport:
    {
        // Read for the sample world: a read order lies on a cell of a player dungeon's grid, at
        // a quarter turn, in a state it has, with its bag made again; it then steps on.
        Gnar::CActorSession& world = *SRoomPiece::Sample().world;
        Gnar::CTransportRequest transport;
        // The world checks its dungeon and makes its bag once every dungeon is read.
        ZorRenderer::SerializationManager check;
        if (!Read(transport, data, size, &world) || !transport.OnWorldRead(check, world))
            break;
        const Gnar::CActorDungeon* dungeon = world.GetDungeon(transport.GetDungeon());
        const Gnar::CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
        if (transport.GetDungeon() < 1 || transport.GetDungeon() > world.GetPlayerCount() || !grid ||
            transport.GetCell() < 0 || transport.GetCell() >= grid->GetCellCount() ||
            transport.GetAngle() % 90 != 0 || transport.GetAngle() < 0 || transport.GetAngle() >= 360 ||
            transport.GetState() < Gnar::TransportNone || transport.GetState() > Gnar::TransportExpired ||
            transport.GetBag() == nullptr)
            std::abort();
        // A drop-off is none, or a cell of a player dungeon's grid.
        if (transport.GetDropOffDungeon() != 0 || transport.GetDropOffCell() != 0)
        {
            const Gnar::CActorDungeon* target = world.GetDungeon(transport.GetDropOffDungeon());
            const Gnar::CNavMap* targetGrid = target ? target->GetGrid() : nullptr;
            if (transport.GetDropOffDungeon() < 1 || transport.GetDropOffDungeon() > world.GetPlayerCount() ||
                !targetGrid || transport.GetDropOffCell() < 0 ||
                transport.GetDropOffCell() >= targetGrid->GetCellCount())
                std::abort();
        }
        transport.SetSession(&world);
        transport.Step(50.0f);
        transport.IsFinished();
        break;
    }
    case PieceCombat:
    {
        SCombatPiece combat;
        const bool read = Read(combat, data, size);
        // Without sheets no skill survives the read, and so no cooldown does.
        if (combat.m_stats.GetSkills().Count() != 0 || combat.m_stats.GetCooldowns().Count() != 0)
            std::abort();
        // A record that was read whole steps on (a world whose read failed is discarded).
        if (read)
            combat.m_stats.GetSyncTerm();
        break;
    }
    case PieceRoom:
    {
        SRoomPiece room;
        const bool read = Read(room, data, size, &room.m_world);
        // A refused record keeps no room; one that was read belongs to the sample west dungeon.
        if (!read && room.m_pRoom)
            std::abort();
        if (!read || !room.m_pRoom)
            break;
        if (room.m_pRoom->GetDungeon() != SRoomPiece::kDungeon)
            std::abort();
        // Every read move is back on a gameplay prop of the room, and the moves run on.
        for (const auto* move : room.m_pRoom->GetPropMoves())
            if (!move ||
                move->GetObject() != room.m_pRoom->GetGameplayProp(move->GetGroup(), move->GetItem()))
                std::abort();
        room.m_pRoom->Step(50.0f);
        room.m_pRoom->Update(16.0f);
        break;
    }
    case PieceProp:
    {
        SPropPiece prop;
        const bool read = Read(prop, data, size, &prop.m_world);
        if (!read && prop.m_pProp)
            std::abort();
        if (!prop.m_pProp)
            break;
        // A prop that was read stands in the west dungeon on its grid, showing a state it has.
        const Gnar::CDungeonProps& made = *prop.m_pProp;
        const int32_t states = made.GetStateObjects().Count();
        if (made.GetDungeon() != SRoomPiece::kDungeon || made.GetSheet() == nullptr ||
            (states > 0 && (made.GetState() < 0 || made.GetState() >= states)))
            std::abort();
        prop.m_pProp->Step(50.0f);
        prop.m_pProp->Update(16.0f);
        prop.m_pProp->Hit(10, 1);
        break;
    }
    case PiecePet:
    {
        SPetPiece pet;
        if (Read(pet, data, size, SRoomPiece::Sample().world.get()))
        {
            pet.m_pet.Update(50.0f);
            pet.m_pet.UpdateAnimation(16.0f);
            pet.m_pet.Move(16.0f);
        }
        break;
    }
    case PieceProjectile:
    {
        SProjectilePiece projectile;
        if (Read(projectile, data, size, SRoomPiece::Sample().world.get()))
        {
            projectile.m_projectile.CheckHit(50.0f);
            projectile.m_projectile.Update(16.0f);
        }
        break;
    }
    case PieceLordBody:
    {
        // Whatever was read: upgrades within their bound and listed once, each part on its own kind.
        SLordBodyPiece lord;
        Read(lord, data, size);
        const Gnar::CDungeonLordModel& model = lord.m_model;
        if (uint32_t(model.GetUpgrades().Count()) > Gnar::CDungeonLordModel::kMaxSavedUpgrades)
            std::abort();
        for (int32_t i = 0; i < model.GetUpgrades().Count(); ++i)
            if (!model.GetUpgrades()[i] || model.GetUpgrades().Find(model.GetUpgrades()[i]) != i)
                std::abort();
        for (int kind = 0; kind < Gnar::CDungeonLordModel::kPartKinds; ++kind)
            if (const Gnar::CDataSheet_DungeonLordPart* part = model.GetPartSheet(kind);
                part && (part->Slot != kind || !model.GetPart(kind)))
                std::abort();
        lord.m_model.SetSkin(model.GetColourIndex(), model.GetSkinRank());
        break;
    }
    default:
        break;
    }
    return 0;
}
