-- The rooms' coroutines. The game starts "<script name>Room"(dungeon, room) when a room is
-- built; the room then hands it its messages, an action number first:
--   1 Activate, 2 Deactivate, 3 RegisterWorker (worker), 4 UnregisterWorker (worker),
--   5 UpdateState (up to four values), 6 Action (three values), 7 RegisterUser (unit),
--   8 UnregisterUser (unit), 9 PrisonerStart (slot, prisoner).
-- Each room keeps what it was told. A room that gets a worker stops asking for one and takes
-- it among its users while it works; the worker let go leaves its user's place, which the room
-- hears at its next update. The worker called to a room runs the room's work skill
-- ("<script name>Work"): it works the room's Work place, plays the prop there and fills the
-- room's gauge shift by shift, then goes back to being idle.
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
		dkSetRoomWorking(state.dungeon, state.room)
		if dkGetRoomUserId(state.dungeon, state.room, a) < 0 then
			local place = dkRegisterRoomUser(state.dungeon, state.room, a)
			if place >= 0 then
				state.users[a] = place
			end
		end
	elseif action == 4 then
		state.worker = 0
		if state.users[a] then
			dkUnregisterRoomUser(a)
		end
	elseif action == 5 then
		state.values = { a, b, c, d }
	elseif action == 6 then
		state.lastAction = { a, b, c }
	elseif action == 7 then
		state.users[a] = dkGetRoomUserId(state.dungeon, state.room, a)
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

function HallRoom(dungeon, room) return RunRoom(dungeon, room) end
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

-- A worker called to a room (command 14): it registers as the room's worker and runs the
-- room's work skill; a worker the room does not take is idle again.
function RoomWorkRegister(worker, room)
	if not dkRegisterRoomWorker(worker, room) then
		dkAddAvailableWorker(worker)
		return 0
	end
	local work = _G[dkGetRoomSkillWork(dkGetParentDungeon(worker), room)]
	if work then
		return work(worker, room)
	end
	return 0
end

function RoomWorkRegisterCancel(worker)
	dkUnregisterRoomWorker(worker)
	dkAddAvailableWorker(worker)
end

-- The interest kind of the places where a room is worked, and the prop animation played there.
InterestWork = 4
WorkAnim = "work"
-- How often each room is worked before its worker goes: shifts of the prop animation's length,
-- at least a second each.
WorkShifts = { Kitchen = 3, Prison = 2, Workshop = 3, Brewery = 3, Treasury = 2, Stockroom = 2 }
-- What each worker's shifts left, by worker id: { room, work cell, gauge values shown }.
WorkLog = WorkLog or {}

-- The work skill every room shares: its Work place, a prop animation and the gauge for each shift.
function WorkRoomShifts(worker, room, shifts)
	local dungeon = dkGetParentDungeon(worker)
	local cell = dkGetInterestCell(dungeon, room, InterestWork, 0)
	local log = { room = room, cell = cell, gauge = {} }
	WorkLog[worker] = log
	for shift = 1, shifts do
		local length = dkRoomPlayPropAnim(dungeon, room, InterestWork, 0, WorkAnim, 1, false)
		local gauge = shift / shifts
		dkSetGaugeValue(dungeon, room, gauge)
		table.insert(log.gauge, gauge)
		LuaWait(math.max(length, 1))
	end
	dkUnregisterRoomWorker(worker)
	dkAddAvailableWorker(worker)
	return 0
end

for name, shifts in pairs(WorkShifts) do
	_G[name .. "Work"] = function(worker, room) return WorkRoomShifts(worker, room, shifts) end
	_G[name .. "WorkCancel"] = RoomWorkRegisterCancel
end
