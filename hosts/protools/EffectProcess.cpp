/*
 * Connects one pedal algorithm to the host's controls, window, meters, tempo and audio. Control
 * changes pass through applyControlChange, which sets the algorithm, informs the editor and then,
 * unless told to skip it, passes the change to the host. The real-time and offline renders both
 * sync the tempo, cut the audio into pieces of limited length and send them through RunBlock,
 * whose peaks the meters read later. The constructor makes the algorithm, but the host controls,
 * the instance number and the tempo reader exist only after buildHostControls. The custom user
 * interface is made on the first view request and held in an atomic pointer, because render code
 * uses it too.
 */
#include "hosts/protools/EffectProcess.h"

#include "core/FourCC.h"
#include "core/Utilities.h"
#include "hosts/NoiseGateLearning.h"
#include "hosts/protools/EffectCustomUI.h"
#include "hosts/protools/EffectGroup.h"
#include "hosts/protools/EffectView.h"

#include "brv_pedal_includes.inc"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kControlFlags = 1;

// The include file expands to one case per pedal. An unknown id gives null, and the process then
// lets audio through unchanged.
CBRVDSPAlgInterface* CreateAlgorithm(int effectId, double sampleRate, int blockSize)
{
    switch (effectId) {
#define BRV_PEDAL(id, name, Class) \
    case id:                       \
        return new Class(sampleRate, blockSize);
#include "brv_pedals.inc"
#undef BRV_PEDAL
    default:
        return nullptr;
    }
}

// Decibels from -60 to 0 as 0 to 1.
float MeterLevel(float peak)
{
    // A peak of 1.0 gives 1, 0.1 is -20 dB and gives about 0.67, and 0.001 gives 0. Nothing is
    // clamped here: smaller peaks come out negative and peaks above 1.0 come out above 1.
    return float((20.0 * std::log10(double(peak)) + 60.0) / 60.0);
}

} // namespace

bool CBRVTempoReader::Read(double* bpm) const
{
    return record && QueryHostTempo(record, bpm) == 0;
}

// ---- CBRVEffectProcess ------------------------------------------------------

CBRVEffectProcess::CBRVEffectProcess(int effectId, bool privateInstall)
    : CBRVPlugInInterface(true, privateInstall),
      inputPeaks{0, 0},
      outputPeaks{0, 0},
      versionsToTry(7),
      midiClientRegistered(false),
      instanceNumberHeld(false),
      instanceNumber(effectId),
      midiClient{nullptr, 0, 0},
      sampleRate(double(GetSampleRate())),
      hostWindow(0),
      customUI(nullptr),
      ownsCustomUI(false),
      viewRect{0, 0, 0, 0},
      effectView(nullptr),
      moduleInstance(nullptr),
      skipHostEcho(false)
{
    currentEffectId = effectId;
}

CBRVEffectProcess::~CBRVEffectProcess()
{
    // The editor and its panel go while the algorithm still exists.
    setCustomUI(nullptr);
    // The view is not deleted here; the pointer is merely forgotten, because createView handed the
    // view on inside its parent view.
    effectView = nullptr;
    closeInstance();
}

// Replaces the custom user interface. One made by ensureCustomUI is deleted when another pointer,
// or null, takes its place; one passed in here stays the property of the caller.
void CBRVEffectProcess::setCustomUI(IEffectCustomUI* ui)
{
    if (ownsCustomUI && customUI != ui)
        delete customUI.load();
    customUI = ui;
    ownsCustomUI = false;
}

void CBRVEffectProcess::ensureCustomUI()
{
    if (customUI)
        return;
    // Published whole: the renders' tempo sync reads it on their thread.
    IEffectCustomUI* made = createEffectCustomUI(this);
    ownsCustomUI = true;
    // The release store pairs with the acquire loads in syncTempoFromHost and idleCustomUI, so a
    // render thread that sees the pointer also sees the finished object behind it.
    customUI.store(made, std::memory_order_release);
}

// Makes the custom user interface if there is none yet, so the size is known before a window
// opens. The result is kept in viewRect even when rect is null, because attachWindow redraws that
// area.
void CBRVEffectProcess::getViewRect(ViewRect* rect)
{
    ensureCustomUI();
    int16_t l = 0, t = 0, r = 0, b = 0;
    customUI.load()->getRect(&l, &t, &r, &b);
    // The order changes here: getRect fills left, top, right, bottom, while ViewRect is built as
    // top, left, bottom, right.
    viewRect = ViewRect{t, l, b, r};
    if (rect)
        *rect = viewRect;
}

