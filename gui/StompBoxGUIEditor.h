#pragma once
#include "core/AtomicFlag.h"
#include "gui/BoundedQueue.h"
#include "platform/vst/AudioEffect.h"

#include <cstdint>
#include <string>

class CBRVPlugInInterface;

// The plug-in editor: keeps the pedal's panel in step with the host and the
// algorithm. Until the panels exist it has no graphics; it holds what the
// display shows and which preset the preset menu has chosen.
//
// Threads: the host side hands parameter changes and display texts over from
// any thread (queueParameterChange, setDisplayText); everything else, idle
// above all, runs on the user-interface thread, which alone shows them.
class CBRVStompBoxGUIEditor : public AEffEditor {
public:
    static constexpr size_t kPendingCapacity = 256;
    static constexpr size_t kNoticeCapacity = 16;
    static constexpr int kNoticeChars = 95;

    explicit CBRVStompBoxGUIEditor(AudioEffect* effect);
    ~CBRVStompBoxGUIEditor() override;

    // Fixed size: 185 pixels wide, 320 high.
    bool getRect(ERect** rect) override;
    // No panel to show yet.
    bool open(void* parentWindow) override;
    void close() override;
    // Shows the queued changes in arrival order, then the queued texts. After
    // an overflow of the queue every value is read afresh from the host.
    void idle() override;

    // Any thread: one change that reached the plug-in from the host. When the
    // queue is full the change is dropped and the next idle re-reads all.
    void queueParameterChange(int index, float value);
    // Any thread: a line for the display, shown by the next idle. Neither
    // allocates.
    void setDisplayText(const char* text);
    void setDisplayText(const std::string& text) { setDisplayText(text.c_str()); }
    // Shows "Preset: " and the current preset's name, and chooses it.
    void showCurrentPreset();
    // Chooses the first factory preset whose values equal the real values of
    // the host's current parameter values; with showName also shows its name.
    void selectMatchingPreset(bool showName);

    // Shows one parameter change on the panel. The panels override the
    // editor's reaction; without a panel there is nothing to move.
    virtual void setParameter(int index, float value);

    const std::string& getDisplayText() const { return displayText; }
    // Key of the preset the preset menu has chosen, -1 for none.
    int getSelectedPreset() const { return selectedPreset; }

    // Cleared by the audio callback while it updates the tempo; idle does
    // nothing while it is clear.
    brv::AtomicFlag idleEnabled;
    brv::AtomicFlag changesPending;
    // Raised when a change did not fit into the queue.
    brv::AtomicFlag pendingOverflow;
    CBRVPlugInInterface* hostInterface;

protected:
    // Whether setParameter may write its text on the display: clear while a
    // batch of changes is shown, so that a preset load shows no single value.
    bool displayTextEnabled;

private:
    struct PendingChange {
        int32_t index;
        float value;
    };
    struct DisplayNotice {
        char text[kNoticeChars + 1];
    };

    void refreshAllFromHost();

    brv::BoundedQueue<PendingChange, kPendingCapacity> pending;
    brv::BoundedQueue<DisplayNotice, kNoticeCapacity> notices;
    ERect rect;
    std::string displayText;
    int selectedPreset;
};

// The VST binding: the editor of one VST plug-in, reaching host and algorithm
// through the plug-in's host-side interface.
class CBRVStompBoxGUIEditorVST : public CBRVStompBoxGUIEditor {
public:
    CBRVStompBoxGUIEditorVST(AudioEffect* effect, CBRVPlugInInterface* plugIn);
};
