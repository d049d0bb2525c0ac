// The one description of a sheet record: each sheet class lists its fields, in stored order,
// to a visitor. The game's record reader, the data tool's writer and its dumper are visitors,
// so one field list serves reading, writing and dumping.
#pragma once

#include <cstdint>

#include "Src/Database/SheetFields.h"

namespace Gnar
{
class ISheetFieldVisitor
{
public:
    virtual ~ISheetFieldVisitor() = default;

    virtual void Integer(const char* name, int32_t& value) = 0;
    virtual void Number(const char* name, float& value) = 0;
    // Stored as an int32; set only by the value 1.
    virtual void Flag(const char* name, bool& value) = 0;
    virtual void Text(const char* name, CSheetText& text) = 0;
    // A sheet name, resolved to the sheet of that class.
    virtual void Reference(const char* name, int32_t classId, CDataSheet*& sheet) = 0;
    virtual void IntegerTable(const char* name, CSheetIntTable& table) = 0;
    virtual void TextTable(const char* name, CSheetTextTable& table) = 0;
    // References or owned sub-records, as the table says.
    virtual void SheetTable(const char* name, CSheetTable& table) = 0;
    // A member sub-record: a present flag, then its body when the flag is non-zero.
    virtual void Record(const char* name, CDataSheet& member) = 0;

    // The field forms sheet classes use.
    void Field(const char* name, int32_t& value) { Integer(name, value); }
    void Field(const char* name, float& value) { Number(name, value); }
    void Field(const char* name, bool& value) { Flag(name, value); }
    void Field(const char* name, CSheetText& text) { Text(name, text); }
    void Field(const char* name, CSheetIntTable& table) { IntegerTable(name, table); }
    void Field(const char* name, CSheetTextTable& table) { TextTable(name, table); }
    void Field(const char* name, CSheetTable& table) { SheetTable(name, table); }
    void Field(const char* name, CDataSheet& member) { Record(name, member); }
    template <typename T> void Field(const char* name, TSheetRef<T>& reference)
    {
        Reference(name, TSheetRef<T>::kClassId, reference.Base());
    }
};
} // namespace Gnar
