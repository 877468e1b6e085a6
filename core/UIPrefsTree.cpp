#include "core/UIPrefsTree.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

JSONValue* preferenceOf(const JSONValue* tree, const char* section, const char* name) {
  if (!tree || jsonKind(tree) != kJSONObject) return nullptr;
  const JSONValue* sectionNode = jsonGetMember(tree, section);
  if (!sectionNode || jsonKind(sectionNode) != kJSONObject) return nullptr;
  JSONValue* preference = jsonGetMember(sectionNode, name);
  if (!preference || jsonKind(preference) != kJSONObject) return nullptr;
  return preference;
}

bool isIntegral(const JSONValue* value) {
  return jsonKind(value) == kJSONNumber && std::isfinite(value->valueDouble) &&
         value->valueDouble >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
         value->valueDouble <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
}

// The match for `wanted` among the members of `candidates`: the member after the previous match when
// its name is exactly equal, else the first member whose name matches without regard to case.
const JSONValue* matchOf(const JSONValue* candidates, const JSONValue* previous, const char* wanted) {
  const JSONValue* following = previous ? previous->next : candidates->child;
  if (following && following->name && std::strcmp(following->name, wanted) == 0) return following;
  for (const JSONValue* c = candidates->child; c; c = c->next)
    if (c->name && jsonCompareNoCase(c->name, wanted) == 0) return c;
  return nullptr;
}

}  // namespace

std::int32_t uiPrefValue(const JSONValue* tree, const char* section, const char* name) {
  const JSONValue* value = jsonGetMember(preferenceOf(tree, section, name), "value");
  if (!isIntegral(value)) return 0;
  return static_cast<std::int32_t>(value->valueDouble);
}

std::int32_t uiPrefChoiceIndex(const JSONValue* tree, const char* section, const char* name,
                               const char* choice) {
  const JSONValue* preference = preferenceOf(tree, section, name);
  if (jsonKind(jsonGetMember(preference, "value")) != kJSONNumber) return -1;
  const JSONValue* choices = jsonGetMember(preference, "values");
  const int count = jsonKind(choices) == kJSONArray ? jsonArraySize(choices) : 0;
  if (choice == nullptr) return -2;
  int index = 0;
  for (const JSONValue* c = count > 0 ? choices->child : nullptr; c; c = c->next, ++index)
    if (jsonKind(c) == kJSONString && jsonCompareNoCase(c->valueString, choice) == 0) return index;
  // A whole number of at most a few digits, nothing else.
  std::int32_t number = 0;
  const char* p = choice;
  for (; *p >= '0' && *p <= '9' && p - choice < 6; ++p) number = number * 10 + (*p - '0');
  if (p == choice || *p != '\0' || number >= count) return -2;
  return number;
}

void setUIPrefValue(JSONValue* tree, const char* section, const char* name, std::int32_t value) {
  JSONValue* node = jsonGetMember(preferenceOf(tree, section, name), "value");
  if (jsonKind(node) != kJSONNumber) return;
  node->valueInt = value;
  node->valueDouble = value;
}

void mergeUIPrefsTree(const JSONValue* source, JSONValue* destination) {
  if (jsonKind(source) != kJSONObject || jsonKind(destination) != kJSONObject) return;
  const JSONValue* previous = nullptr;
  for (JSONValue* preference = destination->child; preference; preference = preference->next) {
    if (!preference->name || std::strcmp(preference->name, "open") == 0) continue;
    const JSONValue* stored = matchOf(source, previous, preference->name);
    if (!stored) continue;
    previous = stored;
    if (std::strcmp(stored->name, "open") == 0) continue;
    if (jsonKind(stored) != kJSONObject || jsonKind(preference) != kJSONObject) continue;
    const JSONValue* storedValue = jsonGetMember(stored, "value");
    JSONValue* liveValue = jsonGetMember(preference, "value");
    const JSONValue* choices = jsonGetMember(preference, "values");
    if (jsonKind(liveValue) != kJSONNumber || !isIntegral(storedValue)) continue;
    if (jsonKind(choices) != kJSONArray) continue;
    const double index = std::trunc(storedValue->valueDouble);
    if (index < 0 || index >= jsonArraySize(choices)) continue;
    liveValue->valueInt = static_cast<std::int32_t>(index);
    liveValue->valueDouble = index;
  }
}

void mergeUIPrefsSections(const JSONValue* source, JSONValue* destination) {
  if (jsonKind(source) != kJSONObject || jsonKind(destination) != kJSONObject) return;
  const JSONValue* previous = nullptr;
  for (JSONValue* section = destination->child; section; section = section->next) {
    if (!section->name) continue;
    const JSONValue* stored = matchOf(source, previous, section->name);
    if (!stored) continue;
    previous = stored;
    mergeUIPrefsTree(stored, section);
  }
}
