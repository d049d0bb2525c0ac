// LinkShape: the triangles a link engine file draws, read on the calling thread with neither a
// bucket nor a device, so that every reader of one file gets the same triangles whatever a
// render thread has loaded. The link reader makes the file's draw geometries and geometries
// here and keeps their streams' contents here instead of handing them to a render thread. Each
// triangle is placed as the link draws it at the origin under a scale.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/Math/Vector3.h"

namespace ZorRenderer
{
class BufferReference;
class DrawGeometry;
class Geometry;
class IOSTreamBase;
class Link;
class SerializationManager;

class LinkShape
{
public:
    struct Triangle
    {
        Common::Vector3 corners[3];
    };
    // The most triangles a shape takes from one file.
    static constexpr size_t kMaxTriangles = size_t(1) << 20;

    LinkShape();
    ~LinkShape();
    LinkShape(const LinkShape&) = delete;
    LinkShape& operator=(const LinkShape&) = delete;

    // Reads the engine file in stream (closed afterwards) and takes the triangles of its drawn
    // nodes' triangle lists and strips, each corner placed by its node as the link draws it at
    // the origin with the scale. False with the reason, and no triangles, for a file the link
    // reader refuses or whose drawn streams do not hold three-float positions and indices in
    // range.
    bool Read(IOSTreamBase* stream, float scale, std::string& error);
    const std::vector<Triangle>& GetTriangles() const { return m_triangles; }

    // The shape the calling thread reads into, for a run without a bucket; null otherwise.
    static LinkShape* ForRun(const SerializationManager& manager);
    // During the read: a draw geometry and a geometry of the shape's own, and the contents of
    // a stream.
    DrawGeometry* MakeDrawGeometry();
    Geometry* MakeGeometry();
    void KeepContents(const BufferReference* stream, std::vector<uint8_t> bytes);

private:
    bool TakeTriangles(const Link& link, float scale, std::string& error);
    const std::vector<uint8_t>* FindContents(const BufferReference* stream) const;
    // Lets go of what the read made.
    void Release();

    std::vector<Triangle> m_triangles;
    std::vector<std::unique_ptr<DrawGeometry>> m_drawGeometries;
    std::vector<std::unique_ptr<Geometry>> m_geometries;
    // Looked up by stream only, never walked.
    std::map<const BufferReference*, std::vector<uint8_t>> m_contents;
};
} // namespace ZorRenderer
