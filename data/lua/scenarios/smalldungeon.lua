-- The script of the sample scenario "SmallDungeon.scenario": the functions the game world calls
-- while the scenario loads and plays.

-- The sheet of the workers each player dungeon starts with.
WorkerSheet = "Imp"

-- Which dungeon styles play, as the world found them before play starts.
ScenarioStyles = { dark = false, undead = false }

-- The world asks for the animations of the styles that play (style 0, style 1).
function AnimPreload(hasStyle0, hasStyle1)
	ScenarioStyles.dark = hasStyle0
	ScenarioStyles.undead = hasStyle1
	return 0
end

-- Dungeons started so far, by index, in the order they started.
StartedDungeons = {}

-- What each player dungeon starts with: one storehouse and the Material it holds, enough for the
-- kitchen it orders and one more paid room (Material is item type 5), mana, tech points (not
-- counted as earned), the rooms of its starting package, the recipe of its workers and a healing
-- potion. The economy's script functions come with the rest of the game's script functions; on a
-- host without them a dungeon starts empty.
StartingStorehouses = 1
StartingMaterial = 300
ItemMaterial = 5
StartingMana = 200
StartingTechPoints = 10
StartingPackage = "StartRooms"
PackageRooms = 1
RecipeCharacter = 2
StartingPotion = "heal"

local function GiveStartingStock(dungeonIndex)
	if not (dkAlterStorehouses and dkStoreItem) then
		return
	end
	dkAlterStorehouses(dungeonIndex, StartingStorehouses)
	dkStoreItem(dungeonIndex, ItemMaterial, StartingMaterial, false)
	dkAlterMana(dungeonIndex, StartingMana)
	dkAlterTechPoints(dungeonIndex, StartingTechPoints, false, 0)
	dkUnlockPackage(dungeonIndex, PackageRooms, StartingPackage)
	dkAllowCraft(dungeonIndex, RecipeCharacter, WorkerSheet)
	dkAddPotion(dungeonIndex, StartingPotion)
end

-- Where each player dungeon's workers start, on the first open cell of its level, and where its
-- kitchen goes: a placement whose gateway opens on rock, so that the kitchen's order comes with
-- a vestibule for the workers to dig. Dungeons 3 and 4 stand on the ground of 1 and 2.
-- Beside the workers stand the dungeon's spikes trap and its flag.
-- Its squad of warriors forms around the squad cell, its loot bag lies on the bag cell and goes to
-- the drop-off cell.
DungeonSites = {
	[1] = { workers = 330, kitchen = 724, kitchenAngle = 90, trap = 332, flag = 334, squad = 400, bag = 530, dropOff = 460 },
	[2] = { workers = 264, kitchen = 649, kitchenAngle = 0, trap = 266, flag = 268, squad = 334, bag = 464, dropOff = 394 },
	[3] = { workers = 330, kitchen = 724, kitchenAngle = 90, trap = 332, flag = 334, squad = 400, bag = 530, dropOff = 460 },
	[4] = { workers = 264, kitchen = 649, kitchenAngle = 0, trap = 266, flag = 268, squad = 334, bag = 464, dropOff = 394 },
}
StartingWorkers = 2
-- The kitchen is paid on its order, from the starting Material.
local KitchenSheet = "kitchen"

-- The workers each player dungeon started with, by dungeon index, in the order they came.
StartingWorkerIds = {}

local function GiveStartingWorkers(dungeonIndex, site)
	local ids = {}
	for i = 1, StartingWorkers do
		local id = dkSpawn(WorkerSheet, dungeonIndex, dungeonIndex, site.workers)
		if id ~= -1 then
			dkAddAvailableWorker(id)
			table.insert(ids, id)
		end
	end
	StartingWorkerIds[dungeonIndex] = ids
end

-- Each player dungeon's squad of warriors, formed at its start: { squad, warriors }, by dungeon
-- index.
SquadSheet = "Warrior"
-- A host may set the counts before the scenario loads (0: no squad, no bag).
SquadWarriors = SquadWarriors or 2
StartingSquads = {}

