#pragma once
#include "platform/protools/EffectSDK.h"

class IEffectCustomUI;

// The SDK view inside the plain view that a process hands the host: passes
// the host's placement of the view on to the custom user interface.
class CBRVEffectView : public CCustomView {
public:
    // Not owned; null forgets it.
    void setCustomUI(void* customUI) override;
    // Redraws that area of the editor when a custom user interface is known.
    void setRect(int16_t top, int16_t left, int16_t bottom, int16_t right) override;
    IEffectCustomUI* getCustomUI() const { return customUI; }

private:
    IEffectCustomUI* customUI = nullptr;
};
