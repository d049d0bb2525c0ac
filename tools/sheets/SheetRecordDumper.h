// Dumps a stored sheet record back to its readable source, field by field in the class's
// order, so that a dumped sheet written again gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Src/Database/DataSheetReadSerializer.h"
#include "Src/Database/SheetFieldVisitor.h"
#include "tools/sheets/SourceText.h"

namespace SheetTool
{
class CSheetRecordDumper : public Gnar::ISheetFieldVisitor
{
public:
    CSheetRecordDumper(Gnar::DataSheetReadSerializer& in, CTextOut& out) : m_in(in), m_out(out) {}

    void Integer(const char* name, int32_t& value) override;
    void Number(const char* name, float& value) override;
    void Flag(const char* name, bool& value) override;
    void Text(const char* name, Gnar::CSheetText& text) override;
    void Reference(const char* name, int32_t classId, Gnar::CDataSheet*& sheet) override;
    void IntegerTable(const char* name, Gnar::CSheetIntTable& table) override;
    void TextTable(const char* name, Gnar::CSheetTextTable& table) override;
    void SheetTable(const char* name, Gnar::CSheetTable& table) override;
    void Record(const char* name, Gnar::CDataSheet& member) override;

private:
    std::string ReadText();
    int32_t ReadCount();
    void DumpBody(const char* name, Gnar::CDataSheet& record, bool inList);

    Gnar::DataSheetReadSerializer& m_in;
    CTextOut& m_out;
};

// The source of one stored record ("sheet <name> <class> { ... }"); false with a message when
// the record names no class with a reader or is shorter than its fields.
bool DumpSheetRecord(const std::string& name, const uint8_t* record, size_t size, CTextOut& out,
                     std::string& error);

// A number as the shortest text that reads back as the same float.
std::string FormatNumber(float value);
} // namespace SheetTool
