/*
 * Designs the bass tone circuits by turning knob positions into resistances, and those into the
 * analogue coefficients and modelGain that UpdateCoefficients then transforms. Types 1 to 3 pass
 * their component values to ThreeKnobStack, while types 0 and 4 evaluate polynomials whose circuit
 * constants are already multiplied out. Logarithmic pots go through potTaper, linear ones scale
 * the knob directly. UpdateCoefficients asks for a design only below kPassThrough, so the switch
 * does not see that type.
 */
#include "dsp/amp/ToneStack.h"

#include <algorithm>

namespace {

// Values follow the member order Pm, Pt, R4, Rk, Rw, C1, C2, C3 in ohms and farads, so this set
// has 22 kOhm for Pm and 167 pF for C1.
const CToneStack::ComponentSet kModernTube = {22e3, 220e3, 82e3, 517e3, 83.3e3, 167e-12, 48.7e-9, 47e-9};
const CToneStack::ComponentSet kBritishTube = {22e3, 220e3, 56e3, 517e3, 57.3e3, 250e-12, 22e-9, 22e-9};
// Pm is 0 because this stack has no upper mid part; case 3 computes its mid resistance without it.
const CToneStack::ComponentSet kAmericanTube = {0, 250e3, 100e3, 1e6, 138e3, 500e-12, 47e-9, 100e-9};

// Clamp applied in place, so a later SetControls with the value handed in
// before counts as a change.
void ClampInPlace(float& v)
{
    v = std::clamp(v, 0.01f, 0.99f);
}

} // namespace

