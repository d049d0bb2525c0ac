-- The traps of the sample game. A trap set off runs its function on the victim with the trap's
-- id, the trap's dungeon and the victim's id; each strikes at the next step and ends. Until the
-- trap functions come, each only notes what it did.

-- What the traps did, in order: { function, trap id, dungeon, victim id }.
TrapRuns = {}

local function Strike(name, trap, dungeon, victim)
	LuaWait()
	table.insert(TrapRuns, { name, trap, dungeon, victim })
	return 0
end

function TrapSpikes(trap, dungeon, victim)
	return Strike("TrapSpikes", trap, dungeon, victim)
end

function TrapFlameWall(trap, dungeon, victim)
	return Strike("TrapFlameWall", trap, dungeon, victim)
end

function TrapDoubleWall(trap, dungeon, victim)
	return Strike("TrapDoubleWall", trap, dungeon, victim)
end

function TrapSnare(trap, dungeon, victim)
	return Strike("TrapSnare", trap, dungeon, victim)
end
