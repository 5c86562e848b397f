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
