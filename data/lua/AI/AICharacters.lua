-- The AI of the sample characters: the game resumes a character's AI every step while no cut
-- scene plays. An idle character (no action, not walking, not ordered) asks its decision over its
-- interests and starts what won, or runs the behaviour of its sheet: a worker flees from an enemy
-- or goes back to its post, a monster attacks, patrols or guards, a hero attacks or raids, the
-- avatar fights an enemy that comes near or stands by its post. Every character watches for
-- enemies; one with nothing to do runs its sheet's behaviour.

-- Steps each character's AI has run, by character id.
AISteps = {}

-- The status bits that keep a character from deciding anything of its own.
local BusyFlags = ECharacterStatus.Moving + ECharacterStatus.Ordered + ECharacterStatus.CombatOrdered +
	ECharacterStatus.Busy + ECharacterStatus.Fighting

local function IsIdle(characterId)
	return dkGetCurrentAction(characterId) == nil and not dkHasFlag(characterId, BusyFlags)
end

-- The decision of the character: the skill function that won and its arguments, nil for none.
local function Decide(characterId)
	local decision = dkGetNextDecision(characterId)
	if not decision or not decision[1] then
		return nil
	end
	return decision[1], { unpack(decision, 2) }
end

-- Runs the character's AI: each step, while it is idle, the choice starts its next action.
local function RunAI(characterId, choose)
	-- The post is the cell the character first stood on.
	dkGetGuardCell(characterId)
	dkAddInterest(characterId, EInterest.Attack)
	while true do
		AISteps[characterId] = (AISteps[characterId] or 0) + 1
		if IsIdle(characterId) then
			choose(characterId)
		end
		coroutine.yield()
	end
end

-- Starts the decided skill as the character's action.
local function StartDecided(characterId, skill, arguments)
	dkLaunchCharacterSkillNoYield(false, skill, 0, characterId, unpack(arguments))
end

-- Whether the character stands away from its post.
local function AwayFromPost(characterId)
	local post = dkGetGuardCell(characterId)
	return post ~= 0 and not dkIsOnCell(characterId, dkGetCurrentDungeon(characterId), post)
end

function AIAvatar(characterId)
	RunAI(characterId, function(id)
		local skill, arguments = Decide(id)
		if skill == "SkillAttack" then
			StartDecided(id, skill, arguments)
		else
			dkRunBehaviour("Idle", id, 0)
		end
	end)
end

function AIWorker(characterId)
	RunAI(characterId, function(id)
		local skill, arguments = Decide(id)
		if skill == "SkillAttack" then
			dkRunBehaviour("Flee", id, arguments[1])
		else
			dkRunBehaviour("Work", id, 0)
		end
	end)
end

function AIMonster(characterId)
	RunAI(characterId, function(id)
		local skill, arguments = Decide(id)
		if skill == nil or skill == "SkillGuard" then
			dkRunBehaviour("Guard", id, 0)
		else
			StartDecided(id, skill, arguments)
		end
	end)
end

function AIHero(characterId)
	RunAI(characterId, function(id)
		local skill, arguments = Decide(id)
		if skill == "SkillAttack" then
			StartDecided(id, skill, arguments)
		else
			-- A hero with nothing to fight raids the dungeon it stands in.
			dkRunBehaviour("Raid", id, dkGetCurrentDungeon(id))
		end
	end)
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
-- ends once the path is walked or none was found. Whether the character stands on the cell.
function WalkToCell(characterId, dungeon, cell)
	dkRequestPath(characterId, dungeon, cell)
	repeat
		LuaWait()
	until not dkHasMove(characterId) and not dkHasFlag(characterId, ECharacterStatus.Moving)
	return dkIsOnCell(characterId, dungeon, cell)
end

-- The walk as a skill of its own, launched by an action that waits for it: it hands back 1 when
-- the character reached the cell, else 0.
function SkillWalk(characterId, dungeon, cell)
	dkSetCoroutineReturn(WalkToCell(characterId, dungeon, cell) and 1 or 0)
end

function SkillWalkCancel(characterId)
end

-- The walk of an action: the walk skill's hand-back, true when the cell was reached. What each
-- character's walks handed back, in order, by id.
WalksHandedBack = {}

local function Walk(characterId, dungeon, cell)
	local reached = dkLaunchCharacterSkill(false, "SkillWalk", 1, characterId, dungeon, cell)
	local list = WalksHandedBack[characterId] or {}
	WalksHandedBack[characterId] = list
	table.insert(list, reached)
	return reached == 1
end

-- Back to the character's post when it stands elsewhere; false when it did not get there.
local function BackToPost(characterId, walk)
	local dungeon = dkGetCurrentDungeon(characterId)
	local post = dkGetGuardCell(characterId)
	if post == 0 or dkIsOnCell(characterId, dungeon, post) then
		return true
	end
	return walk(characterId, dungeon, post)
end

