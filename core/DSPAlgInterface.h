#pragma once
#include "core/AtomicFlag.h"
#include "core/FourCC.h"
#include "core/Parameter.h"
#include "core/PresetRecord.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#ifndef BRV_FOOTSWITCH_KEY
#define BRV_FOOTSWITCH_KEY 0
#endif

// The footswitch key of this build: the host's index of the on/off switch
// (0 in the VST plug-ins, 1 in the Pro Tools bundle). An algorithm's
// parameters are keyed from one above it.
constexpr int kFootswitchKey = BRV_FOOTSWITCH_KEY;
// Key of the parameter at `position` (0-based) in a pedal's parameter table.
constexpr int ParamKey(int position) { return kFootswitchKey + 1 + position; }

class CBRVStompBoxCtrlBaseSet;

// Abstract base of every pedal algorithm.
//
// Threads: Process and UpdateParameters run on the host's audio thread.
// Parameter sets, preset loads and taps may run on either thread; the editor
// reads names, maps and peaks on the user-interface thread. The flags that
// cross threads (bypass, parametersChanged, fullUpdateNeeded) are atomics.
class CBRVDSPAlgInterface {
public:
    CBRVDSPAlgInterface(double sampleRate, int maxBlockSize);
    virtual ~CBRVDSPAlgInterface();

    virtual void SetTapState(float state) { tapState = state; }
    virtual float GetTapState() { return tapState; }
    virtual void Reserved1(int32_t, int32_t, int32_t, int32_t) {}
    // One stereo block. The frame count is not bounded by maxBlockSize;
    // inputs and outputs may be the same buffers, and one input may be
    // another channel's output. A negative count is taken as 0.
    virtual void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                         int frames) = 0;
    // Recompute coefficients from the parameters; with `full` also what
    // depends on the sample rate and block size. Clears the flags it serves.
    virtual void UpdateParameters(bool full) = 0;
    virtual void Reset() = 0;
    // Empty text, or a tempo-sync notice for the editor's display. May run
    // on the audio thread (automation): the text is built in place.
    virtual brv::ShortText SetParameter(int key, float normalized) = 0;

    CParameter* GetParameter(int key) const;
    CParameter* GetParameterByName(const std::string& name, int* key) const;
    int CountParameters() const { return int(parameters.size()); }
    void RewindCursors();
    void ResetCursors() { RewindCursors(); }
    CParameter* GetNextParameter(int* key);
    CPresetRecord* GetNextPreset(int* key);
    std::string GetName(bool shortName) const { return shortName ? this->shortName : longName; }

    CPresetRecord* FindPreset(const std::string& name) const;
    CPresetRecord* GetPreset(int key) const;
    void LoadPreset(int key);
    void LoadPresetByName(const std::string& name);
    int CountFactoryPresets() const;
    void AddPreset(CPresetRecord* record);
    // Deletes the record under `key` and moves the presets above it one key
    // down, so that keys stay contiguous; the cursors are rewound and a
    // current preset that was this record becomes null. False without one.
    bool RemovePreset(int key);
    CPresetRecord* GetCurrentPreset() const { return currentPreset; }

    std::pair<float*, float*> GetLastPeaks() const { return {lastInputPeaks.load(), lastOutputPeaks.load()}; }
    bool IsBypassed() const { return bypass; }
    void SetBypassed(bool b) { bypass = b; }
    double GetTempo() const { return tempo; }
    void SetTempo(double t) { tempo = t; }
    // Host adapters: store the new value, then ask for a full recomputation.
    void SetSampleRate(double rate) { sampleRate = rate; fullUpdateNeeded = true; }
    void SetMaxBlockSize(int frames) { maxBlockSize = frames; fullUpdateNeeded = true; }
    CBRVStompBoxCtrlBaseSet* GetControlSet() const { return controlSet; }
    void SetControlSet(CBRVStompBoxCtrlBaseSet* set) { controlSet = set; }

    uint32_t fourCharId;
    int32_t maxBlockSize;
    double sampleRate;
    brv::AtomicFlag bypass;
    CPresetRecord* currentPreset;
    brv::RelaxedAtomic<double> tempo;   // written by the host tempo sync, read by the editor
    brv::ChangeFlag parametersChanged;
    brv::AtomicFlag fullUpdateNeeded;
    std::string longName;
    std::string shortName;
    // Taps may come on either thread.
    brv::RelaxedAtomic<float> tapState;
    brv::RelaxedAtomic<uint32_t> tapTick;
    CBRVStompBoxCtrlBaseSet* controlSet;
    std::atomic<float*> lastInputPeaks;
    std::atomic<float*> lastOutputPeaks;
    std::map<int, CParameter*> parameters;
    std::map<int, CPresetRecord*> presets;
    std::map<int, CParameter*>::iterator parameterCursor;
    std::map<int, CPresetRecord*>::iterator presetCursor;

protected:
    // Helpers for the common frame of Process.
    //
    // BeginProcess opens the frame (OpenFrame), recomputes (before the
    // footswitch test when recomputeFirst is set, else only while switched
    // on) and, while bypassed, copies input to output with the peaks. Returns
    // true when the block is done (bypassed). Otherwise the
    // pedal measures its input peaks (MeasurePeaks) before it writes any
    // output, processes, and calls EndProcess.
    bool BeginProcess(float**& inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                      int& frames, bool recomputeFirst = false);
    // For pedals with a frame of their own: zeroes the four peaks, takes a
    // negative frame count as 0, and returns false when the block is done (a
    // large block whose input aliases another channel's output, which it has
    // run in pieces). Otherwise flushes subnormal numbers to zero until the frame closes
    // (EndProcess or CopyThrough), and points `inputs` at a copy of any input
    // that is also the other channel's output, so that writing one channel
    // never changes what the other reads.
    bool OpenFrame(float**& inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                   int& frames);
    // Closes the frame after processing: output peaks, and recovery from a
    // block that met a non-finite or absurd sample (see MeasurePeaks).
    void EndProcess(float** outputs, float* inputPeaks, float* outputPeaks, int frames);
    void RunPendingUpdates();
    // Peaks of both channels; a sample beyond kAbsurdLevel or not finite
    // marks the block, so that EndProcess starts the next block afresh.
    void MeasurePeaks(float** channels, int frames, float* peaks);
    // Copies input to output (in place allowed), measuring the input peaks
    // first; the output peaks equal them. Remembers the peak arrays and closes
    // the frame.
    void CopyThrough(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                     int frames);

    // No signal reaches this (+180 dBFS); beyond it a value is garbage.
    static constexpr float kAbsurdLevel = 1e9f;

private:
    void CloseFrame();
    bool RunInPieces(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                     int frames);

    // Inputs that alias the other channel's output are copied here, at most
    // kCopyFrames per channel; larger blocks in such a layout run in pieces.
    static constexpr int kCopyFrames = 4096;
    std::unique_ptr<float[]> inputCopy;
    float* frameInputs[2];
    float pieceInputPeaks[2];
    float pieceOutputPeaks[2];
    uint32_t savedFloatMode;
    bool frameOpen;
    bool blockFault;
};
