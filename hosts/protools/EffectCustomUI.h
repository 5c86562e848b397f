#pragma once
#include <cstdint>
#include <string>

class IEffectProcess;

// A process's custom user interface, as the process sees it: a child window
// in the host's window with the pedal's editor inside. Runs on the host's
// user-interface thread.
class IEffectCustomUI {
public:
    explicit IEffectCustomUI(IEffectProcess* process) : process(process) {}
    virtual ~IEffectCustomUI() = default;

    virtual bool openWindow(void* parent) = 0;
    virtual bool closeWindow() = 0;
    virtual int32_t onControlValue(int index, int32_t value) = 0;
    virtual void idle() = 0;
    virtual void redraw(int16_t left, int16_t top, int16_t right, int16_t bottom) = 0;
    virtual void getRect(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) = 0;
    virtual void unused7(int32_t, int32_t, int32_t, int32_t) = 0;
    // While cleared the editor writes no parameter texts on its display.
    virtual void disableDisplayText() = 0;
    virtual void enableDisplayText() = 0;
    virtual void setDisplayText(const std::string& text) = 0;
    virtual void setEditorParameter(int index, float value) { (void)index; (void)value; }
    virtual void unused12() = 0;
    // Hands a change to the editor, which applies it in its idle.
    virtual void queueParameterChange(int index, float value) = 0;
    virtual void setReopenFlag(bool reopen) = 0;
    virtual void unused15() = 0;
    virtual void onControlNotification(int index, int32_t a, int32_t b) = 0;
    virtual void findControlAt(int32_t vertical, int32_t horizontal, int32_t* index) = 0;
    virtual void refreshControls() = 0;
    virtual void showCurrentPreset() = 0;
    virtual void setText(const std::string& text) = 0;
    virtual std::string getText() const = 0;

protected:
    IEffectProcess* process;
};

class CBRVEffectProcess;
class CBRVStompBoxGUIEditor;
class CEffectProcess;

// The custom user interface of one process: a child window of class
// "TemplateLocal" in the host's window, with the pedal's editor inside.
// Without an editor the editor operations do nothing. Host's user-interface
// thread only, but for idle, which the offline render also calls.
class CBRVEffectCustomUI : public IEffectCustomUI {
public:
    explicit CBRVEffectCustomUI(CBRVEffectProcess* owner);
    // A child window still open is destroyed.
    ~CBRVEffectCustomUI() override;

    // Opens the editor in a new child window of parent (an open one is
    // closed first). False for a null parent; a window that cannot be made
    // throws the system's error code (WindowError), the parent forgotten.
    bool openWindow(void* parent) override;
    // Closes the editor and destroys the child window; false without one or
    // when the system could not destroy it. The handle is forgotten either way.
    bool closeWindow() override;
    int32_t onControlValue(int, int32_t) override { return 0; }
    void idle() override;
    // Draws that area of the editor and the rest of its frame now.
    void redraw(int16_t left, int16_t top, int16_t right, int16_t bottom) override;
    void getRect(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) override;
    void unused7(int32_t, int32_t, int32_t, int32_t) override {}
    void disableDisplayText() override {}
    void enableDisplayText() override {}
    void setDisplayText(const std::string&) override {}
    void unused12() override {}
    void queueParameterChange(int, float) override {}
    void setReopenFlag(bool) override {}
    void unused15() override {}
    void onControlNotification(int, int32_t, int32_t) override {}
    // No control of the editor is the host's to find.
    void findControlAt(int32_t, int32_t, int32_t* index) override;
    void refreshControls() override {}
    void showCurrentPreset() override {}
    void setText(const std::string& text) override { displayText = text; }
    std::string getText() const override { return displayText; }

    typedef uint32_t WindowError;
    void* getParentWindow() const { return parentWindow; }
    void* getChildWindow() const { return childWindow; }
    CBRVStompBoxGUIEditor* getEditor() const { return editor; }
    // The host's client height less the editor's, from the last open.
    int32_t getVerticalSlack() const { return verticalSlack; }

protected:
    // The SDK side of the owner (null without one).
    CEffectProcess* sdkProcess;
    void* parentWindow;
    void* childWindow;
    int32_t editorLeft, editorTop, editorRight, editorBottom;
    int32_t verticalSlack;
    int32_t parentWidth;
    CBRVStompBoxGUIEditor* editor;
    std::string displayText;
};

// Hands the editor operations to the editor.
class CBRVEffectCustomUISpecific : public CBRVEffectCustomUI {
public:
    using CBRVEffectCustomUI::CBRVEffectCustomUI;
    void disableDisplayText() override;
    void enableDisplayText() override;
    void setDisplayText(const std::string& text) override;
    void setEditorParameter(int index, float value) override;
    void queueParameterChange(int index, float value) override;
    void setReopenFlag(bool reopen) override;
};

// Registers the module's window class (until that succeeds once) and owns
// the editor, whose panel lives as long as it does.
class CBRVEffectCustomUIInit : public CBRVEffectCustomUISpecific {
public:
    explicit CBRVEffectCustomUIInit(CBRVEffectProcess* owner);
    ~CBRVEffectCustomUIInit() override;
    void refreshControls() override;
    void showCurrentPreset() override;
};

IEffectCustomUI* createEffectCustomUI(CBRVEffectProcess* process);
// Gives the module's window class back to the system (the bundle unloads);
// the next custom user interface registers it anew.
void unregisterCustomUIWindowClass(void* moduleInstance);
