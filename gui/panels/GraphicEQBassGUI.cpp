/*
 * Supplies only the factory entry; the base class builds the faders.
 */
#include "gui/panels/GraphicEQBassGUI.h"

#include "gui/PanelFactory.h"

BRV_PANEL_CREATOR(CBRVGraphicEQBassGUI)
