-- The rooms' coroutines. The game starts "<script name>Room"(dungeon, room) when a room is
-- built; the room then hands it its messages, an action number first:
--   1 Activate, 2 Deactivate, 3 RegisterWorker (worker), 4 UnregisterWorker (worker),
--   5 UpdateState (up to four values), 6 Action (three values), 8 UnregisterUser (unit),
--   9 PrisonerStart (slot, prisoner).
-- Each room keeps what it was told; the rooms' own work comes with the rooms' script functions.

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

-- The loop every room runs: it waits for its next message and answers it, for ever.
function RunRoom(dungeon, room)
	local state = { active = false, worker = 0, users = {}, prisoners = {}, messages = 0 }
	RoomStates[RoomKey(dungeon, room)] = state
	while true do
		local action, a, b, c, d = coroutine.yield()
		Answer(state, action, a, b, c, d)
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
function KitchenRoom(dungeon, room) return RunRoom(dungeon, room) end
function TrainingRoom(dungeon, room) return RunRoom(dungeon, room) end
function PrisonRoom(dungeon, room) return RunRoom(dungeon, room) end
function StockroomRoom(dungeon, room) return RunRoom(dungeon, room) end
function TreasuryRoom(dungeon, room) return RunRoom(dungeon, room) end
function WorkshopRoom(dungeon, room) return RunRoom(dungeon, room) end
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
