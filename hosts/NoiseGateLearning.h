#pragma once
class CBRVPlugInInterface;

// After a block, in both host formats: when the noise gate has just finished
// learning, its new "Threshold Level" and its cleared "Learn" go to the host
// as automation, once per measurement. Nothing for any other pedal.
void SendNoiseGateLearning(CBRVPlugInInterface& host);
