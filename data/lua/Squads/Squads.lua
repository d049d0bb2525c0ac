-- The squads of the sample game: the squad AI that the game runs every step while a squad has a
-- leader (and starts again whenever it ends), the roles its characters play, the squad actions
-- and their cancels. The AI picks the enemy the squad hates most and starts the squad's default
-- action when none runs; each role fights the squad's enemy, or an enemy of its own that comes
-- into range, and otherwise walks its character to its place in the formation; the guard action
-- watches the formation through a squad skill that hands two values back; the combat actions
-- fight the squad's target until it falls; the raid action travels the world map and raids the
-- zone it reaches; the room actions take the squad to a room; the leave action walks it out.
-- Every action ends once its work is done, and the AI starts the next.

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

local function Stands(id)
	return id ~= 0 and dkGetHealth(id) > 0 and not dkHasFlag(id, ECharacterStatus.Dead)
end

local IdleFlags = ECharacterStatus.Moving + ECharacterStatus.Ordered + ECharacterStatus.Busy +
	ECharacterStatus.Fighting

local function IsIdle(characterId)
	return dkGetCurrentAction(characterId) == nil and not dkHasFlag(characterId, IdleFlags)
end

-- The enemy the character should fight: the squad's own enemy when it stands in the
-- character's dungeon, else one its decision finds in range (which becomes the squad's), else 0.
local function EnemyOf(characterId, squadId)
	local target = dkGetSquadAttackCharacter(squadId)
	if Stands(target) and dkGetCurrentDungeon(target) == dkGetCurrentDungeon(characterId) then
		return target
	end
	local decision = dkGetNextDecision(characterId)
	if decision and decision[1] == "SkillAttack" and Stands(decision[2]) then
		dkSetSquadAttackCharacter(squadId, decision[2])
		return decision[2]
	end
	return 0
end

-- Fights of the roles, in order: { character id, enemy }.
SquadRoleFights = {}

local function PlayRole(characterId)
	dkAddInterest(characterId, EInterest.Attack)
	while true do
		SquadRoleSteps[characterId] = (SquadRoleSteps[characterId] or 0) + 1
		local squadId = dkGetCharacterSquad(characterId)
		local enemy = squadId >= 0 and IsIdle(characterId) and EnemyOf(characterId, squadId) or 0
		if enemy ~= 0 then
			table.insert(SquadRoleFights, { characterId, enemy })
			dkLaunchCharacterSkillNoYield(false, "SkillAttack", 0, characterId, enemy)
		elseif IsIdle(characterId) then
			HoldFormation(characterId)
		end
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

-- The squad's members, the leader first, that still stand.
local function Standing(squadId)
	local standing = {}
	for _, id in ipairs(dkGetSquadMembers(squadId)) do
		if Stands(id) then
			table.insert(standing, id)
		end
	end
	return standing
end

-- The leader walks to the cell of the squad's dungeon, the others follow in formation; whether
-- it got there.
local function LeadTo(squadId, leaderId, cell)
	local dungeon = dkGetSquadDungeon(squadId)
	if cell == 0 or not Stands(leaderId) then
		return false
	end
	dkSetSquadFormationCell(squadId, dungeon, cell)
	return WalkToCell(leaderId, dungeon, cell)
end

-- Combat: every standing member fights the squad's enemy until it falls or none of them stands.
SquadFightSeconds = 0.5
SquadFightIdleRounds = 4

function SquadCombat(squadId, leaderId)
	Note("Combat", squadId, leaderId)
	local target = dkGetSquadAttackCharacter(squadId)
	-- Rounds in a row in which no member could go at the enemy: it got away.
	local idle = 0
	while Stands(target) and idle < SquadFightIdleRounds do
		idle = idle + 1
		for _, id in ipairs(Standing(squadId)) do
			if dkHasFlag(id, ECharacterStatus.Fighting) then
				idle = 0
			elseif dkGetCurrentAction(id) == nil and dkGetCurrentDungeon(id) == dkGetCurrentDungeon(target) then
				dkLaunchCharacterSkillNoYield(false, "SkillAttack", 0, id, target)
			end
		end
		LuaWait(SquadFightSeconds)
	end
	Note("CombatDone", squadId, target)
	dkSetSquadAttackCharacter(squadId, 0)
end

-- A prop as the target: the squad goes to it and its members strike it a few times.
PropBlows = 3
PropBlowDamage = 20

function SquadCombatProp(squadId, leaderId)
	Note("CombatProp", squadId, leaderId)
	local prop = dkGetSquadAttackCharacter(squadId)
	local dungeon = dkGetSquadDungeon(squadId)
	if not LeadTo(squadId, leaderId, dkGetPropCell(dungeon, prop)) then
		return
	end
	for blow = 1, PropBlows do
		for _, id in ipairs(Standing(squadId)) do
			dkHitProp(dungeon, prop, PropBlowDamage, id)
		end
		LuaWait(1)
	end
