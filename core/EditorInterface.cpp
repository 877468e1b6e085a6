/*
 * Holds the process's editor factory in one atomic pointer, so registering and asking need no
 * lock.
 */
#include "core/EditorInterface.h"

#include <atomic>

namespace {
std::atomic<PlugEditorFactory> registeredFactory{nullptr};
}

void registerPlugEditorFactory(PlugEditorFactory factory) { registeredFactory.store(factory); }

PlugEditorFactory plugEditorFactory() { return registeredFactory.load(); }
