/*
 * Turns a keyed parameter change into stored values and their side effects. The footswitch key
 * either sets bypass or, while "Tap" is at 1, feeds TapTempo; a parameter key generally stores its
 * value before tap state or a notice text is worked out from it. The tempo-synchronised variant
 * adds a looper, which takes the footswitch ahead of tap. savedBypass holds the last plain
 * footswitch state, so that disarming tap can restore it.
 */
#include "core/ParRelations.h"
#include "core/TickClock.h"

CBRVParRelations::CBRVParRelations(double sampleRate, int maxBlockSize)
    : CBRVDSPAlgInterface(sampleRate, maxBlockSize), savedBypass(bool(bypass))
{
}

CBRVParRelations::~CBRVParRelations() = default;

void CBRVParRelations::ApplyTapParameter(const CParameter* tap)
{
    if (tap->normalizedValue == 1.0) {
        SetTapState(0.5f);
    } else {
        SetTapState(0.0f);
        bypass = bool(savedBypass);
    }
}

brv::ShortText CBRVParRelations::SetParameter(int key, float x)
{
    int tapKey = -1;
    CParameter* tap = GetParameterByName("Tap", &tapKey);

    if (key == kFootswitchKey) {
        if (tap && tap->normalizedValue == 1.0) {
            TapTempo();
            return {};
        }
        bypass = (x == 1.0f);
        savedBypass = (x == 1.0f);
        return {};
    }
    if (key < kFootswitchKey + 1 || key > kFootswitchKey + 12)
        return {};
    CParameter* p = GetParameter(key);
    if (!p)
        return {};
    // Stored first, because ApplyTapParameter and ValueText below read the parameter back.
    p->SetNormalized(double(x));

    if (tap && key == tapKey)
        ApplyTapParameter(tap);

    int tempoKey = -1, rateKey = -1;
    GetParameterByName("Tempo", &tempoKey);
    GetParameterByName("Rate", &rateKey);
    if (key == tempoKey || key == rateKey) {
        CParameter* sync = GetParameterByName("Sync coeff", nullptr);
        if (sync && sync->GetValue() >= 1)
            return p->ValueText(true, true, -1).Append(kSyncNotice);
    }
    return {};
}

void CBRVParRelations::TapTempo()
{
    uint32_t now = brv::CurrentTick();
    // The interval is taken in unsigned 32-bit arithmetic, so it survives the
    // counter's wrap; a pair within one tick starts a new pair instead of
    // giving an infinite tempo.
    uint32_t elapsed = now - tapTick;
    // Presses work in pairs. State 0.5 means that no first press is pending, so this one just
    // records its tick; the next one measures the interval and sets 0.5 again for a new pair. An
    // interval of 500 ticks gives Tempo 120 and Rate 2.
    if (tapState == 0.5f || elapsed == 0) {
        tapTick = now;
        tapState = 0;
    } else {
        float interval = float(elapsed);
        tapTick = 0;
        tapState = 0.5f;
        if (CParameter* tempoParam = GetParameterByName("Tempo", nullptr))
            tempoParam->SetValue(60000.0 / double(interval));
        if (CParameter* rate = GetParameterByName("Rate", nullptr))
            rate->SetValue(double(float(60000.0 / double(interval))) / 60.0);
    }
    parametersChanged = true;
}

CBRVBPMParRelations::CBRVBPMParRelations(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
}

brv::ShortText CBRVBPMParRelations::SetParameter(int key, float x)
{
    const int F = kFootswitchKey;
    CParameter* decay = GetParameter(F + 3);
    CParameter* tap = GetParameter(F + 7);

    if (key == F) {
        if (decay && decay->normalizedValue == 1.0) {
            int mode = GetLoopMode();
            // Steps through 0, 1, 2, 3 and then back to 1; mode 0 is requested through key F + 3
            // instead.
            SetLoopMode(float(mode >= 3 ? 1 : mode + 1));
        } else if (tap && tap->normalizedValue == 1.0) {
            TapTempo();
        } else {
            bypass = (x != 0.0f);
            savedBypass = (x != 0.0f);
        }
        return {};
    }
    if (key < F + 1 || key > F + 7)
        return {};
    CParameter* p = GetParameter(key);
    if (!p)
        return {};

    if (key == F + 3) {
        p->SetNormalized(double(x));
        SetLoopMode(x == 1.0f ? 1.0f : 0.0f);
        // Looper and tap both claim the footswitch, so turning the looper on disarms tap.
        if (GetLoopMode() != 0 && tap)
            tap->SetNormalized(0.0);
        return {};
    }
    if (key == F + 7) {
        // While the looper is on, x is dropped and the parameter keeps its stored value.
        if (GetLoopMode() == 0)
            p->SetNormalized(double(x));
        ApplyTapParameter(p);
        return {};
    }
    p->SetNormalized(double(x));
    if (key == F + 2) {
        CParameter* sync = GetParameter(F + 6);
        if (sync && sync->GetValue() >= 1)
            return p->ValueText(true, true, -1).Append(kSyncNotice);
    }
    return {};
}
