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

-- An AI whose thread is dropped forgets nothing here: its count stays.
function AIAvatarCancel(characterId)
end

function AIWorkerCancel(characterId)
end

function AIMonsterCancel(characterId)
end

function AIHeroCancel(characterId)
end
