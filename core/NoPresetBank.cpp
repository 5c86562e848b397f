// The bank functions of programs linked without the bank library: they store
// no presets, so the core needs no XML library. The bank library's own
// functions take the place of these where it is linked (all four come from
// one object file either way).
#include "core/PresetBankFile.h"

CPresetBankFile* OpenPresetBank(bool) { return nullptr; }
void ClosePresetBank(CPresetBankFile*) {}
bool SaveToPresetBank(CPresetBankFile*, CPresetRecord*, CBRVDSPAlgInterface*, bool) { return false; }
bool DeleteFromPresetBank(CPresetBankFile*, const std::string&, CBRVDSPAlgInterface*) { return false; }
