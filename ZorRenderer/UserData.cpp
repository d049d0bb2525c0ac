// UserData: the record's payload.
#include "ZorRenderer/UserData.h"

#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/LinkStorage.h"

namespace ZorRenderer
{
UserData* UserData::MakeForRead(SerializationManager& manager, uint32_t)
{
    if (Bucket* bucket = manager.GetBucket())
        return bucket->AllocUserData();
    // The cast is unchecked: in a run without a bucket, the owner must be a LinkStorage or null.
    auto* storage = static_cast<LinkStorage*>(manager.GetOwner());
    if (!storage)
        return nullptr;
    // Each record has its own allocation, so the pointer returned stays valid when the vector
    // grows.
    storage->userData.push_back(std::make_unique<UserData>());
    return storage->userData.back().get();
}

void UserData::Serialize(Serializer serializer)
{
    SerializationManager& manager = serializer.GetManager();
    serializer.SerializeUInt(&size);
    serializer.SerializeByte(&type);
    // After a failure the size may not have been read, so nothing below may use it.
    if (serializer.HasFailed())
        return;
    if (serializer.IsReading())
    {
        IOSTreamBase* stream = manager.GetStream();
        const int total = stream->GetSize();
        // The position is capped at the total so the subtraction cannot wrap. With a total of 100
        // and position 90, a size of 10 passes and 11 fails.
        if (total >= 0 && uint64_t(size) > uint64_t(total) - std::min<uint64_t>(stream->GetPosition(), total))
        {
            serializer.Fail("User data larger than the rest of the file");
            return;
        }
        data.reset(size > 0 ? new unsigned char[size] : nullptr);
    }
    if (size > 0 && data)
        manager.TransferBytes(data.get(), size);
    serializer.SerializeOwnedPointer(&next);
}
} // namespace ZorRenderer
