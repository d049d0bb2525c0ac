-- The traps of the sample game. A trap set off runs its function on the victim with the trap's
-- id, the trap's dungeon and the victim's id (the game has applied the skills of the trap's sheet
-- to the victim already); each strikes at the next step, dealing its damage, and ends, noting
-- what it did.

-- What the traps did, in order: { function, trap id, dungeon, victim id [, victims on it] }.
TrapRuns = {}
-- The physical damage of each trap's strike.
TrapDamage = { TrapSpikes = 30, TrapFlameWall = 45, TrapDoubleWall = 35, TrapSnare = 10 }

local function Hit(name, victim)
	if dkGetHealth(victim) > 0 then
		dkSpellAttack(0, EDamageType.Physical, TrapDamage[name], victim)
	end
end

local function Strike(name, trap, dungeon, victim)
	LuaWait()
	Hit(name, victim)
	table.insert(TrapRuns, { name, trap, dungeon, victim })
	return 0
end

-- The spikes and the flame wall play their strike and hit everyone who stood on them when they
-- went off.
local function StrikeAll(name, animation, trap, dungeon, victim)
	dkPlayTrapAnim(trap, animation, 1.0, false, false)
	local victims = dkGetCharactersOnTrap(trap)
	LuaWait()
	for _, id in ipairs(victims) do
		Hit(name, id)
	end
	table.insert(TrapRuns, { name, trap, dungeon, victim, #victims })
	return 0
end

function TrapSpikes(trap, dungeon, victim)
	return StrikeAll("TrapSpikes", "strike", trap, dungeon, victim)
end

function TrapFlameWall(trap, dungeon, victim)
	return StrikeAll("TrapFlameWall", "burn", trap, dungeon, victim)
end

function TrapDoubleWall(trap, dungeon, victim)
	return Strike("TrapDoubleWall", trap, dungeon, victim)
end

function TrapSnare(trap, dungeon, victim)
	return Strike("TrapSnare", trap, dungeon, victim)
end
