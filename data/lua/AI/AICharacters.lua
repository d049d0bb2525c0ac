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

-- An AI whose thread is dropped forgets nothing here: its count stays.
function AIAvatarCancel(characterId)
end

function AIWorkerCancel(characterId)
end

function AIMonsterCancel(characterId)
end

function AIHeroCancel(characterId)
end
