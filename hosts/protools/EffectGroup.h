#pragma once
#include "platform/protools/EffectSDK.h"

#include <cstdint>
#include <set>

// The bundle's one group; hands out the instance numbers of every process
// object of the bundle, whatever its pedal or format. Host thread only.
class CBRVEffectGroup : public CEffectGroup {
public:
    CBRVEffectGroup() = default;
    ~CBRVEffectGroup() override;
    // Registers the view creator once the types exist.
    void initialize() override;
    // The first free number from `number` up (from 1 when it is 0), now taken.
    int& acquireInstanceNumber(int& number);
    // How many numbers were removed (0 or 1).
    int releaseInstanceNumber(int number);

private:
    std::set<int32_t> instanceNumbers;
};

// Registers the three types of each of the 36 pedals.
class CBRVEffectGroupSpecific : public CBRVEffectGroup {
public:
    CBRVEffectGroupSpecific();
    void createEffectTypes() override;
    void addEffectType(int effectId, OSType typeId, OSType plugInId, uint32_t category,
                       uint32_t supportLevel);
};

// What the host sees of one pedal before an instance exists.
struct BRVEffectTypeRow {
    int effectId;
    const char* typeName;
    const char* shortName;
    OSType stereoTypeId;
    OSType plugInId;
    uint32_t category;
    uint32_t supportLevel;
    ProcessCreator createRTAS;
    ProcessCreator createAudioSuite;
};

// The 36 rows in registration order.
extern const BRVEffectTypeRow kBRVEffectTypes[36];

// Whether the per-user setting "Installation Type" reads exactly "Private".
bool isPrivateInstallation();
