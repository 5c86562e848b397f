#include "dsp/modulation_time/SweptDelay.h"
#include "dsp/modulation_time/DelayLines.h"

#include <algorithm>

CSweptDelayLines::~CSweptDelayLines()
{
    brv::FreeLineSet(line, 2);
}

bool CSweptDelayLines::Allocate(int32_t newLength)
{
    // A restart at an unchanged rate keeps the lines (the caller clears them).
    const double sizes[2] = {double(newLength), double(newLength)};
    double held[2] = {double(length), double(length)};
    if (!brv::KeepOrReplaceLineSet(line, held, sizes, 2))
        return false;
    length = newLength;
    // A shorter line at a lower rate: start again at its beginning (it is
    // cleared anyway); the read position follows with the next update.
    if (writePos >= length)
        writePos = 0;
    if (readPos >= length)
        readPos = 0;
    return true;
}

void CSweptDelayLines::Clear()
{
    for (float* l : line)
        brv::ZeroLine(l, length);
}

void CSweptDelayLines::SetCentreDelay(int32_t delay)
{
    delay = std::max(0, std::min(delay, length - 1));
    readPos = writePos - delay;
    if (readPos < 0)
        readPos += length;
}

int32_t CSweptDelayLines::CentreDelay() const
{
    const int32_t d = writePos - readPos;
    return d < 0 ? d + length : d;
}

float CSweptDelayLines::LimitOffset(float offset) const
{
    // A tap at offset d reads the frames centre + whole(d) and one further
    // from the centre: both must lie 0 .. length - 1 frames back.
    const int32_t centre = CentreDelay();
    const float room = float(std::max(0, std::min(length - 2 - centre, centre - 1)));
    if (!(offset == offset))
        return 0.0f;
    return std::max(-room, std::min(offset, room));
}
