/*
 * Supplies only the factory entry; fader construction stays in the base class.
 */
#include "gui/panels/GraphicEQGuitarGUI.h"

#include "gui/PanelFactory.h"

BRV_PANEL_CREATOR(CBRVGraphicEQGuitarGUI)
