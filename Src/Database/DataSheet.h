// CDataSheet: the base of every sheet class, with its sheet class id and its name. Sheets are
// read once, on their first lookup, and never changed afterwards.
#pragma once

#include <cstdint>

namespace Gnar
{
class ISheetFieldVisitor;

class CDataSheet
{
public:
    static constexpr int kNameCapacity = 128;

    explicit CDataSheet(int32_t classId);
    virtual ~CDataSheet() = default;
    CDataSheet(const CDataSheet&) = delete;
    CDataSheet& operator=(const CDataSheet&) = delete;

    // The sheet class id (not the save-game serializer's CRC class id).
    int32_t GetSheetClassId() const { return m_iClassId; }
    const char* GetName() const { return m_szName; }
    // Keeps at most 127 characters.
    void SetName(const char* name);

    // Lists the record's fields in stored order (the record body after the class id).
    virtual void VisitFields(ISheetFieldVisitor& visitor) = 0;

private:
    int32_t m_iClassId;
    char m_szName[kNameCapacity] = {};
};
} // namespace Gnar
