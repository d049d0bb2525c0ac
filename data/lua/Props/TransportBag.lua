-- A bag of loot lying in a dungeon as a transport order. No worker carries loot yet, so it is
-- never offered; it counts how often its dungeon asked whether it is, until its life runs out.

function TransportBag(id, dungeon)
	-- Questions heard per order id. Made at the first order, not when the script loads: a table
	-- that exists at start-up is saved as a permanent, without its entries.
	BagQuestions = BagQuestions or {}
	BagQuestions[id] = 0
	while true do
		local action = coroutine.yield()
		if action == 0 then
			BagQuestions[id] = BagQuestions[id] + 1
		end
	end
end

function TransportBagCancel()
end
