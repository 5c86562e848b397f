/*
 * Carries a host's calls into a plug-in object and the plug-in's requests back to the host. The
 * constructor fills the C record with thunks and stores the object in it; each thunk that does
 * work recovers the object from the record and makes a virtual call inside a try block. Opcodes
 * reach AudioEffectX::dispatcher first when the plug-in derives from it, then
 * AudioEffect::dispatcher for those it does not handle. Requests in the other direction go through
 * callHost. The record lives inside the object, so both end together when the host sends effClose.
 */
#include "platform/vst/AudioEffect.h"

#include <cstring>

void CopyVstText(char* dest, const char* text, int maxChars)
{
    if (!dest)
        return;
    // strnlen stops at maxChars, so longer text is cut: with maxChars 8, "Resonance" becomes
    // "Resonanc" and the terminator lands in dest[8], the ninth byte. Null text gives an empty
    // string.
    size_t n = text ? strnlen(text, size_t(maxChars)) : 0;
    std::memcpy(dest, text, n);
    dest[n] = 0;
}

// The record's entry points. No exception may reach the host: a throwing
// call answers 0, and a throwing audio callback leaves silence.
namespace {

AudioEffect* EffectOf(AEffect* e)
{
    // The constructor stores an AudioEffect pointer in object, so this cast must name that same
    // type; a pointer to a derived class stored there could come back wrong.
    return e ? static_cast<AudioEffect*>(e->object) : nullptr;
}

intptr_t VSTCALLBACK DispatchThunk(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    AudioEffect* effect = EffectOf(e);
    if (!effect)
        return 0;
    try {
        intptr_t result = effect->dispatcher(opcode, index, value, ptr, opt);
        // The delete waits until the virtual dispatcher has returned, because that call still runs
        // on the object. Afterwards e is dangling too, being a member of the deleted effect, so
        // nothing may read it.
        if (opcode == effClose) {
            delete effect;
            return 1;
        }
        return result;
    } catch (...) {
        return 0;
    }
}

void SilenceOutputs(AEffect* e, float** outputs, int32_t frames)
{
    if (!outputs || frames <= 0)
        return;
    // The channel count comes from the record, so the host's array must hold at least numOutputs
    // entries; null entries are skipped.
    for (int32_t c = 0; c < e->numOutputs; ++c)
        if (outputs[c])
            std::memset(outputs[c], 0, size_t(frames) * sizeof(float));
}

void VSTCALLBACK ProcessReplacingThunk(AEffect* e, float** inputs, float** outputs, int32_t frames)
{
    AudioEffect* effect = EffectOf(e);
    if (!effect)
        return;
    try {
        effect->processReplacing(inputs, outputs, frames);
    } catch (...) {
        // Overwrites whatever the failed call had already written, so no half-finished block is
        // heard.
        SilenceOutputs(e, outputs, frames);
    }
}

void VSTCALLBACK ProcessDoubleThunk(AEffect* e, double** inputs, double** outputs, int32_t frames)
{
    AudioEffect* effect = EffectOf(e);
    if (!effect)
        return;
    try {
        effect->processDoubleReplacing(inputs, outputs, frames);
    } catch (...) {
    }
}

// The accumulating process of VST 1 hosts is not offered: a host that calls it
// anyway gets its outputs back unchanged.
void VSTCALLBACK AccumulatingProcessThunk(AEffect*, float**, float**, int32_t) {}

void VSTCALLBACK SetParameterThunk(AEffect* e, int32_t index, float value)
{
    AudioEffect* effect = EffectOf(e);
    if (!effect)
        return;
    try {
        effect->setParameter(index, value);
    } catch (...) {
    }
}

float VSTCALLBACK GetParameterThunk(AEffect* e, int32_t index)
{
    AudioEffect* effect = EffectOf(e);
    if (!effect)
        return 0;
    try {
        return effect->getParameter(index);
    } catch (...) {
        return 0;
    }
}

} // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : sampleRate(44100.0f),
      editor(nullptr),
      audioMaster(audioMaster),
      numPrograms(numPrograms),
      numParams(numParams),
      curProgram(0),
      blockSize(1024)
{
    // Must come before the fields are set and before canProcessReplacing, which only ORs its bit
    // into flags and relies on them starting at zero.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = DispatchThunk;
    cEffect.process = AccumulatingProcessThunk;
    cEffect.setParameter = SetParameterThunk;
    cEffect.getParameter = GetParameterThunk;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    // One input and two outputs hold until the plug-in calls setNumInputs and setNumOutputs.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = int32_t(0x4E6F4566);   // "NoEf" until the plug-in sets its own
    cEffect.version = 1;
    cEffect.processReplacing = ProcessReplacingThunk;
    cEffect.processDoubleReplacing = ProcessDoubleThunk;
    // VST 2.4 plug-ins process replacing.
    canProcessReplacing(true);
}

