#pragma once
// What a value field's typed text stands for, as pure functions of the text: a note name as a frequency,
// a number with "k" for thousands, a level in dB as a linear factor. The editor sends the results to the
// effect (PlugEd::setParameterText). Any thread; no state.
#include <cstddef>

// Typed numbers and instance names keep at most this many characters.
inline constexpr std::size_t kTypedTextLimit = 31;

// A note name: the first letter a..g (either case), an optional '#', the octave (an optional '-' and
// digits; octaves begin at C) and optional cents ('-' or '+' and digits); A4 is 440 Hz. False, and `hz`
// untouched, when the text has no letter, nothing after the letter, no octave digits, or a number too
// long to hold.
bool noteNameFrequency(const char* text, double& hz);

// A number of at most kTypedTextLimit characters whose first 'k' is the decimal point and multiplies by
// 1000 ("1k5" is 1500, "2k" 2000). False when the text is no number: it reads as 0 without holding a '0',
// or reads as not a number at all.
bool typedNumber(const char* text, double& value);

// A level typed in dB as a linear factor (0 dB is 1). Text that reads as infinite, not a number or
// denormal ("-inf" among them) is the factor 0; text that is no number reads as 0 dB.
double typedLevel(const char* text);
