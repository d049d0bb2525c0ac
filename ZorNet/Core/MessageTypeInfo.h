// The type record of a networking class: its name, its parent's record and an identity, so that
// every layer can test a message's class by walking parents (see IsA in TypedObject.h).
#pragma once

#include <cstdint>
#include <string>

namespace ZorNet
{
class MessageTypeInfo
{
public:
    MessageTypeInfo(std::string name, const MessageTypeInfo* parent)
        : m_name(std::move(name)), m_pParent(parent)
    {
    }
    MessageTypeInfo(const MessageTypeInfo&) = delete;
    MessageTypeInfo& operator=(const MessageTypeInfo&) = delete;

    const std::string& GetName() const { return m_name; }
    const MessageTypeInfo* GetParent() const { return m_pParent; }
    // The record's identity: equal ids mean the same class.
    uint64_t GetId() const { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this)); }

private:
    std::string m_name;
    const MessageTypeInfo* m_pParent;
};
} // namespace ZorNet

// Declares the class's own record (static GetTypeInfo) and answers it as the runtime record.
#define ZORNET_TYPE_RECORD(NameText, ParentRecord)                                                           \
    static const ::ZorNet::MessageTypeInfo& GetTypeInfo()                                                    \
    {                                                                                                        \
        static const ::ZorNet::MessageTypeInfo info(NameText, ParentRecord);                                 \
        return info;                                                                                         \
    }                                                                                                        \
    const ::ZorNet::MessageTypeInfo& GetRuntimeTypeInfo() const override                                     \
    {                                                                                                        \
        return GetTypeInfo();                                                                                \
    }
