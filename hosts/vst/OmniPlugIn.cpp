/*
 * Runs one pedal algorithm as a stereo VST effect and keeps its parameters, the current program's
 * values and the editor in step. The constructor creates the algorithm, takes the parameter count
 * from it, makes the editor and turns the factory presets into programs. Host changes, program
 * switches and preset loads come through setParameter, which checks the range and passes on to
 * setParameterInternal, where all three are updated. Each audio block first follows the host
 * tempo, then runs the algorithm, then sends on what the noise gate has learned.
 */
#include "hosts/vst/OmniPlugIn.h"

#include "core/Utilities.h"
#include "hosts/NoiseGateLearning.h"
#include "gui/StompBoxGUIEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Holds only until an algorithm exists; the constructor then replaces it with the algorithm's own
// count plus one.
constexpr int32_t kInitialParameterCount = 13;

// Truncates toward zero into the 32-bit range.
int32_t TruncateToInt(double v)
{
    // NaN would fail both comparisons below and reach the cast, whose result is undefined for it.
    if (std::isnan(v))
        return 0;
    // Both limits are exact as doubles, and beyond them the cast would be undefined. So 1e10 gives
    // INT32_MAX, while -2.7 passes both tests and becomes -2.
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}

} // namespace

CBRVOmniPlugIn::CBRVOmniPlugIn(audioMasterCallback audioMaster, bool privateInstall,
                               const BRVPedalFactory& pedal)
    : AudioEffectX(audioMaster, 0, kInitialParameterCount),
      CBRVPlugInInterface(false, privateInstall),
      inputPeaks{0, 0},
      outputPeaks{0, 0},
      pieceInputPeaks{0, 0},
      pieceOutputPeaks{0, 0}
{
    setNumInputs(2);
    setNumOutputs(2);

    // A pedal without a create function, or one whose creation returns null, leaves a plug-in
    // without an algorithm; the methods below have to allow for that.
    if (CBRVDSPAlgInterface* alg = pedal.create ? pedal.create(double(sampleRate), blockSize) : nullptr) {
        // Nothing has been computed yet: the first block recomputes everything.
        alg->fullUpdateNeeded = true;
        RegisterAlgorithm(pedal.effectId, alg);
    }
    // Only an id from 0 to 180 is taken up here; an algorithm registered under another id does not
    // become the current one.
    for (auto& entry : algorithms) {
        if (entry.first >= 0 && entry.first <= 180 && entry.second) {
            currentAlgorithm = entry.second;
            currentEffectId = entry.first;
            break;
        }
    }
    CBRVDSPAlgInterface* alg = currentAlgorithm;
    if (alg) {
        // The extra one is the footswitch at host index 0: twelve parameters give 13, with valid
        // indices 0 to 12.
        numParams = alg->CountParameters() + 1;
        // The host reads the count from cEffect, which still has the initial one from the base
        // constructor, so both fields must change together.
        cEffect.numParams = numParams;
        setUniqueID(int32_t(alg->fourCharId));
        // Hosts hold every value as the 32-bit float that getParameter gives
        // and restore a project by sending those back: the pedal starts from
        // them, so that a restored project sounds as it did when saved.
        for (int32_t i = 1; i < numParams; ++i)
            if (CParameter* p = alg->GetParameter(i))
                p->SetNormalized(double(float(p->normalizedValue)));
    }

    // Registers itself as this plug-in's editor, which announces it.
    new CBRVStompBoxGUIEditorVST(this, this);

    if (alg) {
        alg->RewindCursors();
        int key = 0;
        int number = 0;
        while (CPresetRecord* record = alg->GetNextPreset(&key)) {
            if (!record->isFactory)
                continue;
            // The number advances only for factory presets, so programs run from 0 without gaps.
            // setProgram and getProgramNameIndexed depend on this, since they index the map after
            // checking only against numPrograms.
            Program& program = programs[number++];
            program.name = record->name;
            program.values[0] = alg->bypass ? 1.0f : 0.0f;
            for (int i = 1; i < numParams; ++i) {
                const CParameter* p = alg->GetParameter(i);
                // Presets hold no footswitch value, so host index 1 is found at position 0.
                const size_t position = size_t(i - 1);
                if (position >= record->values.size()) {
                    // A short preset leaves the parameter at its default.
                    program.values[i] = p ? float(p->GetDefaultNormalized()) : 0.0f;
                    continue;
                }
                // Presets hold real values and programs normalised ones, hence the conversion by
                // the parameter's type and range. An index without a parameter keeps the number as
                // it is.
                const float real = record->values[position];
                program.values[i] = p ? float(RealToNormalized(real, p->type, p->minimum, p->maximum)) : real;
            }
        }
    }
    numPrograms = int32_t(programs.size());
    cEffect.numPrograms = numPrograms;
}