AudioEffect::~AudioEffect()
{
    // The derived plug-in part is already destroyed here, so virtual calls an editor's destructor
    // makes on its effect reach the AudioEffect versions.
    delete editor;
    editor = nullptr;
}

void AudioEffect::canProcessReplacing(bool state)
{
    if (state)
        cEffect.flags |= effFlagsCanReplacing;
    else
        cEffect.flags &= ~effFlagsCanReplacing;
}

void AudioEffect::programsAreChunks(bool state)
{
    if (state)
        cEffect.flags |= effFlagsProgramChunks;
    else
        cEffect.flags &= ~effFlagsProgramChunks;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    // The flag follows the pointer: passing null withdraws the announcement.
    editor = newEditor;
    if (editor)
        cEffect.flags |= effFlagsHasEditor;
    else
        cEffect.flags &= ~effFlagsHasEditor;
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Without a callback the answer is 0, which callers read as "no", a null time record or an
    // unknown version.
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

int32_t AudioEffect::getMasterVersion()
{
    intptr_t version = callHost(audioMasterVersion);
    return version ? int32_t(version) : 1;
}

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    // Set first, so a host that reads the parameter back during the callback finds the new value.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        // Only closes; DispatchThunk deletes the object after this returns.
        close();
        return 1;
    case effSetProgram:
        // value is pointer-sized. Unchecked, 4294967299 would be narrowed to program 3 on a 64-bit
        // host; out-of-range values are ignored instead.
        if (value >= INT32_MIN && value <= INT32_MAX)
            setProgram(int32_t(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr)
            setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr)
            getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        if (ptr)
            getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        if (ptr)
            getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        if (ptr)
            getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        if (value >= INT32_MIN && value <= INT32_MAX)
            setBlockSize(int32_t(value));
        return 0;
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (editor && ptr)
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        return 0;
    case effEditOpen:
        // The base open returns false, so an editor must override it and return true for the host
        // to see 1.
        return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor)
            editor->idle();
        return 0;
    case effGetChunk:
        // A non-zero index arrives as true; the result is the chunk's size in bytes.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        // Empty, negative or over-large sizes answer 0 without reaching the plug-in.
        return ptr && value > 0 && value <= INT32_MAX
                   ? setChunk(ptr, int32_t(value), index != 0)
                   : 0;
    default:
        return 0;
    }
}

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

int32_t AudioEffectX::getPlugCategory()
{
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effGetProgramNameIndexed:
        if (!text || value < INT32_MIN || value > INT32_MAX)
            return 0;
        // The arguments swap places: value carries the category and index the program.
        return getProgramNameIndexed(int32_t(value), index, text) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        return text && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        return text ? canDo(text) : 0;
    case effGetTailSize:
        return getTailSize();
    case effGetParameterProperties:
        return ptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion:
        return getVstVersion();
    default:
        // Overrides should likewise pass on opcodes they don't handle, or opening, closing and
        // program changes would be lost.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter)
{
    // The host returns an address as an integer, 0 becoming null. The record stays the host's, and
    // its flags tell which fields are valid.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::beginEdit(int32_t index)
{
    // Pair with endEdit for the same index, with the setParameterAutomated calls of the gesture in
    // between.
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

AEffEditor::AEffEditor(AudioEffect* effect) : effect(effect), systemWindow(nullptr)
{
    // Registration hands over ownership, so the editor must be created with new. The derived
    // editor is not yet constructed here, so setEditor must not rely on its overrides.
    if (effect)
        effect->setEditor(this);
}
