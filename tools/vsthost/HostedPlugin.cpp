/*
 * Creates a plug-in instance from a module, drives it through its dispatcher and answers the calls
 * it makes back. Load ties a HostState to the record's user field; Callback finds it there, reads
 * the scripted transport from it and logs automation and gestures into it. Configure and Process
 * keep that state in step with what the plug-in is told and has rendered. The order matters at
 * both ends: the state exists before the entry point is called, and the instance is closed before
 * its module is unloaded.
 */
#include "tools/vsthost/HostedPlugin.h"
#include "tools/ModuleLoader.h"

#include <cstring>

namespace vsthost {

namespace {

using hosttools::CloseModule;
using hosttools::FindSymbol;
using hosttools::OpenModule;

// The state of the instance being created: before the entry point returns,
// the plug-in's calls carry no record the host could know.
thread_local HostState* loadingState = nullptr;

// The record's user field wins; the thread's loading state serves while it is still empty. Outside
// Load that is null, so callers must cope with no state.
HostState* StateOf(AEffect* effect)
{
    if (effect && effect->user)
        return static_cast<HostState*>(effect->user);
    return loadingState;
}

} // namespace

intptr_t VSTCALLBACK HostedPlugin::Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t,
                                void*, float opt)
{
    HostState* state = StateOf(effect);
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterAutomate:
        if (state) {
            int n = state->automationCount.load();
            if (n < HostState::kMaxAutomation) {
                // The entry is written before the count is raised, so a reader who sees n finds
                // the first n entries filled. Once the log is full, further automations are
                // dropped and the count stays at the maximum.
                state->automation[n] = HostState::Automation{index, opt};
                state->automationCount.store(n + 1);
            }
        }
        return 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        if (state) {
            int n = state->gestureCount.load();
            if (n < HostState::kMaxGestures) {
                state->gestures[n] = HostState::Gesture{opcode == audioMasterBeginEdit, index};
                state->gestureCount.store(n + 1);
            }
        }
        return 1;
    case audioMasterGetTime: {
        if (!state)
            return 0;
        // Counted before the refusal below, so the host can tell that the plug-in asked even when
        // it gets no answer.
        state->timeInfoRequests.fetch_add(1);
        if (!state->giveTimeInfo)
            return 0;
        VstTimeInfo& t = state->timeInfo;
        t.sampleRate = state->sampleRate;
        t.tempo = state->tempo;
        t.timeSigNumerator = 4;
        t.timeSigDenominator = 4;
        // Position in quarter notes: 44100 samples at 44100 Hz and 120 beats per minute are 1 s *
        // 120 / 60 = 2.
        t.ppqPos = t.samplePos / t.sampleRate * t.tempo / 60.0;
        t.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTimeSigValid;
        if (state->tempoValid)
            t.flags |= kVstTempoValid;
        // Points into the state itself: it lives as long as the state, and the next request
        // rewrites it.
        return reinterpret_cast<intptr_t>(&t);
    }
    case audioMasterGetSampleRate:
        return state ? intptr_t(state->sampleRate) : 0;
    case audioMasterGetBlockSize:
        return state ? state->blockSize : 0;
    case audioMasterUpdateDisplay:
        if (state)
            state->updateDisplayCount.fetch_add(1);
        return 1;
    case audioMasterCurrentId:
        return effect ? effect->uniqueID : 0;
    default:
        return 0;
    }
}

// The object owns each piece as soon as it is obtained, so an early return lets the destructor
// release just what exists.
std::unique_ptr<HostedPlugin> HostedPlugin::Load(const std::string& path, std::string* error)
{
    std::unique_ptr<HostedPlugin> plugin(new HostedPlugin());
    plugin->state_ = std::make_unique<HostState>();
    plugin->module_ = OpenModule(path, error);
    if (!plugin->module_)
        return nullptr;
    auto entry = reinterpret_cast<VstPluginMainProc>(FindSymbol(plugin->module_, "VSTPluginMain"));
    if (!entry) {
        if (error)
            *error = "no entry point VSTPluginMain in " + path;
        return nullptr;
    }
    loadingState = plugin->state_.get();
    plugin->effect_ = entry(&HostedPlugin::Callback);
    loadingState = nullptr;
    if (!plugin->effect_ || plugin->effect_->magic != kEffectMagic) {
        if (error)
            *error = "the entry point of " + path + " gave no plug-in";
        // Keeps the destructor from dispatching through a record that failed the check.
        plugin->effect_ = nullptr;
        return nullptr;
    }
    // Must come before effOpen: the loading state is cleared by now, so calls made during opening
    // find their state only here.
    plugin->effect_->user = plugin->state_.get();
    plugin->Dispatch(effOpen);
    // Tells the plug-in the default rate and block size and leaves it resumed, ready for Process.
    plugin->Configure(plugin->state_->sampleRate, plugin->state_->blockSize);
    return plugin;
}

