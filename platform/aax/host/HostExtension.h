#ifndef HALVORSTINE_HOST_EXTENSION_H
#define HALVORSTINE_HOST_EXTENSION_H
/*
 * The host extension: what our own host program and tests need of an effect instance beyond what the
 * effect interface carries (which is normalised values and the effect's chunks only). A plug-in library
 * exports one C function, HalvorstineHostExtension, beside its ACF entry points; it answers a table of
 * calls that stays valid while the library is loaded. No other host uses it.
 *
 * Every call takes the instance as the host holds it: the parameters object the effect's parameters
 * factory made (an AAX_IEffectParameters*, passed as void*), initialised and not yet released. Calls are
 * made from the host's user-interface thread (the thread that also calls the instance's timer), never
 * from inside the render callback.
 *
 * Parameter indices are positions in the instance's parameter list (GetParameterIDFromIndex); for the
 * effect's own parameters they are also the effect's own parameter numbers.
 *
 * Results: HALVORSTINE_HOST_OK (0) or one of the negative codes below. Calls that fill a text write at
 * most capacity - 1 characters and a NUL (nothing at all for capacity 0) and answer the length of the
 * whole text, so a caller whose buffer was too small can tell.
 *
 * The table only ever grows at its end: a host checks version (and size, which covers every member it
 * reads) before it calls a member that a later version added.
 */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HALVORSTINE_HOST_EXTENSION_SYMBOL "HalvorstineHostExtension"
#define HALVORSTINE_HOST_EXTENSION_VERSION 3

#define HALVORSTINE_HOST_OK 0
#define HALVORSTINE_HOST_BAD_ARGUMENT (-1) /* null instance or pointer, index outside the list */
#define HALVORSTINE_HOST_UNKNOWN (-2)      /* no parameter of that name, no program of that number */
#define HALVORSTINE_HOST_UNREADABLE (-3)   /* the file cannot be opened or read */
#define HALVORSTINE_HOST_REFUSED (-4)      /* the effect does not take it; its state is unchanged */

/* What editorMessage tells the open editor. */
#define HALVORSTINE_EDITOR_UI_PREFERENCE 1 /* name "Section/Name", text the choice */
#define HALVORSTINE_EDITOR_GUI_MESSAGE 2   /* name a GUI tag, text its value */
#define HALVORSTINE_EDITOR_POINTER 3       /* name "X,Y", text unused */