-- Whether the cell lies on the dungeon's ground (a dungeon that stands on no level has less).
local function OnGround(dungeonIndex, cell)
	local width, height = dkGetDungeonDim(dungeonIndex)
	return cell < width * height
end

local function FormStartingSquad(dungeonIndex, site)
	if SquadWarriors < 1 or not OnGround(dungeonIndex, site.squad) then
		return
	end
	local squad = dkCreateSquad(dungeonIndex)
	if squad < 0 then
		return
	end
	local warriors = {}
	for i = 1, SquadWarriors do
		local id = dkSpawn(SquadSheet, dungeonIndex, dungeonIndex, site.squad)
		if id ~= -1 then
			dkSetCharacterSquad(id, squad)
			table.insert(warriors, id)
		end
	end
	dkSetSquadFormationCell(squad, dungeonIndex, site.squad)
	StartingSquads[dungeonIndex] = { squad = squad, warriors = warriors }
end

-- Each player dungeon's loot bag, by dungeon index: its transport request, which a worker carries
-- to the drop-off cell, where its Material is stored.
LootBagMaterial = LootBagMaterial or 50
StartingBags = {}

local function PlaceLootBag(dungeonIndex, site)
	if LootBagMaterial < 1 or not (OnGround(dungeonIndex, site.bag) and OnGround(dungeonIndex, site.dropOff)) then
		return
	end
	local dungeon, request = dkCreateTransportRequest("LootBag", dungeonIndex, site.bag, 0, ItemMaterial, LootBagMaterial)
	if not request then
		return
	end
	dkSetDropOffCell(request, dungeonIndex, site.dropOff)
	StartingBags[dungeonIndex] = request
end

-- Each player dungeon's warrior on watch, which patrols its hall from its post on the patrol
-- interest, and the first dungeon's scout, sent to ScoutCell of the central zone through the
-- gateway its dungeon opens there first: { patrol, scout, gateway }, by dungeon index. A host
-- may turn the watch off before the scenario loads.
WatchWarriors = WatchWarriors ~= false
WatchSheet = "Warrior"
WatchPosts = { [1] = 464, [2] = 398, [3] = 464, [4] = 398 }
ScoutFrom = 1
-- A cell of the central zone before the west gateway.
ScoutCell = 2058
-- The middle cell of the dungeon's gateway, in the rock west of its hall's lower half; units
-- cross on its activation spot, the hall cell in front of it.
ScoutGateways = { [1] = 488, [2] = 454, [3] = 488, [4] = 454 }
local GatewaySheet = "gateway"
StartingWatch = {}

local function SendScout(dungeonIndex, post, watch)
	local gateway = ScoutGateways[dungeonIndex]
	if not gateway or not OnGround(dungeonIndex, gateway) then
		return
	end
	watch.gateway = dkAddRoomBuildRequest(GatewaySheet, dungeonIndex, gateway, 0, true)
	watch.scout = dkSpawn(WatchSheet, dungeonIndex, dungeonIndex, post, 0, "WarriorScout")
end

local function PostWatch(dungeonIndex)
	local post = WatchPosts[dungeonIndex]
	if not WatchWarriors or not post or not OnGround(dungeonIndex, post) then
		return
	end
	local watch = {}
	watch.patrol = dkSpawn(WatchSheet, dungeonIndex, dungeonIndex, post)
	if watch.patrol ~= -1 then
		dkAddInterest(watch.patrol, EInterest.Patrol)
	end
	if dungeonIndex == ScoutFrom then
		SendScout(dungeonIndex, post, watch)
	end
	StartingWatch[dungeonIndex] = watch
end

-- What each player dungeon was given to stand on its ground, by dungeon index: its trap and
-- flag from the start, and its hero ladder once a room stands and a wall has a free place
-- ({ trap, flag, ladder, ladderCell, ladderAngle }; no ladder while none was found).
StartingProps = {}
StartingTrap = "spikes"
StartingFlag = "KOTHFlag"
LadderProp = "HeroLadder"

