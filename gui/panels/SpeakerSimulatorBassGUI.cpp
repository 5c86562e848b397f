/*
 * Binds the shared speaker simulator panel to the bass algorithm. The base class builds the
 * controls and writes the notice; it asks isSampleRateUnsupported on each idle whether the notice
 * is due.
 */
#include "gui/panels/SpeakerSimulatorBassGUI.h"

#include "dsp/amp/SpeakerSimulatorBassDSP.h"
#include "gui/PanelFactory.h"

CBRVSpeakerSimulatorBassGUI::CBRVSpeakerSimulatorBassGUI(CBRVDSPAlgInterface* algorithm,
                                                         CControlListener* listener,
                                                         CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVSpeakerSimulatorPanel(algorithm, listener, container, effectId),
      speakerAlgorithm(dynamic_cast<const CBRVSpeakerSimulatorBassDSP*>(algorithm))
{
}

// False when the cast found no bass algorithm, so no notice appears then.
bool CBRVSpeakerSimulatorBassGUI::isSampleRateUnsupported() const
{
    return speakerAlgorithm && speakerAlgorithm->IsSampleRateUnsupported();
}

BRV_PANEL_CREATOR(CBRVSpeakerSimulatorBassGUI)
