#include "core/DSPAlgInterface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#elif defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// Flush-to-zero and denormals-are-zero for the duration of a block: a decaying
// state never turns into slow subnormal arithmetic. Only these two control
// bits are changed and restored; the host's other settings and the exception
// flags raised meanwhile stay as they are.
#if defined(__SSE__) || defined(_M_X64)
constexpr uint32_t kFlushBits = 0x8040;   // FTZ (bit 15) and DAZ (bit 6)

// Writing the control register stalls the processor, so a mode already in
// place (many hosts run their audio threads in it) is left unwritten.
uint32_t EnterFlushMode()
{
    const uint32_t mode = _mm_getcsr();
    if ((mode & kFlushBits) != kFlushBits)
        _mm_setcsr(mode | kFlushBits);
    return mode;
}

void LeaveFlushMode(uint32_t saved)
{
    const uint32_t mode = _mm_getcsr();
    const uint32_t restored = (mode & ~kFlushBits) | (saved & kFlushBits);
    if (restored != mode)
        _mm_setcsr(restored);
}
#else
uint32_t EnterFlushMode() { return 0; }
void LeaveFlushMode(uint32_t) {}
#endif

bool Aliases(float* const* inputs, float* const* outputs, int c)
{
    return inputs[c] == outputs[1 - c] && inputs[c] != outputs[c];
}

// The largest magnitude of a channel's samples (NaN passed over), and whether
// every sample is a usable one: finite and not beyond `limit`.
float PeakAndCheck(const float* x, int frames, float limit, bool* usable)
{
    int i = 0;
    float peak = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // This runs over every sample of every block twice. Four independent
    // maximum chains of four lanes each: one chain would wait for the
    // latency of each maximum before the next. The maximum is exact, so the
    // order in which the lanes meet does not change the peak.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 bound = _mm_set1_ps(limit);
    auto scan = [&](__m128& peaks, __m128& bad, const float* at) {
        const __m128 a = _mm_and_ps(_mm_loadu_ps(at), magnitude);
        // With a NaN in `a` the maximum keeps the second operand.
        peaks = _mm_max_ps(a, peaks);
        // Not-less-or-equal holds for NaN too.
        bad = _mm_or_ps(bad, _mm_cmpnle_ps(a, bound));
    };
    __m128 p0 = _mm_setzero_ps(), p1 = p0, p2 = p0, p3 = p0;
    __m128 b0 = _mm_setzero_ps(), b1 = b0, b2 = b0, b3 = b0;
    for (; i + 16 <= frames; i += 16) {
        scan(p0, b0, x + i);
        scan(p1, b1, x + i + 4);
        scan(p2, b2, x + i + 8);
        scan(p3, b3, x + i + 12);
    }
    for (; i + 4 <= frames; i += 4)
        scan(p0, b0, x + i);
    float lanes[4];
    _mm_storeu_ps(lanes, _mm_max_ps(_mm_max_ps(p0, p1), _mm_max_ps(p2, p3)));
    for (float lane : lanes)
        peak = lane > peak ? lane : peak;
    bool ok = _mm_movemask_ps(_mm_or_ps(_mm_or_ps(b0, b1), _mm_or_ps(b2, b3))) == 0;
#else
    bool ok = true;
#endif
    for (; i < frames; ++i) {
        const float a = std::fabs(x[i]);
        peak = a > peak ? a : peak;
        ok &= a <= limit;
    }
    *usable = ok;
    return peak;
}

} // namespace

CBRVDSPAlgInterface::CBRVDSPAlgInterface(double sampleRate, int maxBlockSize)
    : fourCharId(FourCC("brv1")),
      maxBlockSize(maxBlockSize),
      sampleRate(sampleRate),
      bypass(false),
      currentPreset(nullptr),
      tempo(120.0),
      parametersChanged(false),
      fullUpdateNeeded(false),
      longName("Brolvane Audio Plug-In"),
      shortName("DSP"),
      tapState(0),
      tapTick(0),
      controlSet(nullptr),
      lastInputPeaks(nullptr),
      lastOutputPeaks(nullptr),
      parameterCursor(parameters.begin()),
      presetCursor(presets.begin()),
      inputCopy(new float[2 * kCopyFrames]),
      frameInputs{nullptr, nullptr},
      pieceInputPeaks{0, 0},
      pieceOutputPeaks{0, 0},
      savedFloatMode(0),
      frameOpen(false),
      blockFault(false)
{
}

