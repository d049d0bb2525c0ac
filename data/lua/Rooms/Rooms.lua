-- The rooms' coroutines. The game starts "<script name>Room"(dungeon, room) when a room is
-- built; the room then hands it its messages, an action number first:
--   1 Activate, 2 Deactivate, 3 RegisterWorker (worker), 4 UnregisterWorker (worker),
--   5 UpdateState (up to four values), 6 Action (three values), 8 UnregisterUser (unit),
--   9 PrisonerStart (slot, prisoner).
-- Each room keeps what it was told; the rooms' own work comes with the rooms' script functions.
-- A workshop told to make a unit's armour (action 3) or weapon (action 4) upgrade queues the
-- craft of that recipe for the unit.

RoomStates = RoomStates or {}

local function RoomKey(dungeon, room)
	return dungeon * 65536 + room
end

-- What a room's coroutine does with one message.
local function Answer(state, action, a, b, c, d)
	if action == 1 then
		state.active = true
	elseif action == 2 then
		state.active = false
	elseif action == 3 then
		state.worker = a
	elseif action == 4 then
		state.worker = 0
	elseif action == 5 then
		state.values = { a, b, c, d }
	elseif action == 6 then
		state.lastAction = { a, b, c }
	elseif action == 8 then
		state.users[a] = nil
	elseif action == 9 then
		state.prisoners[a] = b
	end
	state.messages = state.messages + 1
end

-- The loop every room runs: it keeps what it read of the general configuration (tuning), waits
-- for its next message and answers it, for ever; onAction, when given, hears the room's actions too.
function RunRoom(dungeon, room, tuning, onAction)
	local state = { dungeon = dungeon, room = room, active = false, worker = 0, users = {}, prisoners = {},
		messages = 0, crafts = {}, tuning = tuning or {} }
	RoomStates[RoomKey(dungeon, room)] = state
	while true do
		local action, a, b, c, d = coroutine.yield()
		Answer(state, action, a, b, c, d)
		if action == 6 and onAction then
			onAction(state, a, b, c)
		end
	end
end

-- The room is gone: it forgets what it kept.
function EndRoom(room)
	for key, _ in pairs(RoomStates) do
		if key % 65536 == room then
			RoomStates[key] = nil
		end
	end
end

-- A scenario that wants to hear of a hall built names OnHallBuilt(dungeon, room).
function HallRoom(dungeon, room)
	if OnHallBuilt then
		OnHallBuilt(dungeon, room)
	end
	return RunRoom(dungeon, room)
end
function KitchenRoom(dungeon, room)
	return RunRoom(dungeon, room, { mushPerMeal = dkGetMushPerMeal(), hpPerMeal = dkGetHPPerMeal(),
		eatGain = dkGetEatGainAggress() })
end
function TrainingRoom(dungeon, room)
	return RunRoom(dungeon, room, { trainingTime = dkGetConfigTrainingTime(), trainingXP = dkGetTrainingXP(),
		trainLoss = dkGetTrainLossAggress() })
end
function PrisonRoom(dungeon, room)
	return RunRoom(dungeon, room, { prisonerTime = dkGetConfigPrisonerTime(),
		drop = dkGetConfigPrisonerDropQty(dungeon), shockLoss = dkGetShockLossAggress(dungeon),
		trainAggress = dkGetPrisonerTrainAggress() })
end
function StockroomRoom(dungeon, room) return RunRoom(dungeon, room) end
function TreasuryRoom(dungeon, room) return RunRoom(dungeon, room) end
-- An upgrade order: its craft (kind 3 armour, 4 weapon) for the unit, kept as
-- { kind, recipe, unit, queued } in the order given.
local function OrderUpgrade(state, kind, recipe, unit)
	if kind ~= 3 and kind ~= 4 then
		return
	end
	local queued = dkAddCraft(state.dungeon, state.room, kind, recipe, unit)
	table.insert(state.crafts, { kind, recipe, unit, queued })
end

function WorkshopRoom(dungeon, room) return RunRoom(dungeon, room, nil, OrderUpgrade) end
function BreweryRoom(dungeon, room) return RunRoom(dungeon, room) end
function GatewayRoom(dungeon, room) return RunRoom(dungeon, room) end

function HallRoomCancel(room) EndRoom(room) end
function KitchenRoomCancel(room) EndRoom(room) end
function TrainingRoomCancel(room) EndRoom(room) end
function PrisonRoomCancel(room) EndRoom(room) end
function StockroomRoomCancel(room) EndRoom(room) end
function TreasuryRoomCancel(room) EndRoom(room) end
function WorkshopRoomCancel(room) EndRoom(room) end
function BreweryRoomCancel(room) EndRoom(room) end
function GatewayRoomCancel(room) EndRoom(room) end

-- A worker called to a room (command 14): it registers as the room's worker; a worker the
-- room does not take is idle again.
function RoomWorkRegister(worker, room)
	if not dkRegisterRoomWorker(worker, room) then
		dkAddAvailableWorker(worker)
	end
	return 0
end

function RoomWorkRegisterCancel(worker)
	dkAddAvailableWorker(worker)
end
