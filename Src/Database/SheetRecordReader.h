// Reads one sheet record into a sheet object: the stored class id, then the fields the sheet
// lists, with references to other sheets resolved through the manager once the outermost
// record is read.
#pragma once

#include <cstdint>

#include "Src/Database/ISerializer.h"
#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
class DataSheetManager;

class CSheetRecordReader : public ISheetFieldVisitor
{
public:
    CSheetRecordReader(DataSheetSerializer::ISerializer& serializer, DataSheetManager* manager)
        : m_serializer(serializer), m_pManager(manager)
    {
    }

    void Integer(const char* name, int32_t& value) override;
    void Number(const char* name, float& value) override;
    void Flag(const char* name, bool& value) override;
    void Text(const char* name, CSheetText& text) override;
    void Reference(const char* name, int32_t classId, CDataSheet*& sheet) override;
    void IntegerTable(const char* name, CSheetIntTable& table) override;
    void TextTable(const char* name, CSheetTextTable& table) override;
    void SheetTable(const char* name, CSheetTable& table) override;
    void Record(const char* name, CDataSheet& member) override;

private:
    // A table count; 0 when the rest of the record cannot hold that many elements.
    int32_t ReadCount();
    bool ReadString(std::string& text);
    // Reads a sheet name; the manager resolves it into slot (when there is one) after the
    // outermost record is read.
    void ReadReference(int32_t classId, CDataSheet** slot);
    CDataSheet* ReadSubRecord(int32_t classId);

    DataSheetSerializer::ISerializer& m_serializer;
    DataSheetManager* m_pManager;
};

// Reads the record at the serializer's position into sheet, entering it in the manager's
// cache under sheetId first when cache is set (so reference cycles end at the cache). The
// references of the outermost record read, and of every sheet they bring in, are set before
// it returns.
// False, with the sheet not cached, for a stored class id below 1 or one that is not the
// sheet's own.
bool ReadSheetRecord(DataSheetSerializer::ISerializer& serializer, CDataSheet* sheet,
                     DataSheetManager* manager, int32_t sheetId, bool cache);

// A new text filled by the serializer's SerializeString.
std::string ReadSheetString(DataSheetSerializer::ISerializer& serializer);
} // namespace Gnar
