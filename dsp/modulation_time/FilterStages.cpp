#include "dsp/modulation_time/FilterStages.h"

#include <algorithm>

namespace {
void ZeroLine(float* line, int32_t size)
{
    if (line && size > 0)
        std::fill(line, line + size, 0.0f);
}
} // namespace

void CAllpassStage::SetLine(float* newLine, int32_t size)
{
    line = newLine;
    lineSize = size;
    index = 0;
    Clear();
}

void CAllpassStage::Clear()
{
    state = 0;
    ZeroLine(line, lineSize);
}

void CCombStage::SetLine(float* newLine, int32_t size)
{
    line = newLine;
    lineSize = size;
    index = 0;
    Clear();
}

void CCombStage::SetDamping(float d)
{
    damp1 = d;
    damp2 = float(1.0 - double(d));
}

void CCombStage::Clear()
{
    store = 0;
    ZeroLine(line, lineSize);
}
