// The saved unit: its fields in their order and encodings in bytes, what a read builds again
// (held props, room-prop places, the dungeon-lord body), and damaged records refused whole.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Gfx/Object.h"
#include "Src/Navigation/NavMap.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
// A unit as the world writes it: behind a pointer, which the read makes anew.
struct SUnitRoot
{
    // Not owned here: when writing it points at a living unit of the world, and after a read the
    // caller has to take the new unit over.
    CActorCharacter* m_pUnit = nullptr;
    // One method serves both directions. The pointer goes out as an 8-byte object id followed by
    // the unit's record, which is why the record's offsets start at 8.
    void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&m_pUnit); }
};

// Returns the unit's bytes, or an empty string when writing fails. The stream has to be switched
// to reading before its content can be copied out, and the unit itself stays with its owner.
std::string WriteUnit(CActorCharacter& unit)
{
    SUnitRoot root{&unit};
    ZorRenderer::IOSTreamMemory out;
    out.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    if (!manager.SerializeRoot(root, &out))
        return {};
    out.SwitchToReading();
    std::string bytes(size_t(out.GetSize()), '\0');
    out.Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

// Releases and deletes a unit the test read.
struct SReleaseUnit
{
    // A unit that was read is not in the world's list, so the test has to end it. Release comes
    // first, while the object is still whole; a null pointer never gets here, since unique_ptr
    // skips it.
    void operator()(CActorCharacter* unit) const
    {
        unit->Release();
        delete unit;
    }
};
using UnitPtr = std::unique_ptr<CActorCharacter, SReleaseUnit>;

template <typename T> T At(const std::string& bytes, size_t offset)
{
    // Record fields are packed and often unaligned, the character data for instance starting at
    // offset 19, so the value is copied instead of read through a cast pointer. The offset is not
    // checked; callers make sure the record is long enough.
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <typename T> void Put(std::string& bytes, size_t offset, T value)
{
    // Overwrites in place and never changes the length, so offsets taken from the undamaged record
    // stay valid.
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

template <typename T> size_t Find(const std::string& bytes, T value)
{
    // Finds the first match at any byte offset, aligned or not, and npos without one. It locates a
    // field reliably only when the value is rare in the record, hence the odd marker values the
    // tests set.
    return bytes.find(std::string(reinterpret_cast<const char*>(&value), sizeof(T)));
}

// Offsets of the record behind the root's 8-byte object id.
constexpr size_t kRecord = 8;
// 2 bytes of id, 4 of status, 3 of dungeons and team and 2 of zone make the 11, so the data starts
// at offset 19.
constexpr size_t kDataAt = kRecord + 11;       // after id, status, three dungeon bytes, zone
// Fourteen 4-byte values and one single-byte flag make 57, so the behaviours start at offset 76.
// The flag is why the values after it sit at odd offsets such as 41 and 53.
constexpr size_t kBehavioursAt = kDataAt + 57; // after the fifteen values of the character data
// 73 bytes in all. The owner's object id is the 8-byte part after the first 48.
constexpr size_t kWeaponRecordSize = 48 + 8 + 3 + 2 + 12;
constexpr size_t kSheetNameSize = 64;

// Where the behaviour map ends (the combat statistics' pointer id).
size_t BehavioursEnd(const std::string& bytes)
{
    size_t at = kBehavioursAt;
    const int32_t count = At<int32_t>(bytes, at);
    at += 4;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t length = At<int32_t>(bytes, at + 4);
        // An entry is a 4-byte key, a 4-byte length and the text with its terminator, so a name of
        // four letters has length 5 and takes 13 bytes. An empty name has length 1 and is followed
        // by no bytes at all, not even the terminator.
        at += 8 + (length > 1 ? size_t(length) : 0);
    }
    return at;
}

class CharacterSaveTest : public DungeonTest::CDungeonLevelTest
{
protected:
    void SetUp() override { InitWorld(); }

    CActorCharacter* Spawn(const char* sheet, int32_t cell = 45)
    {
        // The unit belongs to dungeon 1 and stands in it. A failed spawn is reported here but
        // still returned as null, so tests assert before they use it.
        CActorCharacter* unit = World().SpawnCharacter(1, cell, sheet, 1, 0, true);
        EXPECT_NE(unit, nullptr) << sheet;
        return unit;
    }
    // Reads the record into the world's dungeons; null when the read fails.
    UnitPtr ReadUnit(std::string bytes)
    {
        // The stream works directly on this memory, so the function takes its own copy of the
        // record and the caller's bytes stay as they are.
        ZorRenderer::IOSTreamExistingMemory in(bytes.data(), uint32_t(bytes.size()), false, true);
        ZorRenderer::SerializationManager manager;
        // The reader needs the world before it starts, because the unit looks up its dungeon,
        // rooms and props there.
        manager.SetOwner(&World());
        SUnitRoot root;
        const bool read = manager.SerializeRoot(root, &in);
        // Result and pointer must agree: a refused record may not leave a half-built unit behind,
        // and a successful read may not come back empty.
        EXPECT_EQ(read, root.m_pUnit != nullptr);
        return UnitPtr(root.m_pUnit);
    }
    CActorRoom* Built(const char* sheet, int32_t x, int32_t y)
    {
        CActorRoom* room = TestSupport::MakeBuiltRoom(World(), 1, sheet, x, y);
        EXPECT_NE(room, nullptr);
        // A room has to be in its dungeon's list before a unit that is read can find it again by
        // its id.
        World().GetPlayerDungeon(1)->AddRoom(room, m_uNextRoom++);
        return room;
    }

    // The number under which the next room is added; it goes up with each room so that no two
    // share one.
    uint16_t m_uNextRoom = 40;
};

TEST_F(CharacterSaveTest, TheFieldsComeInTheirOrderWithTheBehavioursInTheEngineStringForm)
{
    CActorCharacter* unit = Spawn("Imp.character");
    ASSERT_NE(unit, nullptr);
    // These markers have four different bytes each, so a search finds the field itself and not a
    // chance match among the zeros and small numbers around it.
    unit->SetLeaveValue(0x0A0B0C0D);
    unit->SetInterestCell(0x01020304);
    unit->SetCombatTarget({CActorCharacter::STarget::Room, 0x1234});
    const std::string bytes = WriteUnit(*unit);
    // The reads below do not check their offsets, so a record that is too short has to stop the
    // test here.
    ASSERT_GT(bytes.size(), kBehavioursAt);

    EXPECT_EQ(At<uint16_t>(bytes, kRecord), unit->GetId());
    EXPECT_EQ(At<uint32_t>(bytes, kRecord + 2), unit->GetStatus());
    EXPECT_EQ(At<int8_t>(bytes, kRecord + 6), unit->GetParentDungeon());
    EXPECT_EQ(At<int8_t>(bytes, kRecord + 7), unit->GetDungeon());
    EXPECT_EQ(At<int8_t>(bytes, kRecord + 8), unit->GetTeam());
    EXPECT_EQ(At<int16_t>(bytes, kRecord + 9), unit->GetZone());
    const CActorCharacter::SCharacterData& data = unit->GetData();
    EXPECT_EQ(At<float>(bytes, kDataAt), data.m_fSpeed);
    EXPECT_EQ(At<float>(bytes, kDataAt + 16), data.m_fScanRange);
    EXPECT_EQ(At<int32_t>(bytes, kDataAt + 20), data.m_iHealth);
    EXPECT_EQ(At<int32_t>(bytes, kDataAt + 24), data.m_iMaxHealth);
    EXPECT_EQ(At<float>(bytes, kDataAt + 28), data.m_fModelScale);
    EXPECT_EQ(At<float>(bytes, kDataAt + 36), data.m_fMaxAggressiveness);
    // The flag takes a single byte, which moves the next value to offset 41 instead of 44.
    EXPECT_EQ(At<uint8_t>(bytes, kDataAt + 40), data.m_bHasAggressiveness ? 1 : 0);
    EXPECT_EQ(At<int32_t>(bytes, kDataAt + 41), data.m_iKind);
    EXPECT_EQ(At<int32_t>(bytes, kDataAt + 53), data.m_iLevel);

    // The behaviours: an int32 count, then each key and its name as length + 1 and the bytes
    // with their terminator.
    const auto& behaviours = data.m_kBehaviours.Elements();
    // With an empty map the loop below would check nothing, so the sample imp must bring at least
    // one behaviour.
    ASSERT_GT(behaviours.Count(), 0) << "the sample imp has behaviours";
    ASSERT_EQ(At<int32_t>(bytes, kBehavioursAt), behaviours.Count());
    size_t at = kBehavioursAt + 4;
    for (const auto& entry : behaviours)
    {
        EXPECT_EQ(At<uint32_t>(bytes, at), entry.key);
        const int32_t length = At<int32_t>(bytes, at + 4);
        EXPECT_EQ(length, int32_t(entry.value.size() + 1));
        if (length > 1)
        {
            EXPECT_EQ(bytes.substr(at + 8, size_t(length)), entry.value + std::string(1, '\0'));
            at += size_t(length);
        }
        at += 8;
    }
    // The walk over the real entries has to end where the helper ends. The damage test relies on
    // that helper to find the combat statistics.
    EXPECT_EQ(at, BehavioursEnd(bytes));

    // The leave value comes right before the patrol cell.
    const size_t leave = Find(bytes, int32_t(0x0A0B0C0D));
    ASSERT_NE(leave, std::string::npos);
    // The two markers were set through separate calls, and being exactly 4 bytes apart proves that
    // no field lies between them.
    EXPECT_EQ(Find(bytes, int32_t(0x01020304)), leave + 4);
    // The combat target as one tagged word: kind in the high half, id in the low.
    EXPECT_NE(Find(bytes, uint32_t(0x00031234)), std::string::npos);
    // The sheet name in 64 bytes, zero after its terminator; the second hand's record before it.
    const size_t name = bytes.find("Imp.character");
    ASSERT_NE(name, std::string::npos);
    // 13 characters and 51 zeros fill the 64 bytes, so no leftover memory gets into the record
    // behind the name.
    EXPECT_EQ(bytes.substr(name, kSheetNameSize), std::string("Imp.character") + std::string(51, '\0'));
    // The second hand's record ends where the name begins, so 73 bytes back is its start and 48
    // further on its owner. That id equals the root's at offset 0: the hand refers back to the
    // unit instead of storing it again.
    EXPECT_EQ(At<int64_t>(bytes, name - kWeaponRecordSize + 48), At<int64_t>(bytes, 0)) << "the hand's owner";
}

TEST_F(CharacterSaveTest, ATaggedTargetKeepsEveryKindAndWholeId)
{
    using Target = CActorCharacter::STarget;
    CActorCharacter* unit = Spawn("Imp.character");
    ASSERT_NE(unit, nullptr);
    const struct
    {
        Target target;
        uint32_t key;
    } cases[] = {
        {{Target::None, 0}, 0x00000000u},           {{Target::Character, 7}, 0x00010007u},
        {{Target::Prop, 4096}, 0x00021000u},        {{Target::Room, 1024}, 0x00030400u},
        {{Target::Character, 0xFFFF}, 0x0001FFFFu},
    };
    // The key is the kind times 65536 plus the id: a prop, kind 2, with id 4096 (0x1000) gives
    // 0x00021000. The case of 0xFFFF shows that an id uses all 16 bits without spilling into the
    // kind or turning negative.
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.target.ToKey(), c.key);
        unit->SetCombatTarget(c.target);
        const std::string bytes = WriteUnit(*unit);
        UnitPtr read = ReadUnit(bytes);
        ASSERT_TRUE(read) << c.key;
        EXPECT_EQ(read->GetCombatTarget(), c.target) << c.key;
    }
}