CBRVOmniPlugIn::~CBRVOmniPlugIn()
{
    if (AEffEditor* e = editor) {
        // Close comes first, while the editor is still attached. The pointer is cleared before the
        // delete so that getGUIEditor cannot hand out an editor that is being destroyed.
        e->close();
        setEditor(nullptr);
        delete e;
    }
}

bool CBRVOmniPlugIn::ReadPrivateInstall()
{
    UTF16String type;
    // A failed read counts as not private. The comparison is exact, so a different case is not
    // accepted either.
    return ReadRegistryStringCurrentUser(u"Software\\Brolvane\\Brolvane Pedals", u"Installation Type", &type, false) &&
           type == u"Private";
}

CBRVStompBoxGUIEditor* CBRVOmniPlugIn::getGUIEditor() const
{
    // The cast is unchecked: whatever is installed as the editor must derive from
    // CBRVStompBoxGUIEditor. Null stays null, and callers test for it.
    return static_cast<CBRVStompBoxGUIEditor*>(editor);
}

// ---- parameters -------------------------------------------------------------

void CBRVOmniPlugIn::setParameter(int32_t index, float value)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well; 0 and 1 themselves pass.
    if (!(value >= 0.0f && value <= 1.0f))
        return;
    setParameterInternal(index, value);
}

void CBRVOmniPlugIn::setParameterInternal(int32_t index, float value)
{
    if (index < 0 || index >= numParams)
        return;
    // Uses find, here and for the slot, because operator[] would insert a missing entry and so
    // allocate on the audio thread. The value is kept in the current program: switching away and
    // back brings the edited setting, not the factory one.
    auto program = programs.find(curProgram);
    if (program != programs.end()) {
        auto slot = program->second.values.find(index);
        if (slot != program->second.values.end())
            slot->second = value;
    }
    brv::ShortText text;
    if (currentAlgorithm)
        text = currentAlgorithm->SetParameter(index, value);
    if (CBRVStompBoxGUIEditor* gui = getGUIEditor()) {
        // Only queued, never applied to the controls here, because this may be the audio thread.
        gui->queueParameterChange(index, value);
        if (!text.empty())
            gui->setDisplayText(text.c_str());
    }
}

float CBRVOmniPlugIn::getParameter(int32_t index)
{
    if (!currentAlgorithm)
        return 0;
    if (index == kFootswitchKey)
        return currentAlgorithm->bypass ? 1.0f : 0.0f;
    const CParameter* p = currentAlgorithm->GetParameter(index);
    return p ? float(p->normalizedValue) : 0.0f;
}

void CBRVOmniPlugIn::getParameterName(int32_t index, char* text)
{
    const char* name = "";
    if (currentAlgorithm) {
        const CParameter* p = currentAlgorithm->GetParameter(index);
        // The footswitch is tested first, so it gets its name whatever the lookup returned for
        // index 0.
        name = index == kFootswitchKey ? "Bypass" : p ? p->name.c_str() : "n/a";
    }
    CopyVstText(text, name, kVstMaxParamStrLen);
}

void CBRVOmniPlugIn::getParameterLabel(int32_t index, char* label)
{
    const CParameter* p = (currentAlgorithm && index != kFootswitchKey) ? currentAlgorithm->GetParameter(index) : nullptr;
    // With no label, or with several, there is no single one to show and the field stays empty.
    CopyVstText(label, p && p->labels.size() == 1 ? p->labels[0].c_str() : "", kVstMaxParamStrLen);
}

void CBRVOmniPlugIn::getParameterDisplay(int32_t index, char* text)
{
    if (!currentAlgorithm) {
        CopyVstText(text, "", kVstMaxParamStrLen);
        return;
    }
    if (index == kFootswitchKey) {
        // Within the field's 8 characters, and still telling the two apart.
        CopyVstText(text, currentAlgorithm->bypass ? "Byp. On" : "Byp. Off", kVstMaxParamStrLen);
        return;
    }
    const CParameter* p = currentAlgorithm->GetParameter(index);
    CopyVstText(text, p ? p->ValueText(false, false).c_str() : "", kVstMaxParamStrLen);
}

