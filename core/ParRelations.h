#pragma once
#include "core/DSPAlgInterface.h"

// Base of every pedal algorithm: SetParameter with the footswitch, tap tempo
// ("Tap" turns the footswitch into a tap button) and the tempo-sync notice
// when "Tempo" or "Rate" changes while "Sync coeff" is not "Off". SetParameter
// may run on the audio thread: it neither allocates nor locks.
class CBRVParRelations : public CBRVDSPAlgInterface {
public:
    CBRVParRelations(double sampleRate, int maxBlockSize);
    ~CBRVParRelations() override;

    brv::ShortText SetParameter(int key, float normalized) override;
    // One press of the footswitch while "Tap" is armed.
    void TapTempo();

    // Written by whichever thread sets the footswitch.
    brv::AtomicFlag savedBypass;

protected:
    static constexpr const char* kSyncNotice = " (Sync !)";
    // "Tap" armed: tap state 0.5; otherwise 0 and the saved footswitch state back.
    void ApplyTapParameter(const CParameter* tap);
};

// Parameter relations of the tempo-synchronised delay, whose footswitch also
// steps its looper. The delay implements the two looper hooks.
class CBRVBPMParRelations : public CBRVParRelations {
public:
    CBRVBPMParRelations(double sampleRate, int maxBlockSize);

    brv::ShortText SetParameter(int key, float normalized) override;

    // Looper mode: 0 normal, 1 bypassing, 2 sampling, 3 playing. Setting it
    // sets the footswitch state to (mode == 1) and returns that.
    virtual bool SetLoopMode(float mode) = 0;
    virtual int GetLoopMode() = 0;
};
