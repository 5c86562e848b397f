/*
 * Builds an algorithm's identity, parameters and factory presets from constant tables, in an order
 * that has both parameters and presets in place before the final preset load.
 */
#include "core/PedalTables.h"

#include <string>
#include <vector>

void DefinePedal(CBRVDSPAlgInterface& alg, const PedalTables& t)
{
    alg.longName = t.longName;
    alg.shortName = t.shortName;
    alg.fourCharId = t.fourCharId;
    for (int i = 0; i < t.parameterCount; ++i) {
        const ParameterSpec& p = t.parameters[i];
        if (p.choices) {
            std::vector<std::string> labels;
            // The list ends at a null pointer; the row's unit is not read in this case.
            for (const char* const* c = p.choices; *c; ++c)
                labels.push_back(*c);
            alg.parameters[ParamKey(i)] = new CParameter(&alg, p.name, labels, p.minimum, p.maximum,
                                                         p.step, p.defaultValue, p.type);
        } else {
            alg.parameters[ParamKey(i)] = new CParameter(&alg, p.name, p.unit, p.minimum, p.maximum,
                                                         p.step, p.defaultValue, p.type);
        }
    }
    for (int i = 0; i < t.presetCount; ++i) {
        const FactoryPreset& p = t.presets[i];
        // Reads parameterCount floats from the preset's array of 12, so a table may hold at most
        // 12 parameters.
        alg.AddPreset(new CPresetRecord(p.name, std::vector<float>(p.values, p.values + t.parameterCount), true));
    }
    alg.LoadPresetByName("Default");
}