end

-- The room actions: the squad goes to the room it was given, and uses it a while, or puts it
-- out of work.
local InterestActivation = 0
SquadRoomSeconds = 3

local function ToTargetRoom(squadId, leaderId)
	local room = dkGetSquadTargetRoom(squadId)
	local dungeon = dkGetSquadDungeon(squadId)
	if room <= 0 then
		return nil
	end
	if not LeadTo(squadId, leaderId, dkGetInterestCell(dungeon, room, InterestActivation, 0)) then
		return nil
	end
	return room
end

function SquadRoomUse(squadId, leaderId)
	Note("RoomUse", squadId, leaderId)
	if ToTargetRoom(squadId, leaderId) then
		LuaWait(SquadRoomSeconds)
	end
end

function SquadRoomDestruction(squadId, leaderId)
	Note("RoomDestruction", squadId, leaderId)
	local room = ToTargetRoom(squadId, leaderId)
	if room then
		LuaWait(SquadRoomSeconds)
		dkDeactivateRoom(dkGetSquadDungeon(squadId), room)
	end
end

-- Guarding the lord: the squad forms around its dungeon's lord and stands there a while.
function SquadGuardDL(squadId, leaderId)
	Note("GuardDL", squadId, leaderId)
	local lord = dkGetAvatar(dkGetSquadParentDungeon(squadId))
	if Stands(lord) and dkGetCurrentDungeon(lord) == dkGetSquadDungeon(squadId) then
		LeadTo(squadId, leaderId, dkGetCurrentCell(lord))
	end
	LuaWait(SquadRoomSeconds)
end

-- A raid through the squad's dungeon: from zone to zone, a rest at each.
SquadRaidSteps = 3
SquadRaidRounds = 3
SquadRaidRestSeconds = 1

local function RaidZones(squadId, leaderId)
	for round = 1, SquadRaidRounds do
		if not Stands(leaderId) then
			return
		end
		local dungeon = dkGetSquadDungeon(squadId)
		local cell = dkGetPatrolCell(leaderId, dkGetCurrentCell(leaderId), SquadRaidSteps)
		if cell == 0 then
			cell = dkGetRandomCell(dungeon, dkGetCurrentCell(leaderId), SquadRaidSteps, ECellFlag.Navigable)
		end
		LeadTo(squadId, leaderId, cell)
		LuaWait(SquadRaidRestSeconds)
	end
end

function SquadRaid(squadId, leaderId)
	Note("Raid", squadId, leaderId)
	RaidZones(squadId, leaderId)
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
	-- The raid: through the zone it reached.
	RaidZones(squadId, leaderId)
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

-- The guard watches this many times, and the AI starts it again.
SquadGuardWatches = 20

function SquadGuard(squadId, leaderId)
	Note("Guard", squadId, leaderId)
	for watch = 1, SquadGuardWatches do
		local inFormation, living = dkLaunchSquadSkill(false, "SquadWatch", 2, squadId)
		SquadWatches[squadId] = { inFormation, living }
		if living == 0 then
			return
		end
		LuaWait(SquadWatchSeconds)
	end
end

-- The leave action: the squad's leader walks to the squad's leave cell in its dungeon, the
-- others follow, and the squad leaves through it.
SquadsLeft = {}

function SquadLeave(squadId, leaderId)
	Note("Leave", squadId, leaderId)
	local cell = dkGetSquadLeaveCell(squadId)
	if cell ~= 0 and LeadTo(squadId, leaderId, cell) then
		table.insert(SquadsLeft, squadId)
		for _, id in ipairs(Standing(squadId)) do
			dkDestroy(id)
		end
	end
end

-- Back from a raid: the squad guards again, in formation around where its leader stands.
function SquadRaidReturn(squadId, leaderId)
	Note("RaidReturn", squadId, leaderId)
	dkSetDefaultSquadAction(squadId, "SquadGuard", false)
	dkSetSquadFormationCell(squadId, dkGetSquadDungeon(squadId), dkGetCurrentCell(leaderId))
	return 0
end

-- Each squad action's cancel, by name.
for _, action in ipairs({ "Guard", "RaidGo", "RoomUse", "RoomDestruction", "Leave", "Combat", "CombatProp",
	"GuardDL", "RaidReturn", "Raid" }) do
	_G["Squad" .. action .. "Cancel"] = function(squadId)
		Note(action .. "Cancel", squadId)
	end
end

-- A character left its squad.
function NotifyLeaveSquad(characterId, squadId)
	Note("Left", characterId, squadId)
	return 0
end
