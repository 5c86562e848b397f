#pragma once
// The plug-in editor: puts a pedal's panel into the host's window and keeps
// panel, algorithm and host in step. One editor exists per plug-in instance;
// the same class serves both host formats, on the editor base of the build.
//
// Threads: the host side hands parameter changes and display texts over from
// any thread (queueParameterChange, setDisplayText); everything else runs on
// the user-interface thread (the thread that built or last opened the
// editor), which alone touches the views. idle called from another thread
// returns at once.
#include "core/AtomicFlag.h"
#include "gui/BoundedQueue.h"
#include "platform/vstgui/EditorBases.h"
#include "platform/vstgui/Timer.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class CAboutView;
class CBRVDSPAlgInterface;
class CBRVPlugInInterface;
class CBRVStompBoxCtrlBaseSet;
class CBRVStompBoxGUIContainer;
class CBRVStompBoxGUIEditor;
class CSplashScreen;

#if BRV_FOOTSWITCH_KEY == 1
typedef PluginGUIEditor CBRVEditorBase;
typedef void* CBRVEditorEffect;
#else
typedef AEffGUIEditor CBRVEditorBase;
typedef AudioEffect* CBRVEditorEffect;
#endif

// Calls its editor's idle about every 50 ms while it runs. The module's
// timers are driven by the editors' idle passes (CIdleTimer::pump).
class EditorTimer {
public:
    EditorTimer(CBRVStompBoxGUIEditor* owner, int32_t intervalMs);
    ~EditorTimer();
    // A running timer is left running. True while it runs.
    bool start();
    // False when it was not running.
    bool stop();
    bool isRunning() const { return timer.isRunning(); }

private:
    static void timerProc(void* owner);
    CIdleTimer timer;
};

class CBRVStompBoxGUIEditor : public CBRVEditorBase, public CControlListener {
public:
    static constexpr size_t kPendingCapacity = 256;
    static constexpr size_t kNoticeCapacity = 16;
    static constexpr int kNoticeChars = 95;
    static constexpr int32_t kTimerInterval = 50;

    explicit CBRVStompBoxGUIEditor(CBRVEditorEffect effect);
    // Closes an open editor and lets the module's container go with the last
    // editor.
    ~CBRVStompBoxGUIEditor() override;

    // Fixed size: 185 pixels wide, 320 high.
    bool getRect(ERect** rect) override;
    // Builds and shows the panel in the parent window; false without a panel.
    // An open editor is closed first.
    bool open(void* parentWindow) override;
    void close() override;
    // Applies the queued changes and texts, redraws, runs the panel's idle.
    void idle() override;

    // Shows one parameter change that reached the plug-in from the host.
    void setParameter(int32_t index, float value) override;
    // Any thread: a line for the display. Off the user-interface thread it is
    // queued (without allocating) and shown by the next idle.
    void setDisplayText(const char* text);
    void setDisplayText(const std::string& text) { setDisplayText(text.c_str()); }
    // Sets every control from the algorithm's current values.
    void refreshControls(bool showTap);
    // While cleared, setParameter writes no parameter texts on the display
    // (a host restoring its settings).
    void disableDisplayText() { displayTextEnabled = false; }
    void enableDisplayText() { displayTextEnabled = true; }

    // Control commands.
    void valueChanged(CControl* control) override;
    void showAboutBox();
    void closeAboutBox();
    // The manual's folder, ending in a backslash, or empty.
    std::string getHelpPath();

    // Preset manager.
    void rebuildPresetMenu();
    void showCurrentPreset();
    void updateCompareButton();
    void selectMatchingPreset(bool showText);
    void onPresetNameEntry(bool confirm);
    // Puts the preset-name entry and its buttons in the display's place.
    void openPresetNameEntry();

    // Any thread: one change that reached the plug-in from the host. When the
    // queue is full the change is dropped and the next idle re-reads every
    // value from the host.
    void queueParameterChange(int index, float value);

    // Gestures on parameter controls go to the host as begin and end of an
    // edit (VST); other controls have none.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;

    // The pedal's panel, or null.
    CBRVStompBoxCtrlBaseSet* getControlSet() const;
    CBRVDSPAlgInterface* getAlgorithm() const;
    bool isEditorOpen() const { return openFlag; }
    static CBRVStompBoxGUIContainer* getContainer();

    // Cleared by the audio callback while it updates the tempo; idle does
    // nothing while it is clear.
    brv::AtomicFlag idleEnabled;
    brv::AtomicFlag changesPending;
    // Raised when a change did not fit into the queue.
    brv::AtomicFlag pendingOverflow;
    brv::AtomicFlag reopenFlag;
    // Preset news from another thread, shown by the next idle.
    brv::AtomicFlag currentPresetPending;
    brv::AtomicFlag matchingPresetPending;
    CBRVPlugInInterface* hostInterface;

protected:
    // VST binding: the pedal's panel is built at each open and let go at
    // each close. The Pro Tools binding keeps its panel for its lifetime.
    virtual CBRVStompBoxCtrlBaseSet* createControlSet(int effectId);
    virtual bool ownsControlSet() const { return false; }
    void deleteControlSet();
    // The module's bitmap container, made by the first editor that opens.
    void ensureContainer();
    // Whether the caller runs on the editor's user-interface thread.
    bool onUIThread() const { return std::this_thread::get_id() == uiThread; }
    void redrawAll();

    // Whether setParameter writes its text on the display: clear while a
    // batch of changes is shown, so that a preset load shows no single value.
    bool displayTextEnabled;
    bool openFlag;

private:
    struct PendingChange {
        int32_t index;
        float value;
    };
    struct DisplayNotice {
        char text[kNoticeChars + 1];
    };

    void drainQueues();
    void refreshAllFromHost();
    void setLed(float value);
    void selectPresetByName(const std::string& name);
    void selectCurrentPreset();
    void releaseAboutBox();
    void forwardEdit(int32_t index, bool begin);
    void runCommand(const std::string& title);
    void storePreset(bool intoCurrent);
    void deleteUserPreset(int32_t position);

    CSplashScreen* splash;
    CBitmap* aboutPicture;
    CAboutView* aboutView;
    brv::BoundedQueue<PendingChange, kPendingCapacity> pending;
    brv::BoundedQueue<DisplayNotice, kNoticeCapacity> notices;
    EditorTimer* timer;
    std::string savedDisplayText;
    // The values a comparison restores: each editor its own.
    std::vector<float> compareSnapshot;
    std::thread::id uiThread;
    bool inIdle;
};

// The VST binding: the editor of one VST plug-in, reaching host and algorithm
// through the plug-in's host-side interface.
class CBRVStompBoxGUIEditorVST : public CBRVStompBoxGUIEditor {
public:
    CBRVStompBoxGUIEditorVST(CBRVEditorEffect effect, CBRVPlugInInterface* plugIn);
    ~CBRVStompBoxGUIEditorVST() override;

protected:
    // The panel of the plug-in's own pedal; null for any other effect id.
    CBRVStompBoxCtrlBaseSet* createControlSet(int effectId) override;
    bool ownsControlSet() const override { return true; }
};
