#include "hosts/protools/GUIEditorRTAS.h"

#include "gui/PanelFactory.h"
#include "hosts/protools/EffectProcess.h"

namespace {

// Host controls above the footswitch and the twelve parameters have no touch.
constexpr int32_t kTouchLimit = 14;

} // namespace

CBRVGUIEditorRTAS::CBRVGUIEditorRTAS(CBRVEffectProcess* owner)
    : CBRVStompBoxGUIEditor(owner ? static_cast<void*>(owner->GetEffectProcessInterface()) : nullptr),
      process(owner ? owner->GetEffectProcessInterface() : nullptr),
      panel(nullptr)
{
    hostInterface = owner;
    if (!owner)
        return;
    const int effectId = owner->GetCurrentEffectKey();
    CBRVDSPAlgInterface* alg = owner->FindAlgorithm(effectId);
    if (!alg)
        return;
    ensureContainer();
    panel = CreatePedalPanel(effectId, alg, this, getContainer());
    if (!panel)
        return;
    alg->SetControlSet(panel);
    // The return-to-default gesture goes to the parameter's default; other
    // controls keep their own.
    panel->resetControlCursor();
    int32_t tag = 0;
    while (CControl* control = panel->getNextControl(tag))
        if (const CParameter* p = alg->GetParameter(tag))
            control->setDefaultValue(float(p->GetDefaultNormalized()));
    // The process loaded preset 0 when it was made; loading it again here
    // would put the algorithm out of step with the host's controls after a
    // settings restore or automation.
}

CBRVGUIEditorRTAS::~CBRVGUIEditorRTAS()
{
    if (openFlag || frame)
        close();
    if (!panel)
        return;
    CBRVDSPAlgInterface* alg = getAlgorithm();
    if (alg && alg->GetControlSet() == panel)
        alg->SetControlSet(nullptr);
    delete panel;
    panel = nullptr;
}

void CBRVGUIEditorRTAS::yieldWhileBusy()
{
    if (process)
        process->yieldToHost();
}

void CBRVGUIEditorRTAS::beginControlEdit(int32_t index)
{
    if (process && index < kTouchLimit)
        process->touchControl(index);
}

void CBRVGUIEditorRTAS::endControlEdit(int32_t index)
{
    if (process && index < kTouchLimit)
        process->releaseControl(index);
}
