// The interpreter's internal headers that the persistence code works on (compiled as C++,
// like the interpreter itself).
#pragma once

// clang-format off: the interpreter's own headers, in the order they build in
#include "lauxlib.h"
#include "lua.h"

#include "ldebug.h"
#include "ldo.h"
#include "lfunc.h"
#include "lgc.h"
#include "lmem.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
// clang-format on
