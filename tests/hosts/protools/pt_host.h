#pragma once
// The test side of our host for the bundle: the bundle built with the
// tests, the types it must register, and buffers that show a stray write.
#include "platform/protools/EffectSDK.h"
#include "tools/pthost/PtHost.h"

#include <string>
#include <vector>

namespace pttest {

// The folder of this program's settings and documents: per-user documents
// in home/Documents, shared ones in shared, user settings under config.
std::string TestFolderPath();

// The built bundle, loaded once for the test program, after the program's
// settings folders are in place.
class Bundle : public pthost::Bundle {
public:
    static Bundle& Get();

private:
    Bundle();
};

using Event = pthost::Event;

// Inserts from `group`, or from the loaded bundle's group when null.
class Host : public pthost::Host {
public:
    explicit Host(CEffectGroup* group = nullptr) : pthost::Host(group ? group : Bundle::Get().group) {}
};

struct ExpectedType {
    int effectId;
    const char* typeName;
    const char* shortName;
    const char* stereoTypeId;
    const char* plugInId;
    uint32_t category;
    uint32_t supportLevel;
};
// The 36 pedals in the order the group must register them.
extern const ExpectedType kExpectedTypes[36];

// The type index of a pedal's stereo (0), mono (1) or offline (2) type.
size_t TypeIndex(int effectId, int kind);

// Real-time blocks with guard zones around each channel, so that a write
// past the block shows.
class GuardedBuffers {
public:
    GuardedBuffers(int channels, int frames);
    float* Channel(int c) { return data[size_t(c)].data() + kGuard; }
    // Whether every guard sample still holds its pattern.
    bool GuardsIntact() const;
    static constexpr int kGuard = 64;
    static constexpr float kPattern = 12345.0f;

private:
    int frames;
    std::vector<std::vector<float>> data;
};

} // namespace pttest
