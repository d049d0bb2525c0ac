-- The AI of the sample characters: the game resumes a character's AI every step while no cut
-- scene plays. Until the character functions come, each AI only counts its steps.

-- Steps each character's AI has run, by character id.
AISteps = {}

local function RunAI(characterId)
	while true do
		AISteps[characterId] = (AISteps[characterId] or 0) + 1
		coroutine.yield()
	end
end

function AIAvatar(characterId)
	RunAI(characterId)
end

function AIWorker(characterId)
	RunAI(characterId)
end

function AIMonster(characterId)
	RunAI(characterId)
end

function AIHero(characterId)
	RunAI(characterId)
end

-- A ranged unit's shot: its arrow flies from the shooter's hands at the target, which it hits
-- for its damage at the end of its flight, where its impact plays. The arrow's fx id.
ArrowSpeed = 600
ArrowDamage = 12
ArrowHeight = 100
function ShootArrow(shooterId, targetId)
	local arrow = dkLaunchFx("Arrow", 0, 0, ArrowHeight, false, shooterId)
	dkAddProjectile(arrow, shooterId, targetId, ArrowSpeed, ArrowDamage, "ArrowHit")
	return arrow
end

-- A character's walk to a cell: the move coroutine takes the path its request finds; the walk
-- ends once the path is walked or none was found.
local function WalkTo(characterId, dungeon, cell)
	dkRequestPath(characterId, dungeon, cell)
	repeat
		LuaWait()
	until not dkHasMove(characterId) and not dkHasFlag(characterId, ECharacterStatus.Moving)
end

-- A warrior's patrol: walks to a cell near its post drawn on the shared generator, rests, and
-- walks again. Walks done by warrior id.
PatrolRadius = 3
PatrolRestSeconds = 1
PatrolWalks = {}

function WarriorPatrol(characterId)
	local dungeon = dkGetCurrentDungeon(characterId)
	local post = dkGetCurrentCell(characterId)
	while true do
		local cell = dkGetRandomCell(dungeon, post, PatrolRadius, ECellFlag.Navigable)
		if cell ~= 0 then
			WalkTo(characterId, dungeon, cell)
			PatrolWalks[characterId] = (PatrolWalks[characterId] or 0) + 1
		end
		LuaWait(PatrolRestSeconds)
	end
end

-- A warrior sent out into the central zone, to ScoutCell, through its dungeon's gateway. The
-- dungeon each scout stood in when its walk ended, by id.
ScoutCell = 0
ScoutsBack = {}

function WarriorScout(characterId)
	WalkTo(characterId, 0, ScoutCell)
	ScoutsBack[characterId] = dkGetCurrentDungeon(characterId)
	LuaWait(-1)
end

function WarriorPatrolCancel(characterId)
end

function WarriorScoutCancel(characterId)
end

-- An AI whose thread is dropped forgets nothing here: its count stays.
function AIAvatarCancel(characterId)
end

function AIWorkerCancel(characterId)
end

function AIMonsterCancel(characterId)
end

function AIHeroCancel(characterId)
end
