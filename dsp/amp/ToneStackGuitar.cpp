/*
 * Turns the knob positions into analog numerator and denominator coefficients and a gain for the
 * selected tone circuit. Types 0 and 2 evaluate fixed polynomials in the knob values here; the
 * other types pick a component set and pass pot resistances to ThreeKnobStack. The results land in
 * variables that outlive the call, so a change of knob or circuit type needs a new call to take
 * effect.
 */
#include "dsp/amp/ToneStack.h"

#include <algorithm>

namespace {

// Three-knob stack component sets of circuit types 1, 3 and 4.
const CToneStack::ComponentSet kBritishCrunch = {22e3, 220e3, 33e3, 517e3, 34.3e3, 250e-12, 22e-9, 22e-9};
const CToneStack::ComponentSet kModernHigain = {25e3, 220e3, 47e3, 517e3, 48.3e3, 470e-12, 47e-9, 47e-9};
const CToneStack::ComponentSet kAmericanHigain = {25e3, 220e3, 47e3, 517e3, 48.3e3, 680e-12, 22e-9, 22e-9};

} // namespace

void CToneStackGuitar::DesignModel()
{
    double* B = analogB;
    double* A = analogA;
    switch (circuitType) {
    case 0: {   // "American Clean", polynomial model A
        modelGain = 4.0;
        // ta and be run against the taper: a taper value of 0.2 gives 25 * 0.8 = 20. The floor of
        // 0.01 keeps be at or below 24.75, while mid enters without a taper.
        const double ta = 25 * (1 - potTaper(treble, 10));
        const double be = 25 * (1 - std::max(potTaper(bass, 10), 0.01));
        const double mu = mid;
        // The terms of B and of A[0] all carry a minus sign, which cancels in the ratio B / A;
        // flipping one side alone would invert the signal.
        B[0] = 0;
        B[1] = -212765957.4 * ta - 85319148940 * be - 125319148900 * mu;
        B[2] = -3127659.574 * ta - 8446808.511 * be - 10946808.51 * mu - 40100000 * be * mu;
        B[3] = -1000 * ta * be - 3500 * be * mu;
        A[0] = -85106382940000 - 851063829000 * ta - 851063829000 * be - 851063829000 * mu;
        A[1] = -1732595744170 - 17325957441.72 * ta - 102645106400 * be - 142645106341.72 * mu +
               2127659.572 * ta * ta - 848936170.1 * ta * be - 1248936169.852 * ta * mu -
               399999999 * be * mu;
        A[2] = -119789361.6842 - 1197893.616842 * ta - 562024702.126 * be - 12144702.125842 * mu +
               43161.7021212 * ta * ta - 5538114.89361 * ta * be - 46914.89361 * ta * mu -
               45648800 * be * mu + 2127.659574 * ta * ta * be + 3127.659574 * ta * ta * mu -
               399000 * ta * be * mu;
        A[3] = -38300 * be - 383 * ta * be - 3883 * be * mu + 13.8 * ta * ta * be - 15 * ta * be * mu +
               ta * ta * be * mu;
        break;
    }
    case 2: {   // "British Classic", polynomial model B; the mid knob does not act
        modelGain = double(1.6f);
        // Written back to bass itself, so later readers see the raised value too.
        if (bass < 0.001f)
            bass = 0.001f;
        // The two parts of each pot add up to 25: a taper value of 0.2 gives Bl = 20 and Bu = 5.
        const double Bl = 25 * (1 - potTaper(bass, 10)), Bu = 25 - Bl;
        const double Tl = 25 * (1 - potTaper(treble, 10)), Tu = 25 - Tl;
        B[0] = 2050 + 100 * Bl * Bu;
        B[1] = 0.0026568 * Bl + 0.0026568 * Bu + 0.0026568 * Tl + 0.01144 * Bl * Bu + 0.0002214 * Bl * Tl +
               0.0002214 * Bl * Tu + 0.0034614 * Bu * Tl + 0.0002214 * Bu * Tu + 0.00027 * Bl * Bu * Tl +
               0.00027 * Bl * Bu * Tu;
        B[2] = 2.6568e-7 * Bl * Bu + 2.6568e-7 * Bl * Tl + 3.4614e-7 * Bl * Bu * Tl + 2.214e-8 * Bl * Bu * Tu;
        A[0] = 984 + 91.84 * Bl + 1291.84 * Bu + 9.84 * Tl + 112 * Bl * Bu + 0.82 * Bl * Tl + 12.82 * Bu * Tl +
               Bl * Bu * Tl;
        A[1] = 0.1010568 * Bl + 0.0026568 * Bu + 0.0026568 * Tl + 0.0026568 * Tu + 0.132424 * Bl * Bu +
               0.0012054 * Bl * Tl + 0.000247968 * Bl * Tu + 0.0034614 * Bu * Tl + 0.003487968 * Bu * Tu +
               2.6568e-5 * Tl * Tu + 0.001552 * Bl * Bu * Tl + 0.0003024 * Bl * Bu * Tu +
               2.214e-6 * Bl * Tl * Tu + 3.4614e-5 * Bu * Tl * Tu + 2.7e-6 * Bl * Bu * Tl * Tu;
        // Each term has the factor Bl, as in B[2], so both second-order coefficients shrink to 0
        // with it.
        A[2] = 2.6568e-7 * Bl * Bu + 2.6568e-7 * Bl * Tl + 2.6568e-7 * Bl * Tu + 3.4614e-7 * Bl * Bu * Tl +
               3.487968e-7 * Bl * Bu * Tu + 2.6568e-9 * Bl * Tl * Tu + 3.4614e-9 * Bl * Bu * Tl * Tu;
        break;
    }
    default: {   // 1, 3, 4: three-knob stack
        modelGain = 1.0;
        const ComponentSet& set = circuitType == 1 ? kBritishCrunch
                                  : circuitType == 3 ? kModernHigain
                                                     : kAmericanHigain;
        const double Rb = 1e6 * (1 - std::max(potTaper(bass, 10), 0.01));
        // Capping mid at 0.999 keeps the last argument, set.Pm - Rm, near a thousandth of Pm
        // instead of 0.
        const double Rm = double(std::min(mid, 0.999f)) * set.Pm;
        const double Rt = double(treble) * set.Pt;
        ThreeKnobStack(set, Rb, Rm, Rt, set.Pm - Rm);
        break;
    }
    }
}
