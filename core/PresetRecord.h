#pragma once
#include <string>
#include <vector>

// One named set of real parameter values, in parameter key order.
class CPresetRecord {
public:
    CPresetRecord(const std::string& name, const std::vector<float>& values, bool isFactory)
        : name(name), values(values), isFactory(isFactory) {}

    std::string GetName() const { return name; }
    std::vector<float> GetValues() const { return values; }
    void SetValues(const std::vector<float>& v) { values = v; }
    bool IsFactory() const { return isFactory; }

    std::string name;
    std::vector<float> values;
    bool isFactory;
};