void CToneStackBass::DesignModel()
{
    double* B = analogB;
    double* A = analogA;
    // The limits keep the log pots off their ends: at 0.01 the 1 MOhm bass pot of case 0 still has
    // about 1.45 kOhm in Bl. Type 2 works from the full knob range and limits its bass resistance
    // in its own branch.
    if (circuitType != 2) {
        ClampInPlace(bass);
        ClampInPlace(treble);
    }
    switch (circuitType) {
    case 0: {   // "Classic", polynomial model C with 1 MOhm pots; the mid knob does not act
        modelGain = 10.5;
        // The two parts of a pot add up to 1 MOhm. At bass 0.5 potTaper gives about 0.900, so Bl
        // is about 100 kOhm and Bu about 900 kOhm.
        const double Bl = 1e6 * (1 - potTaper(bass, 1000)), Bu = 1e6 - Bl;
        const double Tl = 1e6 * (1 - potTaper(treble, 1000)), Tu = 1e6 - Tl;
        // Index k is again the power of s, and a pot part enters a product at most once. Unlike in
        // ThreeKnobStack, B[0] and B[4] are not zero, so this circuit passes direct current and is
        // of full fourth order.
        B[0] = 220000000000 + 10000000 * Bl;
        B[1] = 159236000 + 3798 * Bl + 887.4 * Bu + 1034 * Tl + 103.4 * Tu + 0.0147 * Bl * Bu +
               0.047 * Bl * Tl + 0.0047 * Bl * Tu;
        B[2] = 1.59236 * Bl + 0.159236 * Bu + 0.7484092 * Tl + 1.0472e-5 * Bl * Bu + 1.78506e-5 * Bl * Tl +
               1.034e-6 * Bl * Tu + 4.17078e-6 * Bu * Tl + 1.034e-7 * Bu * Tu + 4.8598e-7 * Tl * Tu +
               6.909e-11 * Bl * Bu * Tl + 4.7e-12 * Bl * Bu * Tu + 2.209e-11 * Bl * Tl * Tu;
        B[3] = 1.59236e-9 * Bl * Bu + 7.484092e-9 * Bl * Tl + 7.484092e-10 * Bu * Tl +
               4.92184e-14 * Bl * Bu * Tl + 1.034e-15 * Bl * Bu * Tu + 4.8598e-15 * Bl * Tl * Tu +
               4.8598e-16 * Bu * Tl * Tu + 2.209e-20 * Bl * Bu * Tl * Tu;
        B[4] = 7.484092e-18 * Bl * Bu * Tl + 4.8598e-24 * Bl * Bu * Tl * Tu;
        // At zero frequency just B[0] / A[0] remains: with bass at 0.5 that is about 1.22e12 /
        // 1.27e13, or 0.096, before modelGain.
        A[0] = 2453880000000 + 10340000 * Bl + 10142000 * Bu + Bl * Bu;
        A[1] = 1751596000 + 42116.8 * Bl + 9795.28 * Bu + 11533.236 * Tl + 1153.3236 * Tu +
               0.16346 * Bl * Bu + 0.048598 * Bl * Tl + 0.0048598 * Bl * Tu + 0.0476674 * Bu * Tl +
               0.00476674 * Bu * Tu + 4.7e-9 * Bl * Bu * Tl + 4.7e-10 * Bl * Bu * Tu;
        A[2] = 17.51596 * Bl + 1.751596 * Bu + 0.7484092 * Tl + 0.7484092 * Tu + 0.0001155308 * Bl * Bu +
               0.00012284296 * Bl * Tl + 1.9043836e-5 * Bl * Tu + 1.4670016e-5 * Bu * Tl +
               4.2901036e-6 * Bu * Tu + 5.42062092e-6 * Tl * Tu + 5.47362e-10 * Bl * Bu * Tl +
               7.46172e-11 * Bl * Bu * Tu + 2.284106e-11 * Bl * Tl * Tu + 2.2403678e-11 * Bu * Tl * Tu +
               2.209e-18 * Bl * Bu * Tl * Tu;
        A[3] = 1.751596e-8 * Bl * Bu + 7.484092e-9 * Bl * Tl + 7.484092e-9 * Bl * Tu + 7.484092e-10 * Bu * Tl +
               7.484092e-10 * Bu * Tu + 1.5421076e-13 * Bl * Bu * Tl + 5.0411636e-14 * Bl * Bu * Tu +
               5.42062092e-14 * Bl * Tl * Tu + 5.42062092e-15 * Bu * Tl * Tu +
               2.4687784e-19 * Bl * Bu * Tl * Tu;
        A[4] = 7.484092e-18 * Bl * Bu * Tl + 7.484092e-18 * Bl * Bu * Tu + 5.42062092e-23 * Bl * Bu * Tl * Tu;
        break;
    }
    case 4: {   // polynomial model D with 100 kOhm pots
        modelGain = 10.5;
        // The same split with a tenth of the resistance: bass 0.5 gives Bl about 10 kOhm and Bu
        // about 90 kOhm. The constants below differ from those of case 0, so the two cases cannot
        // share them by swapping the pot value.
        const double Bl = 1e5 * (1 - potTaper(bass, 1000)), Bu = 1e5 - Bl;
        const double Tl = 1e5 * (1 - potTaper(treble, 1000)), Tu = 1e5 - Tl;
        B[0] = 2200000000 + 1000000 * Bl;
        B[1] = 1592360 + 309.4 * Bl + 81.7 * Bu + 103.4 * Tl + 10.34 * Tu + 0.0115 * Bl * Bu +
               0.047 * Bl * Tl + 0.0047 * Bl * Tu;
        B[2] = 0.10828048 * Bl + 0.010828048 * Bu + 0.07484092 * Tl + 6.64224e-6 * Bl * Bu +
               1.45418e-5 * Bl * Tl + 7.0312e-7 * Bl * Tu + 3.8399e-6 * Bu * Tl + 7.0312e-8 * Bu * Tu +
               4.8598e-7 * Tl * Tu + 5.405e-10 * Bl * Bu * Tl + 3.196e-11 * Bl * Bu * Tu + 2.209e-10 * Bl * Tl * Tu;
        B[3] = 7.36307264e-10 * Bl * Bu + 5.08918256e-9 * Bl * Tl + 5.08918256e-10 * Bu * Tl +
               3.1218528e-13 * Bl * Bu * Tl + 4.781216e-15 * Bl * Bu * Tu + 3.304664e-14 * Bl * Tl * Tu +
               3.304664e-15 * Bu * Tl * Tu + 1.50212e-18 * Bl * Bu * Tl * Tu;
        B[4] = 3.4606441408e-17 * Bl * Bu * Tl + 2.24717152e-22 * Bl * Bu * Tl * Tu;
        A[0] = 24538800000 + 1034000 * Bl + 1014200 * Bu + Bl * Bu;
        A[1] = 17515960 + 3426.4384 * Bl + 901.00384 * Bu + 1153.3236 * Tl + 115.33236 * Tu +
               0.1276968 * Bl * Bu + 0.048598 * Bl * Tl + 0.0048598 * Bl * Tu + 0.0476674 * Bu * Tl +
               0.00476674 * Bu * Tu + 4.7e-8 * Bl * Bu * Tl + 4.7e-9 * Bl * Bu * Tu;
        A[2] = 1.19108528 * Bl + 0.119108528 * Bu + 0.07484092 * Tl + 0.07484092 * Tu +
               7.322130112e-5 * Bl * Bu + 8.59366048e-5 * Bl * Tl + 1.535320048e-5 * Bl * Tu +
               1.097938048e-5 * Bu * Tl + 3.921040048e-6 * Bu * Tu + 5.42062092e-6 * Tl * Tu +
               3.7927496e-9 * Bl * Bu * Tl + 5.7808496e-10 * Bl * Bu * Tu + 2.284106e-10 * Bl * Tl * Tu +
               2.2403678e-10 * Bu * Tl * Tu + 2.209e-16 * Bl * Bu * Tl * Tu;
        A[3] = 8.099379904e-9 * Bl * Bu + 5.08918256e-9 * Bl * Tl + 5.08918256e-9 * Bl * Tu +
               5.08918256e-10 * Bu * Tl + 5.08918256e-10 * Bu * Tu + 7.9766995264e-13 * Bl * Bu * Tl +
               3.17702803264e-13 * Bl * Bu * Tu + 3.6860222256e-13 * Bl * Tl * Tu +
               3.6860222256e-14 * Bu * Tl * Tu + 1.678769312e-17 * Bl * Bu * Tl * Tu;
        A[4] = 3.4606441408e-17 * Bl * Bu * Tl + 3.4606441408e-17 * Bl * Bu * Tu +
               2.506495113408e-21 * Bl * Bu * Tl * Tu;
        break;
    }
    case 3: {   // "American Tube": no upper mid part
        // Written as a float and then widened, so the gain is the float nearest to 4.79 rather
        // than the double.
        modelGain = double(4.79f);
        // With all knobs at 0.5, Rb and Rt come to about 63.2 kOhm and Rm to 5 kOhm. The final
        // argument 0 below is the absent upper mid part, which leaves Rb alone in the sum m of
        // ThreeKnobStack.
        const double Rb = 250e3 * (1 - potTaper(bass, 10));
        const double Rm = double(mid) * 10e3;
        const double Rt = 250e3 * (1 - potTaper(treble, 10));
        ThreeKnobStack(kAmericanTube, Rb, Rm, Rt, 0);
        break;
    }
    default: {   // 1 "Modern Tube" (log treble), 2 "British Tube" (linear treble)
        const bool modern = circuitType == 1;
        const ComponentSet& set = modern ? kModernTube : kBritishTube;
        modelGain = modern ? double(4.1f) : double(1.76f);
        // The floor of 0.01 holds Rb to at most 990 kOhm. It acts for type 2 alone, whose bass can
        // reach 1; type 1 stops at 0.99, where potTaper still gives about 0.04.
        const double Rb = 1e6 * (1 - std::max(potTaper(bass, 10), 0.01));
        // The lower and upper mid parts add up to Pm, 11 kOhm each at mid 0.5. The limit of 0.999
        // leaves about 22 Ohm in the upper part when the knob is fully up.
        const double Rm = double(std::min(mid, 0.999f)) * set.Pm;
        // At treble 0.5 the log pot gives about 55.6 kOhm, the linear one 110 kOhm.
        const double Rt = modern ? 220e3 * (1 - potTaper(treble, 10)) : double(treble) * 220e3;
        ThreeKnobStack(set, Rb, Rm, Rt, set.Pm - Rm);
        break;
    }
    }
}