bool CBRVOmniPlugIn::getParameterProperties(int32_t index, VstParameterProperties* properties)
{
    if (!properties)
        return false;
    // Hosts show the label as the parameter's name.
    if (index == kFootswitchKey) {
        CopyVstText(properties->label, "Bypass", kVstMaxLabelLen - 1);
        properties->minInteger = 0;
        properties->maxInteger = 1;
        properties->stepInteger = 1;
        properties->largeStepInteger = 1;
        properties->flags = kVstParameterIsSwitch | kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep;
        return true;
    }
    const CParameter* p = currentAlgorithm ? currentAlgorithm->GetParameter(index) : nullptr;
    if (!p)
        return false;
    // Fractions are lost here: a range of 0 to 1 with step 0.1 gives 0, 1 and 0. That zero step is
    // what keeps such a parameter from being announced as a switch below.
    properties->minInteger = TruncateToInt(p->minimum);
    properties->maxInteger = TruncateToInt(p->maximum);
    properties->stepInteger = TruncateToInt(p->step);
    properties->largeStepInteger = properties->stepInteger;
    // The step as a fraction of the range, whatever the range's start.
    const double range = p->maximum - p->minimum;
    // A range of -20 to 20 with step 0.5 gives 0.5 / 40 = 0.0125. An empty, reversed or unbounded
    // range gives 0 instead of a meaningless quotient.
    const float step = (range > 0 && std::isfinite(range)) ? float(p->step / range) : 0.0f;
    properties->stepFloat = step;
    properties->smallStepFloat = step;
    properties->largeStepFloat = step;
    // Hosts take an announced integer range as the range of the values they
    // send, so it is announced only for switches, whose range is 0 to 1.
    if (properties->minInteger == 0 && properties->maxInteger == 1 && properties->stepInteger == 1)
        properties->flags = kVstParameterIsSwitch | kVstParameterUsesIntegerMinMax |
                            kVstParameterUsesFloatStep | kVstParameterUsesIntStep;
    else
        properties->flags = kVstParameterUsesFloatStep;
    // The field holds its terminator.
    CopyVstText(properties->label, p->name.c_str(), kVstMaxLabelLen - 1);
    return true;
}

// ---- programs ---------------------------------------------------------------

void CBRVOmniPlugIn::setProgram(int32_t program)
{
    if (program >= 0 && program < numPrograms) {
        // Must be set before the loop: setParameterInternal writes into the program that
        // curProgram names, so the new values would otherwise overwrite the program being left.
        curProgram = program;
        // Each set writes the same value back into this program.
        const auto& values = programs[program].values;
        // Starts at 0, so a program also sets the footswitch to the state stored with it.
        for (int32_t i = 0; i < numParams; ++i) {
            auto v = values.find(i);
            if (v != values.end())
                setParameter(i, v->second);
        }
    }
    if (CBRVStompBoxGUIEditor* gui = getGUIEditor())
        gui->selectMatchingPreset(true);
}

void CBRVOmniPlugIn::setProgramName(char* name)
{
    auto program = programs.find(curProgram);
    // strnlen bounds the read, so a name that fills the whole field without a terminator is still
    // handled.
    if (program != programs.end() && name)
        program->second.name.assign(name, strnlen(name, kVstMaxProgNameLen));
}

void CBRVOmniPlugIn::getProgramName(char* name)
{
    auto program = programs.find(curProgram);
    CopyVstText(name, program != programs.end() ? program->second.name.c_str() : "", kVstMaxProgNameLen);
}

bool CBRVOmniPlugIn::getProgramNameIndexed(int32_t, int32_t index, char* text)
{
    // The check also protects the map, where operator[] would add an empty program for an unknown
    // index.
    if (index < 0 || index >= numPrograms)
        return false;
    CopyVstText(text, programs[index].name.c_str(), kVstMaxProgNameLen);
    return true;
}

void CBRVOmniPlugIn::LoadPreset(int presetIndex)
{
    if (!currentAlgorithm)
        return;
    // The algorithm takes the preset first; the loop then reads back what it holds and sends it
    // through setParameter, so that the editor and the current program follow. curProgram stays,
    // so the preset replaces that program's values.
    currentAlgorithm->LoadPreset(presetIndex);
    for (int32_t i = 0; i < numParams; ++i) {
        float value = 0;
        if (i == kFootswitchKey)
            value = currentAlgorithm->bypass ? 1.0f : 0.0f;
        else if (const CParameter* p = currentAlgorithm->GetParameter(i))
            value = float(p->normalizedValue);
        setParameter(i, value);
    }
    if (CBRVStompBoxGUIEditor* gui = getGUIEditor())
        gui->showCurrentPreset();
}

// ---- identity ---------------------------------------------------------------

bool CBRVOmniPlugIn::getEffectName(char* name)
{
    CopyVstText(name, currentAlgorithm ? currentAlgorithm->longName.c_str() : "", kVstMaxEffectNameLen);
    return true;
}

bool CBRVOmniPlugIn::getVendorString(char* text)
{
    CopyVstText(text, "Brolvane", kVstMaxVendorStrLen);
    return true;
}

bool CBRVOmniPlugIn::getProductString(char* text)
{
    CopyVstText(text, "Brolvane Pedals", kVstMaxProductStrLen);
    return true;
}

int32_t CBRVOmniPlugIn::getVendorVersion()
{
    return 105;
}

int32_t CBRVOmniPlugIn::getPlugCategory()
{
    return kPlugCategEffect;
}

