#include "dsp/BankFilter.h"

#include "dsp/DF1Cascade.h"
#include "dsp/EQBank.h"

namespace {
// Stands in for the matched design until it is part of the library: every band passes through.
class PassThroughDesign : public DF1Cascade {
 public:
  void design() override {
    flat = 1;
    sectionCount = 1;
    setUnity(false);
  }
};
}  // namespace

std::unique_ptr<EQ> makeDefaultBankFilter() { return std::make_unique<BankFilter<PassThroughDesign>>(); }
