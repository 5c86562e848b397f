/*
 * Feeds test signals through a pedal's Process in blocks and measures what comes out. Run does the
 * block work; RunMono wraps it, and Response drives a sine through RunMono and hands the settled
 * part to MeasureTone. The remaining helpers reduce sample vectors to levels, gains or times. The
 * pedal keeps its state between calls, so successive runs on one instance continue from each
 * other.
 */
#include "tests/kit/pedal_kit.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kit {

BlockResult Run(CBRVDSPAlgInterface& alg, const Stereo& in, int block, bool inPlace)
{
    BlockResult r;
    const size_t frames = in.left.size();
    r.out.left.assign(frames, 0.0f);
    r.out.right.assign(frames, 0.0f);
    std::vector<float> inL(size_t(std::max(block, 1))), inR(inL.size()), outL(inL.size()), outR(inL.size());
    // An empty input still makes one Process call, with n = 0.
    for (size_t pos = 0; pos < frames || (frames == 0 && pos == 0); pos += size_t(block)) {
        int n = int(std::min(frames - pos, size_t(block)));
        std::copy_n(in.left.begin() + long(pos), n, inL.begin());
        std::copy_n(in.right.begin() + long(pos), n, inR.begin());
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        alg.Process(ins, inPlace ? ins : outs, r.inPeaks, r.outPeaks, n);
        std::copy_n((inPlace ? inL : outL).begin(), n, r.out.left.begin() + long(pos));
        std::copy_n((inPlace ? inR : outR).begin(), n, r.out.right.begin() + long(pos));
        // With block 0 pos would never advance, so the empty case has to leave here.
        if (frames == 0)
            break;
    }
    return r;
}

std::vector<float> RunMono(CBRVDSPAlgInterface& alg, const std::vector<float>& in, int block)
{
    return Run(alg, Stereo{in, in}, block).out.left;
}

void SetNormalized(CBRVDSPAlgInterface& alg, int position, double normalized)
{
    alg.SetParameter(ParamKey(position), float(normalized));
}

void SetReal(CBRVDSPAlgInterface& alg, int position, double real)
{
    alg.GetParameter(ParamKey(position))->SetValue(real);
}

Tone MeasureTone(const std::vector<float>& x, double freq, double rate, size_t start, size_t count)
{
    // A sin(wn + p) = A cos(p) sin(wn) + A sin(p) cos(wn), so s becomes A cos(p) and c becomes A
    // sin(p). Since n counts from the start of x, the phase refers to sample 0, not to `start`.
    double s = 0, c = 0;
    const size_t end = std::min(x.size(), start + count);
    for (size_t n = start; n < end; ++n) {
        double w = 2 * M_PI * freq * double(n) / rate;
        s += x[n] * std::sin(w);
        c += x[n] * std::cos(w);
    }
    double norm = 2.0 / double(end - start);
    s *= norm;
    c *= norm;
    return {std::hypot(s, c), std::atan2(c, s)};
}

Tone Response(CBRVDSPAlgInterface& alg, double freq, double settleSeconds, double measureSeconds,
              double amplitude)
{
    const double rate = alg.sampleRate;
    const size_t settle = size_t(settleSeconds * rate);
    // Whole periods, so the correlation has no leakage from the sine itself.
    size_t periods = std::max<size_t>(1, size_t(measureSeconds * freq));
    // At 441 Hz, 44100 Hz and 0.5 s, 220.5 periods are cut to 220, which gives 22000 frames.
    size_t count = size_t(std::llround(double(periods) * rate / freq));
    auto in = Sine(freq, rate, settle + count, amplitude);
    auto out = RunMono(alg, in, 256);
    Tone t = MeasureTone(out, freq, rate, settle, count);
    t.amplitude /= amplitude;
    return t;
}

double ToDb(double linear) { return 20.0 * std::log10(linear); }

double Rms(const std::vector<float>& x, size_t start, size_t count)
{
    // The default count is tested first because start + size_t(-1) would wrap round to start - 1.
    const size_t end = std::min(x.size(), count == size_t(-1) ? x.size() : start + count);
    double sum = 0;
    for (size_t n = start; n < end; ++n)
        sum += double(x[n]) * x[n];
    return end > start ? std::sqrt(sum / double(end - start)) : 0.0;
}

float PeakAbs(const std::vector<float>& x, size_t start, size_t count)
{
    const size_t end = std::min(x.size(), count == size_t(-1) ? x.size() : start + count);
    float p = 0;
    // A NaN sample leaves p as it was, because std::max compares p < NaN as false; AllFinite is
    // what detects it.
    for (size_t n = start; n < end; ++n)
        p = std::max(p, std::fabs(x[n]));
    return p;
}

bool AllFinite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

std::vector<double> GainTrace(const std::vector<float>& in, const std::vector<float>& out)
{
    std::vector<double> g(in.size());
    for (size_t n = 0; n < in.size(); ++n)
        g[n] = double(out[n]) / double(in[n]);
    return g;
}

double SwingTime(const std::vector<double>& g, size_t from, double final, double rate)
{
    const double start = g[from];
    auto reach = [&](double share) {
        size_t n = from;
        // Dividing by the signed swing serves both directions: falling from 1 to 0, a gain of 0.1
        // gives -0.9 / -1 = 0.9. A share that is never reached yields g.size().
        while (n < g.size() && (g[n] - start) / (final - start) < share)
            ++n;
        return n;
    };
    return double(reach(0.9) - reach(0.1)) / rate;
}

void WithFlushToZero(const std::function<void()>& body)
{
#if defined(__SSE__)
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040u);   // FTZ and DAZ
    body();
    _mm_setcsr(saved);
#else
    body();
#endif
}

} // namespace kit
