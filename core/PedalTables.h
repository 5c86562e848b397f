#pragma once
#include "core/DSPAlgInterface.h"

#include <cstdint>

// A pedal's identity, parameter table and factory presets as data, so that a
// pedal file states them once at its top and one routine builds them.

// One row of a parameter table. `choices` (a null-terminated list) replaces
// the unit for list parameters.
struct ParameterSpec {
    const char* name;
    const char* unit;
    double minimum, maximum, step, defaultValue;
    int type;
    const char* const* choices = nullptr;
};

// One factory preset: its name and the real values in parameter order.
struct FactoryPreset {
    const char* name;
    float values[12];
};

struct PedalTables {
    const char* longName;
    const char* shortName;
    uint32_t fourCharId;
    const ParameterSpec* parameters;
    int parameterCount;
    const FactoryPreset* presets;
    int presetCount;
};

// Sets the names and id, adds the parameters under ParamKey(0).. and the
// presets as factory presets in table order, then loads "Default".
void DefinePedal(CBRVDSPAlgInterface& alg, const PedalTables& tables);
