// The setup window's editor actions.
#include "ui/editor/PlugEd.h"

void PlugEd::openAboutPage() {}
