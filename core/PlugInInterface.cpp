/*
 * Manages an instance's algorithms and the user presets of the current one. Reading and applying
 * values walk the algorithm's parameters through its own cursor, which has to be rewound first.
 * Storing or deleting a preset changes the algorithm's list first and the bank file second, so the
 * two can differ when the file step fails. Without usePresetBank or a current algorithm, both
 * operations are refused.
 */
#include "core/PlugInInterface.h"

#include "core/PresetBankFile.h"

CBRVPlugInInterface::CBRVPlugInInterface(bool usePresetBank, bool privateInstall)
    : currentAlgorithm(nullptr),
      currentEffectId(0),
      presetBank(nullptr),
      usePresetBank(usePresetBank)
{
    if (usePresetBank)
        presetBank = OpenPresetBank(privateInstall);
}

CBRVPlugInInterface::~CBRVPlugInInterface()
{
    for (auto& entry : algorithms)
        delete entry.second;
    algorithms.clear();
    if (usePresetBank)
        ClosePresetBank(presetBank);
    presetBank = nullptr;
}

void CBRVPlugInInterface::RegisterAlgorithm(int effectId, CBRVDSPAlgInterface* algorithm)
{
    CBRVDSPAlgInterface*& slot = algorithms[effectId];
    // Registering the same pointer again must not delete it. Otherwise currentAlgorithm is cleared
    // before its object goes, so that it does not dangle; a new id starts with a null slot, which
    // delete accepts.
    if (slot != algorithm) {
        if (currentAlgorithm == slot)
            currentAlgorithm = nullptr;
        delete slot;
    }
    slot = algorithm;
}

CBRVDSPAlgInterface* CBRVPlugInInterface::FindAlgorithm(int effectId) const
{
    auto it = algorithms.find(effectId);
    return it == algorithms.end() ? nullptr : it->second;
}

std::vector<float> CBRVPlugInInterface::ReadParameterValues()
{
    std::vector<float> values;
    if (!currentAlgorithm)
        return values;
    currentAlgorithm->RewindCursors();
    int key = 0;
    while (CParameter* p = currentAlgorithm->GetNextParameter(&key))
        values.push_back(float(p->GetValue()));
    return values;
}

void CBRVPlugInInterface::ApplyParameterValues(const std::vector<float>& values)
{
    if (!currentAlgorithm)
        return;
    currentAlgorithm->RewindCursors();
    int key = 0;
    for (float v : values) {
        CParameter* p = currentAlgorithm->GetNextParameter(&key);
        if (!p)
            break;
        p->SetValue(v);
    }
}

bool CBRVPlugInInterface::StoreUserPreset(const std::string& name, bool replace)
{
    if (!currentAlgorithm || !usePresetBank)
        return false;
    CBRVDSPAlgInterface& alg = *currentAlgorithm;
    CPresetRecord* record = nullptr;
    // Looked up by the current preset's name. The name argument serves only a newly made record,
    // which is also the outcome when this lookup finds nothing.
    if (replace && alg.currentPreset)
        record = alg.FindPreset(alg.currentPreset->name);
    if (!record) {
        record = new CPresetRecord(name, ReadParameterValues(), false);
        alg.AddPreset(record);
    } else {
        // A found record keeps its name, even a factory one.
        record->SetValues(ReadParameterValues());
    }
    return SaveToPresetBank(presetBank, record, &alg, replace);
}

bool CBRVPlugInInterface::DeleteUserPreset(const std::string& name)
{
    if (!currentAlgorithm || !usePresetBank)
        return false;
    CBRVDSPAlgInterface& alg = *currentAlgorithm;
    for (auto& entry : alg.presets) {
        if (entry.second->isFactory || entry.second->name != name)
            continue;
        alg.RemovePreset(entry.first);
        // The algorithm holds no such preset now, whatever the file does.
        DeleteFromPresetBank(presetBank, name, &alg);
        // Returning at once also ends the loop over presets, which RemovePreset has just changed.
        return true;
    }
    return false;
}