CBRVDSPAlgInterface::~CBRVDSPAlgInterface()
{
    for (auto& p : parameters)
        delete p.second;
    for (auto& p : presets)
        delete p.second;
}

CParameter* CBRVDSPAlgInterface::GetParameter(int key) const
{
    auto it = parameters.find(key);
    return it == parameters.end() ? nullptr : it->second;
}

CParameter* CBRVDSPAlgInterface::GetParameterByName(const std::string& name, int* key) const
{
    for (auto& p : parameters) {
        if (p.second->name == name) {
            if (key)
                *key = p.first;
            return p.second;
        }
    }
    return nullptr;
}

void CBRVDSPAlgInterface::RewindCursors()
{
    parameterCursor = parameters.begin();
    presetCursor = presets.begin();
}

CParameter* CBRVDSPAlgInterface::GetNextParameter(int* key)
{
    if (parameterCursor == parameters.end())
        return nullptr;
    if (key)
        *key = parameterCursor->first;
    return (parameterCursor++)->second;
}

CPresetRecord* CBRVDSPAlgInterface::GetNextPreset(int* key)
{
    if (presetCursor == presets.end())
        return nullptr;
    if (key)
        *key = presetCursor->first;
    return (presetCursor++)->second;
}

CPresetRecord* CBRVDSPAlgInterface::FindPreset(const std::string& name) const
{
    for (auto& p : presets)
        if (p.second->name == name)
            return p.second;
    return nullptr;
}

CPresetRecord* CBRVDSPAlgInterface::GetPreset(int key) const
{
    auto it = presets.find(key);
    return it == presets.end() ? nullptr : it->second;
}

namespace {
void LoadRecord(CBRVDSPAlgInterface& alg, CPresetRecord* record)
{
    if (!record || record->values.size() != alg.parameters.size())
        return;
    size_t i = 0;
    for (auto& p : alg.parameters)
        p.second->SetValue(record->values[i++]);
    alg.currentPreset = record;
}
} // namespace

void CBRVDSPAlgInterface::LoadPreset(int key)
{
    LoadRecord(*this, GetPreset(key));
}

void CBRVDSPAlgInterface::LoadPresetByName(const std::string& name)
{
    LoadRecord(*this, FindPreset(name));
}

int CBRVDSPAlgInterface::CountFactoryPresets() const
{
    int n = 0;
    for (auto& p : presets)
        n += p.second->isFactory ? 1 : 0;
    return n;
}

void CBRVDSPAlgInterface::AddPreset(CPresetRecord* record)
{
    int key = presets.empty() ? 0 : presets.rbegin()->first + 1;
    presets[key] = record;
}

bool CBRVDSPAlgInterface::RemovePreset(int key)
{
    auto it = presets.find(key);
    if (it == presets.end())
        return false;
    if (currentPreset == it->second)
        currentPreset = nullptr;
    delete it->second;
    it = presets.erase(it);
    // Moved in ascending order, so each key below is already free.
    while (it != presets.end()) {
        presets[it->first - 1] = it->second;
        it = presets.erase(it);
    }
    RewindCursors();
    return true;
}

void CBRVDSPAlgInterface::MeasurePeaks(float** channels, int frames, float* peaks)
{
    for (int c = 0; c < 2; ++c) {
        bool usable;
        peaks[c] = PeakAndCheck(channels[c], frames, kAbsurdLevel, &usable);
        blockFault |= !usable;
    }
}

void CBRVDSPAlgInterface::RunPendingUpdates()
{
    const unsigned raises = parametersChanged.Raises();
    if (fullUpdateNeeded)
        UpdateParameters(true);
    if (parametersChanged)
        UpdateParameters(false);
    // A change made on another thread while the recomputation ran may have
    // been missed by it: the next block recomputes again.
    if (parametersChanged.Raises() != raises)
        parametersChanged = true;
}

