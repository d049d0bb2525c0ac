-- The workers' repair skill. A worker given a repair order takes it, runs the room's repair
-- gauge for the room's repair time and declares the room repaired; then it is idle again. A
-- worker that cannot take the order lets it go to the next one.
function SkillRepairRoom(worker, request)
	local dungeon = dkGetParentDungeon(worker)
	if not dkRegisterRepairWorker(worker, request) then
		SkillRepairRoomCancel(worker)
		return 0
	end
	local room = dkGetRoomFromRepairRequest(dungeon, request)
	LuaWait(dkBeginRoomRepair(dungeon, room))
	dkSetRepaired(worker, request)
	dkAddAvailableWorker(worker)
	return 0
end

-- The skill is cut short: the repair goes to another worker, and this one is idle again.
function SkillRepairRoomCancel(worker)
	dkUnregisterRepairWorker(worker)
	dkAddAvailableWorker(worker)
end
