#pragma once
// The host side of a VST 2.4 plug-in: loads a module through its entry point
// only, as a real host does, and answers the plug-in's calls with a scripted
// transport (tempo, sample rate, block size) and a log of automation.
#include "platform/vst/VstBinaryInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vsthost {

// What the host tells the plug-in and what it heard back. The callback runs
// on the processing thread too, so it neither allocates nor locks.
struct HostState {
    double tempo = 120.0;
    bool tempoValid = true;       // kVstTempoValid in the time information
    bool giveTimeInfo = true;     // false: audioMasterGetTime answers null
    float sampleRate = 44100.0f;
    int32_t blockSize = 512;
    VstTimeInfo timeInfo{};

    struct Automation {
        int32_t index;
        float value;
    };
    static constexpr int kMaxAutomation = 4096;
    Automation automation[kMaxAutomation];
    std::atomic<int> automationCount{0};
    // The begin and end of the gestures the editor reported.
    struct Gesture {
        bool begin;
        int32_t index;
    };
    static constexpr int kMaxGestures = 256;
    Gesture gestures[kMaxGestures];
    std::atomic<int> gestureCount{0};
    std::atomic<int> updateDisplayCount{0};
    std::atomic<int> timeInfoRequests{0};
};

class HostedPlugin {
public:
    // Loads the module and creates one instance; null with *error set when
    // the module, its entry point or the instance is missing.
    static std::unique_ptr<HostedPlugin> Load(const std::string& path, std::string* error);
    // Calls the module's entry point under both its exported names with
    // `callback`, for hosts a plug-in must refuse: whether each gave a record
    // (closed again at once), VSTPluginMain first; false with *error set when
    // the module or a name is missing.
    static bool ProbeEntryPoints(const std::string& path, audioMasterCallback callback, bool gave[2],
                                 std::string* error);
    // Closes the instance (the plug-in deletes itself) and unloads the module.
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    AEffect* effect() const { return effect_; }
    HostState& host() { return *state_; }

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0) const;

    // A text query into a buffer of `limit` + 1 bytes checked for overrun;
    // *overran (when given) tells whether the plug-in wrote past the limit.
    // Index-free queries pass 0.
    std::string Text(int32_t opcode, int32_t index, int limit, bool* overran = nullptr,
                     intptr_t value = 0, intptr_t* result = nullptr) const;

    std::string EffectName() const { return Text(effGetEffectName, 0, kVstMaxEffectNameLen); }
    std::string VendorString() const { return Text(effGetVendorString, 0, kVstMaxVendorStrLen); }
    std::string ProductString() const { return Text(effGetProductString, 0, kVstMaxProductStrLen); }
    std::string ParameterName(int index) const { return Text(effGetParamName, index, kVstMaxParamStrLen); }
    std::string ParameterLabel(int index) const { return Text(effGetParamLabel, index, kVstMaxParamStrLen); }
    // Display texts get a generous buffer, as hosts give.
    std::string ParameterDisplay(int index) const { return Text(effGetParamDisplay, index, 63); }
    std::string ProgramName() const { return Text(effGetProgramName, 0, kVstMaxProgNameLen); }
    // Empty when the plug-in does not know the program.
    std::string ProgramNameIndexed(int index) const;

    float GetParameter(int index) const { return effect_->getParameter(effect_, index); }
    void SetParameter(int index, float value) const { effect_->setParameter(effect_, index, value); }
    void SetProgram(int program) const { Dispatch(effSetProgram, 0, program); }
    int GetProgram() const { return int(Dispatch(effGetProgram)); }

    // Suspend, set rate and block size, resume: how hosts change them.
    void Configure(float sampleRate, int32_t blockSize);
    void Resume() const { Dispatch(effMainsChanged, 0, 1); }
    void Suspend() const { Dispatch(effMainsChanged, 0, 0); }
    // One block; advances the transport position.
    void Process(float** inputs, float** outputs, int32_t frames);

    // "abcd" from the unique id, first character in the top byte.
    std::string UniqueIdText() const;

    // The host callback. It finds its state through the record's user field
    // (set by Load, or by whoever creates an instance in-process).
    static intptr_t VSTCALLBACK Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt);

private:
    HostedPlugin() = default;

    void* module_ = nullptr;
    AEffect* effect_ = nullptr;
    std::unique_ptr<HostState> state_;
};

} // namespace vsthost
