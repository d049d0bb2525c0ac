// The visitor's defaults: every visit answers true and changes nothing.
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
// Fallback bodies for visitors that override only the visits they need. No default forwards to
// another, and none touches its argument, so each operation can be overridden on its own.
PropertyVisitor::~PropertyVisitor() = default;

bool PropertyVisitor::VisitTrail(CTrailModifier&)
{
    return true;
}

bool PropertyVisitor::VisitHierarchy(Hierarchy&)
{
    return true;
}

bool PropertyVisitor::VisitUserInstanced(UserInstanced&)
{
    return true;
}

bool PropertyVisitor::VisitTextureHolder(TextureHolder&)
{
    return true;
}

bool PropertyVisitor::VisitParticleSystemLayout(ParticleSystemLayout&)
{
    return true;
}

bool PropertyVisitor::VisitParticleSystem(ParticleSystem&)
{
    return true;
}

bool PropertyVisitor::VisitClipmap(Clipmap&)
{
    return true;
}

bool PropertyVisitor::VisitLineDrawer(LineDrawer&)
{
    return true;
}

bool PropertyVisitor::VisitAbstractMaterial(AbstractMaterial&)
{
    return true;
}

bool PropertyVisitor::VisitMaterial(Material&)
{
    return true;
}

bool PropertyVisitor::VisitCamera(Camera&)
{
    return true;
}

// Not a catch-all: an unhandled VisitMaterial or VisitCamera returns from its own default and does
// not come here.
bool PropertyVisitor::VisitModifier(PropertyModifier&)
{
    return true;
}

bool PropertyVisitor::VisitProperty(Property&)
{
    return true;
}

// A timed visitor has to override this together with Advance, because the default Advance keeps no
// count.
float PropertyVisitor::GetRemainingTime() const
{
    return 0.0f;
}

void PropertyVisitor::Prepare() {}

void PropertyVisitor::Advance(float) {}
} // namespace ZorRenderer
