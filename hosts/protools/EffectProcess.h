#pragma once
#include "core/AtomicFlag.h"
#include "core/PlugInInterface.h"
#include "hosts/protools/ControlValues.h"
#include "platform/protools/EffectSDK.h"
#include "platform/protools_host/HostLibrary.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class IEffectCustomUI;


// A process as its custom user interface sees it.
class IEffectProcess {
public:
    virtual ~IEffectProcess() {}
    virtual ComponentResult applyControlChange(int index, int32_t value) = 0;
    virtual ComponentResult getControlValue(int index, int32_t* value) = 0;
    virtual ComponentResult getControlDefaultValue(int index, int32_t* value) = 0;
    virtual void setCustomUI(IEffectCustomUI* customUI) = 0;
    virtual void touchControl(int index) = 0;
    virtual void releaseControl(int index) = 0;
    virtual void yieldToHost() = 0;
    virtual void* getModuleInstance() = 0;
    virtual int32_t useResourceFile() = 0;
    virtual void restoreResourceFile(int32_t previous) = 0;
    virtual void idleCustomUI() = 0;
    virtual void startInstance() = 0;
    virtual ComponentResult stopInstance() = 0;
};

// The host tempo through the MIDI client registration.
class CBRVTempoReader {
public:
    explicit CBRVTempoReader(const MidiClientRecord* record) : record(record) {}
    // False unless the host answered (which needs interface version 2 or more).
    bool Read(double* bpm) const;

private:
    const MidiClientRecord* record;
};

// One pedal instance, real-time or offline: the algorithm, the host controls
// (1 the footswitch, 2.. the parameters in key order, so a control index is
// the parameter key), tempo sync, instance registration, meters and the
// saved settings; the editor's view of the host.
//
// Threads: controls, chunk, meters and teardown come on the host's
// user-interface thread, the renders on its audio (or offline) thread.
class CBRVEffectProcess : public virtual CEffectProcess, private IEffectProcess, public CBRVPlugInInterface {
public:
    CBRVEffectProcess(int effectId, bool privateInstall);
    ~CBRVEffectProcess() override;

    // ---- SDK hooks ----
    // The set-control operation of both bases, left to the subclass.
    ComponentResult applyControlChange(int index, int32_t value) override = 0;
    void reapplyControl(int index) override;
    void onControlValueChanged(int index, int32_t value) override;
    ComponentResult restoreSettingsChunk(OSType chunkId, const std::vector<uint8_t>& chunk) override;
    void readMeters(int32_t* values, int32_t* clips) override;
    void closeInstance() override;

    // ---- view hooks: the custom user interface is made at the first of the
    // host's view requests and lives as long as the process ----
    void getViewRect(ViewRect* rect) override;
    // The plain view for the host (owned by it), the effect view inside.
    CCustomView* createView() override;
    // Opens the editor in the host's window, or closes it (0). A window that
    // cannot be made is kErrWindowFailed; nothing is thrown into the host.
    ComponentResult attachWindow(intptr_t windowReference) override;
    void idleHook(int32_t flags) override;
    // The host is never told of a control at a point.
    ComponentResult findControlAt(int32_t packedPosition, int32_t* index) override;
    void controlNotification(int index, int32_t first, int32_t second) override;
    IEffectCustomUI* GetCustomUI() const { return customUI; }
    CCustomView* GetEffectView() const { return effectView; }

    // ---- editor's view of the host ----
    float GetParameter(int index) override;
    void LoadPreset(int presetIndex) override;
    void UpdateDisplay() override {}
    void SetParameterAutomated(int index, float value) override;

    IEffectProcess* GetEffectProcessInterface() { return this; }
    bool readHostTempo(double* bpm) const;
    // Brings the algorithm's tempo in line with the host's before a block.
    void syncTempoFromHost();
    int GetInstanceNumber() const { return instanceNumber; }
    bool IsMidiClientRegistered() const { return midiClientRegistered; }
    // Nested touches of a control (0 outside 1..count).
    int CountTouches(int index) const;

