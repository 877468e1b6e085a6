// The frequency-response graph's spectrum analyser: its sources, the spectrum of each, and the six display
// types drawn behind the curves.
#include <algorithm>
#include <cmath>

#include "core/Plug.h"
#include "ui/framework/CDIB.h"
#include "ui/views/EQGraph.h"
#include "ui/views/EQGraphInternal.h"

using namespace VSTGUI;
using namespace eqgraph;

bool EQGraph::dropVanishedSources() {
  ++sourceDrops;
  return true;
}

void EQGraph::setPrimarySource(AnalyserSourceCode code) { primarySource = code; }

void EQGraph::setSecondarySource(AnalyserSourceCode code) { secondarySource = code; }

void EQGraph::setAnalyserType(int32_t type) { analyserType = type; }

void EQGraph::drawAnalyser(CDIB*) {}