TEST_F(CharacterSaveTest, AReadUnitSavesTheSameBytesAndKeepsItsState)
{
    CActorCharacter* unit = Spawn("Imp.character");
    ASSERT_NE(unit, nullptr);
    // Facing and wanted direction are set at right angles, so a read that mixed the two up would
    // show in the checks below.
    unit->SetFacing(1.0f, 0.0f);
    unit->SetDirection(0.0f, 1.0f);
    unit->SetSquadId(3);
    unit->AddFxId(17);
    unit->AddSkinEffect(0.5f, 0.25f, 0.125f, 1.0f, 2, 0.75f);
    unit->SetDefaultInterest(4);
    const std::string bytes = WriteUnit(*unit);
    UnitPtr read = ReadUnit(bytes);
    ASSERT_TRUE(read);

    // Writing the copy again covers the whole record, including fields that none of the getters
    // below reach. Those getters in turn tell which part is wrong when it fails.
    EXPECT_EQ(WriteUnit(*read), bytes);
    EXPECT_EQ(read->GetId(), unit->GetId());
    // The pointers are compared: the record holds the sheet's name, and the read must find the
    // same loaded sheet by it.
    EXPECT_EQ(read->GetSheet(), unit->GetSheet());
    EXPECT_EQ(read->GetPosition(), unit->GetPosition());
    EXPECT_EQ(read->GetCurrentCell(), unit->GetCurrentCell());
    EXPECT_EQ(read->GetFacing(), unit->GetFacing());
    EXPECT_EQ(read->GetWantedDirection(), unit->GetWantedDirection());
    EXPECT_EQ(read->GetTurnAngle(), unit->GetTurnAngle());
    EXPECT_EQ(read->GetRemainingTurn(), unit->GetRemainingTurn());
    EXPECT_EQ(read->GetSquadId(), 3);
    EXPECT_EQ(read->GetDefaultInterest(), 4);
    ASSERT_EQ(read->GetFxIds().Count(), 1);
    EXPECT_EQ(read->GetFxIds()[0], 17);
    ASSERT_TRUE(read->GetSkinEffects().IsUsed(0));
    EXPECT_EQ(read->GetSkinEffects().Get(0), unit->GetSkinEffects().Get(0));
    EXPECT_EQ(read->GetData().m_kBehaviours.Elements().Count(),
              unit->GetData().m_kBehaviours.Elements().Count());
    ASSERT_NE(read->GetCombatStats(), nullptr);
    // The statistics and both hands keep a link to their unit. It has to lead to the new unit,
    // since one to the saved unit would look right until that unit is gone.
    EXPECT_EQ(&read->GetCombatStats()->GetOwner(), read.get());
    EXPECT_EQ(read->GetCombatStats()->GetSkills().Count(), unit->GetCombatStats()->GetSkills().Count());
    for (int hand = 0; hand < CActorCharacter::kHands; ++hand)
    {
        ASSERT_NE(read->GetHand(hand), nullptr) << hand;
        EXPECT_EQ(read->GetHand(hand)->GetOwner(), read.get()) << hand;
        EXPECT_EQ(read->GetHand(hand)->GetSheet(), unit->GetHand(hand)->GetSheet()) << hand;
    }
    EXPECT_NE(read->GetRenderObject(), nullptr) << "the body is made again";
}

