-- A unit's attack. While both stand and the target stays within the attacker's scan range in
-- its dungeon, the attacker closes in until the target is within its reach, takes its weapon in
-- hand, plays its close-combat attack and strikes at the animation's "hit" mark, which every peer
-- reads from the same clip; the blow runs the attack script of the attacker's sheet (a hit roll,
-- a critical roll, the target's armour); a blow that lands teaches the attacker a little. It
-- then waits out its attack period. The attack ends when the target falls or gets away, or after
-- a round of blows, and the unit decides again: on the same enemy or another.

-- The blows struck (a target that fell before the mark takes none), in order: { attacker, target, seconds waited for the mark, health after,
-- whether it landed }.
AttackHits = {}
-- A unit learns from every blow it lands: the experience each gives.
BlowXP = 5
MinBlowSeconds = 0.05
-- Walks towards a target out of reach before the attacker lets it go.
AttackChases = 3
-- Blows of one attack before the attacker looks around again.
AttackRounds = 8
-- What each attack ended on, in order: { attacker, target, "fell" or "away" or "self" or "round" }.
AttackEnds = {}

local OrderFlags = ECharacterStatus.Ordered + ECharacterStatus.CombatOrdered + ECharacterStatus.Fighting

local function Stands(id)
	return dkGetHealth(id) > 0 and not dkHasFlag(id, ECharacterStatus.Dead)
end

-- Whether the target stands where the attacker may follow it.
local function WithinChase(attacker, target)
	return dkGetCurrentDungeon(attacker) == dkGetCurrentDungeon(target) and
		dkGetDistBetween(attacker, target) <= dkGetScanRange(attacker)
end

-- One walk to the cell the target stands on.
local function CloseIn(attacker, target)
	WalkToCell(attacker, dkGetCurrentDungeon(attacker), dkGetCurrentCell(target))
end

-- One blow at the mark of the attack animation; the target's health after it.
local function Blow(attacker, target)
	local attack = dkGetStringAnim(attacker, 1)
	dkPlayAnim(attacker, attack, 1, true)
	-- An animation without the mark strikes at once.
	local hit = dkGetAnnotationTime(attacker, attack, "hit")
	if not hit or hit < 0 then
		hit = 0
	end
	LuaWait(hit)
	if not (Stands(attacker) and Stands(target)) then
		return dkGetHealth(target)
	end
	local before = dkGetHealth(target)
	local health = AttackBlow(attacker, target)
	local landed = health < before
	if landed then
		dkGainXP(attacker, BlowXP)
	end
	table.insert(AttackHits, { attacker, target, hit, health, landed })
	-- The rest of the period, a step at least.
	if health > 0 then
		LuaWait(math.max(dkGetAttackSpeed(attacker) - hit, MinBlowSeconds))
	end
	return health
end

local function Ended(attacker, target, why)
	table.insert(AttackEnds, { attacker, target, why })
	dkRemoveFlag(attacker, OrderFlags)
end

function SkillAttack(characterId, targetId)
	table.insert(CharacterOrders, { "SkillAttack", characterId, targetId })
	dkEquipWeapon(characterId, "Sword", 0)
	dkSetFlag(characterId, ECharacterStatus.Fighting)
	local chases = 0
	local blows = 0
	while Stands(characterId) and Stands(targetId) do
		if not WithinChase(characterId, targetId) then
			return Ended(characterId, targetId, "away")
		end
		if blows >= AttackRounds then
			return Ended(characterId, targetId, "round")
		end
		if dkCanPerformAttack(characterId, targetId) then
			chases = 0
			blows = blows + 1
			Blow(characterId, targetId)
		elseif chases < AttackChases then
			chases = chases + 1
			CloseIn(characterId, targetId)
		else
			return Ended(characterId, targetId, "away")
		end
	end
	Ended(characterId, targetId, Stands(characterId) and "fell" or "self")
end

function SkillAttackCancel(characterId)
	dkRemoveFlag(characterId, OrderFlags)
end
