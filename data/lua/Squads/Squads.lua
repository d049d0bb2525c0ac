-- The squads of the sample game: the squad AI that the game runs every step while a squad has a
-- leader (and starts again whenever it ends), the roles its characters play, the squad actions
-- and their cancels. The AI picks the enemy the squad hates most and starts the squad's default
-- action when none runs; each role walks its character to its place in the formation and holds
-- it; the guard action watches the formation through a squad skill that hands two values back;
-- the raid action travels the world map, the return brings the squad home, the leave action
-- walks it out.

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
-- The enemy each squad set out to attack, by squad id.
SquadTargets = {}

-- The squad attacks the enemy it hates most; with no action running it starts its default one
-- (the start waits for the next step).
local function Think(squadId)
	local leader = dkGetSquadLeader(squadId)
	local target = dkGetSquadMostAggro(squadId, leader)
	if target ~= 0 and target ~= dkGetSquadAttackCharacter(squadId) then
		dkSetSquadAttackCharacter(squadId, target)
		SquadTargets[squadId] = target
		Note("Target", squadId, target)
	end
	if dkGetSquadAction(squadId) == nil then
		dkLaunchSquadSkill(false, dkGetDefaultSquadAction(squadId), 0, squadId, leader)
	else
		coroutine.yield()
	end
end

function AISquad(squadId)
	for i = 1, SquadAIRun do
		SquadAISteps[squadId] = (SquadAISteps[squadId] or 0) + 1
		Think(squadId)
	end
end

function AISquadCancel(squadId)
end

-- The character walks to its formation cell and, once there, is in formation until it moves off.
local function HoldFormation(characterId)
	local squadId = dkGetCharacterSquad(characterId)
	if squadId < 0 then
		return
	end
	local dungeon, cell = dkGetCharSquadFormationCell(squadId, characterId)
	if cell == 0 or dkGetCurrentDungeon(characterId) ~= dungeon then
		return
	end
	if dkIsOnCell(characterId, dungeon, cell) then
		dkRemoveFlag(characterId, ECharacterStatus.NotInFormation)
	elseif not dkHasMove(characterId) and not dkHasFlag(characterId, ECharacterStatus.Moving) then
		dkSetFlag(characterId, ECharacterStatus.NotInFormation)
		dkRequestPath(characterId, dungeon, cell)
	end
end

local function PlayRole(characterId)
	while true do
		SquadRoleSteps[characterId] = (SquadRoleSteps[characterId] or 0) + 1
		HoldFormation(characterId)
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

-- The guard action: now and then the squad's watch skill reports whether the squad stands in
-- formation and how many of it live. What each squad's last watch handed back, by squad id.
SquadWatchSeconds = 1
SquadWatches = {}

function SquadWatch(squadId)
	LuaWait()
	local inFormation = dkIsSquadInFormation(squadId) and 1 or 0
	dkSetCoroutineReturn(inFormation, dkGetSquadMembersCount(squadId))
	return 0
end

function SquadWatchCancel(squadId)
end

function SquadGuard(squadId, leaderId)
	Note("Guard", squadId, leaderId)
	while true do
		local inFormation, living = dkLaunchSquadSkill(false, "SquadWatch", 2, squadId)
		SquadWatches[squadId] = { inFormation, living }
		LuaWait(SquadWatchSeconds)
	end
end

-- The leave action: the squad's leader walks to the squad's leave cell in its dungeon, and the
-- squad waits there.
function SquadLeave(squadId, leaderId)
	Note("Leave", squadId, leaderId)
	local cell = dkGetSquadLeaveCell(squadId)
	if cell ~= 0 then
		dkRequestPath(leaderId, dkGetSquadDungeon(squadId), cell)
	end
	while true do
		coroutine.yield()
	end
end

-- Back from a raid: the squad guards again, in formation around where its leader stands.
function SquadRaidReturn(squadId, leaderId)
	Note("RaidReturn", squadId, leaderId)
	dkSetDefaultSquadAction(squadId, "SquadGuard", false)
	dkSetSquadFormationCell(squadId, dkGetSquadDungeon(squadId), dkGetCurrentCell(leaderId))
	return 0
end

-- Each squad action (those above have their own) and its cancel, by name.
local ownActions = { Guard = true, RaidGo = true, Leave = true, RaidReturn = true }
for _, action in ipairs({ "Guard", "RaidGo", "RoomUse", "RoomDestruction", "Leave", "Combat", "CombatProp", "GuardDL", "RaidReturn" }) do
	if not ownActions[action] then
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