CCustomView* CBRVEffectProcess::createView()
{
    ViewRect r;
    getViewRect(&r);
    auto* plain = new CNoResourceView;
    plain->setRect(0, 0, r.bottom, r.right);
    // A view creator of another type, or none registered, gives no effect
    // view: the editor then opens without the host's placement.
    CCustomView* sub = CreateViewFromDescription("!NoUIView[('NoID')]", 0, 0, r.right, r.bottom);
    plain->AddSubView(sub);
    effectView = dynamic_cast<CBRVEffectView*>(sub);
    if (effectView)
        effectView->setCustomUI(customUI.load());
    return plain;
}

// A reference of 0 means the host's window is going away: the editor's window closes first, then
// the effect view is told it is detached. Any other reference opens the editor in that window.
ComponentResult CBRVEffectProcess::attachWindow(intptr_t windowReference)
{
    hostWindow = windowReference;
    CEffectProcess::attachWindow(windowReference);
    if (windowReference == 0) {
        if (customUI)
            customUI.load()->closeWindow();
        if (effectView)
            effectView->setAttached(0);
        return kNoErr;
    }
    // A window before any view request has no editor to show.
    if (!customUI)
        return kNoErr;
    try {
        if (!customUI.load()->openWindow(NativeWindowFromReference(windowReference)))
            return kErrWindowFailed;
    } catch (...) {
        // The system's error code, or an allocation failure: the host hears
        // an error, never an exception.
        return kErrWindowFailed;
    }
    // Reached only once the editor's window is open, so the view is not marked attached after a
    // failed open.
    if (effectView)
        effectView->setAttached(1);
    customUI.load()->redraw(viewRect.left, viewRect.top, viewRect.right, viewRect.bottom);
    return kNoErr;
}

void CBRVEffectProcess::idleHook(int32_t flags)
{
    CEffectProcess::idleHook(flags);
    if (customUI)
        customUI.load()->idle();
}

ComponentResult CBRVEffectProcess::findControlAt(int32_t packedPosition, int32_t* index)
{
    if (!index)
        return kNoErr;
    *index = 0;
    // The vertical position is in the upper 16 bits and the horizontal one in the lower 16, both
    // signed. For example 0x0014FFF6 is vertical 20, horizontal -10; without the casts to int16_t
    // the horizontal value would be 65526.
    if (IEffectCustomUI* ui = customUI)
        ui->findControlAt(int16_t(uint32_t(packedPosition) >> 16), int16_t(packedPosition & 0xFFFF), index);
    return kNoErr;
}

void CBRVEffectProcess::controlNotification(int index, int32_t first, int32_t second)
{
    if (index >= 1 && index <= 13 && customUI)
        customUI.load()->onControlNotification(index, first, second);
}

ComponentResult CBRVEffectProcess::getControlValue(int index, int32_t* value)
{
    if (!value)
        return kErrBadControlIndex;
    // A control that cannot be read counts as 0 and still reports success, so callers such as
    // GetParameter and reapplyControl continue with 0.
    if (GetControlValue(index, value) != kNoErr)
        *value = 0;
    return kNoErr;
}

ComponentResult CBRVEffectProcess::getControlDefaultValue(int index, int32_t* value)
{
    return GetControlDefaultValue(index, value);
}

// Control indexes start at 1 and the vector at 0. An index outside the vector counts as untouched,
// which makes a stray releaseControl harmless to the counts.
int CBRVEffectProcess::CountTouches(int index) const
{
    return index >= 1 && size_t(index) <= touchCounts.size() ? touchCounts[size_t(index) - 1] : 0;
}

void CBRVEffectProcess::touchControl(int index)
{
    if (!HasHostConnection() || index < 1 || index > CountControls())
        return;
    if (touchCounts.size() < size_t(CountControls()))
        touchCounts.resize(size_t(CountControls()), 0);
    // Touches nest, and the host hears of the first touch and the last release only. Two touches
    // followed by two releases give one TouchHostControl and one ReleaseHostControl.
    if (touchCounts[size_t(index) - 1]++ == 0)
        TouchHostControl(index);
}

