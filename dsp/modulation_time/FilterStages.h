#pragma once
#include <cstdint>

// Records of one recursive stage: coefficient, state and an optional circular
// delay line. They only keep and clear data; each pedal runs the difference
// equation of its stages inline in its loop. The using pedal allocates, owns
// and frees the lines.

// Allpass stage. The phasers use it without a line as the first-order allpass
//   y = g u + state; state = u - y g
// and the reverb with a line for its tail allpasses and diffusers.
struct CAllpassStage {
    CAllpassStage() = default;
    // Attaches a line of `size` entries and clears it, the index and the state.
    void SetLine(float* newLine, int32_t size);
    void SetCoefficient(float g) { coefficient = g; }
    float GetCoefficient() const { return coefficient; }
    // State and line to 0 (a stage without a line touches no memory).
    void Clear();

    float coefficient = 0;
    float state = 0;
    float* line = nullptr;
    int32_t lineSize = 0;
    int32_t index = 0;
};

// Comb stage with a one-pole low-pass in its feedback path (reverb tail):
//   o = line[index]; store = damp1 store + damp2 o; line[index] = feedback store + in
struct CCombStage {
    CCombStage() = default;
    // Attaches a line of `size` entries and clears it, the index and the store.
    void SetLine(float* newLine, int32_t size);
    void SetFeedback(float f) { feedback = f; }
    // damp1 = d, damp2 = 1 - d.
    void SetDamping(float d);
    void Clear();

    float feedback = 0;
    float store = 0;
    float damp1 = 0;
    float damp2 = 1;
    float* line = nullptr;
    int32_t lineSize = 0;
    int32_t index = 0;
};