-- A patrol's next cell: the centre of the zone a walk through the zones from the cell ends in,
-- or, when that is where the character stands, a cell near the given one drawn on the shared
-- generator; 0 for none.
PatrolRadius = 3
PatrolRestSeconds = 1

local function PatrolTarget(characterId, dungeon, from, steps)
	local cell = dkGetPatrolCell(characterId, from, steps)
	if cell == 0 or dkIsOnCell(characterId, dungeon, cell) then
		cell = dkGetRandomCell(dungeon, from, PatrolRadius, ECellFlag.Navigable)
	end
	return cell
end

-- The behaviours of the sample sheets, each run as the character's action with (id, parameter).
-- A worker away from its post goes back to it and waits there, still offered every order.
WorkRestSeconds = 1
WorkerReturns = {}

-- Whether the character belongs to a player's dungeon (not to the central zone or a zone).
local function OfAPlayer(characterId)
	local parent = dkGetParentDungeon(characterId)
	return parent >= 1 and parent <= dkGetNbPlayer()
end

function BehaviourWork(characterId, parameter)
	-- Starting the behaviour took the worker off its dungeon's idle workers; only a player's
	-- dungeon has them.
	if OfAPlayer(characterId) then
		dkAddAvailableWorker(characterId)
	end
	if BackToPost(characterId, WalkToCell) then
		WorkerReturns[characterId] = (WorkerReturns[characterId] or 0) + 1
	end
	LuaWait(WorkRestSeconds)
end

-- A worker runs from the enemy to a cell on the far side of it.
FleeDistance = 4
Flights = {}

function BehaviourFlee(characterId, enemyId)
	local cell = dkGetOppositeDirectionCell(characterId, enemyId, FleeDistance)
	if cell ~= 0 then
		WalkToCell(characterId, dkGetCurrentDungeon(characterId), cell)
	end
	table.insert(Flights, { characterId, enemyId, cell })
end

-- A monster guards its post: back to it, and it stands a while.
GuardRestSeconds = 1
Guards = {}

function BehaviourGuard(characterId, parameter)
	if BackToPost(characterId, Walk) then
		Guards[characterId] = (Guards[characterId] or 0) + 1
	end
	LuaWait(GuardRestSeconds)
end

-- A hero raids the dungeon: from zone to zone of it, then it stands a while.
RaidSteps = 3
RaidRestSeconds = 1
Raids = {}

function BehaviourRaid(characterId, dungeon)
	local cell = PatrolTarget(characterId, dungeon, dkGetCurrentCell(characterId), RaidSteps)
	if cell ~= 0 and Walk(characterId, dungeon, cell) then
		Raids[characterId] = (Raids[characterId] or 0) + 1
	end
	LuaWait(RaidRestSeconds)
end

-- The avatar stands by its post.
AvatarRestSeconds = 1

function BehaviourAvatarIdle(characterId, parameter)
	BackToPost(characterId, Walk)
	LuaWait(AvatarRestSeconds)
end

for _, name in ipairs({ "BehaviourWork", "BehaviourFlee", "BehaviourGuard", "BehaviourRaid", "BehaviourAvatarIdle" }) do
	_G[name .. "Cancel"] = function(characterId) end
end

-- A patrol decided on the patrol interest, from the patrol cell. Walks done by character id.
PatrolWalks = {}

local function Patrolled(characterId)
	PatrolWalks[characterId] = (PatrolWalks[characterId] or 0) + 1
end

function SkillPatrol(characterId, patrolCell, steps)
	local dungeon = dkGetCurrentDungeon(characterId)
	local cell = PatrolTarget(characterId, dungeon, patrolCell, steps)
	if cell ~= 0 and Walk(characterId, dungeon, cell) then
		Patrolled(characterId)
	end
	LuaWait(PatrolRestSeconds)
end

function SkillPatrolCancel(characterId)
end

-- A warrior's patrol as its action: a few rounds of walks to cells near its post drawn on the
-- shared generator, each followed by a rest; then its AI decides again.
WarriorPatrolRounds = 5

function WarriorPatrol(characterId)
	local dungeon = dkGetCurrentDungeon(characterId)
	local post = dkGetCurrentCell(characterId)
	for round = 1, WarriorPatrolRounds do
		local cell = dkGetRandomCell(dungeon, post, PatrolRadius, ECellFlag.Navigable)
		if cell ~= 0 then
			WalkToCell(characterId, dungeon, cell)
			Patrolled(characterId)
		end
		LuaWait(PatrolRestSeconds)
	end
end

-- A warrior sent out into the central zone, to ScoutCell, through its dungeon's gateway, where
-- it stands a while before its AI takes over. The dungeon each scout stood in when its walk
-- ended, by id.
ScoutCell = ScoutCell or 0
ScoutsBack = {}
ScoutRestSeconds = 5

function WarriorScout(characterId)
	WalkToCell(characterId, 0, ScoutCell)
	ScoutsBack[characterId] = dkGetCurrentDungeon(characterId)
	LuaWait(ScoutRestSeconds)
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