void CBRVEffectProcess::releaseControl(int index)
{
    if (!HasHostConnection() || CountTouches(index) == 0)
        return;
    if (--touchCounts[size_t(index) - 1] == 0)
        ReleaseHostControl(index);
}

void CBRVEffectProcess::yieldToHost()
{
    idleHook(0);
    if (CEffectType* type = GetEffectType())
        if (CEffectGroup* group = type->GetGroup())
            group->yieldToHost();
}

void CBRVEffectProcess::idleCustomUI()
{
    // The offline render calls it from its own thread.
    if (IEffectCustomUI* ui = customUI.load(std::memory_order_acquire))
        ui->idle();
}

// Can be called again: the flags keep a number or MIDI client that is already held from being
// acquired twice.
void CBRVEffectProcess::startInstance()
{
    CEffectType* type = GetEffectType();
    auto* group = type ? dynamic_cast<CBRVEffectGroup*>(type->GetGroup()) : nullptr;
    if (group && !instanceNumberHeld) {
        // The search starts at the effect id, the member's initial value. A second process of
        // effect 5 thus gets 6 if that is free, and the member then holds the number to give back.
        group->acquireInstanceNumber(instanceNumber);
        instanceNumberHeld = true;
    }
    if (midiClientRegistered)
        return;
    // Tries interface versions from versionsToTry, 7, down to 1 and stops at the first that
    // returns 0 and also supplies a client. If all fail, the process goes on without a registered
    // client.
    for (int version = versionsToTry; version >= 1; --version) {
        MidiClientRecord record{nullptr, 0, 0};
        if (RegisterDirectMidiClient(version, instanceNumber, &midiClient) == 0 && midiClient.client) {
            midiClientRegistered = true;
            return;
        }
        // Clears whatever a failed attempt left in the record before the next version is tried.
        midiClient = record;
    }
}

ComponentResult CBRVEffectProcess::stopInstance()
{
    ComponentResult result = kNoErr;
    if (midiClientRegistered) {
        result = UnregisterDirectMidiClient(&midiClient);
        // If the system refuses, the flag and the record stay as they are, so a later stop can try
        // again and the error goes to the caller.
        if (result == 0) {
            midiClientRegistered = false;
            midiClient = MidiClientRecord{nullptr, 0, 0};
        }
    }
    // Given back exactly once, whether or not the MIDI client was registered.
    if (instanceNumberHeld) {
        instanceNumberHeld = false;
        CEffectType* type = GetEffectType();
        if (auto* group = type ? dynamic_cast<CBRVEffectGroup*>(type->GetGroup()) : nullptr)
            group->releaseInstanceNumber(instanceNumber);
    }
    return result;
}

void CBRVEffectProcess::closeInstance()
{
    if (midiClientRegistered || instanceNumberHeld)
        stopInstance();
}

// False until buildHostControls has made the reader.
bool CBRVEffectProcess::readHostTempo(double* bpm) const
{
    return tempoReader && tempoReader->Read(bpm);
}

void CBRVEffectProcess::syncTempoFromHost()
{
    CBRVDSPAlgInterface* alg = currentAlgorithm;
    double t = 0;
    // A tempo only when the host answered, and a usable one; otherwise the
    // algorithm keeps its tempo.
    if (!alg || !readHostTempo(&t) || !std::isfinite(t) || t <= 0 || alg->GetTempo() == t)
        return;
    int key = -1;
    // An algorithm without this parameter has nothing to sync, so its tempo is left alone.
    const CParameter* sync = alg->GetParameterByName("Sync coeff", &key);
    if (!sync)
        return;
    alg->SetTempo(t);
    const float normalized = float(sync->normalizedValue);
    // Sets the parameter to the value it already has, but after the new tempo, so the algorithm
    // handles it again with that tempo in place.
    alg->SetParameter(key, normalized);
    IEffectCustomUI* ui = customUI.load(std::memory_order_acquire);
    // This can run on a render thread, so the editor gets the change through its queue. A sync
    // value that rounds to 0 sends it nothing.
    if (std::lround(sync->GetValue()) != 0 && ui)
        ui->queueParameterChange(key, normalized);
}

void CBRVEffectProcess::reapplyControl(int index)
{
    int32_t value = 0;
    getControlValue(index, &value);
    // The value came from the host, so the next applyControlChange must not send it back. That
    // call clears the flag, so it covers a single change.
    skipHostEcho = true;
    applyControlChange(index, value);
}

