#pragma once
// The editor's preference tree (section -> preference -> {"value", "values"}, plus a number "open" per
// section): reading and setting one choice, and merging a stored tree into the live one. Names match
// without regard to case. Stored values are not trusted: a merge takes only a finite "value" whose integer
// indexes the destination's "values", and reading answers 0 for anything that is not a finite number
// within int range.
//
// Pure functions over the trees they are given; the caller owns the thread (the editor's UI thread, or
// the editor's own mutex).
#include <cstdint>

#include "core/JSONValue.h"

// The integer "value" of the preference; 0 when the tree, the section, the name or a usable value is missing.
std::int32_t uiPrefValue(const JSONValue* tree, const char* section, const char* name);
// Sets the preference's "value" (integer and number); nothing when any step of the path is missing.
void setUIPrefValue(JSONValue* tree, const char* section, const char* name, std::int32_t value);
// The index of the preference's choice that `choice` names: one of its "values" (without regard to case),
// or a whole number indexing them. -1 when the preference is missing; -2 when it has no such choice.
std::int32_t uiPrefChoiceIndex(const JSONValue* tree, const char* section, const char* name,
                               const char* choice);
// Copies the stored values of every section of `destination` found in `source` into it.
void mergeUIPrefsSections(const JSONValue* source, JSONValue* destination);
// Copies the stored "value" of every preference of the destination section found in the source section;
// "open" is never taken.
void mergeUIPrefsTree(const JSONValue* source, JSONValue* destination);
