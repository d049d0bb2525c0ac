-- A monster's attack: it takes its sword in hand, plays its close-combat attack and strikes at the
-- animation's "hit" mark, which every peer reads from the same clip. Then it stands with its target
-- until it is told something else.

-- The blows struck, in order: { attacker, target, seconds waited for the mark }.
AttackHits = {}

function SkillAttack(characterId, targetId)
	table.insert(CharacterOrders, { "SkillAttack", characterId, targetId })
	dkEquipWeapon(characterId, "Sword", 0)
	local attack = dkGetStringAnim(characterId, 1)
	dkPlayAnim(characterId, attack, 1, true)
	local hit = dkGetAnnotationTime(characterId, attack, "hit")
	LuaWait(hit)
	table.insert(AttackHits, { characterId, targetId, hit })
	while true do
		coroutine.yield()
	end
end

function SkillAttackCancel(characterId)
end
