-- The sample cards. An unlocked card (or a tree's starting card) starts its function as a
-- coroutine of the dungeon with the dungeon index. Each card played is kept in CardsPlayed as
-- { card, dungeon, card modifier, amount } in the order played; the card's change of the
-- dungeon's card modifiers waits for the economy's script functions.
CardsPlayed = {}

local function Play(name, dungeonIndex, modifier, amount)
	table.insert(CardsPlayed, { name, dungeonIndex, modifier, amount })
	return 0
end

-- Riches: more card drops (MoreCardDrops 11).
function CardRiches(dungeonIndex)
	return Play("Riches", dungeonIndex, 11, 10)
end

-- Mastery: spells cost less (SpellCostLess 13).
function CardMastery(dungeonIndex)
	return Play("Mastery", dungeonIndex, 13, 20)
end

-- Doom: lightnings cool down faster (LightningLessCooldown 29).
function CardDoom(dungeonIndex)
	return Play("Doom", dungeonIndex, 29, 50)
end