void CBRVEffectProcess::onControlValueChanged(int index, int32_t)
{
    const int count = currentAlgorithm ? currentAlgorithm->CountParameters() : 0;
    // restoreSettingsChunk turns the display text off before it updates the controls; a change to
    // a control above the parameter count turns it on again here. With 4 parameters that means
    // index 5 and up.
    if (customUI && index > count)
        customUI.load()->enableDisplayText();
}

ComponentResult CBRVEffectProcess::restoreSettingsChunk(OSType chunkId, const std::vector<uint8_t>& chunk)
{
    if (chunkId != kControlsChunkId)
        return kNoErr;
    if (customUI)
        customUI.load()->disableDisplayText();
    // A chunk that cannot be restored leaves no control updates to turn the text back on, so it is
    // done here. The host still gets kNoErr.
    if (RestoreControlsFromChunk(chunk) != kNoErr) {
        if (customUI)
            customUI.load()->enableDisplayText();
        return kNoErr;
    }
    // The footswitch too: this layer has no master bypass control.
    for (int i = 1; i <= CountControls(); ++i)
        if (i != GetMasterBypassIndex())
            UpdateControl(i, 0);
    return kNoErr;
}

void CBRVEffectProcess::readMeters(int32_t* values, int32_t* clips)
{
    if (!values || !clips)
        return;
    const int channels = std::min(CountMeterChannels(), kMaxMeterChannels);
    for (int i = 0; i < channels; ++i) {
        // Shows the larger of the new peak and the held one, which falls to 70 percent at each
        // read. A single peak of 0.5 reads as 0.5, then 0.35. A peak of 2.0 is held as 1.4, so the
        // next read clips as well, and the one after shows 0.98.
        double m = std::max(double(hostLatestPeaks[i].load()), double(hostHeldPeaks[i].load()));
        // A peak that is not a number is a clip, and is not held.
        const bool finite = std::isfinite(m);
        hostHeldPeaks[i] = finite ? float(m * 0.7) : 0.0f;
        if (!finite || std::fabs(m) > 1.0) {
            values[i] = -1;
            clips[i] = 1;
            SetClipIndicator();
        } else {
            const double v = m * 2147483648.0;
            // Full scale, 1.0, becomes 2147483648, one more than int32_t can hold, so it is
            // limited before the cast.
            values[i] = v >= 2147483647.0 ? INT32_MAX : int32_t(v);
            clips[i] = 0;
        }
        hostLatestPeaks[i] = 0;
    }
}

float CBRVEffectProcess::GetParameter(int index)
{
    int32_t value = 0;
    getControlValue(index, &value);
    return controlLongToFloat(value);
}

// The algorithm takes the preset first; then its parameters go one by one through
// applyControlChange, so that host controls and editor follow. The editor's controls and preset
// display are refreshed last, when the values are in place.
void CBRVEffectProcess::LoadPreset(int presetIndex)
{
    CBRVDSPAlgInterface* alg = currentAlgorithm;
    if (!alg)
        return;
    alg->LoadPreset(presetIndex);
    alg->ResetCursors();
    int key = 0;
    while (CParameter* p = alg->GetNextParameter(&key))
        applyControlChange(key, controlFloatToLong(float(p->normalizedValue)));
    if (IEffectCustomUI* ui = customUI) {
        ui->refreshControls();
        ui->showCurrentPreset();
    }
}

// The qualified call goes past the override in CBRVEffectProcessSpecific, so neither the algorithm
// nor the editor changes at this point.
void CBRVEffectProcess::SetParameterAutomated(int index, float value)
{
    // The host records it and sets the control back, which brings the value
    // into the algorithm (reapplyControl).
    CEffectProcess::applyControlChange(index, controlFloatToLong(value));
}

void CBRVEffectProcess::pushLearnedValues()
{
    SendNoiseGateLearning(*this);
}

void CBRVEffectProcess::publishPeaks(bool merge)
{
    const int channels = std::min(CountMeterChannels(), 2);
    for (int i = 0; i < channels; ++i) {
        const float latest = hostLatestPeaks[i];
        // The host's meters need the raw peak, so it is stored before the next line turns it into
        // a meter level. With merge, the larger peak survives: pieces of 0.8 and then 0.3 leave
        // 0.8, where plain replacement would leave 0.3.
        hostLatestPeaks[i] = merge && !(outputPeaks[i] >= latest) ? latest : outputPeaks[i];
        outputPeaks[i] = MeterLevel(outputPeaks[i]);
        inputPeaks[i] = MeterLevel(inputPeaks[i]);
    }
}

