#pragma once
// Typed reads of a layout element's attributes, as the layout builder and the widget factory use them.
//
// An attribute list is the XML reader's: name, value, name, value, ..., ended by a null name. The reader
// turns an unquoted value (x=10) into the attribute "x" with an empty value followed by a value-less
// attribute named "10", so the lookup reads such neighbours as one pair. Pure functions of the list; any
// thread.
#include <cstdint>
#include <string>
#include <vector>

// The value of the attribute `name` (compared without regard to case), or null when it is absent or the
// list is null. An attribute with an empty value followed by another with an empty value is one pair: the
// second one's name is the first one's value and is never matched as a name itself. A last value-less
// attribute reads as "".
const char* layoutAttribute(char* const* list, const char* name);

// The value as a decimal int: optional blanks and sign, then digits, reading stops at the first other
// character. 0 when absent, without digits, or beyond the 32-bit range.
int32_t layoutAttributeInt(char* const* list, const char* name);
// The value as a hexadecimal number (an optional sign and "0x"), its low 32 bits as the number's bit
// pattern. 0 when absent, without digits, or beyond 32 bits.
int32_t layoutAttributeHex(char* const* list, const char* name);
// Absent: false. "true" / "false" in any case: true / false. Otherwise whether its decimal int is not 0;
// a value that is not a number reads false.
bool layoutAttributeBool(char* const* list, const char* name);

// The checked readers behind the above, on a text alone. False (and 0) when the text holds no number in
// range.
bool parseLayoutInt(const char* text, int32_t& value);
bool parseLayoutHex(const char* text, int32_t& value);

// A menu text of a layout split at each typed backslash-n (the two characters "\" and "n"); the piece
// after the last one is kept too, also when it is empty. Pieces keep at most 255 characters.
std::vector<std::string> splitMenuEntries(const char* text);
