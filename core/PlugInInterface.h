#pragma once
#include "core/DSPAlgInterface.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CPresetBankFile;

// Host-independent face of one plug-in instance. The editor and the panels
// reach the host only through the six slots; the instance's algorithms and
// its user preset bank are owned here.
//
// Threads: the user-interface thread (instance set-up, editor, panels). The
// values written here reach the audio thread through the algorithm's flags.
class CBRVPlugInInterface {
public:
    // With usePresetBank, opens (or creates) the user preset bank in the
    // per-user documents folder when privateInstall is set, else in the
    // shared one. A bank that cannot be opened stays in place; its saves fail.
    // A program linked without the bank library has none (presetBank null).
    CBRVPlugInInterface(bool usePresetBank, bool privateInstall);
    CBRVPlugInInterface(const CBRVPlugInInterface&) = delete;
    CBRVPlugInInterface& operator=(const CBRVPlugInInterface&) = delete;

    // The host's current normalised value of host parameter `index`.
    virtual float GetParameter(int index) = 0;
    // Loads preset `presetIndex` of the current algorithm, then brings host
    // and editor up to date.
    virtual void LoadPreset(int presetIndex) = 0;
    // Asks the host to refresh its view of parameters and programs.
    virtual void UpdateDisplay() = 0;
    virtual void Reserved1(int32_t, int32_t, int32_t, int32_t) {}
    // Sets host parameter `index` as an automated change.
    virtual void SetParameterAutomated(int index, float value) = 0;
    virtual void Reserved2() {}
    // Declared after the host slots so that they keep their slot numbers.
    // Deletes the algorithms and the bank object; the bank file stays.
    virtual ~CBRVPlugInInterface();

    // Files `algorithm` (owned from now on) under `effectId`; an algorithm
    // filed there before is deleted.
    void RegisterAlgorithm(int effectId, CBRVDSPAlgInterface* algorithm);
    // The algorithm filed under `effectId`, or null.
    CBRVDSPAlgInterface* FindAlgorithm(int effectId) const;
    CBRVDSPAlgInterface* GetCurrentAlgorithm() const { return currentAlgorithm; }
    int32_t GetCurrentEffectKey() const { return currentEffectId; }

    // The current algorithm's real values in key order (list parameters as
    // their index); empty without a current algorithm.
    std::vector<float> ReadParameterValues();
    // Gives the current algorithm's parameters, in key order, the real values
    // of `values` while they last; surplus values are ignored.
    void ApplyParameterValues(const std::vector<float>& values);
    // Stores the current settings as a user preset: in the algorithm's preset
    // list and in the bank file. With replace, the preset named like the
    // current one gets the values instead. Returns whether the bank file was
    // written (false without a bank or without a current algorithm).
    bool StoreUserPreset(const std::string& name, bool replace);
    // Deletes the current algorithm's first user preset named `name`: the
    // user presets after it move one number down, a current preset that was
    // it becomes null, and its entry leaves the bank file. Factory presets
    // are never deleted. Returns whether a preset was removed (false without
    // a bank or without a current algorithm).
    bool DeleteUserPreset(const std::string& name);

    CBRVDSPAlgInterface* currentAlgorithm;
    int32_t currentEffectId;
    std::map<int, CBRVDSPAlgInterface*> algorithms;
    CPresetBankFile* presetBank;
    bool usePresetBank;
};