// ---- CBRVEffectProcessSpecific ----------------------------------------------

CBRVEffectProcessSpecific::CBRVEffectProcessSpecific(int effectId, bool privateInstall)
    : CBRVEffectProcess(effectId, privateInstall),
      scratchIn(new float[kScratchFrames]()),
      scratchOut(new float[kScratchFrames]())
{
    CBRVDSPAlgInterface* alg = CreateAlgorithm(effectId, sampleRate, kBlockSize);
    if (!alg)
        return;
    currentAlgorithm = alg;
    alg->SetSampleRate(sampleRate);
    RegisterAlgorithm(effectId, alg);
    // Goes straight to the algorithm: the process's own LoadPreset would also set host controls,
    // which buildHostControls has not added yet.
    alg->LoadPreset(0);
}

void CBRVEffectProcessSpecific::buildHostControls()
{
    CBRVDSPAlgInterface* alg = currentAlgorithm;
    // The host sets its rate between creating the process and initialising it.
    const double rate = double(GetSampleRate());
    if (alg && rate > 0 && rate != sampleRate) {
        sampleRate = rate;
        alg->SetSampleRate(rate);
    }
    // The renders never pass more than this many frames to the algorithm at once; raising their
    // piece length means raising this too.
    if (alg)
        alg->SetMaxBlockSize(kMaxFramesPerCall);
    const std::string shortName = alg ? alg->GetName(true) : std::string();
    // The bypass control is added first, ahead of the parameters, and exists even without an
    // algorithm.
    AddControl(new CPluginControl_OnOff(FourCC("bypa"), shortName + " Bypass\n" + shortName + "Bypass", false,
                                        kControlFlags));
    if (alg) {
        alg->ResetCursors();
        int key = 0;
        while (CParameter* p = alg->GetNextParameter(&key))
            AddControl(new CPluginControl_Linear(StringToFourCharCode(p->name), shortName + " " + p->name, 0.0,
                                                 1.0, 0.0, p->GetDefaultNormalized(), kControlFlags));
    }
    touchCounts.assign(size_t(CountControls()), 0);
    startInstance();
    // The reader gets the address of the member, which startInstance has just had the chance to
    // fill.
    tempoReader.reset(new CBRVTempoReader(&midiClient));
}

// The algorithm comes first because it returns the text for the new value, which the editor then
// shows. An empty text replaces the stored one but is not sent to the display.
ComponentResult CBRVEffectProcessSpecific::applyControlChange(int index, int32_t value)
{
    const float f = controlLongToFloat(value);
    brv::ShortText text;
    if (currentAlgorithm)
        text = currentAlgorithm->SetParameter(index, f);
    if (IEffectCustomUI* ui = customUI) {
        ui->setText(text.str());
        ui->queueParameterChange(index, f);
        if (!text.empty())
            ui->setDisplayText(text.str());
    }
    if (skipHostEcho) {
        skipHostEcho = false;
        return kNoErr;
    }
    return CEffectProcess::applyControlChange(index, value);
}

void CBRVEffectProcessSpecific::RunBlock(float** inputs, float** outputs, int frames, bool mergePeaks)
{
    CBRVDSPAlgInterface* alg = currentAlgorithm;
    if (!alg) {
        // Without an algorithm the audio passes unchanged, whichever buffers
        // alias: a channel whose output is the other's input goes second,
        // and a swap of the two is done in place.
        const size_t bytes = sizeof(float) * size_t(frames);
        // With crossed buffers, copying either channel first would destroy the other's input, so
        // the samples are exchanged. If both inputs are the same buffer there is nothing to
        // exchange.
        if (outputs[0] == inputs[1] && outputs[1] == inputs[0]) {
            if (inputs[0] != inputs[1])
                std::swap_ranges(inputs[0], inputs[0] + frames, inputs[1]);
        } else {
            // If output 0 is input 1, channel 1 must be copied out before channel 0 overwrites it.
            const int first = outputs[0] == inputs[1] ? 1 : 0;
            for (int c : {first, 1 - first})
                if (inputs[c] != outputs[c])
                    std::memmove(outputs[c], inputs[c], bytes);
        }
        inputPeaks[0] = inputPeaks[1] = outputPeaks[0] = outputPeaks[1] = 0;
        return;
    }
    // Process fills the peak arrays that publishPeaks then converts in place, so publishPeaks must
    // run once per call and after it.
    alg->Process(inputs, outputs, inputPeaks, outputPeaks, frames);
    pushLearnedValues();
    publishPeaks(mergePeaks);
}