typedef struct HalvorstineHostCalls {
  /* HALVORSTINE_HOST_EXTENSION_VERSION of the library, and sizeof of its table. */
  uint32_t version;
  uint32_t size;

  /* The index of the parameter whose display name ("Band1 Frequency") or tag name ("kBand1Frequency")
   * is name, compared exactly (answered, 0 or more); HALVORSTINE_HOST_UNKNOWN when none is. */
  int32_t (*parameterIndex)(void* instance, const char* name);
  /* The parameter's unit or choice list ("dB", "Hz", "Peak/HPF/...", may be empty). */
  int32_t (*parameterLabel)(void* instance, int32_t index, char* text, size_t capacity);
  /* The parameter's tag name, the key it has in preset and bank files; HALVORSTINE_HOST_UNKNOWN for a
   * parameter that is not one of the effect's own (the host's master bypass). */
  int32_t (*parameterTagName)(void* instance, int32_t index, char* text, size_t capacity);
  /* The normalised value (0..1) that stands for value in the parameter's units, through the effect's own
   * conversion in its current state (a band gain in dB is divided by the gain scale in force).
   * HALVORSTINE_HOST_REFUSED for a parameter without units, or when value is not a number. The
   * instance is not changed: the host delivers the result as any other normalised value. */
  int32_t (*valueToNormalised)(void* instance, int32_t index, double value, double* normalised);

  /* Loads a preset file into the current program, as the editor's preset loading does (the program is
   * made live and every parameter is reported to the host). HALVORSTINE_HOST_UNREADABLE when the file
   * cannot be read, HALVORSTINE_HOST_REFUSED when it holds no preset the effect reads; either way nothing
   * changes. The effect's set requests reach the host's automation as usual; a host delivers them
   * before it renders. */
  int32_t (*loadPresetFile)(void* instance, const char* path);
  /* Loads a bank file as the effect's whole state (programs, comparison slots, routing), as restoring a
   * project does; the current program stays selected and is made live. Refusals as for presets. */
  int32_t (*loadBankFile)(void* instance, const char* path);
  /* The number of programs (answered), and selecting one (made live, every parameter reported to the
   * host); HALVORSTINE_HOST_UNKNOWN for a number outside 0..count - 1. */
  int32_t (*programCount)(void* instance);
  int32_t (*setProgram)(void* instance, int32_t program);
  /* The name of a program; HALVORSTINE_HOST_UNKNOWN as for setProgram. */
  int32_t (*programName)(void* instance, int32_t program, char* text, size_t capacity);

  /* Puts the effect's millisecond clock and its idle timer under the host's rendered time, for renders
   * that come out the same on every run. The first call switches the library from the system clock to
   * the host's; from then on the clock reads milliseconds, which never goes back, and the idle work of
   * every instance of the library whose 10 ms period has come by then runs, on the calling thread,
   * before the call returns. A host calls it with 0 before its first block and then from the instance's
   * timer callback (once per 10 ms of rendered audio) with the rendered time. An earlier time than the
   * last is refused. */
  int32_t (*setRenderedTime)(void* instance, uint64_t milliseconds);

  /* ---- version 2 ---- */

  /* The value in the parameter's units that the normalised value stands for in the effect's current
   * state: the inverse of valueToNormalised, so a host can tell a parameter's range (the values of 0 and
   * 1). HALVORSTINE_HOST_REFUSED as for valueToNormalised. */
  int32_t (*normalisedToValue)(void* instance, int32_t index, double normalised, double* value);
  /* The name of the value normalised stands for, as a user picks it: for a parameter with a list of
   * choices the chosen entry ("HPF"), for a band subtype the subtype's name under the band's current
   * type, for a switch "Off" or "On", otherwise the value's display text. */
  int32_t (*valueName)(void* instance, int32_t index, double normalised, char* text, size_t capacity);
  /* The current program (answered). */
  int32_t (*currentProgram)(void* instance);
  /* The effect's state chunk in bank form (isPreset 0, the chunk a project stores) or preset form
   * (isPreset 1, the current program as a preset file holds it): at most capacity bytes are written
   * and the whole length answered. HALVORSTINE_HOST_REFUSED when the state cannot be made. */
  int32_t (*stateChunk)(void* instance, int32_t isPreset, uint8_t* data, size_t capacity);

  /* ---- version 3 ---- */

  /* Tells the instance's open editor what a user would, on the editor's thread; the host idles the editor
   * afterwards as usual. HALVORSTINE_EDITOR_UI_PREFERENCE: the UI preference name ("Graph/Scrollbar",
   * compared without regard to case) takes the choice text names (one of its choices, compared without
   * regard to case, or its index), and the editor applies its preferences as its preferences page does.
   * HALVORSTINE_EDITOR_GUI_MESSAGE: the editor's dispatch gets the value text holds (a number) under the
   * GUI tag name names (its tag name, "kGUISetup", or its number, 500 and up), as from a control of that
   * tag. HALVORSTINE_EDITOR_POINTER: the pointer moves to the point name holds ("X,Y", whole numbers in
   * the editor's coordinates) with no button held. HALVORSTINE_HOST_REFUSED while no editor is open,
   * HALVORSTINE_HOST_UNKNOWN for a preference, choice or tag that does not exist, and
   * HALVORSTINE_HOST_BAD_ARGUMENT for another kind or a text that is not what the kind needs. */
  int32_t (*editorMessage)(void* instance, int32_t kind, const char* name, const char* text);
} HalvorstineHostCalls;

/* The sizes of the tables of versions 1 and 2, for hosts that also take an older library. */
#define HALVORSTINE_HOST_CALLS_V1_SIZE (offsetof(HalvorstineHostCalls, setRenderedTime) + sizeof(void*))
#define HALVORSTINE_HOST_CALLS_V2_SIZE (offsetof(HalvorstineHostCalls, stateChunk) + sizeof(void*))

/* The exported entry: the library's table (never null). */
typedef const HalvorstineHostCalls* (*HalvorstineHostExtensionProc)(void);

#ifdef __cplusplus
}
#endif

#endif