local function PlaceStartingProps(dungeonIndex, site)
	local trap = dkCreateTrap(dungeonIndex, dungeonIndex, StartingTrap, site.trap, 0)
	if trap ~= 0 then
		dkActivateTrap(trap)
	end
	local flag = dkCreateProp(StartingFlag, dungeonIndex, site.flag, 0)
	StartingProps[dungeonIndex] = { trap = trap, flag = flag }
end

-- A room stands: until the dungeon has its hero ladder, one goes on the free wall place the
-- search finds from its entrance hall (none while the dungeon has no entrance, or its only rooms
-- are its entrance, treasure and gateways).
local RoomEntrance = 14

local function PlaceLadder(dungeonIndex)
	local placed = StartingProps[dungeonIndex]
	if not placed or placed.ladder or dkGetRoomIdByType(dungeonIndex, RoomEntrance) == -1 then
		return
	end
	local cell, angle = dkGetNewLadderPos(dungeonIndex)
	if angle < 0 then
		return
	end
	local ladder = dkCreateProp(LadderProp, dungeonIndex, cell, angle)
	if ladder ~= 0 then
		dkAddLadder(dungeonIndex, ladder)
		placed.ladder, placed.ladderCell, placed.ladderAngle = ladder, cell, angle
	end
end

-- Player dungeons whose start script went on after its first step, in that order.
ResumedDungeons = {}

-- After its first step the first player dungeon waits for a word from each other player
-- dungeon, which hands it its index and how many workers it started with, through the
-- scripts' notice; it waits at most this long for each.
StartNotice = 21
StartNoticeSeconds = 10
StartWords = {}

-- After its first step each player dungeon's first worker holds the dungeon's pet, a bat of
-- the scenario made on the workers' cell. The pets by dungeon index.
ScenarioPetSheet = "Bat.squadpet"
ScenarioPets = {}

local function GiveScenarioPet(dungeonIndex, site)
	if not (site and dkCreateScenarioPet) then
		return
	end
	local pet = dkCreateScenarioPet(ScenarioPetSheet, dungeonIndex, site.workers)
	local worker = (StartingWorkerIds[dungeonIndex] or {})[1]
	if pet ~= 0 and worker then
		dkAttachPet(pet, worker)
	end
	ScenarioPets[dungeonIndex] = pet
end

-- Each player dungeon's lord, its avatar, stands on its cell from the start, away from the
-- workers' ways; the avatars by dungeon index. A host may turn them off before the scenario loads.
AvatarSheet = "Avatar"
AvatarCells = { [1] = 372, [2] = 306, [3] = 372, [4] = 306 }
StartWithAvatar = StartWithAvatar ~= false
StartingAvatars = {}

local function GiveAvatar(dungeonIndex)
	local cell = AvatarCells[dungeonIndex]
	if not StartWithAvatar or not cell or not OnGround(dungeonIndex, cell) then
		return
	end
	local avatar = dkSpawn(AvatarSheet, dungeonIndex, dungeonIndex, cell)
	if avatar ~= -1 then
		dkSetDungeonAvatar(dungeonIndex, avatar)
		StartingAvatars[dungeonIndex] = avatar
	end
end

-- The dungeon's avatar, when it has one, greets its player.
WelcomeVoice = "voice_welcome"

local function GreetAvatar(dungeonIndex)
	local avatar = dkGetAvatar(dungeonIndex)
	if avatar ~= 0 then
		dkPlay3DVoice(WelcomeVoice, avatar)
	end
end

