// Saving and restoring a graph of Lua 5.1 values, suspended coroutines included, with a
// table of permanents: values that are written by name and re-bound to live objects on load.
#pragma once

#include <cstddef>

#include "lua.h"

namespace LuaPersist
{
// Stack in: [... permanents root]. Writes the root value and everything it reaches through
// writer. Values found as keys of the permanents table are written as their entry (usually
// a number) instead. Returns 0 and leaves the stack as it was, or a Lua error code with the
// error message pushed on top.
int Persist(lua_State* L, lua_Writer writer, void* userData);

// Stack in: [... inverse]. Reads what Persist wrote, gathered from reader, and pushes the
// restored root; a permanent entry is looked up in the inverse table (entry -> live object).
// Returns 0, or a Lua error code with the error message pushed: a damaged buffer is an error,
// never a crash, and what is already in the state is left alone.
int Unpersist(lua_State* L, lua_Reader reader, void* userData);

// Unpersist of one whole buffer.
int UnpersistBuffer(lua_State* L, const void* data, size_t size);

// Stack in: [... inverse target]. As UnpersistBuffer, but a root that is a table is read into
// the existing table target (which takes its saved entries and layout, then its own entries of
// keys the save lacks; every reference to the root resolves to target), which is then pushed.
// A failure may leave target partly filled.
int UnpersistBufferInto(lua_State* L, const void* data, size_t size);

// Stack in: [... target source], two tables. The target takes the source's entries and layout,
// then its own entries of keys the source lacks; the source is left holding the rest and is
// popped. Returns 0, or a Lua error code with the message pushed.
int TakeTable(lua_State* L);
} // namespace LuaPersist
