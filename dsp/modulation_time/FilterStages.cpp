/*
 * Attaches delay lines to the recursive stages and returns their states to zero.
 */
#include "dsp/modulation_time/FilterStages.h"
#include "dsp/modulation_time/DelayLines.h"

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
    brv::ZeroLine(line, lineSize);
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
    // The weights sum to 1, so the low-pass keeps a steady level: d = 0.25 gives 0.75.
    damp2 = float(1.0 - double(d));
}

void CCombStage::Clear()
{
    store = 0;
    brv::ZeroLine(line, lineSize);
}
