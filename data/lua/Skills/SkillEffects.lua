-- The effects of the sample skills. The game starts an effect as a coroutine of its target with
-- (source, target, value 1, value 2, value 3); a second application of the same skill from the
-- same source resumes it with (ESkillUpdate.Update, value 1, value 2, value 3), and a cancel
-- with (ESkillUpdate.Cancel). Every effect undoes its changes before it ends.

-- Waits for the given seconds (for ever without); the values the game resumed with, or nothing
-- when the time ran out.
local function WaitForUpdate(seconds)
	if seconds then
		return LuaWait(seconds)
	end
	return coroutine.yield()
end

-- Frenzy: the target's physical damage rises by value 1 percent for value 2 seconds; a refresh
-- takes the new values and starts the time again.
function EffectFrenzy(source, target, bonus, seconds)
	local slot = dkSetCombatDamageMod(EDamageType.Physical, target, bonus, -1)
	while true do
		local action, newBonus, newSeconds = WaitForUpdate(seconds)
		if action ~= ESkillUpdate.Update then
			break
		end
		bonus, seconds = newBonus, newSeconds
		dkSetCombatDamageMod(EDamageType.Physical, target, bonus, slot)
	end
	dkResetCombatDamageMod(EDamageType.Physical, target, slot)
end

-- A fallen unit's over-time entries ended with it: there is nothing left to take off.
local function HasFallen(unit)
	return dkHasFlag(unit, ECharacterStatus.Dead) or dkHasFlag(unit, ECharacterStatus.Dying)
end

-- Heal: the aura heals value 1 health a second for the ten seconds until it comes again.
local kHealSeconds = 10

function EffectHeal(source, target, perSecond)
	local slot = dkSetCombatHealDOT(target, perSecond, -1)
	while true do
		local action, newPerSecond = WaitForUpdate(kHealSeconds)
		if action ~= ESkillUpdate.Update then
			break
		end
		dkSetCombatHealDOT(target, newPerSecond, slot)
	end
	if not HasFallen(target) then
		dkResetCombatHealDOT(target, slot)
	end
end

-- Bleed: a critical hit makes the target lose value 1 health a second for value 2 seconds;
-- value 3 set keeps the wound open, else it bleeds at the next tick only.
function EffectBleed(source, target, perSecond, seconds, keepsBleeding)
	local slot = dkSetCombatDamageDOT(EDamageType.Physical, target, perSecond, keepsBleeding ~= 0, -1)
	while true do
		local action, newPerSecond, newSeconds = WaitForUpdate(seconds)
		if action ~= ESkillUpdate.Update then
			break
		end
		seconds = newSeconds
		dkSetCombatDamageDOT(EDamageType.Physical, target, newPerSecond, keepsBleeding ~= 0, slot)
	end
	if not HasFallen(target) then
		dkResetCombatDamageDOT(EDamageType.Physical, target, slot)
	end
end

-- Haste: the squad pet's permanent skill makes the target value 1 percent faster while the
-- squad holds it.
function EffectHaste(source, target, percent)
	local slot = dkSetCombatSpeedMod(target, percent, -1)
	while true do
		local action, newPercent = WaitForUpdate(nil)
		if action == ESkillUpdate.Cancel then
			break
		end
		if action == ESkillUpdate.Update then
			dkSetCombatSpeedMod(target, newPercent, slot)
		end
	end
	dkResetCombatSpeedMod(target, slot)
end

-- Stoneskin: the unit's own permanent skill; it resists value 1 more physical damage while it
-- holds the skill.
function EffectStoneskin(source, target, resistance)
	local slot = dkSetCombatResistanceMod(EDamageType.Physical, target, resistance, -1)
	while true do
		local action, newResistance = WaitForUpdate(nil)
		if action == ESkillUpdate.Cancel then
			break
		end
		if action == ESkillUpdate.Update then
			dkSetCombatResistanceMod(EDamageType.Physical, target, newResistance, slot)
		end
	end
	dkResetCombatResistanceMod(EDamageType.Physical, target, slot)
end

-- Aggression: a monster's hit makes it more aggressive at once; nothing stays.
function EffectAgressHit(source, target, amount)
	dkAdjustAgressiveness(target, amount)
end

-- Aggressiveness thresholds: at the bonus threshold the unit deals value 1 percent more physical
-- damage, at the malus threshold value 1 percent less, for the ten seconds after it crossed it.
local kAgressSeconds = 10

local function AgressDamage(target, percent)
	local slot = dkSetCombatDamageMod(EDamageType.Physical, target, percent, -1)
	while true do
		local action = WaitForUpdate(kAgressSeconds)
		if action ~= ESkillUpdate.Update then
			break
		end
	end
	dkResetCombatDamageMod(EDamageType.Physical, target, slot)
end

function EffectAgressBonus(source, target, percent)
	AgressDamage(target, percent)
end

function EffectAgressMalus(source, target, percent)
	AgressDamage(target, -percent)
end
