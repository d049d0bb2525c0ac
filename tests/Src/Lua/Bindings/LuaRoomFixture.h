// A script host on a world whose dungeons stand on the sample levels, with the sample rooms built
// in dungeon 1 and room coroutines that record every message they get: Room(room) reads
// "<action> <values...>" lines joined by "; ", Heard() the rooms' lines in arrival order.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Common/Crc32.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Gfx/Object.h"
#include "Src/Level/InterestPointLink.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavMap.h"
#include "Support/TestRoom.h"
#include "ZorRenderer/SkeletonAnimSet.h"
#include "lauxlib.h"

namespace LuaTest
{
class CLuaRoomTest : public DungeonTest::CDungeonLevelTest
{
protected:
    static constexpr int8_t kDungeon = 1;
    // The length of the animated rooms' "destruction" clip.
    static constexpr float kClipSeconds = 2.0f;

    void SetUp() override
    {
        InitWorld();
        ::testing::internal::CaptureStderr();
        m_lua.StartLua("");
        ::testing::internal::GetCapturedStderr();
        m_pContext = std::make_unique<Gnar::CLuaBindingContext>(World());
        m_pContext->Attach(&m_lua);
        m_host.SetScripts(&m_lua);
        // A worker called to a room is only looked at.
        m_host.m_kStoodIn.insert("RoomWorkRegister");
        // The units start the sample scripts of their AI, moves, attacks and skill effects.
        for (const char* script : kUnitScripts)
            ASSERT_EQ(RunDataScript(m_lua.GetState(), script), "") << script;
        ASSERT_EQ(RunDataScript(m_lua.GetState(), "Skills/SkillEffects"), "");
        Run(kRecorder);
    }
    void TearDown() override
    {
        World().Clear();
        m_host.SetScripts(nullptr);
        m_pContext.reset();
        m_pObject.reset();
        ZorRenderer::SkeletonAnimSet::ReleaseAll();
    }

    std::string Lua(const std::string& expression) { return Eval(m_lua.GetState(), expression); }
    // A call that answers nothing is written with the result kNone: it is counted instead.
    static constexpr const char* kNone = "(none)";
    static std::string Answer(const std::string& call, const std::string& result)
    {
        return result == kNone ? "select('#', " + call + ")" : call;
    }
    static std::string Result(const std::string& result) { return result == kNone ? "0" : result; }
    void Run(const std::string& code)
    {
        ASSERT_EQ(luaL_dostring(m_lua.GetState(), code.c_str()), 0) << lua_tostring(m_lua.GetState(), -1);
    }
    // The call with each "%r" replaced by the room's id.
    std::string On(const Gnar::CActorRoom& room, std::string call)
    {
        const std::string id = std::to_string(room.GetId());
        for (size_t at = call.find("%r"); at != std::string::npos; at = call.find("%r"))
            call.replace(at, 2, id);
        return Lua(call);
    }
    std::string Room(const Gnar::CActorRoom& room) { return On(room, "RoomLines(%r)"); }
    void ClearHeard() { Run("RoomLog = {}"); }

    Gnar::CActorPlayerDungeon& Local() { return *World().GetPlayerDungeon(kDungeon); }
    Gnar::CNavMap& Grid() { return *Local().GetGrid(); }
    int32_t Cell(int32_t x, int32_t y) { return Grid().GetCellIndex(*Grid().GetCellAt(x, y)); }
    // A sample room built with its origin on (x, y) of dungeon 1 under the next id.
    Gnar::CActorRoom* Built(const char* sheet, int32_t x, int32_t y)
    {
        Gnar::CActorRoom* room = TestSupport::MakeBuiltRoom(World(), kDungeon, sheet, x, y);
        EXPECT_NE(room, nullptr) << sheet;
        Local().AddRoom(room, m_uNextId++);
        return room;
    }
    // A kitchen of its own whose two Deactivation points share one animated prop, whose clip
    // "destruction" lasts kClipSeconds; the prop's player is Prop().
    Gnar::CActorRoom* Animated()
    {
        ZorRenderer::SkeletonAnimSet::Retrieve("anims/roomprop")
            .SetAnimation(Common::Crc32String("destruction", 0xFFFFFFFFu),
                          Skeleton::Animation(kClipSeconds, {}));
        Gnar::Gfx::CObjectDesc desc;
        std::snprintf(desc.m_szSkeletonFile, sizeof(desc.m_szSkeletonFile), "%s", "anims/roomprop");
        desc.m_bAnimated = true;
        m_pObject = Gnar::Gfx::CObject::Create(desc);
        m_pObject->Update();
        m_pAnim = std::make_shared<Gnar::CPropAnim>();
        m_pAnim->SetObject(m_pObject.get(), m_pObject.get());
        auto* node = new Gnar::CLevelNodeRoom("kitchen.room", Gnar::CLevelNodeRoom::kType);
        for (const int32_t cell : {Cell(3, 3), Cell(4, 3)})
        {
            Gnar::InterestPointLink link;
            link.m_iInterest = Gnar::InterestDeactivation;
            link.m_iCell = cell;
            link.m_iEffectCell = cell + 1;
            std::snprintf(link.m_szDestructionSound, sizeof(link.m_szDestructionSound), "%s", "shelf_breaks");
            std::snprintf(link.m_szDestructionAnim, sizeof(link.m_szDestructionAnim), "%s", "shelf_falls");
            link.m_pPropAnim = m_pAnim;
            node->GetInterestLinks().Add(link);
        }
        Gnar::CLevelNodeDungeon* root = Local().GetLevelNode();
        node->SetParent(root);
        root->AddChild(node);
        auto* room = new Gnar::CActorRoom(World(), *node, kDungeon);
        Local().AddRoom(room, m_uNextId++);
        return room;
    }
    Gnar::CPropAnim& Prop() { return *m_pAnim; }
    // A unit of that sheet of dungeon 1 on (x, y); its id.
    uint16_t Unit(const char* sheet, int32_t x, int32_t y)
    {
        Gnar::CActorCharacter* unit = World().SpawnCharacter(kDungeon, Cell(x, y), sheet, kDungeon, 0, true);
        EXPECT_NE(unit, nullptr) << sheet;
        return unit ? unit->GetId() : 0;
    }
    Gnar::CActorCharacter& Character(uint16_t id) { return *World().GetCharacterById(id); }

    Gnar::CLuaManager m_lua;
    std::unique_ptr<Gnar::CLuaBindingContext> m_pContext;
    uint16_t m_uNextId = 40;
    std::unique_ptr<Gnar::Gfx::CObject> m_pObject;
    std::shared_ptr<Gnar::CPropAnim> m_pAnim;

private:
    static constexpr const char* kRecorder = R"(
RoomLog = {}
local function Listen(dungeon, room)
	while true do
		local values = { coroutine.yield() }
		RoomLog[#RoomLog + 1] = { room, table.concat(values, " ") }
	end
end
function RoomLines(room)
	local lines = {}
	for _, entry in ipairs(RoomLog) do
		if entry[1] == room then lines[#lines + 1] = entry[2] end
	end
	return table.concat(lines, "; ")
end
for _, name in ipairs({ "Kitchen", "Training", "Prison", "Stockroom", "Treasury", "Hall", "Workshop", "Brewery" }) do
	_G[name .. "Room"] = Listen
end
)";
};
} // namespace LuaTest
