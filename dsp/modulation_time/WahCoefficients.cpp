#include "dsp/modulation_time/WahCoefficients.h"

namespace brv::wah {

Table::Table()
{
    for (int k = 0; k < kTableSize; ++k) {
        const double x = double(k) / kStepsPerRadian;
        entries[k] = {std::sin(x), std::cos(x)};
    }
}

const Table kTable;

float ExactC(double bandwidthAngle)
{
    const double t = std::tan(bandwidthAngle);
    return float((t - 1.0) / (t + 1.0));
}

float ExactD(double centreAngle, float c) { return float(-std::cos(centreAngle) * (1.0 - double(c))); }

} // namespace brv::wah
