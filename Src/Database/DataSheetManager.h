// The one access point to the game's data sheets: the table of contents gives every sheet
// name its sheet id, content databases are loaded on first use, and every sheet read stays
// in the cache until the manager is destroyed. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/Utils/Array.h"
#include "Src/Database/DataFileRegistry.h"
#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetClassList.h"

namespace Gnar
{
class LanguageContext;

class DataSheetManager
{
public:
    static constexpr int32_t kNoSheet = -1;
    static constexpr const char* kDefaultTableOfContents = "datasheet/Default_toc.db";

    DataSheetManager();
    ~DataSheetManager();
    DataSheetManager(const DataSheetManager&) = delete;
    DataSheetManager& operator=(const DataSheetManager&) = delete;

    // Creates the registry, empties the cache and loads the table of contents. Always true.
    bool Init(LanguageContext* languageContext);
    // The table-of-contents databases read by Init; "datasheet/Default_toc.db" by default.
    void SetTableOfContents(std::vector<std::string> names) { m_tableOfContents = std::move(names); }

    // Loads a database into the registry unless it is there (or could not be read before).
    void LoadDatabase(const std::string& name);
    // Reads and checks the tables of contents and fills the sheet ids.
    void LoadTableOfContents();
    // Enters the sheets of one table-of-contents database.
    void RegisterEntries(const std::string& tableOfContents);
    // The sheet id of a name, -1 when unknown.
    int32_t SheetNameToId(const std::string& name) const;
    // Finds the record of a sheet id and reads it into sheet; false when there is none or
    // the record was refused.
    bool LoadSheet(CDataSheet* sheet, int32_t sheetId, bool cache);

    // The typed lookup behind GetSheet: the cached or newly read sheet of a name, null when
    // the name is unknown, the record cannot be read, or the sheet is of another class.
    CDataSheet* GetSheetOfClass(const char* name, int32_t classId);
    // The same by sheet id: the cached sheet, else the first name (in name order) of the id.
    CDataSheet* GetSheetOfClassById(int32_t sheetId, int32_t classId);

    // Reading: a reference read inside a record, resolved into slot once the outermost record
    // being read is done. Resolving one after another keeps a chain of sheets that refer to
    // each other from nesting its reads, however long it is.
    void DeferReference(std::string name, int32_t classId, CDataSheet** slot);
    // Reading: the deferred references so far, and dropping those from mark on (they lay in a
    // sub-record that found no room and was deleted).
    size_t DeferredReferenceCount() const { return m_deferred.size(); }
    void DropDeferredReferences(size_t mark);
    // Brackets every record read; the end of the outermost one resolves what was deferred.
    void BeginRecordRead() { ++m_iRecordDepth; }
    void EndRecordRead();

    // The cached sheet of an id, null when none.
    CDataSheet* FindCached(int32_t sheetId) const;
    // Takes ownership of a sheet under its id; false (ownership stays with the caller) when
    // the id already has a sheet.
    bool EnterCache(int32_t sheetId, CDataSheet* sheet);

    // Appends every sheet of a kind (the part of its name after the first ".") and class that
    // can be read, in name order.
    void CollectSheetsOfKind(const char* kind, int32_t classId, std::vector<CDataSheet*>& sheets);
    // Append, in name order, the room (trap) sheet of every name whose part after its first
    // "." (the whole name without a dot) is exactly "room" ("trap"), null for a name whose
    // sheet cannot be read as one.
    void CollectRoomSheets(Common::TArray<CDataSheet_Room*>& rooms);
    void CollectTrapSheets(Common::TArray<CDataSheet_Trap*>& traps);
    // Appends every ".scenario" sheet, in name order.
    void CollectScenarioSheets(Common::TArray<CDataSheet_Scenario*>& scenarios);

    // Sheet names to ids, in ascending byte order of the names.
    const std::map<std::string, int32_t>& GetSheetIds() const { return m_sheetIds; }
    DataFileRegistry* GetRegistry() const { return m_pRegistry.get(); }
    LanguageContext* GetLanguageContext() const { return m_pLanguageContext; }

    // "x_toc.db" -> "x.db"; empty when the name does not end in "_toc.db" or is too long.
    static std::string ContentDatabaseName(const std::string& tableOfContents);
    static int32_t MakeSheetId(int32_t databaseIndex, int32_t row) { return databaseIndex << 24 | (row + 1); }

    // The manager of the running game (the last one initialised), null when none.
    static DataSheetManager* GetActive();

private:
    template <typename T> void CollectSheetsNamed(const char* kind, Common::TArray<T*>& sheets);
    bool CheckTablesOfContents();
    void LogMismatch(const std::string& reference) const;
    void CheckDependencies() const;
    const DataSheetSerializer::Table* ContentsTableOf(int32_t sheetId);

    std::unique_ptr<DataFileRegistry> m_pRegistry;
    LanguageContext* m_pLanguageContext = nullptr;
    std::map<std::string, int32_t> m_sheetIds;
    std::map<int32_t, std::unique_ptr<CDataSheet>> m_cache;
    std::vector<std::string> m_tableOfContents{kDefaultTableOfContents};
    std::set<std::string> m_unreadable;

    struct DeferredReference
    {
        std::string name;
        int32_t classId;
        CDataSheet** slot;
    };
    std::deque<DeferredReference> m_deferred;
    int m_iRecordDepth = 0;
    bool m_bResolving = false;
};
} // namespace Gnar