bool CBRVDSPAlgInterface::OpenFrame(float**& inputs, float** outputs, float* inputPeaks,
                                    float* outputPeaks, int& frames)
{
    inputPeaks[0] = inputPeaks[1] = 0;
    outputPeaks[0] = outputPeaks[1] = 0;
    // A block of no frames still runs the pending recomputations.
    if (frames < 0)
        frames = 0;
    const bool copyLeft = Aliases(inputs, outputs, 0);
    const bool copyRight = Aliases(inputs, outputs, 1);
    if ((copyLeft || copyRight) && frames > kCopyFrames)
        return RunInPieces(inputs, outputs, inputPeaks, outputPeaks, frames);

    savedFloatMode = EnterFlushMode();
    frameOpen = true;
    blockFault = false;
    if (copyLeft || copyRight) {
        for (int c = 0; c < 2; ++c) {
            frameInputs[c] = inputs[c];
            if (c == 0 ? copyLeft : copyRight) {
                float* copy = inputCopy.get() + c * kCopyFrames;
                std::memcpy(copy, inputs[c], size_t(frames) * sizeof(float));
                frameInputs[c] = copy;
            }
        }
        inputs = frameInputs;
    }
    return true;
}

// A block too large for the copy, in a layout that needs one: consecutive
// pieces that fit, with the peaks of the whole block.
bool CBRVDSPAlgInterface::RunInPieces(float** inputs, float** outputs, float* inputPeaks,
                                      float* outputPeaks, int frames)
{
    for (int done = 0; done < frames; done += kCopyFrames) {
        const int n = std::min(kCopyFrames, frames - done);
        float* in[2] = {inputs[0] + done, inputs[1] + done};
        float* out[2] = {outputs[0] + done, outputs[1] + done};
        Process(in, out, pieceInputPeaks, pieceOutputPeaks, n);
        for (int c = 0; c < 2; ++c) {
            inputPeaks[c] = std::max(inputPeaks[c], pieceInputPeaks[c]);
            outputPeaks[c] = std::max(outputPeaks[c], pieceOutputPeaks[c]);
        }
    }
    lastInputPeaks = inputPeaks;
    lastOutputPeaks = outputPeaks;
    return false;
}

void CBRVDSPAlgInterface::CloseFrame()
{
    if (!frameOpen)
        return;
    frameOpen = false;
    LeaveFlushMode(savedFloatMode);
}

void CBRVDSPAlgInterface::CopyThrough(float** inputs, float** outputs, float* inputPeaks,
                                      float* outputPeaks, int frames)
{
    MeasurePeaks(inputs, frames, inputPeaks);
    for (int c = 0; c < 2; ++c) {
        if (frames > 0 && inputs[c] != outputs[c])
            std::memmove(outputs[c], inputs[c], size_t(frames) * sizeof(float));
        outputPeaks[c] = inputPeaks[c];
    }
    lastInputPeaks = inputPeaks;
    lastOutputPeaks = outputPeaks;
    // Passing a bad input through leaves the pedal's state untouched.
    blockFault = false;
    CloseFrame();
}

bool CBRVDSPAlgInterface::BeginProcess(float**& inputs, float** outputs, float* inputPeaks,
                                       float* outputPeaks, int& frames, bool recomputeFirst)
{
    if (!OpenFrame(inputs, outputs, inputPeaks, outputPeaks, frames))
        return true;
    if (recomputeFirst)
        RunPendingUpdates();
    if (bypass) {
        CopyThrough(inputs, outputs, inputPeaks, outputPeaks, frames);
        return true;
    }
    if (!recomputeFirst)
        RunPendingUpdates();
    return false;
}

void CBRVDSPAlgInterface::EndProcess(float** outputs, float* inputPeaks, float* outputPeaks,
                                     int frames)
{
    MeasurePeaks(outputs, frames, outputPeaks);
    if (blockFault) {
        // A non-finite or absurd sample went in or came out: the running
        // state may hold it. The next block starts from a fresh state, so
        // nothing latches.
        blockFault = false;
        Reset();
        fullUpdateNeeded = true;
    }
    lastInputPeaks = inputPeaks;
    lastOutputPeaks = outputPeaks;
    CloseFrame();
}