// ---- host-side interface ----------------------------------------------------

float CBRVOmniPlugIn::GetParameter(int index)
{
    return getParameter(index);
}

void CBRVOmniPlugIn::UpdateDisplay()
{
    updateDisplay();
}

void CBRVOmniPlugIn::SetParameterAutomated(int index, float value)
{
    setParameterAutomated(index, value);
}

// ---- audio ------------------------------------------------------------------

void CBRVOmniPlugIn::suspend()
{
    if (currentAlgorithm)
        currentAlgorithm->Reset();
}

void CBRVOmniPlugIn::setSampleRate(float rate)
{
    // Refuses NaN, infinity, zero and negative rates; the previous rate then stays in force.
    if (!(std::isfinite(rate) && rate > 0))
        return;
    sampleRate = rate;
    for (auto& entry : algorithms)
        if (entry.second)
            entry.second->SetSampleRate(double(rate));
}

void CBRVOmniPlugIn::setBlockSize(int32_t size)
{
    if (size <= 0)
        return;
    // processReplacing cuts long blocks to this size, so the algorithms must be given the same
    // number.
    blockSize = size;
    for (auto& entry : algorithms)
        if (entry.second)
            entry.second->SetMaxBlockSize(size);
}

void CBRVOmniPlugIn::processReplacing(float** inputs, float** outputs, int32_t sampleFrames)
{
    if (!outputs || sampleFrames < 0)
        return;
    // Without an algorithm or inputs the outputs are cleared, since the host would otherwise play
    // whatever the buffers held.
    if (!currentAlgorithm || !inputs) {
        for (int c = 0; c < 2; ++c)
            if (outputs[c] && sampleFrames > 0)
                std::memset(outputs[c], 0, size_t(sampleFrames) * sizeof(float));
        return;
    }
    CBRVStompBoxGUIEditor* gui = getGUIEditor();
    // Off only during the tempo sync, which may set a parameter. The early returns in
    // syncToHostTempo all lead back here, so the flag is set again each time.
    if (gui)
        gui->idleEnabled = false;
    syncToHostTempo();
    if (gui)
        gui->idleEnabled = true;
    // A block longer than the host announced runs in pieces of the announced
    // size, for which the pedal has sized everything it holds.
    const int32_t limit = blockSize > 0 ? blockSize : sampleFrames;
    // Pieces need an offset into all four channels, so a block with a null channel is passed on
    // whole.
    if (sampleFrames <= limit || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) {
        currentAlgorithm->Process(inputs, outputs, inputPeaks, outputPeaks, sampleFrames);
    } else {
        for (int32_t done = 0; done < sampleFrames; done += limit) {
            // With a limit of 512, a block of 1200 frames runs as 512, 512 and 176.
            const int32_t piece = std::min(limit, sampleFrames - done);
            float* in[2] = {inputs[0] + done, inputs[1] + done};
            float* out[2] = {outputs[0] + done, outputs[1] + done};
            currentAlgorithm->Process(in, out, pieceInputPeaks, pieceOutputPeaks, piece);
            for (int c = 0; c < 2; ++c) {
                // The first piece replaces the previous block's peaks and later ones can only
                // raise them: pieces peaking at 0.3, 0.8 and 0.5 leave 0.8.
                inputPeaks[c] = done == 0 ? pieceInputPeaks[c] : std::max(inputPeaks[c], pieceInputPeaks[c]);
                outputPeaks[c] = done == 0 ? pieceOutputPeaks[c] : std::max(outputPeaks[c], pieceOutputPeaks[c]);
            }
        }
    }
    pushLearnedValues();
}

void CBRVOmniPlugIn::syncToHostTempo()
{
    const VstTimeInfo* info = getTimeInfo(kVstTempoValid);
    // Only a tempo the host vouches for, and a usable one.
    if (!info || !(info->flags & kVstTempoValid) || !std::isfinite(info->tempo) || info->tempo <= 0)
        return;
    // Not null here, because processReplacing returns before the sync when there is no algorithm.
    CBRVDSPAlgInterface* alg = currentAlgorithm;
    if (info->tempo == alg->tempo)
        return;
    int key = -1;
    const CParameter* sync = alg->GetParameterByName("Sync coeff", &key);
    // Comes before the parameter is set again, so that "Sync coeff" is applied at the new tempo.
    // The tempo is passed on even when the pedal has no such parameter or it is at 0.
    alg->SetTempo(info->tempo);
    if (!sync || sync->GetValue() == 0)
        return;
    // The value is unchanged; the point is to have it applied again. The parameter's key serves
    // directly as the host index.
    setParameterInternal(key, float(sync->normalizedValue));
}

void CBRVOmniPlugIn::pushLearnedValues()
{
    SendNoiseGateLearning(*this);
}