local function ExchangeStartWords(dungeonIndex)
	if dungeonIndex ~= 1 then
		dkDeliverNotice(StartNotice, dungeonIndex, #(StartingWorkerIds[dungeonIndex] or {}))
		return
	end
	dkRegisterNotice(StartNotice)
	for i = 2, dkGetNbPlayer() do
		local from, workers = dkWaitForNotice(StartNoticeSeconds)
		if from then
			table.insert(StartWords, { from, workers })
		end
	end
	dkUnregisterNotice(StartNotice)
end

-- A hero squad of the central zone raids each player dungeon: some time into the match its
-- archers come out by the dungeon's watch post and stay, raiding the dungeon and fighting its
-- units, until they fall. The raid of each dungeon by index: { squad, heroes }. A host may
-- change the times or turn the raids off before the scenario loads.
HeroRaidsOn = HeroRaidsOn ~= false
HeroRaidSheet = "Archer"
HeroRaiders = 3
HeroRaidSeconds = HeroRaidSeconds or { [1] = 70, [2] = 100, [3] = 130, [4] = 160 }
HeroRaidSpread = 2
HeroRaids = {}

function HeroRaid(dungeonIndex)
	LuaWait(HeroRaidSeconds[dungeonIndex] or HeroRaidSeconds[1])
	local post = WatchPosts[dungeonIndex]
	if not post or not OnGround(dungeonIndex, post) then
		return 0
	end
	-- The heroes belong to the central zone: every player's units are their enemies.
	local squad = dkCreateSquad(0)
	local heroes = {}
	for i = 1, HeroRaiders do
		local cell = dkGetRandomCell(dungeonIndex, post, HeroRaidSpread, ECellFlag.Navigable)
		local id = dkSpawn(HeroRaidSheet, 0, dungeonIndex, cell ~= 0 and cell or post)
		if id ~= -1 then
			dkSetCharacterSquad(id, squad)
			table.insert(heroes, id)
		end
	end
	dkSetSquadFormationCell(squad, dungeonIndex, post)
	dkSetDefaultSquadAction(squad, "SquadRaid", false)
	dkSquadEnterDungeon(dungeonIndex, squad)
	HeroRaids[dungeonIndex] = { squad = squad, heroes = heroes }
	return 0
end

-- Each player dungeon starts when play starts: its stock, its workers, the order of its
-- kitchen, its squad, its loot bag and its avatar; after its first step its avatar greets its
-- player, and its hero raid is on its way. The script runs under the dungeon's root coroutine:
-- it waits for the next step, where the game resumes it, and then goes on.
function StartDungeon(dungeonIndex)
	table.insert(StartedDungeons, dungeonIndex)
	GiveStartingStock(dungeonIndex)
	local site = DungeonSites[dungeonIndex]
	if site then
		GiveStartingWorkers(dungeonIndex, site)
		PlaceStartingProps(dungeonIndex, site)
		dkAddRoomBuildRequest(KitchenSheet, dungeonIndex, site.kitchen, site.kitchenAngle, false)
		FormStartingSquad(dungeonIndex, site)
		PlaceLootBag(dungeonIndex, site)
		PostWatch(dungeonIndex)
	end
	GiveAvatar(dungeonIndex)
	coroutine.yield()
	table.insert(ResumedDungeons, dungeonIndex)
	GiveScenarioPet(dungeonIndex, site)
	GreetAvatar(dungeonIndex)
	local welcome = ScenarioStoryOn and dkStartNewThread("DungeonWelcome", dungeonIndex) or -1
	local raid = HeroRaidsOn and dkStartNewThread("HeroRaid", dungeonIndex) or -1
	ExchangeStartWords(dungeonIndex)
	-- A thread lives as long as the script that started it.
	while (welcome >= 0 and dkIsThreadAlive(welcome)) or (raid >= 0 and dkIsThreadAlive(raid)) do
		LuaWait()
	end
	return 0
end

-- The central zone starts the scenario when play starts (dungeon index 0). Every player sees
-- the crypt's ground, gets the main quest with its objective and a line per player, hears the
-- crypt keeper until the dialog ends or is skipped, and clicks where the story goes on; then
-- the crypt's full cut scene plays.
ScenarioStarted = false
ScenarioPlayers = 2
-- The fog-of-war point of each player, by player dungeon, on this cell of the central zone.
ScenarioFogCell = 2080
ScenarioFogRadius = 1500
ScenarioFogPoints = nil
ScenarioMainQuest = -1
ScenarioObjective = -1
-- What the click answered: (dungeon clicked, cell, order kind, extra).
ClickAnswer = nil
DialogDone = false
CryptEntered = 0
CryptDone = false

-- The world map as the scenario sets it: the crypt raid's point is timed, and the first filler
-- point (a mushroom, treasure or material raid) is hidden from the second player.
CryptRaidTimer = 120
WorldMapSetUp = { cryptPoint = -1, hiddenPoint = -1 }
local RaidScenario = 3
local FirstFillerType = 4
local StateTimed = 3
local MapPoints = 20

local function SetUpWorldMap()
	if not dkWorldMapGetRaidType then
		return
	end
	for point = 0, MapPoints - 1 do
		local raidType = dkWorldMapGetRaidType(point)
		if raidType == RaidScenario and WorldMapSetUp.cryptPoint == -1 then
			WorldMapSetUp.cryptPoint = point
			dkSetWorldMapState(point, StateTimed, CryptRaidTimer)
		elseif raidType >= FirstFillerType and WorldMapSetUp.hiddenPoint == -1 then
			WorldMapSetUp.hiddenPoint = point
			dkWorldMapSetPointVisible(point, false, 2)
		end
	end
end

-- The story needs the game's scenario functions (fog points, quests, dialogs, clicks, the full
-- cut scene); until they are built a host that has them turns it on with ScenarioStoryOn. The
-- cave's ambience is the start's music.
StartMusic = "ambient_cave"

