-- What the sample characters are told to do: the player's move order, the skills their
-- decisions start (the attack and the patrol walks have files of their own), the command skills
-- of their menus, the defence of an attacked unit, the use of a lever, and the notices of their
-- experience and levels. Each notes what it was given, does it and ends: the unit decides again.

-- What the characters were told, in order: { skill, first value, further values ... }.
CharacterOrders = {}
-- Experience and level notices: { notice, character id, value, already running }.
ProgressNotices = {}
-- The move orders that ended, in order: { character id, dungeon, cell, whether it got there }.
MoveOrdersDone = {}

local function Note(name, ...)
	table.insert(CharacterOrders, { name, ... })
end

local OrderFlags = ECharacterStatus.Ordered + ECharacterStatus.CombatOrdered

-- Seconds a guard holds its place, and the seconds between two looks around.
GuardHoldSeconds = 10
GuardLookSeconds = 1

-- The unit stands where it is for the seconds, and fights any enemy its decision finds in
-- range; after each fight it walks back to where it stood.
local function HoldPlace(characterId, seconds)
	local dungeon = dkGetCurrentDungeon(characterId)
	local cell = dkGetCurrentCell(characterId)
	local looks = math.max(1, math.floor(seconds / GuardLookSeconds))
	for look = 1, looks do
		local decision = dkGetNextDecision(characterId)
		if decision and decision[1] == "SkillAttack" then
			SkillAttack(characterId, decision[2])
			if dkGetHealth(characterId) <= 0 then
				return
			end
			WalkToCell(characterId, dungeon, cell)
		end
		LuaWait(GuardLookSeconds)
	end
end

-- The player's move order: the unit walks to the cell (of a room, when one was clicked) and
-- stands there.
function GoOrder(characterId, dungeon, cell, room)
	Note("GoOrder", characterId, dungeon, cell, room)
	local reached = WalkToCell(characterId, dungeon, cell)
	table.insert(MoveOrdersDone, { characterId, dungeon, cell, reached })
	dkRemoveFlag(characterId, OrderFlags)
end

-- Guard: the unit holds its place a while and fights what comes into range.
function SkillGuard(characterId)
	Note("SkillGuard", characterId)
	HoldPlace(characterId, GuardHoldSeconds)
end

-- Leave: the unit walks to the portal cell it was given and goes through it.
function SkillLeave(characterId, cell)
	Note("SkillLeave", characterId, cell)
	if cell ~= 0 and WalkToCell(characterId, dkGetCurrentDungeon(characterId), cell) then
		dkDestroy(characterId)
	end
end

-- Deactivation: the unit walks into the room, and the room stops working.
local InterestActivation = 0

function SkillDeactivateRoom(characterId, room)
	Note("SkillDeactivateRoom", characterId, room)
	local dungeon = dkGetCurrentDungeon(characterId)
	local cell = dkGetInterestCell(dungeon, room, InterestActivation, 0)
	if cell ~= 0 and WalkToCell(characterId, dungeon, cell) then
		dkDeactivateRoom(dungeon, room)
	end
end

-- Guarding the lord: the unit walks to the lord and holds its place beside it a while.
function SkillGuardDL(characterId, lordId)
	Note("SkillGuardDL", characterId, lordId)
	if dkGetHealth(lordId) > 0 and dkGetCurrentDungeon(lordId) == dkGetCurrentDungeon(characterId) then
		WalkToCell(characterId, dkGetCurrentDungeon(lordId), dkGetCurrentCell(lordId))
	end
	HoldPlace(characterId, GuardHoldSeconds)
end

-- An attacked unit turns on its attacker.
function BehaviourDefend(characterId, attackerId)
	Note("BehaviourDefend", characterId, attackerId)
	if attackerId ~= 0 and dkAreEnemies(characterId, attackerId) then
		SkillAttack(characterId, attackerId)
	end
end

-- A lever: the unit walks to it and pulls it.
LeverPulls = {}

function UseLever(characterId, propId, value)
	Note("UseLever", characterId, propId, value)
	local dungeon = dkGetCurrentDungeon(characterId)
	local cell = dkGetPropCell(dungeon, propId)
	if cell ~= 0 and WalkToCell(characterId, dungeon, cell) then
		table.insert(LeverPulls, { characterId, propId, value })
	end
end

for _, name in ipairs({ "GoOrder", "SkillGuard", "SkillLeave", "SkillDeactivateRoom", "SkillGuardDL",
	"BehaviourDefend", "UseLever" }) do
	_G[name .. "Cancel"] = function(characterId)
		dkRemoveFlag(characterId, OrderFlags)
	end
end

-- The command skills run beside the current action with (parent dungeon, character id): the
-- unit walks to the first room of the kind in its dungeon and spends a while there; the
-- action it broke off goes on afterwards.
CommandRooms = { GoEat = ERoomType.Kitchen, GoDrink = ERoomType.Brewery, GoTrain = ERoomType.Training,
	GoGamble = ERoomType.Dive, GoTorture = ERoomType.Prison, GoPray = ERoomType.Cult,
	GoSacrifice = ERoomType.Sacrifice }
CommandStaySeconds = 3
-- The command skills that reached their room, in order: { skill, character id, room }.
CommandsDone = {}

for name, roomType in pairs(CommandRooms) do
	_G[name] = function(dungeon, characterId)
		Note(name, characterId, dungeon)
		local room = dkGetRoomIdByType(dungeon, roomType)
		if room == -1 or dkGetCurrentDungeon(characterId) ~= dungeon then
			return
		end
		local cell = dkGetInterestCell(dungeon, room, InterestActivation, 0)
		if cell ~= 0 and WalkToCell(characterId, dungeon, cell) then
			table.insert(CommandsDone, { name, characterId, room })
			LuaWait(CommandStaySeconds)
		end
	end
	_G[name .. "Cancel"] = function(characterId) end
end

function DeliverNoticeGainXP(characterId, amount, running)
	table.insert(ProgressNotices, { "GainXP", characterId, amount, running })
	return 0
end

function DeliverNoticeLevelUp(characterId, level, running)
	table.insert(ProgressNotices, { "LevelUp", characterId, level, running })
	return 0
end
