// CopyLinkWorker: loading-thread work that queues the copy of a prototype into a scene link
// once the prototype's file is in: it keeps both links with the serials they had, and drops
// the copy when either was released (and perhaps reused) meanwhile.
#pragma once

#include <cstdint>

#include "ZorRenderer/Worker.h"

namespace ZorRenderer
{
class Bucket;
class Link;
class RenderThread;

class CopyLinkWorker : public WorkerBase<RenderThread>
{
public:
    CopyLinkWorker(Link* prototype, Link* target, Bucket* bucket, int32_t cloneMode);

    // On the loading thread the prototype's file has been read but may still be processed:
    // the work goes on on the process thread, behind that processing. There, a prototype
    // still not ready was refused: the copy is dropped and the query marked failed.
    bool DoWork(RenderThread& owner) override;

private:
    bool StillCurrent() const;

    Link* m_pPrototype;
    uint32_t m_prototypeSerial;
    Link* m_pTarget;
    uint32_t m_targetSerial;
    Bucket* m_pBucket;
    int32_t m_cloneMode;
    bool m_onProcessThread = false;
};
} // namespace ZorRenderer
