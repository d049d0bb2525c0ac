// Serializer: the primitives of the handle, each one transfer through the manager.
#include "Common/Serialization/Serializer.h"

#include <cstring>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Math/Vector4.h"

namespace ZorRenderer
{
// Every operation here goes through the manager the handle points to, which decides the direction,
// so one call sequence both saves and loads and its order fixes the stream layout. Fixed-size
// values transfer at once. Text comes in three shapes: a fixed field padded with zeros, a length
// followed directly by characters, and a length with an object id whose characters are queued for
// later. Failure is state of the manager, so the longer routines test it before they use what they
// read.
bool Serializer::HasStream() const
{
    return m_pManager->HasStream();
}

bool Serializer::IsReading() const
{
    return m_pManager->IsReading();
}

bool Serializer::IsSkipping() const
{
    return m_pManager->IsSkipping();
}

bool Serializer::HasFailed() const
{
    return m_pManager->HasFailed();
}

int32_t Serializer::GetContext() const
{
    return m_pManager->GetContext();
}

void Serializer::Fail(const char* reason)
{
    m_pManager->Fail(reason);
}

void Serializer::AddUndo(void* target, void (*reset)(void*))
{
    // Does nothing when writing, so a Serialize method can call it without testing the direction.
    if (m_pManager->IsReading())
        m_pManager->RecordTarget(target, reset);
}

void Serializer::SerializeBool(bool* value)
{
    m_pManager->TransferBool(value);
}

void Serializer::SerializeVec3(float* xyz)
{
    for (int i = 0; i < 3; ++i)
        m_pManager->TransferValue(&xyz[i]);
}

void Serializer::SerializeVec4(float* xyzw)
{
    for (int i = 0; i < 4; ++i)
        m_pManager->TransferValue(&xyzw[i]);
}

void Serializer::SerializeFixedVec3(int64_t* xyz)
{
    for (int i = 0; i < 3; ++i)
        m_pManager->TransferValue(&xyz[i]);
}

// Puts out the same three floats as the float* overload; reordering the members would break
// streams already saved.
void Serializer::SerializeVec3(Common::Vector3* vector)
{
    m_pManager->TransferValue(&vector->x);
    m_pManager->TransferValue(&vector->y);
    m_pManager->TransferValue(&vector->z);
}

void Serializer::SerializeVec4(Common::Vector4* vector)
{
    m_pManager->TransferValue(&vector->x);
    m_pManager->TransferValue(&vector->y);
    m_pManager->TransferValue(&vector->z);
    m_pManager->TransferValue(&vector->w);
}

void Serializer::SerializeVec4(Common::Quaternion* rotation)
{
    m_pManager->TransferValue(&rotation->x);
    m_pManager->TransferValue(&rotation->y);
    m_pManager->TransferValue(&rotation->z);
    m_pManager->TransferValue(&rotation->w);
}

void Serializer::SerializeFixedVec3(Common::FixedVector3* position)
{
    m_pManager->TransferValue(&position->x);
    m_pManager->TransferValue(&position->y);
    m_pManager->TransferValue(&position->z);
}

void Serializer::SerializeCharsAfterAll(char* text, int32_t length)
{
    // A length of zero or less must stop here: the read branch indexes length - 1 and the casts to
    // unsigned would turn a negative into a huge count.
    if (length <= 0 || !m_pManager->CanTransfer())
        return;
    if (m_pManager->IsReading())
    {
        m_pManager->TransferBytes(text, uint32_t(length));
        // Runs even after a failed transfer. Text that filled the whole field loses its last
        // character to the terminator.
        text[length - 1] = 0;
        return;
    }
    // What lies after the terminator is not saved: zeros go out instead.
    const size_t used = strnlen(text, size_t(length));
    m_pManager->TransferBytes(text, uint32_t(used));
    static const char s_zeros[256] = {};
    // With length 600 and 10 characters used, 590 zeros go out as pieces of 256, 256 and 78.
    for (size_t left = size_t(length) - used; left > 0 && !m_pManager->HasFailed();)
    {
        const size_t piece = left < sizeof(s_zeros) ? left : sizeof(s_zeros);
        m_pManager->TransferBytes(const_cast<char*>(s_zeros), uint32_t(piece));
        left -= piece;
    }
}

void Serializer::SerializeName(char* text, int32_t length)
{
    if (!IsReading())
    {
        SerializeChars(text, length);
        return;
    }
    if (length <= 0 || !m_pManager->CanTransfer())
        return;
    // Reads the raw bytes instead of using SerializeChars, which would force a terminator and so
    // hide that one was missing.
    m_pManager->TransferBytes(text, uint32_t(length));
    if (m_pManager->HasFailed() || std::memchr(text, 0, size_t(length)))
        return;
    // Terminated before failing, so the caller never holds an unbounded string.
    text[length - 1] = 0;
    Fail("a name does not end inside its field");
}

void Serializer::SerializeName(std::string& text, int32_t length)
{
    constexpr int32_t kMaxField = 256;
    char field[kMaxField] = {};
    if (length <= 0 || length > kMaxField)
    {
        Fail("a name field of an unsupported length");
        return;
    }
    if (!IsReading())
    {
        // The terminator needs a byte too: a field of 32 takes at most 31 characters.
        if (text.size() >= size_t(length))
        {
            Fail("a name is too long for its field");
            return;
        }
        std::memcpy(field, text.data(), text.size());
    }
    SerializeName(field, length);
    // Assigned only after a good read, so a failed one leaves the caller's string as it was.
    if (IsReading() && !HasFailed())
        text = field;
}

void Serializer::SerializeString(char** text)
{
    SerializationManager& manager = *m_pManager;
    if (!manager.CanTransfer())
        return;
    int32_t length = (!manager.IsReading() && *text) ? int32_t(std::strlen(*text) + 1) : 0;
    int64_t id = 0;
    // "abc" gives length 4; null gives 0, with the third argument false.
    if (!manager.TransferContainerHead(&length, &id, length > 0, 1, 1))
        return;
    // The former pointer is dropped without being deleted, so the field must not own a string when
    // a read starts.
    if (manager.IsReading())
        *text = nullptr;
    manager.QueueArray<char>(id, text, length, false, true);
}

void Serializer::SerializeText(std::string* text)
{
    SerializationManager& manager = *m_pManager;
    if (!manager.CanTransfer())
        return;
    if (!manager.IsReading())
    {
        int32_t length = text->empty() ? 0 : int32_t(text->size() + 1);
        manager.TransferValue(&length);
        if (length > 1)
            manager.TransferBytes(const_cast<char*>(text->c_str()), uint32_t(length));
        return;
    }
    int32_t length = 0;
    manager.TransferValue(&length);
    // A stored 1 is what SerializeCString writes for an empty string; it is accepted here and also
    // gives an empty text.
    if (manager.HasFailed() || !manager.CheckCount(length == 1 ? 0 : length, 1, 1))
        return;
    text->clear();
    if (length <= 1)
        return;
    std::string read(size_t(length), '\0');
    manager.TransferBytes(read.data(), uint32_t(length));
    if (manager.HasFailed())
        return;
    // Cuts the terminator and anything after an earlier zero: five bytes holding a, b, 0, c, 0
    // become "ab".
    read.resize(std::strlen(read.c_str()));
    *text = std::move(read);
}

void Serializer::SerializeCString(char** text)
{
    SerializationManager& manager = *m_pManager;
    if (!manager.CanTransfer())
        return;
    if (!manager.IsReading())
    {
        int32_t length = *text ? int32_t(std::strlen(*text) + 1) : 0;
        manager.TransferValue(&length);
        if (length > 1)
            manager.TransferBytes(*text, uint32_t(length));
        return;
    }
    int32_t length = 0;
    manager.TransferValue(&length);
    // A length of 1 (an empty text) has no bytes on the stream.
    if (manager.HasFailed() || !manager.CheckCount(length == 1 ? 0 : length, 1, 1))
        return;
    // Keeps null and empty apart: 0 restores a null pointer, while 1 gives a one-byte buffer
    // holding just the terminator.
    if (length == 0)
    {
        *text = nullptr;
        return;
    }
    char* buffer = new char[size_t(length)];
    buffer[0] = 0;
    // Recorded before the characters are read, so a transfer that fails still leaves the buffer
    // known to the manager for deletion.
    manager.RecordCreated(buffer, &SerialDetail::DeleteArray<char>);
    if (length > 1)
        manager.TransferBytes(buffer, uint32_t(length));
    buffer[length - 1] = 0;
    *text = buffer;
    // Lets a failed run reset the field before the buffer is freed, so it does not dangle.
    manager.RecordTarget(text, &SerialDetail::ResetPointer<char>);
}
} // namespace ZorRenderer
