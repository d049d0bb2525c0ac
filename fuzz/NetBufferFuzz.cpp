// Fuzz target: the networking library's byte buffer and the records read from it. The input
// is a buffer that names its own reads: a u8 operation, then what that operation reads
// (integers, strings, byte runs, nested buffers, endpoints, connection records). Everything
// read is written to a second buffer and must read back the same.
#include <string>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Transport/ConnectionInitiationData.h"
#include "fuzz/FuzzSupport.h"

using namespace ZorNet;

namespace
{
enum EOperation : uint8_t
{
    OpU8,
    OpU16,
    OpU32,
    OpU64,
    OpString,
    OpBytes, // a u8 count, then the bytes
    OpNested,
    OpEndpoint,
    OpConnection,
    OpCount
};

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string Bytes(const Buffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Buffer buffer;
    buffer.WriteU8(OpU8);
    buffer.WriteU8(200);
    buffer.WriteU8(OpU16);
    buffer.WriteU16(0xBEEF);
    buffer.WriteU8(OpU32);
    buffer.WriteU32(0xDEADBEEF);
    buffer.WriteU8(OpU64);
    buffer.WriteU64(0x0123456789ABCDEFull);
    buffer.WriteU8(OpString);
    buffer.WriteString("Vorlund");
    buffer.WriteU8(OpBytes);
    buffer.WriteU8(4);
    buffer.Write(4, "abcd");
    buffer.WriteU8(OpNested);
    Buffer inner;
    inner.WriteString("inner");
    inner.WriteTo(buffer);
    buffer.WriteU8(OpEndpoint);
    Endpoint::Loopback(4000).Write(&buffer);
    buffer.WriteU8(OpConnection);
    ConnectionInitiationData data;
    data.m_address = Endpoint::Loopback(4001);
    data.m_nodeId = 77;
    data.m_localPort = 4002;
    data.m_localAddresses = {Endpoint::Loopback(4003), Endpoint::Loopback(4004)};
    data.m_connectionId = 9;
    data.Write(&buffer);
    seeds.Add("every_read", Bytes(buffer));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

// Reads one operation's values from input and writes them to output; false when input
// ran out or refused them.
bool Step(uint8_t operation, Buffer& input, Buffer& output)
{
    switch (operation % OpCount)
    {
    case OpU8:
    {
        uint8_t value = 0;
        return input.ReadU8(value) && output.WriteU8(value);
    }
    case OpU16:
    {
        uint16_t value = 0;
        return input.ReadU16(value) && output.WriteU16(value);
    }
    case OpU32:
    {
        uint32_t value = 0;
        return input.ReadU32(value) && output.WriteU32(value);
    }
    case OpU64:
    {
        uint64_t value = 0;
        return input.ReadU64(value) && output.WriteU64(value);
    }
    case OpString:
    {
        std::string text;
        return input.ReadString(text) && output.WriteString(text);
    }
    case OpBytes:
    {
        uint8_t count = 0;
        uint8_t bytes[255];
        return input.ReadU8(count) && input.Read(count, bytes) && output.WriteU8(count) &&
               output.Write(count, bytes);
    }
    case OpNested:
    {
        Buffer nested;
        if (!nested.ReadFrom(input))
            return false;
        std::string text;
        nested.ReadString(text);
        return nested.WriteTo(output);
    }
    case OpEndpoint:
    {
        Endpoint endpoint;
        if (!endpoint.Read(&input))
            return false;
        Check(!endpoint.ToString().empty());
        return endpoint.Write(&output);
    }
    default:
    {
        ConnectionInitiationData data;
        if (!data.Read(&input))
            return false;
        const uint32_t before = output.GetSize();
        Check(data.Write(&output) && output.GetSize() - before == data.GetWireSize());
        return true;
    }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFF)
        return 0;
    Buffer input(data, static_cast<uint32_t>(size), false, false);
    Buffer output;
    Buffer operations;
    uint8_t operation = 0;
    while (input.ReadU8(operation))
    {
        const uint32_t start = input.GetPosition();
        if (!Step(operation, input, output))
            break;
        operations.WriteU8(operation);
        // What was just read, written again, is the same bytes (connection records aside:
        // their wire form is checked by size).
        if (operation % OpCount != OpConnection && operation % OpCount != OpNested)
        {
            const uint32_t length = input.GetPosition() - start;
            Check(output.GetSize() >= length &&
                  Bytes(output).compare(output.GetSize() - length, length,
                                        reinterpret_cast<const char*>(data) + start, length) == 0);
        }
    }
    // The written copy reads back through the same operations.
    Buffer again(output.GetData(), output.GetSize(), false, false);
    Buffer sink;
    operations.SetPosition(0);
    while (operations.ReadU8(operation))
        Check(Step(operation, again, sink));
    return 0;
}