// A facing that a turn left one ulp off unit length (the watch warrior's, after its patrol
// turn) comes back to the bit: normalizing it again would move both of its values.
TEST_F(CharacterSaveTest, AReadUnitKeepsItsTurnedFacingToTheBit)
{
    CActorCharacter* unit = Spawn("Imp.character");
    ASSERT_NE(unit, nullptr);
    unit->SetFacing(1.0f, 0.0f);
    unit->SetDirection(0.0f, 1.0f);
    std::string bytes = WriteUnit(*unit);
    // The facing's three floats come right before the turn angle, so the search looks for the
    // angle and steps back 12 bytes.
    const size_t facingAt = Find(bytes, unit->GetTurnAngle()) - 12;
    // Confirms that the place found holds the x of 1 set above before it is overwritten.
    ASSERT_EQ(At<float>(bytes, facingAt), 1.0f);
    // Written as bit patterns, about -0.80 and 0.60, because the last bit of each is what the test
    // is about and a rounded decimal could lose it.
    const uint32_t turned[2] = {0xbf4cef2bu, 0x3f196bbbu};
    Put(bytes, facingAt, std::bit_cast<float>(turned[0]));
    Put(bytes, facingAt + 4, std::bit_cast<float>(turned[1]));
    UnitPtr read = ReadUnit(bytes);
    ASSERT_TRUE(read);

    EXPECT_EQ(std::bit_cast<uint32_t>(read->GetFacing().x), turned[0]);
    EXPECT_EQ(std::bit_cast<uint32_t>(read->GetFacing().y), turned[1]);
    EXPECT_EQ(read->GetFacing().z, 0.0f);
    // The write must leave the facing alone as well, or the values would drift with each save and
    // load.
    EXPECT_EQ(WriteUnit(*read), bytes);
}

