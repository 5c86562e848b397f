/*
 * Binds the shared speaker simulator panel to the guitar algorithm. Controls, display texts and
 * the notice come from the base class, which learns from isSampleRateUnsupported on each idle
 * whether the notice is due.
 */
#include "gui/panels/SpeakerSimulatorGuitarGUI.h"

#include "dsp/amp/SpeakerSimulatorGuitarDSP.h"
#include "gui/PanelFactory.h"

CBRVSpeakerSimulatorGuitarGUI::CBRVSpeakerSimulatorGuitarGUI(CBRVDSPAlgInterface* algorithm,
                                                             CControlListener* listener,
                                                             CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVSpeakerSimulatorPanel(algorithm, listener, container, effectId),
      speakerAlgorithm(dynamic_cast<const CBRVSpeakerSimulatorGuitarDSP*>(algorithm))
{
}

// False when the cast found no guitar algorithm, so no notice appears then.
bool CBRVSpeakerSimulatorGuitarGUI::isSampleRateUnsupported() const
{
    return speakerAlgorithm && speakerAlgorithm->IsSampleRateUnsupported();
}

BRV_PANEL_CREATOR(CBRVSpeakerSimulatorGuitarGUI)
