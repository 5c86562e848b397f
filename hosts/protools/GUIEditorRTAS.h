#pragma once
#include "gui/StompBoxGUIEditor.h"

class CBRVEffectProcess;
class IEffectProcess;

// The editor in the Pro Tools bundle: builds its pedal's panel by effect id
// once, at construction, and keeps it (in the algorithm) for its lifetime;
// touches of the host controls go to the process. Host's user-interface
// thread.
class CBRVGUIEditorRTAS : public CBRVStompBoxGUIEditor {
public:
    // Without a process, or for a pedal without an algorithm, no panel.
    explicit CBRVGUIEditorRTAS(CBRVEffectProcess* owner);
    // Closes an open editor, then lets the panel go.
    ~CBRVGUIEditorRTAS() override;

    void yieldWhileBusy() override;
    // Touch and release of host controls 1 to 13.
    void beginControlEdit(int32_t index) override;
    void endControlEdit(int32_t index) override;

private:
    IEffectProcess* process;
    CBRVStompBoxCtrlBaseSet* panel;
};
