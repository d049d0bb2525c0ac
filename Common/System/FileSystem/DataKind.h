// The data kinds every data-file name is given with, and the extension each kind puts on it.
#pragma once

#include <string>

namespace Common
{
enum EDataKind : int
{
    DATA_KIND_LUA = 0,          // ".luac" compiled scripts
    DATA_KIND_XML = 1,          // ".xml" configuration template, levels, GUI files
    DATA_KIND_TEXTURE = 2,      // ".dds"
    DATA_KIND_EFFECT = 3,       // ".fxo" compiled effects
    DATA_KIND_ENGINE = 4,       // ".zef" engine files
    DATA_KIND_ENGINE_2 = 5,     // ".zef" engine files
    DATA_KIND_DATABASE = 6,     // ".db" data-sheet databases
    DATA_KIND_LOCALIZATION = 7, // ".loc"
    DATA_KIND_ANY = 8,          // the name's own extension
};

// The extension of a kind; kind 8 takes the name's own (see FindOwnExtension), a kind outside
// 0..8 gives "Undefined".
std::string GetDataKindExtension(int kind, const char* name);
// A name's own extension: from the first "." with no "." just before or after it to the end;
// the last character never starts one. Empty when there is no such dot.
std::string FindOwnExtension(const char* name);
} // namespace Common
