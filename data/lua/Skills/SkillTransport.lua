-- The workers' transport skill. A worker given an item to carry registers as its carrier, asks
-- the item's script where to pick it up, walks there, picks it up and holds it, asks where it
-- goes, walks there and drops it off, then tells the item's script it did. Then it lets the item
-- go and is idle again.

-- Steps a worker may walk to one place before it gives the carry up.
TransportWalkSteps = 400
-- The items each worker delivered, in order: { worker, request }.
TransportsDone = {}

-- Walks to the cell of the dungeon; false when it was not reached in time.
local function WalkTo(worker, dungeon, cell)
	if dkIsOnCell(worker, dungeon, cell) then
		return true
	end
	dkRequestPath(worker, dungeon, cell)
	for step = 1, TransportWalkSteps do
		LuaWait()
		if dkIsOnCell(worker, dungeon, cell) and not dkHasMove(worker) then
			return true
		end
	end
	return false
end

local function Carry(worker, request)
	local dungeon, pickUp = dkWaitRequestResume(worker, request, ETransportAction.GetPickUpCell)
	if not (pickUp and WalkTo(worker, dungeon, pickUp)) or dkPickUpItem(worker, request) ~= 1 then
		return
	end
	dkEquipTransportItem(dungeon, request, worker, 0)
	local dropDungeon, dropCell = dkWaitRequestResume(worker, request, ETransportAction.GetDropOffCell)
	if not (dropCell and WalkTo(worker, dropDungeon, dropCell)) then
		return
	end
	dkDropOffItem(worker, request, true)
	dkWaitRequestResume(worker, request, ETransportAction.DropOff)
	table.insert(TransportsDone, { worker, request })
end

function SkillTransport(worker, request)
	if dkRegisterItemWorker(worker, request) then
		Carry(worker, request)
	end
	SkillTransportCancel(worker)
	return 0
end

-- The skill ends, or is cut short: the worker gives the item up (dropping it where it stands
-- when it still holds it) and is idle again.
function SkillTransportCancel(worker)
	dkUnregisterItemWorker(worker)
	dkAddAvailableWorker(worker)
end
