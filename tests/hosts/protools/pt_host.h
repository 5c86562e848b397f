#pragma once
// A host of our own for the bundle: loads it through its export, inserts
// effect types, sets controls as a host does (the echo of a plug-in's change
// deferred to Pump, or delivered at once), renders, and records every
// automation, touch, release and clip.
#include "platform/protools/EffectSDK.h"

#include <memory>
#include <string>
#include <vector>

namespace pttest {

// The folder of this program's settings and documents: per-user documents
// in home/Documents, shared ones in shared, user settings under config.
std::string TestFolderPath();

// The built bundle, loaded once for the test program.
class Bundle {
public:
    static Bundle& Get();
    CEffectGroup* group = nullptr;
    NewPlugInFunction newPlugIn = nullptr;
    DeletePlugInFunction deletePlugIn = nullptr;
    std::string error;

private:
    Bundle();
    ~Bundle();
    void* handle = nullptr;
};

struct Event {
    enum Kind { kAutomate, kTouch, kRelease, kClip } kind;
    int index;
    int32_t value;
};

class Host {
public:
    // Inserts from `group`, or from the loaded bundle's group when null.
    explicit Host(CEffectGroup* group = nullptr);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Creates and initialises a process of the type at `typeIndex` (in the
    // group's order); null when that fails.
    CEffectProcess* Insert(size_t typeIndex, int32_t sampleRate = 44100);
    void Remove(CEffectProcess* process);
    // Delivers the deferred echoes, in order.
    void Pump();
    size_t Count(Event::Kind kind, int index = -1) const;

    bool synchronousEcho = false;
    std::vector<Event> events;

private:
    static void Automate(void* context, CEffectProcess* process, int index, int32_t value);
    static void Touch(void* context, CEffectProcess* process, int index);
    static void Release(void* context, CEffectProcess* process, int index);
    static void Clip(void* context, CEffectProcess* process);

    struct Pending {
        CEffectProcess* process;
        int index;
        int32_t value;
    };
    CEffectGroup* group;
    HostConnection connection;
    std::vector<Pending> pending;
    std::vector<CEffectProcess*> processes;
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
