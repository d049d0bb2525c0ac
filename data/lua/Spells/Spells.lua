-- The dungeon lord's sample spells. The game starts a spell as a coroutine with (dungeon index,
-- caster id, mana cost after the dungeon's cards, value 1, value 2). Each cast is kept in
-- SpellCasts as { spell, dungeon, caster, cost, value 1, value 2 } in the order cast; paying the
-- mana and the effects wait for the economy's and the units' script functions.
SpellCasts = {}

local function Cast(name, dungeonIndex, casterId, cost, first, second)
	table.insert(SpellCasts, { name, dungeonIndex, casterId, cost, first, second })
	return 0
end

-- Fireball and Storm: a lightning on the target cell.
function CastFireball(dungeonIndex, casterId, cost, cell, unused)
	return Cast("Fireball", dungeonIndex, casterId, cost, cell, unused)
end

function CastStorm(dungeonIndex, casterId, cost, cell, unused)
	return Cast("Storm", dungeonIndex, casterId, cost, cell, unused)
end

-- Portal: the caster goes to a dungeon (value 1) and cell (value 2).
function CastPortal(dungeonIndex, casterId, cost, dungeon, cell)
	return Cast("Portal", dungeonIndex, casterId, cost, dungeon, cell)
end

-- Snare: a trap on the target cell.
function CastSnare(dungeonIndex, casterId, cost, cell, unused)
	return Cast("Snare", dungeonIndex, casterId, cost, cell, unused)
end

-- Ward: the avatar is shielded for a while.
function CastWard(dungeonIndex, casterId, cost, first, second)
	return Cast("Ward", dungeonIndex, casterId, cost, first, second)
end

-- Haste: the units around the target move faster.
function CastHaste(dungeonIndex, casterId, cost, cell, unused)
	return Cast("Haste", dungeonIndex, casterId, cost, cell, unused)
end
