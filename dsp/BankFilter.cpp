#include "dsp/BankFilter.h"

#include "dsp/EQBank.h"
#include "dsp/MarrowenEQ.h"

std::unique_ptr<EQ> makeDefaultBankFilter() { return std::make_unique<BankFilter<MarrowenEQ>>(); }
