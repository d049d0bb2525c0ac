// Writes a sheet record from its readable source: the class's own field list decides the
// order and encoding of every value, so the bytes are exactly what the game reads.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Src/Database/DataSheetWriteSerializer.h"
#include "Src/Database/SheetFieldVisitor.h"
#include "tools/sheets/SourceText.h"

namespace SheetTool
{
struct WriteContext
{
    Gnar::DataSheetWriteSerializer out;
    std::vector<std::string> errors;
    std::set<std::string> references; // every sheet name a reference names
};

class CSheetRecordWriter : public Gnar::ISheetFieldVisitor
{
public:
    CSheetRecordWriter(WriteContext& context, const SourceValue& record, std::string where);

    void Integer(const char* name, int32_t& value) override;
    void Number(const char* name, float& value) override;
    void Flag(const char* name, bool& value) override;
    void Text(const char* name, Gnar::CSheetText& text) override;
    void Reference(const char* name, int32_t classId, Gnar::CDataSheet*& sheet) override;
    void IntegerTable(const char* name, Gnar::CSheetIntTable& table) override;
    void TextTable(const char* name, Gnar::CSheetTextTable& table) override;
    void SheetTable(const char* name, Gnar::CSheetTable& table) override;
    void Record(const char* name, Gnar::CDataSheet& member) override;

    // Reports the fields of the source that the class does not have.
    void CheckAllUsed();

private:
    const SourceValue* Take(const char* name, SourceValue::EKind kind, const char* what);
    const SourceValue* TakeList(const char* name, int capacity);
    void Error(const SourceValue* at, const std::string& message);
    void WriteInteger(const SourceValue& value, const char* name);
    void WriteName(const SourceValue& value);
    void WriteSubRecord(const SourceValue& value, Gnar::CDataSheet& record, const char* name);

    WriteContext& m_context;
    const SourceValue& m_record;
    std::string m_where;
    std::set<std::string> m_used;
};

// The whole record of a sheet class (class id, then the body); false with errors in context.
bool WriteSheetRecord(int32_t classId, const SourceValue& record, const std::string& where,
                      WriteContext& context);

// Parses an integer word (decimal or 0x hex, negative allowed, at most 32 bits).
bool ParseInteger(const std::string& word, int32_t& value);
} // namespace SheetTool
