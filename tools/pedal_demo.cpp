// Runs a pedal through the algorithm interface on one second of a 440 Hz
// sine and reports what it did.
#include "tests/core/test_pedal.h"

#include <cmath>
#include <cstdio>
#include <vector>

int main()
{
    const double rate = 44100;
    const int block = 512;
    CTestPedal pedal(rate, block);
    pedal.SetParameter(ParamKey(0), 0.25f);   // gain 0.5
    std::vector<float> inL(block), inR(block), outL(block), outR(block);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    float inPeak = 0, outPeak = 0;
    long n = 0;
    // Only whole blocks run: 44100 / 512 gives 86, so 86 * 512 = 44032 frames are processed and
    // the last 68 of the second are left out.
    for (int b = 0; b < int(rate) / block; ++b) {
        // n carries on across blocks, so the sine has no phase jump at a block edge.
        for (int i = 0; i < block; ++i, ++n)
            inL[i] = inR[i] = float(0.8 * std::sin(2 * M_PI * 440 * n / rate));
        float ip[2], op[2];
        pedal.Process(in, out, ip, op, block);
        // Both input channels hold the same samples, so the peaks are followed on the first
        // channel alone.
        inPeak = std::fmax(inPeak, ip[0]);
        outPeak = std::fmax(outPeak, op[0]);
    }
    std::printf("%s: processed %ld frames at %.0f Hz in blocks of %d, gain %s\n",
                pedal.GetName(false).c_str(), n, rate, block,
                pedal.GetParameter(ParamKey(0))->GetValueText(false, true).c_str());
    std::printf("input peak %.4f (%.2f dBFS), output peak %.4f (%.2f dBFS)\n", inPeak,
                20 * std::log10(inPeak), outPeak, 20 * std::log10(outPeak));
    return 0;
}