TEST_F(CharacterSaveTest, AUnitHoldingARoomPropOrHangingOnOneComesBackSo)
{
    CActorRoom* stock = Built("stockroom.room", 4, 4);
    ASSERT_NE(stock, nullptr);
    // The hands and attachments keep the room's id in 16 bits, so it is narrowed once here for the
    // calls and the comparisons.
    const int16_t roomId = int16_t(stock->GetId());
    CActorCharacter* holder = Spawn("Imp.character");
    CActorCharacter* seated = Spawn("Imp.character", 46);
    ASSERT_TRUE(holder && seated);
    // The arguments are dungeon, room, prop group and prop item, and the call answers with the
    // room's id. The other unit takes item 1 of the same group, so mixed-up items would be
    // noticed.
    ASSERT_EQ(holder->GetHand(1)->EquipGameplayProp(1, roomId, 1, 2, "hand_r"), roomId);
    seated->AttachToRoomProp(1, roomId, 1, 1, "seat_bone");

    UnitPtr readHolder = ReadUnit(WriteUnit(*holder));
    ASSERT_TRUE(readHolder);
    const CActorWeapon* hand = readHolder->GetHand(1);
    // The record keeps only where the prop is, by dungeon, room, group and item. The read looks it
    // up, so the hand holds the room's own object and not a copy, and the room must already exist.
    EXPECT_EQ(hand->GetObject(), stock->GetGameplayProp(1, 2));
    EXPECT_TRUE(hand->IsHolding());
    EXPECT_EQ(hand->GetRoomId(), roomId);
    EXPECT_EQ(hand->GetPropGroup(), 1);
    EXPECT_EQ(hand->GetPropItem(), 2);

    UnitPtr readSeated = ReadUnit(WriteUnit(*seated));
    ASSERT_TRUE(readSeated);
    const CActorCharacter::SRoomPropAttachment* attachment = readSeated->GetRoomPropAttachment();
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->m_iDungeon, 1);
    EXPECT_EQ(attachment->m_iRoomId, roomId);
    EXPECT_EQ(attachment->m_iGroup, 1);
    EXPECT_EQ(attachment->m_iItem, 1);
    EXPECT_STREQ(attachment->m_szBone, "seat_bone");
    const Gfx::CObject* prop = stock->GetGameplayProp(1, 1);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(readSeated->GetRenderLink().GetPosition(), prop->GetLink().GetPosition())
        << "the unit stands on the prop's place";
    // A unit on no prop writes the flag 0 and no record.
    UnitPtr readFree = ReadUnit(WriteUnit(*holder));
    ASSERT_TRUE(readFree);
    // The holder has a prop in its hand but hangs on none; the two are stored apart, and one must
    // not bring back the other.
    EXPECT_EQ(readFree->GetRoomPropAttachment(), nullptr);
}

