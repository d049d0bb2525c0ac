-- The traps of the sample game. A trap set off runs its function on the victim with the trap's
-- id, the trap's dungeon and the victim's id; each strikes at the next step and ends, noting
-- what it did.

-- What the traps did, in order: { function, trap id, dungeon, victim id [, victims on it] }.
TrapRuns = {}

local function Strike(name, trap, dungeon, victim, victims)
	LuaWait()
	table.insert(TrapRuns, { name, trap, dungeon, victim, victims })
	return 0
end

-- The spikes and the flame wall play their strike and count who stands on them as they strike.
local function StrikeAll(name, animation, trap, dungeon, victim)
	dkPlayTrapAnim(trap, animation, 1.0, false, false)
	local victims = dkGetCharactersOnTrap(trap)
	return Strike(name, trap, dungeon, victim, #victims)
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
