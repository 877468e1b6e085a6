#pragma once
// The per-thread OLE start and end every editor brackets its life with. Nothing on this platform needs
// OLE (drag and drop goes through the kit), so both only count, and tests read the balance.
#include <cstdint>

// Answers 0 (success), as the system call does.
int32_t oleInitialize();
void oleUninitialize();
// Initialisations not yet matched by an end, over the whole process.
int32_t oleInitializeCount();
