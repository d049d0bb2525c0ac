// PropertyVisitor: what the render thread's visitor works run over properties and their
// modifiers, so that a modifier in use is changed on the thread that draws it. Each modifier
// class's Accept calls exactly its own visit; every visit answers true by default.
#pragma once

namespace ZorRenderer
{
class AbstractMaterial;
class CTrailModifier;
class Camera;
class Clipmap;
class Hierarchy;
class LineDrawer;
class Material;
class ParticleSystem;
class ParticleSystemLayout;
class Property;
class PropertyModifier;
class TextureHolder;
class UserInstanced;

class PropertyVisitor
{
public:
    PropertyVisitor() = default;
    PropertyVisitor(const PropertyVisitor&) = default;
    PropertyVisitor& operator=(const PropertyVisitor&) = default;

    // The operations in slot order.
    virtual ~PropertyVisitor();
    virtual bool VisitTrail(CTrailModifier& modifier);
    virtual bool VisitHierarchy(Hierarchy& modifier);
    virtual bool VisitUserInstanced(UserInstanced& modifier);
    virtual bool VisitTextureHolder(TextureHolder& modifier);
    virtual bool VisitParticleSystemLayout(ParticleSystemLayout& modifier);
    virtual bool VisitParticleSystem(ParticleSystem& modifier);
    virtual bool VisitClipmap(Clipmap& modifier);
    virtual bool VisitLineDrawer(LineDrawer& modifier);
    virtual bool VisitAbstractMaterial(AbstractMaterial& modifier);
    virtual bool VisitMaterial(Material& modifier);
    virtual bool VisitCamera(Camera& modifier);
    // Any other modifier.
    virtual bool VisitModifier(PropertyModifier& modifier);
    virtual bool VisitProperty(Property& property);
    // Seconds the visitor still wants to run (timed visitors); 0 by default.
    virtual float GetRemainingTime() const;
    // Made before the nodes of a link are visited; nothing by default.
    virtual void Prepare();
    // Moves a timed visitor on by the frame's seconds; nothing by default.
    virtual void Advance(float seconds);
};
} // namespace ZorRenderer
