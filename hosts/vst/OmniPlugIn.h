#pragma once
#include "core/AtomicFlag.h"
#include "core/PlugInInterface.h"
#include "platform/vst/AudioEffect.h"

#include <map>
#include <string>

class CBRVStompBoxGUIEditor;

// The one pedal a plug-in module is built with.
struct BRVPedalFactory {
    int effectId;
    CBRVDSPAlgInterface* (*create)(double sampleRate, int maxBlockSize);
};

// Binds one pedal algorithm to a VST 2.4 host: host parameter 0 is the
// footswitch ("Bypass"), 1 to n the algorithm's parameters in key order; the
// factory presets are the host's programs.
//
// Threads: processReplacing and setParameter may run on the host's audio
// thread; setParameter also on its user-interface thread, with everything
// else. suspend, setSampleRate and setBlockSize come while audio is stopped.
// What the audio thread reaches (setParameter, the tempo sync, the gate's
// push) takes no lock and allocates nothing: parameter and program values are
// relaxed atomics, the editor takes changes and texts through its queues.
class CBRVOmniPlugIn : public AudioEffectX, public CBRVPlugInInterface {
public:
    // The values hold an entry for every host index from construction on;
    // setParameter on either thread only stores into them.
    struct Program {
        std::string name;
        std::map<int, brv::RelaxedAtomic<float>> values;   // host index -> normalised value
    };

    CBRVOmniPlugIn(audioMasterCallback audioMaster, bool privateInstall, const BRVPedalFactory& pedal);
    // Closes and deletes the editor before the algorithms it points at.
    ~CBRVOmniPlugIn() override;

    void suspend() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;

    // Accepts only values from 0 to 1 (not NaN) for valid indices.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    bool getParameterProperties(int32_t index, VstParameterProperties* properties) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t getPlugCategory() override;
    // setParameter without the range check, for the host tempo sync.
    virtual void setParameterInternal(int32_t index, float value);

    float GetParameter(int index) override;
    void LoadPreset(int presetIndex) override;
    void UpdateDisplay() override;
    void SetParameterAutomated(int index, float value) override;

    CBRVStompBoxGUIEditor* getGUIEditor() const;
    // Whether the per-user setting "Installation Type" reads "Private".
    static bool ReadPrivateInstall();

    float inputPeaks[2];
    float outputPeaks[2];
    std::map<int, Program> programs;

protected:
    // The peaks of one piece of a block longer than the announced size.
    float pieceInputPeaks[2];
    float pieceOutputPeaks[2];

    // Follows the host tempo; re-sets "Sync coeff" when it is on.
    void syncToHostTempo();
    // After a finished level measurement of the noise gate, sends its
    // threshold and learn values to the host as automation.
    void pushLearnedValues();
};