function StartScenario(dungeonIndex)
	ScenarioStarted = true
	dkPlayMusic(StartMusic)
	SetUpWorldMap()
	if not ScenarioStoryOn then
		return 0
	end
	ScenarioFogPoints = dkAddFowPoint(-1, 0, ScenarioFogCell, ScenarioFogRadius)
	ScenarioMainQuest = dkStartQuest(-1, 0, "quest_crypt.title", "ShowCryptQuest")
	ScenarioObjective = dkAddQuestObjective(-1, ScenarioMainQuest, "quest_crypt.find", "quest_crypt.find.details", "ShowCryptObjective")
	for player = 1, ScenarioPlayers do
		dkAddPlayerToQuest(-1, ScenarioMainQuest, player)
	end
	dkPlayDialog(-1, "dialog_crypt.keeper", 30.0, "crypt keeper")
	DialogDone = true
	local clicked, cell, kind, extra = dkWaitForClick(1, 0, 0, 0)
	ClickAnswer = { clicked, cell, kind, extra }
	dkStartMegaCutScene("Crypt.dungeon", "CryptScene")
	CryptDone = true
	return 0
end

-- Each player dungeon greets its player in a thread of its own: a dialog as long as its voice
-- (and half a second) in a cut scene that leaves the camera alone, then the main objective
-- counts the greeted players, an event and an icon show over the kitchen and an event is recorded.
WelcomeEventType = 17
WelcomedPlayers = 0
WelcomeStarted = {}
WelcomeDone = {}

function DungeonWelcome(dungeonIndex)
	-- One dialog at a time: the crypt keeper's first, then each dungeon's in turn.
	while not DialogDone or (dungeonIndex > 1 and not WelcomeDone[dungeonIndex - 1]) do
		LuaWait()
	end
	WelcomeStarted[dungeonIndex] = true
	dkStartCutScene(dungeonIndex, false)
	dkPlayDialog(dungeonIndex, "dialog_dungeon.welcome", 0, "keeper " .. dungeonIndex)
	dkStopCutScene(dungeonIndex)
	WelcomedPlayers = WelcomedPlayers + 1
	dkSetObjectiveCounter(-1, ScenarioMainQuest, ScenarioObjective, WelcomedPlayers .. " / " .. ScenarioPlayers)
	dkAddEvent(dungeonIndex, "event_dungeon.welcome", 5, dungeonIndex, 0)
	local site = DungeonSites[dungeonIndex]
	if site then
		dkAddInfoIconOnCell(dungeonIndex, dungeonIndex, site.kitchen, "icon_welcome")
	end
	dkRecordEvent(dungeonIndex, -1, WelcomeEventType, 1, 0, 0)
	WelcomeDone[dungeonIndex] = true
	return 0
end