TEST_F(CharacterSaveTest, AnAvatarComesBackWithItsLordBodyPartsAndSkinRank)
{
    CActorCharacter* avatar =
        World().SpawnCharacter(World().GetLocalDungeonIndex(), 5, "Avatar.character", 1, 0, true);
    ASSERT_NE(avatar, nullptr);
    CDungeonLordModel* model = avatar->GetLordModel();
    ASSERT_NE(model, nullptr);
    // Only the rank is chosen here and the present colour is passed back in, so the check below is
    // about the rank that went through the record.
    model->SetSkin(model->GetColourIndex(), 1);
    const std::string bytes = WriteUnit(*avatar);
    UnitPtr read = ReadUnit(bytes);
    ASSERT_TRUE(read);
    const CDungeonLordModel* again = read->GetLordModel();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSkinRank(), 1);
    // Every body part is compared by its sheet pointer, which needs the same loaded sheet to be
    // found again for each kind.
    for (int kind = 0; kind < CDungeonLordModel::kPartKinds; ++kind)
        EXPECT_EQ(again->GetPartSheet(kind), model->GetPartSheet(kind)) << kind;
    EXPECT_EQ(read->GetRenderObject(), again->GetLegs()) << "the legs are the body again";
    EXPECT_EQ(read->GetHand(0)->GetSheet(), avatar->GetHand(0)->GetSheet());
}

