// The sheet manager: table of contents, sheet ids, content databases and the sheet cache.
#include "Src/Database/DataSheetManager.h"

#include "Common/Logger.h"
#include "Src/Database/CellRef.h"
#include "Src/Database/DataSheetFile.h"
#include "Src/Database/DataSheetReadSerializer.h"
#include "Src/Database/SheetClassRegistry.h"
#include "Src/Database/SheetRecordReader.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"

namespace Gnar
{
using DataSheetSerializer::DataFile;
using DataSheetSerializer::Table;

namespace
{
constexpr char kTocSuffix[] = "_toc.db";
// The array size counts the terminating zero, so one is taken off to leave the 7 characters of the
// suffix.
constexpr size_t kTocSuffixLength = sizeof(kTocSuffix) - 1;
constexpr size_t kMaxDatabaseName = 255;
// A sheet id keeps row + 1 in its low 24 bits, so the last usable row is 0xFFFFFE, stored as
// 0xFFFFFF.
constexpr int32_t kMaxRow = 0xFFFFFF - 1;
// The database index takes the top 8 bits of a sheet id.
constexpr int32_t kMaxDatabaseIndex = 0xFF;

// Hands out the pointer by reference, so Init and the destructor can assign through it.
DataSheetManager*& ActiveManager()
{
    static DataSheetManager* s_pManager = nullptr;
    return s_pManager;
}

bool HasFlags(const DataFile& file)
{
    return file.unknownFormat || file.unknownVersion;
}

// The data-structure checksum text of a table of contents, null when it has none.
const char* ChecksumOf(const DataFile& file)
{
    return CellRef(file.FindTable("Info"), 0, 0).ReadText();
}
} // namespace

DataSheetManager::DataSheetManager() = default;

DataSheetManager::~DataSheetManager()
{
    m_pRegistry.reset();
    m_cache.clear();
    m_sheetIds.clear();
    // A manager initialised after this one stays active; only a pointer to this manager is
    // cleared.
    if (ActiveManager() == this)
        ActiveManager() = nullptr;
}

DataSheetManager* DataSheetManager::GetActive()
{
    return ActiveManager();
}

bool DataSheetManager::Init(LanguageContext* languageContext)
{
    // Sheet ids contain registry indices, so a new registry makes the old ids meaningless and the
    // cache keyed by them must be emptied with it. Forgetting the unreadable names gives each of
    // them one new attempt.
    m_pRegistry = std::make_unique<DataFileRegistry>();
    m_cache.clear();
    m_unreadable.clear();
    m_pLanguageContext = languageContext;
    ActiveManager() = this;
    LoadTableOfContents();
    return true;
}

// Swaps the 7-character suffix for ".db", so "datasheet/Default_toc.db" becomes
// "datasheet/Default.db". The length limit applies to the shortened result.
std::string DataSheetManager::ContentDatabaseName(const std::string& tableOfContents)
{
    if (tableOfContents.size() < kTocSuffixLength ||
        tableOfContents.compare(tableOfContents.size() - kTocSuffixLength, kTocSuffixLength, kTocSuffix) != 0)
        return std::string();
    std::string name = tableOfContents.substr(0, tableOfContents.size() - kTocSuffixLength) + ".db";
    return name.size() <= kMaxDatabaseName ? name : std::string();
}

// Failure is only logged, so callers must look the name up in the registry afterwards to learn
// whether the load worked.
void DataSheetManager::LoadDatabase(const std::string& name)
{
    LogMessage(LOG_POS, "On veut loader la db %s", name.c_str());
    if (!m_pRegistry || m_pRegistry->FindIndex(name) >= 0 || m_unreadable.count(name))
        return;
    std::vector<uint8_t> bytes;
    if (name.size() > kMaxDatabaseName || !ReadDataSheetFile(name, bytes))
    {
        LogMessage(LOG_POS, "(DataSheetManager) ERROR: Cannot read the DataSheet's database '%s'.\n",
                   name.c_str());
        // Without this, each later lookup of a sheet in this database would try the disk again and
        // log the same error.
        m_unreadable.insert(name);
        return;
    }
    DataFile* file = m_pRegistry->Create(name);
    // The serializer borrows the bytes, so the vector has to outlive the parse.
    DataSheetReadSerializer serializer(bytes.data(), bytes.size());
    if (!file->Serialize(serializer))
    {
        LogMessage(LOG_POS,
                   "(DataSheetManager) ERROR: The DataSheet's database '%s' is damaged and was not loaded.\n",
                   name.c_str());
        // Create entered the file before it was parsed; left there, the damaged file would be
        // found by name as if it were loaded.
        m_pRegistry->RemoveLast(file);
        m_unreadable.insert(name);
    }
}

// Works all or nothing: the ids are cleared first and one bad table of contents stops
// registration, so every name then looks up as unknown.
void DataSheetManager::LoadTableOfContents()
{
    m_sheetIds.clear();
    if (!m_pRegistry)
        return;
    if (!CheckTablesOfContents())
        return;
    for (const std::string& name : m_tableOfContents)
        RegisterEntries(name);
    // Runs after all entries are registered, because a database may depend on a sheet that a later
    // table of contents lists.
    CheckDependencies();
}

// Carries on after a bad database instead of returning, so that all of them get loaded and
// LogMismatch can report on each.
bool DataSheetManager::CheckTablesOfContents()
{
    bool mismatch = false;
    bool haveReference = false;
    std::string reference;
    for (const std::string& name : m_tableOfContents)
    {
        if (!m_pRegistry->Find(name))
            LoadDatabase(name);
        // LoadDatabase returns nothing, so this second lookup is what detects a failed load.
        const DataFile* file = m_pRegistry->Find(name);
        if (!file)
        {
            mismatch = true;
            continue;
        }
        if (HasFlags(*file))
        {
            LogMessage(
                LOG_POS,
                "(DataSheetManager) ERROR: The DataSheet's database '%s' use a different database storage "
                "thant the current application.\n",
                name.c_str());
            mismatch = true;
            continue;
        }
        const char* checksum = ChecksumOf(*file);
        if (!checksum)
        {
            LogMessage(LOG_POS,
                       "(DataSheetManager) ERROR: The DataSheet's database '%s' has no data-structure "
                       "checksum.\n",
                       name.c_str());
            mismatch = true;
            continue;
        }
        // The first checksum found becomes the reference, whichever is in the majority: with
        // checksums A, B, B the first database is reported OK and the other two KO.
        if (!haveReference)
        {
            reference = checksum;
            haveReference = true;
        }
        else if (reference != checksum)
            mismatch = true;
    }
    if (mismatch)
        LogMismatch(reference);
    return !mismatch;
}

// Repeats the tests of CheckTablesOfContents for each name to print one verdict per database. The
// reference is empty when no database supplied a checksum.
void DataSheetManager::LogMismatch(const std::string& reference) const
{
    LogMessage(LOG_POS,
               "\n(DataSheetManager) ERROR: All sheet's databases should have the same data-structure but "
               "some use different definition of data. You should think of doing an update or if you "
               "have local datasheet modification you should rebuild some database.\n");
    for (const std::string& name : m_tableOfContents)
    {
        const DataFile* file = m_pRegistry->Find(name);
        if (!file)
        {
            LogMessage(LOG_POS, "KO %s: not readable\n", name.c_str());
            continue;
        }
        if (HasFlags(*file))
        {
            LogMessage(LOG_POS, "KO %s: Obsolete Version= '%s %s'", name.c_str(), file->formatTag.c_str(),
                       file->version.c_str());
            continue;
        }
        const char* checksum = ChecksumOf(*file);
        // A missing checksum is shown as empty text, since a null pointer must not reach the %s
        // below.
        const char* shown = checksum ? checksum : "";
        LogMessage(LOG_POS, "%s %s: MD5=%s\n", checksum && reference == checksum ? "OK" : "KO", name.c_str(),
                   shown);
    }
}

// Packs the registry index of the table of contents, not of its content database, into each id.
// ContentsTableOf later derives the content database from that file's name.
void DataSheetManager::RegisterEntries(const std::string& tableOfContents)
{
    const int32_t database = m_pRegistry ? m_pRegistry->FindIndex(tableOfContents) : -1;
    if (database < 0)
        return;
    if (database > kMaxDatabaseIndex)
    {
        LogMessage(LOG_POS, "(DataSheetManager) ERROR: Too many databases to register '%s'.\n",
                   tableOfContents.c_str());
        return;
    }
    const Table* entries = m_pRegistry->Get(database)->FindTable("Entries");
    if (!entries)
        return;
    // The row number matters: row n of "Entries" names the sheet whose record is row n of
    // "Contents" in the matching content database.
    for (int32_t row = 0; row < entries->rowCount; ++row)
    {
        const char* name = CellRef(entries, row, 0).ReadText();
        if (!name || row > kMaxRow)
        {
            LogMessage(LOG_POS, "(DataSheetManager) ERROR: Entry %d of database '%s' names no sheet.\n", row,
                       tableOfContents.c_str());
            // A bad entry is passed over but still uses up its row, so the ids of the entries
            // after it stay right.
            continue;
        }
        auto found = m_sheetIds.find(name);
        if (found != m_sheetIds.end())
        {
            // Ids of databases 128 and up are negative and the shift copies the sign bit down; the
            // mask restores the plain index.
            const DataFile* earlier = m_pRegistry->Get(found->second >> 24 & 0xFF);
            LogMessage(
                LOG_POS,
                "(DataSheetManager) ERROR: The Sheet '%s' is present in more than one database (in '%s' "
                "and '%s')",
                name, earlier ? earlier->name.c_str() : "", tableOfContents.c_str());
        }
        // A duplicate is logged but still stored, so the last entry registered for a name wins.
        m_sheetIds[name] = MakeSheetId(database, row);
    }
}

// Only reports missing sheets; nothing is unloaded or unregistered because of them.
void DataSheetManager::CheckDependencies() const
{
    for (const std::string& name : m_tableOfContents)
    {
        const DataFile* file = m_pRegistry->Find(name);
        const Table* dependencies = file ? file->FindTable("Dependencies") : nullptr;
        if (!dependencies)
            continue;
        for (int32_t row = 0; row < dependencies->rowCount; ++row)
        {
            const char* sheet = CellRef(dependencies, row, 0).ReadText();
            if (sheet && SheetNameToId(sheet) == kNoSheet)
                LogMessage(
                    LOG_POS,
                    "(DataSheetManager) ERROR: The Sheet '%s' is referenced by database '%s' but can not "
                    "be found in any database.",
                    sheet, name.c_str());
        }
    }
}

int32_t DataSheetManager::SheetNameToId(const std::string& name) const
{
    const auto found = m_sheetIds.find(name);
    return found == m_sheetIds.end() ? kNoSheet : found->second;
}

// Goes from id to table of contents to content database, loading the latter on first use. For id
// 0x02000005 the file is registry index 2 and the row, which LoadSheet works out, is 4.
const Table* DataSheetManager::ContentsTableOf(int32_t sheetId)
{
    if (sheetId == kNoSheet || !m_pRegistry)
        return nullptr;
    const DataFile* toc = m_pRegistry->Get(sheetId >> 24 & 0xFF);
    const std::string content = toc ? ContentDatabaseName(toc->name) : std::string();
    if (content.empty())
        return nullptr;
    if (!m_pRegistry->Find(content))
        LoadDatabase(content);
    // Still null when the load failed, now or earlier, so the caller gets no table.
    const DataFile* file = m_pRegistry->Find(content);
    return file ? file->FindTable("Contents") : nullptr;
}

bool DataSheetManager::LoadSheet(CDataSheet* sheet, int32_t sheetId, bool cache)
{
    const Table* contents = ContentsTableOf(sheetId);
    if (!contents)
        return false;
    // Undoes the + 1 of MakeSheetId; low bits of 0 give row -1, which is refused.
    const int32_t row = (sheetId & 0xFFFFFF) - 1;
    if (row < 0 || row >= contents->rowCount)
        return false;
    const uint8_t* start = nullptr;
    int32_t size = 0;
    if (!CellRef(contents, row, contents->FindColumn("DataStream")).ReadBlob(start, size) || size <= 0)
        return false;
    // The serializer is bounded by this one record, so a damaged record cannot read on into the
    // bytes after it.
    DataSheetReadSerializer serializer(start, static_cast<size_t>(size));
    return ReadSheetRecord(serializer, sheet, this, sheetId, cache);
}

// The slot is written later, in EndRecordRead, so it must stay valid until then unless the
// reference is dropped.
void DataSheetManager::DeferReference(std::string name, int32_t classId, CDataSheet** slot)
{
    m_deferred.push_back(DeferredReference{std::move(name), classId, slot});
}

// The mark is an earlier DeferredReferenceCount: with 3 before a sub-record and 5 after it, a mark
// of 3 drops the last two. Their slots would otherwise be written after the sub-record was
// deleted.
void DataSheetManager::DropDeferredReferences(size_t mark)
{
    // The test keeps resize from growing the queue with empty entries whose slot is null.
    if (mark < m_deferred.size())
        m_deferred.resize(mark);
}

void DataSheetManager::EndRecordRead()
{
    --m_iRecordDepth;
    // Records read by the loop below also end here. They return at once, and the references they
    // deferred wait at the back of the queue for the same loop.
    if (m_iRecordDepth > 0 || m_bResolving)
        return;
    // Every slot lies in a cached sheet (cached sheets live as long as the manager) or in the
    // outermost record, which its caller holds until this returns.
    m_bResolving = true;
    while (!m_deferred.empty())
    {
        // Taken off the queue before the lookup, which may append more references. A reference
        // that cannot be resolved sets its slot to null.
        DeferredReference reference = std::move(m_deferred.front());
        m_deferred.pop_front();
        *reference.slot = GetSheetOfClass(reference.name.c_str(), reference.classId);
    }
    m_bResolving = false;
}

CDataSheet* DataSheetManager::FindCached(int32_t sheetId) const
{
    const auto found = m_cache.find(sheetId);
    return found == m_cache.end() ? nullptr : found->second.get();
}

bool DataSheetManager::EnterCache(int32_t sheetId, CDataSheet* sheet)
{
    // Refusing a second sheet keeps the pointers already handed out for this id valid.
    if (!sheet || m_cache.count(sheetId))
        return false;
    m_cache[sheetId].reset(sheet);
    return true;
}

// Looks in the cache first, then creates an empty sheet of the class and has LoadSheet fill and
// cache it. Callers get a borrowed pointer.
CDataSheet* DataSheetManager::GetSheetOfClass(const char* name, int32_t classId)
{
    const int32_t sheetId = name ? SheetNameToId(name) : kNoSheet;
    if (sheetId == kNoSheet)
        return nullptr;
    // An id holds one sheet, so asking for it as another class gives null instead of a second
    // read.
    if (CDataSheet* cached = FindCached(sheetId))
        return cached->GetSheetClassId() == classId ? cached : nullptr;
    std::unique_ptr<CDataSheet> sheet = CreateSheet(classId);
    if (!sheet)
        return nullptr;
    // The local pointer may let go only if the cache really holds this object; if the cache has
    // none or another one, the new sheet is deleted here.
    if (!LoadSheet(sheet.get(), sheetId, true) || FindCached(sheetId) != sheet.get())
        return nullptr;
    CDataSheet* loaded = sheet.release(); // the cache owns it now
    loaded->SetName(name);
    return loaded;
}

CDataSheet* DataSheetManager::GetSheetOfClassById(int32_t sheetId, int32_t classId)
{
    if (sheetId == kNoSheet)
        return nullptr;
    if (CDataSheet* cached = FindCached(sheetId))
        return cached->GetSheetClassId() == classId ? cached : nullptr;
    // Searching all names by id is slow, but happens only for a sheet that is not cached yet.
    for (const auto& [name, id] : m_sheetIds)
        if (id == sheetId)
            return GetSheetOfClass(name.c_str(), classId);
    return nullptr;
}

void DataSheetManager::CollectSheetsOfKind(const char* kind, int32_t classId,
                                           std::vector<CDataSheet*>& sheets)
{
    // A null kind counts as empty and matches only names that end at their first dot.
    const std::string wanted = kind ? kind : "";
    for (const auto& [name, id] : m_sheetIds)
    {
        const size_t dot = name.find('.');
        // Compares everything after the first dot, so "a.b.room" has the kind "b.room" and is not
        // a "room".
        if (dot == std::string::npos || name.compare(dot + 1, std::string::npos, wanted) != 0)
            continue;
        if (CDataSheet* sheet = GetSheetOfClass(name.c_str(), classId))
            sheets.push_back(sheet);
    }
}

// Differs from CollectSheetsOfKind in two ways: a name without a dot can match, and unreadable
// sheets leave a null entry that callers must expect. The kind must not be null.
template <typename T> void DataSheetManager::CollectSheetsNamed(const char* kind, Common::TArray<T*>& sheets)
{
    for (const auto& [name, id] : m_sheetIds)
    {
        const size_t dot = name.find('.');
        const std::string part = dot == std::string::npos ? name : name.substr(dot + 1);
        // The cast holds because GetSheetOfClass returns only sheets with the class id asked for.
        if (part == kind)
            sheets.Add(static_cast<T*>(GetSheetOfClass(name.c_str(), T::kSheetClassId)));
    }
}

void DataSheetManager::CollectRoomSheets(Common::TArray<CDataSheet_Room*>& rooms)
{
    CollectSheetsNamed("room", rooms);
}

void DataSheetManager::CollectTrapSheets(Common::TArray<CDataSheet_Trap*>& traps)
{
    CollectSheetsNamed("trap", traps);
}

void DataSheetManager::CollectScenarioSheets(Common::TArray<CDataSheet_Scenario*>& scenarios)
{
    std::vector<CDataSheet*> sheets;
    // Unreadable scenarios are left out here, so the array receives no null entries.
    CollectSheetsOfKind("scenario", CDataSheet_Scenario::kSheetClassId, sheets);
    for (CDataSheet* sheet : sheets)
        scenarios.Add(static_cast<CDataSheet_Scenario*>(sheet));
}
} // namespace Gnar