-- The quest's scripts run on the machine of the player who chose its line: they only show.
function ShowCryptQuest(dungeonIndex)
	dkAddEvent(dungeonIndex, "quest_crypt.title")
	return 0
end

function ShowCryptObjective(dungeonIndex)
	dkAddEvent(dungeonIndex, "quest_crypt.find.details")
	return 0
end

-- A raid zone whose raid names no start function of its own.
function Raid(dungeonIndex)
	return 0
end

-- The raid of the world map's ruins.
function RaidRuins(dungeonIndex)
	return Raid(dungeonIndex)
end

-- The full cut scene in the crypt, started by the world at the end of a step: a walker comes
-- out, stands a while, and the scene stops.
CryptSceneSteps = 30
CryptWalkerCell = 330
CryptWalker = -1

function CryptScene(dungeonIndex)
	CryptEntered = CryptEntered + 1
	CryptWalker = dkSpawn(WorkerSheet, dungeonIndex, dungeonIndex, CryptWalkerCell)
	-- Every player's camera looks down at the walker from the cell beside it while it stands.
	dkSetCameraPos(-1, dungeonIndex, CryptWalkerCell + 1, 600, CryptWalkerCell, 0)
	dkPushCameraFollow(-1, CryptWalker, 0, true)
	for step = 1, CryptSceneSteps do
		coroutine.yield()
	end
	dkPopCamera(-1)
	dkStopMegaCutScene()
	return 0
end

-- Every room the workers built, as { dungeon, room }, in the order they were built. A dungeon's
-- first active kitchen unlocks the scenario's flag craft for it, once: the game runs the craft's
-- UnlockFlag at once, which allows the flag's recipe in the dungeon's workshop.
BuiltRooms = {}
RoomKitchen = 4
RecipeScenarioCraft = 9
-- The sheet id of "flag.recipescenariocraft" in the sample databases.
FlagRecipe = 18
FlagCraft = "flag"
FlagUnlocked = {}
FlagUnlocks = {}

function OnRoomBuilt(dungeonIndex, room)
	table.insert(BuiltRooms, { dungeonIndex, room })
	PlaceLadder(dungeonIndex)
	if FlagUnlocked[dungeonIndex] or not dkHasActiveRoomType(dungeonIndex, RoomKitchen) then
		return 0
	end
	FlagUnlocked[dungeonIndex] = true
	dkUnlockScenarioCraft(dungeonIndex, FlagRecipe)
	return 0
end

function UnlockFlag(dungeonIndex)
	table.insert(FlagUnlocks, dungeonIndex)
	dkAllowCraft(dungeonIndex, RecipeScenarioCraft, FlagCraft)
	return 0
end

-- The notices the world sends the scenario, each kept in the order it came, as
-- { name, arguments... }: a room or hall ordered (room type, -1 for a hall), a repair
-- ordered, a potion used, a package unlocked, a spell cast (its function), a squad sent to a
-- raid, a new squad slot.
Notices = {}

local function Note(name, ...)
	table.insert(Notices, { name, ... })
	return 0
end

function DeliverNoticeRoomOrdered(dungeonIndex, roomType)
	return Note("RoomOrdered", dungeonIndex, roomType)
end

function DeliverNoticeRepairOrdered(dungeonIndex, roomId)
	return Note("RepairOrdered", dungeonIndex, roomId)
end

function DeliverNoticeUsePotion(dungeonIndex, potionId, avatarId)
	return Note("UsePotion", dungeonIndex, potionId, avatarId)
end

function DeliverNoticePackageUnlocked(dungeonIndex)
	return Note("PackageUnlocked", dungeonIndex)
end

function DeliverNoticeDungeonSpellCast(dungeonIndex, spellFunction)
	return Note("DungeonSpellCast", dungeonIndex, spellFunction)
end

function DeliverNoticeSentToRaid(dungeonIndex, squadId)
	return Note("SentToRaid", dungeonIndex, squadId)
end

function DeliverNoticeNewAvailableSquad(dungeonIndex, slots)
	return Note("NewAvailableSquad", dungeonIndex, slots)
end
