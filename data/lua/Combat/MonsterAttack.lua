-- The monsters' attack. The attacker strikes its target once every attack period while both
-- stand, stay enemies and the target is within reach; each blow runs the attack script that the
-- attacker's sheet names for "Attack": a hit test, a critical test and the blow itself. A
-- critical blow cripples the target for a while.

-- A crippling blow slows the target by this percent for these seconds.
CripplePercent = 30
CrippleSeconds = 3

-- One blow of the damage type: nothing on a miss; a critical one cripples. The target's health
-- afterwards.
local function Strike(attacker, target, damageType)
	if dkTestMiss(attacker) then
		return dkGetHealth(target)
	end
	local critical = dkTestCritic(attacker)
	local health = dkApplyAttack(attacker, target, dkGetDamage(attacker, damageType), damageType, critical)
	if critical and health > 0 then
		dkApplyEffect(attacker, target, "EffectCrippled", CripplePercent, CrippleSeconds)
	end
	return health
end

function AttackDefault(attacker, target)
	return Strike(attacker, target, EDamageType.Physical)
end

function AttackClaws(attacker, target)
	return Strike(attacker, target, EDamageType.Physical)
end

-- A sword strikes with its strongest damage type.
function AttackSword(attacker, target)
	local damageType = dkGetMainDamageType(attacker)
	return Strike(attacker, target, damageType ~= 0 and damageType or EDamageType.Physical)
end

-- One blow by the attack script the attacker's sheet names for "Attack"; the target's health
-- afterwards.
function AttackBlow(attacker, target)
	local attack = _G[dkGetCombatScript(attacker, "Attack") or "AttackDefault"] or AttackDefault
	return attack(attacker, target)
end

-- The action: strikes until one of the two falls or the target is out of reach.
function SkillMonsterAttack(attacker, target)
	while dkGetHealth(attacker) > 0 and dkGetHealth(target) > 0 do
		if not dkAreEnemies(attacker, target) or not dkCanPerformAttack(attacker, target) then
			return
		end
		if AttackBlow(attacker, target) <= 0 then
			return
		end
		LuaWait(dkGetAttackSpeed(attacker))
	end
end

function SkillMonsterAttackCancel(attacker)
end

-- Crippled: the target is value 1 percent slower (its walk and its attacks) for value 2 seconds;
-- a new crippling blow takes the new values and starts the time again; told to end, or when the
-- time has run out, it takes the slowness back.
function EffectCrippled(source, target, percent, seconds)
	local slot = dkSetCombatSpeedMod(target, -percent)
	while true do
		local action, newPercent, newSeconds = LuaWait(seconds)
		if action ~= ESkillUpdate.Update then
			break
		end
		percent, seconds = newPercent, newSeconds
		dkSetCombatSpeedMod(target, -percent, slot)
	end
	dkResetCombatSpeedMod(target, slot)
end