// ---- real-time --------------------------------------------------------------

CBRVEffectProcessRTAS::CBRVEffectProcessRTAS(int effectId, bool privateInstall)
    : CBRVEffectProcessSpecific(effectId, privateInstall)
{
}

void CBRVEffectProcessRTAS::render(float** inputs, float** outputs, int frames)
{
    if (!inputs || !outputs || frames <= 0)
        return;
    syncTempoFromHost();
    // A mono stream passes one pointer each: the algorithm gets a silent
    // second input, and its second output is dropped.
    const bool mono = CountMeterChannels() == 1;
    for (int done = 0; done < frames;) {
        // With a limit of 1000, for instance, 2500 frames would run as 1000, 1000 and 500. The
        // scratch buffers are reused from their start for each piece, so they must hold
        // kMaxFramesPerCall frames.
        const int piece = std::min(frames - done, int(kMaxFramesPerCall));
        float* in[2] = {inputs[0] + done, scratchIn.get()};
        float* out[2] = {outputs[0] + done, scratchOut.get()};
        if (mono) {
            // Filled again for each piece, so the silence does not depend on the algorithm leaving
            // its input untouched.
            std::fill(scratchIn.get(), scratchIn.get() + piece, 0.0f);
        } else {
            in[1] = inputs[1] + done;
            out[1] = outputs[1] + done;
        }
        // The first piece replaces the stored peak and later ones merge with it, so the meter gets
        // the peak of the whole call.
        RunBlock(in, out, piece, done > 0);
        done += piece;
    }
}

// ---- offline ----------------------------------------------------------------

CBRVEffectProcessAS::CBRVEffectProcessAS(int effectId, bool privateInstall)
    : CBRVEffectProcessSpecific(effectId, privateInstall)
{
}

void CBRVEffectProcessAS::renderOffline(void*)
{
    ChannelDescriptor* in0 = GetInputDescriptor(0);
    ChannelDescriptor* in1 = GetInputDescriptor(1);
    ChannelDescriptor* out0 = GetOutputDescriptor(0);
    ChannelDescriptor* out1 = GetOutputDescriptor(1);
    syncTempoFromHost();
    // Nothing is read or written through a missing buffer.
    if (!in0 || !out0 || !in0->samples || !out0->samples)
        return;
    // Stereo needs all four buffers. If one of the second pair is missing, channel 0 alone is
    // rendered, with scratch buffers in place of the pair.
    const bool stereo = in1 && out1 && in1->samples && out1->samples;
    // Never past the shortest buffer in use.
    int total = std::min(in0->frames, out0->frames);
    if (stereo)
        total = std::min(total, std::min(in1->frames, out1->frames));
    // A negative frame count is treated as 0, so the loop does not run and the output count is set
    // to 0.
    total = std::max(total, 0);

    float* in[2] = {in0->samples, stereo ? in1->samples : scratchIn.get()};
    float* out[2] = {out0->samples, stereo ? out1->samples : scratchOut.get()};
    const int limit = std::min(kPieceFrames, int(kMaxFramesPerCall));
    if (!stereo)
        std::fill(scratchIn.get(), scratchIn.get() + limit, 0.0f);
    for (int remaining = total; remaining > 0;) {
        const int piece = std::min(remaining, limit);
        // Each piece replaces the stored peak, unlike the merged pieces of the real-time render.
        RunBlock(in, out, piece, false);
        remaining -= piece;
        in[0] += piece;
        out[0] += piece;
        if (stereo) {
            in[1] += piece;
            out[1] += piece;
        } else {
            std::fill(scratchIn.get(), scratchIn.get() + limit, 0.0f);
        }
        // Gives the editor its idle between pieces, so changes queued for it can be applied while
        // a long render is still running.
        idleCustomUI();
    }
    // The output counts now tell how many frames were written, and the input counts are set to 0.
    // The early return for a missing buffer leaves the counts untouched.
    out0->frames = total;
    in0->frames = 0;
    if (stereo) {
        out1->frames = total;
        in1->frames = 0;
    }
}
