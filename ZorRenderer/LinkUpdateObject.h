// LinkUpdateObject: the render thread's handler of scene links' user data. Culling hands it to
// every link of the visible cells, which sets each of its pending records of the asked type as
// the current one and has the handler visit the link with it. Set by the game; the render
// thread deletes it when it stops.
#pragma once

namespace ZorRenderer
{
class Link;
struct UserData;

class LinkUpdateObject
{
public:
    LinkUpdateObject() = default;
    LinkUpdateObject(const LinkUpdateObject&) = delete;
    LinkUpdateObject& operator=(const LinkUpdateObject&) = delete;
    virtual ~LinkUpdateObject() = default;

    void SetRecord(const UserData* record) { m_pRecord = record; }
    // The record being visited, null between visits.
    const UserData* GetRecord() const { return m_pRecord; }
    // Called with the link once its current record has been set.
    virtual void Visit(Link& link) = 0;

private:
    const UserData* m_pRecord = nullptr;
};
} // namespace ZorRenderer