    static constexpr int kBlockSize = 256;

    // Written by the renders, read and decayed by the host's meter queries.
    brv::RelaxedAtomic<float> hostLatestPeaks[kMaxMeterChannels];
    brv::RelaxedAtomic<float> hostHeldPeaks[kMaxMeterChannels];
    float inputPeaks[2];
    float outputPeaks[2];

protected:
    // ---- IEffectProcess ----
    ComponentResult getControlValue(int index, int32_t* value) override;
    ComponentResult getControlDefaultValue(int index, int32_t* value) override;
    void setCustomUI(IEffectCustomUI* ui) override;
    void touchControl(int index) override;
    void releaseControl(int index) override;
    void yieldToHost() override;
    void* getModuleInstance() override { return moduleInstance; }
    int32_t useResourceFile() override { return UseBundleResourceFile(); }
    void restoreResourceFile(int32_t previous) override { RestoreResourceFile(previous); }
    void idleCustomUI() override;
    void startInstance() override;
    ComponentResult stopInstance() override;

    // The learned threshold and learn values of the noise gate go to the host
    // as automation once per measurement.
    void pushLearnedValues();
    // The custom user interface, made when there is none yet.
    void ensureCustomUI();
    // After a block: the host's latest peaks (with `merge`, the larger of
    // them and this piece's, for a host block run in pieces), then the peaks
    // as meter levels.
    void publishPeaks(bool merge);

    int versionsToTry;
    bool midiClientRegistered;
    bool instanceNumberHeld;
    int instanceNumber;
    MidiClientRecord midiClient;
    std::unique_ptr<CBRVTempoReader> tempoReader;
    double sampleRate;
    intptr_t hostWindow;
    // Owned, unless a test installed its own through setCustomUI. Made on
    // the user-interface thread and read by the renders' tempo sync.
    std::atomic<IEffectCustomUI*> customUI;
    bool ownsCustomUI;
    ViewRect viewRect;
    CCustomView* effectView;
    void* moduleInstance;
    bool skipHostEcho;
    std::vector<int> touchCounts;
};

// Creates the algorithm by effect id and builds the host controls from its
// parameters. An unknown id has only the footswitch and passes audio through.
class CBRVEffectProcessSpecific : public CBRVEffectProcess {
public:
    CBRVEffectProcessSpecific(int effectId, bool privateInstall);

    void buildHostControls() override;
    ComponentResult applyControlChange(int index, int32_t value) override;

protected:
    // One run of the algorithm over at most kMaxFramesPerCall frames, then
    // the gate's push and the meters.
    void RunBlock(float** inputs, float** outputs, int frames, bool mergePeaks);

    // The algorithms are prepared for this many frames per call before the
    // first render, and longer host blocks run in pieces, so that no
    // algorithm grows its buffers on the audio thread.
    static constexpr int kMaxFramesPerCall = 2048;
    // The silent second input and the discarded second output of a mono
    // stream, sized once so that no render allocates.
    static constexpr int kScratchFrames = kMaxFramesPerCall;
    std::unique_ptr<float[]> scratchIn;
    std::unique_ptr<float[]> scratchOut;
};

class CBRVEffectProcessRTAS : public CBRVEffectProcessSpecific, public CEffectProcessRTAS {
public:
    CBRVEffectProcessRTAS(int effectId, bool privateInstall);
    // A mono type passes one pointer each: the second channel is scratch.
    void render(float** inputs, float** outputs, int frames) override;
};

class CBRVEffectProcessAS : public CBRVEffectProcessSpecific, public CEffectProcessAS {
public:
    CBRVEffectProcessAS(int effectId, bool privateInstall);
    // The whole buffer in pieces of at most 2048 frames.
    void renderOffline(void* argument) override;

    static constexpr int kPieceFrames = 2048;
};
