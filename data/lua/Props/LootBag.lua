-- The loot bag: an item lying in a player dungeon that a worker carries to the dungeon's drop-off
-- place, where the Material it holds is stored. The bag's script answers the carrier's questions
-- and keeps lying there until it is taken, however long that is.

-- Seconds the bag lies before it would expire; it lies again as long whenever they run out.
LootBagLifeSeconds = 600
-- Each bag by request id: { dungeon, material, heard = the actions it heard, in order }.
LootBags = {}
-- The bags delivered, in order: { dungeon, request, material, worker }.
LootBagsStored = {}

local function Answer(requestId, bag, action, worker, dungeon, cell, other)
	table.insert(bag.heard, action)
	if action == ETransportAction.IsAvailable then
		dkSetRequestAvailability(bag.dungeon, requestId, true)
	elseif action == ETransportAction.GetPickUpCell then
		-- (dungeon, item cell, pick-up cell): the carrier stands on the pick-up cell.
		dkResumeCharacterCoroutine(worker, dungeon, other)
	elseif action == ETransportAction.GetDropOffCell then
		-- (drop-off dungeon, drop-off cell, target).
		dkResumeCharacterCoroutine(worker, dungeon, cell)
	elseif action == ETransportAction.DropOff then
		dkStoreItem(bag.dungeon, EItemType.Material, bag.material, false)
		dkSetTransportState(bag.dungeon, requestId, ETransportState.DroppedOff)
		table.insert(LootBagsStored, { bag.dungeon, requestId, bag.material, worker })
		dkResumeCharacterCoroutine(worker, 1)
	elseif action == ETransportAction.TimerExpired then
		dkSetTransportLifeTime(bag.dungeon, requestId, LootBagLifeSeconds)
	end
end

function LootBag(requestId, kind, material, dungeonIndex)
	local bag = { dungeon = dungeonIndex, material = material, heard = {} }
	LootBags[requestId] = bag
	dkSetTransportLifeTime(dungeonIndex, requestId, LootBagLifeSeconds)
	while true do
		Answer(requestId, bag, coroutine.yield())
	end
end

function LootBagCancel(requestId)
end
