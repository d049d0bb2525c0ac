-- The move coroutine every character runs for its whole life, and the skill a character's death
-- starts. The move waits for the path its character asked for, takes it cell by cell (each cell
-- the waypoint the steering walks to), crosses into another dungeon at a gateway, and lets the
-- request go at the end. A character's death marks it dead, rolls its loot, is recorded,
-- and its body is taken away after a while.

-- Characters whose move coroutine was stopped, by id: how many times.
MoveStops = {}

-- Steps a character may take to reach one cell of its path before the rest of it is dropped.
MoveCellSteps = 80
-- Cells each character reached on its paths, and the dungeons it crossed into, by id.
MovedCells = {}
DungeonCrossings = {}

local function Walked(characterId, dungeon, cell)
	MovedCells[characterId] = (MovedCells[characterId] or 0) + 1
end

-- Walks to the cell of the dungeon; false when it was not reached in time.
local function WalkTo(characterId, dungeon, cell)
	dkSetNextWaypoint(characterId, cell)
	dkSetFlag(characterId, ECharacterStatus.Moving)
	for step = 1, MoveCellSteps do
		if dkIsOnCell(characterId, dungeon, cell) then
			Walked(characterId, dungeon, cell)
			return true
		end
		LuaWait()
	end
	return false
end

local function IsSearching(characterId)
	local state = dkGetPathStatus(characterId)
	return state == EPathFindState.NotBegun or state == EPathFindState.Searching
end

function SkillMoveAlways(characterId)
	-- Whether the move follows a path of its own (a character others walk is left alone).
	local following = false
	while true do
		if dkHasMove(characterId) and IsSearching(characterId) then
			-- The path finder is still at it.
		elseif following or dkHasMove(characterId) then
			following = true
			local move, dungeon, cell = dkGetNextMoveCell(characterId)
			if move == EMoveType.Move then
				if not WalkTo(characterId, dungeon, cell) then
					dkFillPath(characterId)
				end
			elseif move == EMoveType.ChangeDungeon then
				-- At the gateway: into the next dungeon, out of its gateway from the one left,
				-- where the search goes on.
				local left = dkGetCurrentDungeon(characterId)
				dkChangeDungeon(characterId, dungeon)
				dkTeleport(characterId, dkGetExitCell(dungeon, left), false)
				DungeonCrossings[characterId] = (DungeonCrossings[characterId] or 0) + 1
			elseif not dkHasMove(characterId) then
				-- The path is walked: the request goes and the character stands.
				dkFillPath(characterId)
				dkRemoveFlag(characterId, ECharacterStatus.Moving)
				following = false
			end
		end
		LuaWait()
	end
end

function SkillMoveAlwaysCancel(characterId)
	MoveStops[characterId] = (MoveStops[characterId] or 0) + 1
end

-- The characters that started dying, in that order.
DyingCharacters = {}
-- The loot each dying character left, by id: the values of its roll, none for no loot.
DeathDrops = {}
-- Seconds a body lies before it is taken away.
CorpseSeconds = 20

-- A fallen unit is dead from here on: no rule reaches it again. Its killer's side earns its
-- worth, its loot is rolled, and after a while the body goes.
function SkillDead(characterId)
	dkSetFlag(characterId, ECharacterStatus.Dead)
	table.insert(DyingCharacters, characterId)
	dkCharacterDeathXP(characterId)
	DeathDrops[characterId] = { dkCharacterDeathDrop(characterId) }
	LuaWait(CorpseSeconds)
	dkDestroy(characterId)
	-- The body waits for its removal.
	while true do
		coroutine.yield()
	end
end

function SkillDeadCancel(characterId)
end
