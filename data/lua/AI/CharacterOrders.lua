-- What the sample characters are told to do: the player's move order, the skills their
-- decisions start (the patrol walks in the AI's file), the command skills of their menus, the
-- defence of an attacked unit, the use of a lever, and the notices of their experience and
-- levels. Each notes what it was given and holds until the character is given something else.

-- What the characters were told, in order: { skill, first value, further values ... }.
CharacterOrders = {}
-- Experience and level notices: { notice, character id, value, already running }.
ProgressNotices = {}

local function Note(name, ...)
	table.insert(CharacterOrders, { name, ... })
end

local function Hold(name, ...)
	Note(name, ...)
	while true do
		coroutine.yield()
	end
end

-- Skills that take the character id first, and their cancels (the attack has a file of its own).
local skills = { "GoOrder", "SkillGuard", "SkillLeave", "SkillDeactivateRoom", "SkillGuardDL",
	"BehaviourDefend", "UseLever" }
for _, name in ipairs(skills) do
	_G[name] = function(characterId, ...)
		Hold(name, characterId, ...)
	end
	_G[name .. "Cancel"] = function(characterId) end
end

-- The command skills run beside the current action with (parent dungeon, character id).
for _, name in ipairs({ "GoEat", "GoDrink", "GoTrain", "GoGamble", "GoTorture", "GoPray", "GoSacrifice" }) do
	_G[name] = function(dungeon, characterId)
		Note(name, characterId, dungeon)
	end
	_G[name .. "Cancel"] = function(characterId) end
end

function DeliverNoticeGainXP(characterId, amount, running)
	table.insert(ProgressNotices, { "GainXP", characterId, amount, running })
	return 0
end

function DeliverNoticeLevelUp(characterId, level, running)
	table.insert(ProgressNotices, { "LevelUp", characterId, level, running })
	return 0
end
