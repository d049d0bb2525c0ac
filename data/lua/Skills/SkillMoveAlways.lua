-- The move coroutine every character runs for its whole life, and the skill a character's death
-- starts. The game resumes them when a move or the death asks for it; until the movement
-- functions come, a character's move waits and its death only rolls its loot and is recorded.

-- Characters whose move coroutine was stopped, by id: how many times.
MoveStops = {}

function SkillMoveAlways(characterId)
	while true do
		coroutine.yield()
	end
end

function SkillMoveAlwaysCancel(characterId)
	MoveStops[characterId] = (MoveStops[characterId] or 0) + 1
end

-- The characters that started dying, in that order.
DyingCharacters = {}
-- The loot each dying character left, by id: the values of its roll, none for no loot.
DeathDrops = {}

function SkillDead(characterId)
	table.insert(DyingCharacters, characterId)
	-- The killer's side earns the unit's worth.
	dkCharacterDeathXP(characterId)
	DeathDrops[characterId] = { dkCharacterDeathDrop(characterId) }
	while true do
		coroutine.yield()
	end
end

function SkillDeadCancel(characterId)
end
