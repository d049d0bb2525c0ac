// Node: its place in the table of object classes.
#include "ZorGui/Obj/Node.h"

#include "ZorGui/Obj/ObjFactory.h"

namespace ZorGui
{
namespace
{
const ObjFactory::Registration<Node> s_nodeRegistration("Node");
}
} // namespace ZorGui
