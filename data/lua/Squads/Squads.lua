-- The squads of the sample game: the squad AI that the game runs every step while a squad has a
-- leader (and starts again whenever it ends), the roles its characters play, the squad actions
-- and their cancels. Until the squad functions come, each only counts and notes what it runs;
-- the raid action travels the world map.

-- Steps each squad's AI has run, by squad id.
SquadAISteps = {}
-- Steps each squad role has run, by character id.
SquadRoleSteps = {}
-- What the squads did, in order: { what, squad id or character id, second value }.
SquadEvents = {}

local function Note(what, first, second)
	table.insert(SquadEvents, { what, first, second })
end

-- The squad AI thinks once a step; after a few steps it ends, and the game starts it again.
SquadAIRun = 4

function AISquad(squadId)
	for i = 1, SquadAIRun do
		SquadAISteps[squadId] = (SquadAISteps[squadId] or 0) + 1
		coroutine.yield()
	end
end

function AISquadCancel(squadId)
end

local function PlayRole(characterId)
	while true do
		SquadRoleSteps[characterId] = (SquadRoleSteps[characterId] or 0) + 1
		coroutine.yield()
	end
end

-- Each role plays the same way; its cancel does nothing.
for _, role in ipairs({ "Tank", "DPS", "Healer" }) do
	_G["AISquadRole" .. role] = function(characterId)
		PlayRole(characterId)
	end
	_G["AISquadRole" .. role .. "Cancel"] = function(characterId) end
end

-- A squad action runs until the squad is given another.
local function Act(name, squadId, leaderId)
	Note(name, squadId, leaderId)
	while true do
		coroutine.yield()
	end
end

-- Steps each squad's last raid travel took on the world map, by squad id.
RaidTravelSteps = {}

-- The raid action: the squad's marker sets out from its dungeon's own point of the world map,
-- moves one step towards the point the squad was sent to each simulation step until it arrives,
-- and the squad then enters the raid that runs there.
function SquadRaidGo(squadId, leaderId)
	Note("RaidGo", squadId, leaderId)
	local start = dkWorldMapGetDungeonRaidId(dkGetSquadParentDungeon(squadId))
	local destination = dkGetSquadRaidId(squadId)
	dkWorldMapStartTravel(squadId, start, destination)
	local steps = 1
	while dkWorldMapUpdateTravel(squadId) == 0 do
		LuaWait()
		steps = steps + 1
	end
	RaidTravelSteps[squadId] = steps
	Note("EnteredRaid", squadId, dkWorldMapGetRaidDungeonId(destination))
	while true do
		coroutine.yield()
	end
end

-- Each squad action (the raid action has its own, above) and its cancel, by name.
for _, action in ipairs({ "Guard", "RaidGo", "RoomUse", "RoomDestruction", "Leave", "Combat", "CombatProp", "GuardDL" }) do
	if action ~= "RaidGo" then
		_G["Squad" .. action] = function(squadId, leaderId)
			Act(action, squadId, leaderId)
		end
	end
	_G["Squad" .. action .. "Cancel"] = function(squadId)
		Note(action .. "Cancel", squadId)
	end
end

-- A character left its squad.
function NotifyLeaveSquad(characterId, squadId)
	Note("Left", characterId, squadId)
	return 0
end
