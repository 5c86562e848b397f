#pragma once
// The C++ level of our VST 2.4 plug-in layer: the effect base classes that a
// plug-in overrides, the editor base, and the services a plug-in asks of its
// host. The record and opcodes that hosts see are in VstBinaryInterface.h.
#include "platform/vst/VstBinaryInterface.h"

#include <atomic>
#include <cstdint>

class AEffEditor;

// Copies at most maxChars characters of text into dest and terminates it, so
// that dest never needs more than maxChars + 1 bytes.
void CopyVstText(char* dest, const char* text, int maxChars);

// Base of a VST plug-in: owns the AEffect record handed to the host and turns
// the host's dispatcher calls into virtual calls. The host may call
// processReplacing and setParameter on its audio thread, everything else on
// its user-interface thread.
class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    // Deletes the editor.
    virtual ~AudioEffect();

    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    virtual float getSampleRate() { return sampleRate; }
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual int32_t getBlockSize() { return blockSize; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }

    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;
    virtual void processDoubleReplacing(double**, double**, int32_t) {}

    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) { return 0; }
    // Sets the parameter and reports the change to the host as automation.
    virtual void setParameterAutomated(int32_t index, float value);

    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* name) { *name = 0; }
    virtual void getParameterLabel(int32_t, char* label) { *label = 0; }
    virtual void getParameterDisplay(int32_t, char* text) { *text = 0; }
    virtual void getParameterName(int32_t, char* text) { *text = 0; }

    virtual int32_t getChunk(void**, bool) { return 0; }
    virtual int32_t setChunk(void*, int32_t, bool) { return 0; }

    virtual void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    virtual void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    virtual void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    virtual void canProcessReplacing(bool state);
    virtual void programsAreChunks(bool state);
    virtual void setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }

    // Registers the editor, which the effect then owns, and announces it to
    // the host.
    virtual void setEditor(AEffEditor* newEditor);
    virtual AEffEditor* getEditor() { return editor; }

    AEffect* getAeffect() { return &cEffect; }

    // The host's VST version, 1 for a host too old to say.
    virtual int32_t getMasterVersion();

protected:
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0);

    float sampleRate;
    AEffEditor* editor;
    audioMasterCallback audioMaster;
    int32_t numPrograms;
    int32_t numParams;
    // Set on the user-interface thread, read by setParameter on either.
    std::atomic<int32_t> curProgram;
    int32_t blockSize;
    AEffect cEffect;
};

// The VST 2.x extensions: identity, program names by index, parameter
// properties, capabilities, and the host's time information.
class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    virtual bool canParameterBeAutomated(int32_t) { return true; }
    virtual bool getProgramNameIndexed(int32_t, int32_t, char*) { return false; }
    virtual int32_t getPlugCategory();
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    // 1 can do, -1 cannot, 0 no answer.
    virtual int32_t canDo(char*) { return 0; }
    virtual int32_t getTailSize() { return 0; }
    virtual bool getParameterProperties(int32_t, VstParameterProperties*) { return false; }
    virtual int32_t getVstVersion() { return kVstVersion; }

    // The host's time information with at least the fields of filter
    // (VstTimeInfoFlags) filled where it can, or null.
    virtual VstTimeInfo* getTimeInfo(int32_t filter);
    // Asks the host to refresh its display of parameters and programs.
    virtual bool updateDisplay();
    // The start and end of a gesture on a parameter, for the host's undo and
    // automation recording.
    virtual bool beginEdit(int32_t index);
    virtual bool endEdit(int32_t index);
};

// Base of a plug-in's editor. Constructing it registers it with its effect,
// which deletes it.
class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr);
    virtual ~AEffEditor() = default;

    virtual AudioEffect* getEffect() { return effect; }
    virtual bool getRect(ERect** rect) { *rect = nullptr; return false; }
    virtual bool open(void* parentWindow) { systemWindow = parentWindow; return false; }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}

protected:
    AudioEffect* effect;
    void* systemWindow;
};

// Supplied by each plug-in: creates its effect for the host callback.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
