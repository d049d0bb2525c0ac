-- The dungeon lord's sample spells. The game starts a spell as a coroutine with (dungeon index,
-- caster id, mana cost after the dungeon's cards, value 1, value 2). Each cast is kept in
-- SpellCasts as { spell, dungeon, caster, cost, value 1, value 2 } in the order cast; paying the
-- mana and the effects wait for the economy's and the units' script functions.
SpellCasts = {}

local function Cast(name, dungeonIndex, casterId, cost, first, second)
	table.insert(SpellCasts, { name, dungeonIndex, casterId, cost, first, second })
	return 0
end

-- The spells and what their two values hold: Fireball, Storm, Snare and Haste the target cell
-- (Fireball and Storm a lightning, Snare a trap, Haste the units around it), Portal the dungeon
-- and cell the caster goes to, Ward nothing (the avatar is shielded for a while).
for _, name in ipairs({ "Fireball", "Storm", "Portal", "Snare", "Ward", "Haste" }) do
	_G["Cast" .. name] = function(dungeonIndex, casterId, cost, first, second)
		return Cast(name, dungeonIndex, casterId, cost, first, second)
	end
end