TEST_F(CharacterSaveTest, ADamagedRecordIsRefusedWholeAndNothingOfItStays)
{
    CActorCharacter* unit = Spawn("Imp.character");
    ASSERT_NE(unit, nullptr);
    // An unusual id makes the squad field easy to find, and the effect count is then located from
    // it.
    unit->SetSquadId(0x7A5B);
    const std::string good = WriteUnit(*unit);
    ASSERT_FALSE(good.empty());
    const size_t name = good.find("Imp.character");
    ASSERT_NE(name, std::string::npos);
    // No effects: a zero count right before the squad id.
    const size_t squad = Find(good, int16_t(0x7A5B));
    ASSERT_NE(squad, std::string::npos);
    const size_t effects = squad - 4;
    // Reading the expected zero shows that the offset really is the count before a case overwrites
    // it; the cell below is confirmed in the same way.
    ASSERT_EQ(At<uint32_t>(good, effects), 0u);
    // The current cell comes right before the render position.
    const Common::FixedVector3 shown = unit->GetRenderPosition();
    // The render position is three 8-byte fixed-point numbers, and its 24 bytes together are long
    // enough to be found without a marker value.
    const size_t position = good.find(std::string(reinterpret_cast<const char*>(&shown), 24));
    ASSERT_NE(position, std::string::npos);
    const size_t cell = position - 4;
    ASSERT_EQ(At<int32_t>(good, cell), unit->GetCurrentCellIndex());
    const size_t stats = BehavioursEnd(good);
    // The hand's object id takes the 8 bytes before its record, so it lies 73 + 8 = 81 bytes ahead
    // of the sheet name.
    const size_t secondHand = name - kWeaponRecordSize - 8;
    const size_t target = Find(good, unit->GetCombatTarget().ToKey());

    const struct
    {
        const char* what;
        // Changes one copy of the good record. The functions that need an offset refer to the ones
        // computed above, so they are valid only inside this test.
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"truncated in the middle", [](std::string& b) { b.resize(b.size() / 2); }},
        {"truncated by one byte", [](std::string& b) { b.pop_back(); }},
        {"an effect count of 2^31", [&](std::string& b) { Put<uint32_t>(b, effects, 0x80000000u); }},
        {"a behaviour count of 2^31", [](std::string& b) { Put<int32_t>(b, kBehavioursAt, INT32_MIN); }},
        {"a sheet name without terminator",
         [&](std::string& b) { b.replace(name, kSheetNameSize, kSheetNameSize, 'A'); }},
        {"an unknown sheet", [&](std::string& b) { b[name + 12] = 'x'; }},
        {"a cell off the grid", [&](std::string& b) { Put<int32_t>(b, cell, 0x7FFFFFFF); }},
        {"a negative cell", [&](std::string& b) { Put<int32_t>(b, cell, -2); }},
        {"a hand that names the combat statistics",
         [&](std::string& b) { Put<int64_t>(b, secondHand, At<int64_t>(b, stats)); }},
        {"a combat target of no kind", [&](std::string& b) { Put<uint32_t>(b, target, 0x00040001u); }},
    };
    ASSERT_NE(target, std::string::npos);
    // Taken before the first attempt, so a refused unit that had already been entered in the
    // world's list would show in any of the cases.
    const int32_t units = World().GetCharacters().Count();
    for (const auto& c : cases)
    {
        // A fresh copy for each case keeps the damages from adding up. Both count cases write the
        // same bits, read once as 2147483648 and once as a negative number. The unknown sheet is
        // Imp.charactex, the cells lie beyond either end of the grid, and the target's kind of 4
        // is one past Room. The hand gets an id that exists in the record but belongs to an object
        // of another type.
        std::string bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(ReadUnit(bytes)) << c.what;
        EXPECT_EQ(World().GetCharacters().Count(), units) << c.what;
    }
    m_asserts.Clear();
    // Shows that the refusals came from the damage alone and that ten failed reads left the world
    // able to take the same unit.
    EXPECT_TRUE(ReadUnit(good)) << "the undamaged record reads";
}
} // namespace
