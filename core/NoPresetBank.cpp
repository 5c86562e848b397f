// The bank opener of programs linked without the bank library: they store
// no presets, so the core needs no XML library. The bank library's own
// opener takes the place of this one where it is linked.
#include "core/PresetBankFile.h"

CPresetBankFile* OpenPresetBank(bool) { return nullptr; }
