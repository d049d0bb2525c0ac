-- The workers' build skill. A worker given a build order takes it and, at each update, walks to
-- where it stands for the next round of cells and digs them; for a room it counts the room's
-- build time down; once the cells are dug and the time is up it builds the room, sounds it done
-- on the room's cell (heard by the player who sees the dungeon) and tells the scenario's
-- OnRoomBuilt, when it has one. Then it lets the order go and is idle again. What a hall's dig
-- finds is noted.

BuildDoneSound = "build_done"
-- A room's first Activation point is the cell it sounds on; a room without one sounds where the
-- last dig was.
local InterestActivation = 0

local function SoundBuilt(dungeon, room, lastCell)
	local cell = dkGetInterestCell(dungeon, room, InterestActivation, 0)
	dkPlay3DSoundCell(BuildDoneSound, dungeon, cell ~= 0 and cell or lastCell)
end

-- The finds of the digs, in order: { worker, item, amount }.
DigDrops = {}

-- Where the worker stood for each dig round, in order: { worker, standing cell, whether it stood
-- there when it dug }.
DigStands = {}

-- A round hands out the cell to stand on first, then the cells to dig; the worker walks there.
local function WalkToStand(worker, dungeon, cells)
	if #cells < 2 then
		return
	end
	local stand = cells[1]
	WalkToCell(worker, dungeon, stand)
	table.insert(DigStands, { worker, stand, dkIsOnCell(worker, dungeon, stand) })
end

function SkillBuild(worker, request)
	local dungeon = dkGetParentDungeon(worker)
	if dkRegisterWorker(worker, request) then
		local isRoom = dkGetRoomTypeByRequestId(dungeon, request) ~= 0
		while dkIsValidRequest(worker, request) do
			local cells = dkGetNextCellToDig(worker, request)
			WalkToStand(worker, dungeon, cells)
			local item, amount = dkDig(worker, request)
			if item then
				table.insert(DigDrops, { worker, item, amount })
			end
			-- The dig's animation is drawn alike on every peer; the worker waits until it ends.
			local duration = dkPlayAnim(worker, dkGetStringAnim(worker, 3), 1, false)
			if isRoom then
				local left = dkGetUpdateBuildTime(dungeon, request)
				-- Every cell dug: the order hands out its end cell alone.
				local dug = #cells == 1 and cells[1] == dkGetRequestEndCell(worker, request)
				if dug and left <= 0 then
					local room = dkBuildRoom(dungeon, request)
					if room ~= 0 then
						SoundBuilt(dungeon, room, cells[1])
					end
					if room ~= 0 and OnRoomBuilt then
						OnRoomBuilt(dungeon, room)
					end
					break
				end
			end
			if duration > 0 then
				LuaWait(duration)
			else
				LuaWait()
			end
		end
	end
	SkillBuildCancel(worker)
	return 0
end

-- The skill ends, or is cut short: the worker lets its orders go and is idle again. What it dug
-- may open the way to orders that waited for it: every order of its dungeon is offered again.
function SkillBuildCancel(worker)
	dkUnregisterWorker(worker)
	dkSetAllTempUnavailable(dkGetParentDungeon(worker), false)
	dkAddAvailableWorker(worker)
end
