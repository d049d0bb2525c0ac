// BufferCommandArray: the copy commands by which a modifier writes its values into the buffers
// of one input layout. BufferCommandArrayT<T> keeps T's commands in a BufferCommandList: four
// in place, then all of them on the heap once a fifth is added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZorRenderer
{
class PropertyModifier;
struct PropertyApplyContext;

class BufferCommandArray
{
public:
    BufferCommandArray() = default;
    BufferCommandArray(const BufferCommandArray&) = delete;
    BufferCommandArray& operator=(const BufferCommandArray&) = delete;

    // Runs every command in order on the modifier into destination; true (also when empty).
    virtual bool Execute(PropertyModifier* modifier, unsigned char* destination,
                         PropertyApplyContext& context) = 0;
    virtual ~BufferCommandArray() = default;
    virtual uint32_t GetCount() const = 0;
    // Tells the class whose routines the commands call.
    virtual const void* GetTypeTag() const = 0;
};

// Four commands in place; appending a fifth moves every command to the overflow array.
template <typename Command> class BufferCommandList
{
public:
    static constexpr uint32_t kInPlace = 4;

    void Append(const Command& command)
    {
        if (m_count < kInPlace)
        {
            m_inPlace[m_count++] = command;
            return;
        }
        if (m_overflow.empty())
            m_overflow.assign(m_inPlace, m_inPlace + kInPlace);
        m_overflow.push_back(command);
        m_count = kInPlace + 1;
    }
    uint32_t Count() const { return IsOnHeap() ? uint32_t(m_overflow.size()) : m_count; }
    bool IsOnHeap() const { return !m_overflow.empty(); }
    const Command* Data() const { return IsOnHeap() ? m_overflow.data() : m_inPlace; }

private:
    Command m_inPlace[kInPlace] = {};
    uint32_t m_count = 0;
    std::vector<Command> m_overflow;
};

template <typename T> class BufferCommandArrayT : public BufferCommandArray
{
public:
    // Writes at most size bytes at destination; userValue is the one given with the command.
    using Routine = void (T::*)(unsigned char* destination, uint32_t size, PropertyApplyContext& context,
                                uint32_t userValue);
    struct Command
    {
        Routine routine = nullptr;
        // Added to the modifier's address to form the routine's object.
        int32_t sourceAdjust = 0;
        uint32_t destinationOffset = 0;
        uint32_t userValue = 0;
        // The bytes of the destination the command may write.
        uint32_t size = 0;
    };

    static const void* TypeTag()
    {
        static const char s_tag = 0;
        return &s_tag;
    }

    void Append(const Command& command) { m_commands.Append(command); }
    const BufferCommandList<Command>& GetList() const { return m_commands; }

    bool Execute(PropertyModifier* modifier, unsigned char* destination,
                 PropertyApplyContext& context) override
    {
        char* base = reinterpret_cast<char*>(static_cast<T*>(modifier));
        const Command* commands = m_commands.Data();
        for (uint32_t i = 0; i < m_commands.Count(); ++i)
        {
            const Command& command = commands[i];
            T* object = reinterpret_cast<T*>(base + command.sourceAdjust);
            (object->*command.routine)(destination + command.destinationOffset, command.size, context,
                                       command.userValue);
        }
        return true;
    }
    uint32_t GetCount() const override { return m_commands.Count(); }
    const void* GetTypeTag() const override { return TypeTag(); }

private:
    BufferCommandList<Command> m_commands;
};
} // namespace ZorRenderer