bool HostedPlugin::ProbeEntryPoints(const std::string& path, audioMasterCallback callback, bool gave[2],
                                    std::string* error)
{
    void* module = OpenModule(path, error);
    if (!module)
        return false;
    const char* names[2] = {"VSTPluginMain", "main"};
    bool found = true;
    for (int i = 0; i < 2; ++i) {
        auto entry = reinterpret_cast<VstPluginMainProc>(FindSymbol(module, names[i]));
        if (!entry) {
            if (error)
                *error = std::string("no entry point ") + names[i] + " in " + path;
            found = false;
            break;
        }
        AEffect* effect = entry(callback);
        // Written name by name: if one is missing, its entry and those after it keep the caller's
        // values.
        gave[i] = effect != nullptr;
        if (effect && effect->magic == kEffectMagic)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
    }
    CloseModule(module);
    return found;
}

HostedPlugin::~HostedPlugin()
{
    // The plug-in's code lives in the module, so suspend and close come before the unload. The
    // state is a member and outlives this body, so callbacks during closing still reach it.
    if (effect_) {
        Suspend();
        Dispatch(effClose);
    }
    if (module_)
        CloseModule(module_);
}

intptr_t HostedPlugin::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) const
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string HostedPlugin::Text(int32_t opcode, int32_t index, int limit, bool* overran,
                               intptr_t value, intptr_t* result) const
{
    // Guard bytes after the limit show any write beyond it.
    constexpr int kGuard = 64;
    // Room for the text, its terminator and the guard, so `limit` may be 255 at most. With a limit
    // of 63 the guard is bytes 64 to 127.
    char buffer[256 + kGuard];
    std::memset(buffer, 0x7F, sizeof buffer);
    // A plug-in that writes nothing yields an empty text.
    buffer[0] = 0;
    intptr_t r = Dispatch(opcode, index, value, buffer);
    if (result)
        *result = r;
    bool over = false;
    for (int i = limit + 1; i < limit + 1 + kGuard; ++i)
        over |= buffer[i] != 0x7F;
    // Catches a text that fills the terminator's place without touching the guard: 64 characters
    // at a limit of 63.
    if (strnlen(buffer, size_t(limit) + 1) > size_t(limit))
        over = true;
    if (overran)
        *overran = over;
    buffer[sizeof buffer - 1] = 0;
    return std::string(buffer, strnlen(buffer, size_t(limit) + 1 + kGuard));
}

std::string HostedPlugin::ProgramNameIndexed(int index) const
{
    intptr_t ok = 0;
    std::string name = Text(effGetProgramNameIndexed, index, kVstMaxProgNameLen, nullptr, 0, &ok);
    return ok ? name : std::string();
}

void HostedPlugin::Configure(float sampleRate, int32_t blockSize)
{
    // The state changes first, so a plug-in that asks for the rate or block size during these
    // calls gets the new values.
    state_->sampleRate = sampleRate;
    state_->blockSize = blockSize;
    Suspend();
    Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    Dispatch(effSetBlockSize, 0, blockSize);
    Resume();
}

void HostedPlugin::Process(float** inputs, float** outputs, int32_t frames)
{
    effect_->processReplacing(effect_, inputs, outputs, frames);
    // Advanced after the render, so time requests during a block see the position of its first
    // sample.
    state_->timeInfo.samplePos += frames;
}

std::string HostedPlugin::UniqueIdText() const
{
    uint32_t id = uint32_t(effect_->uniqueID);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Takes the top byte first: 0x61626364 gives "abcd". Bytes outside printable ASCII become
        // '?', so the text is four characters long whatever the id.
        char c = char((id >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

} // namespace vsthost
