-- The script of the sample scenario "SmallDungeon.scenario": the functions the game world calls
-- while the scenario loads and plays.

-- Which dungeon styles play, as the world found them before play starts.
ScenarioStyles = { dark = false, undead = false }

-- The world asks for the animations of the styles that play (style 0, style 1).
function AnimPreload(hasStyle0, hasStyle1)
	ScenarioStyles.dark = hasStyle0
	ScenarioStyles.undead = hasStyle1
	return 0
end

-- Dungeons started so far, by index, in the order they started.
StartedDungeons = {}

-- Each player dungeon starts when play starts.
function StartDungeon(dungeonIndex)
	table.insert(StartedDungeons, dungeonIndex)
	return 0
end

-- A raid zone whose raid names no start function of its own.
function Raid(dungeonIndex)
	return 0
end

-- The raid of the world map's ruins.
function RaidRuins(dungeonIndex)
	return Raid(dungeonIndex)
end

-- The full cut scene in the crypt, started by the world at the end of a step.
function CryptScene()
	return 0
end
