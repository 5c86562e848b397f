#include "core/PresetBankFile.h"

// Not written yet: the bank reports every open and save as failed.

CPresetBankFile::CPresetBankFile() : document(nullptr) {}

CPresetBankFile::~CPresetBankFile()
{
    path.clear();
}

int CPresetBankFile::Open(const std::string& p)
{
    path = p;
    return -1;
}

bool CPresetBankFile::Create(const std::string&, float)
{
    return false;
}

bool CPresetBankFile::SavePreset(CPresetRecord*, CBRVDSPAlgInterface*, bool)
{
    return false;
}

std::string GetPresetBankPath(bool)
{
    return std::string();
}
