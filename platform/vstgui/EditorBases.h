#pragma once
// The editor bases of the two host formats. Each holds the frame of an open
// editor and hears the begin and end of every gesture on its controls. open
// keeps the parent handle; a frame made with it shows itself in a window of
// its own there.
#include "platform/vst/AudioEffect.h"
#include "platform/vstgui/View.h"

// VST: registers with its effect as the effect's editor (which the effect
// then deletes).
class AEffGUIEditor : public AEffEditor, public CFrameEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    // Releases a frame still held.
    ~AEffGUIEditor() override;

    // The editor rectangle (all 0 until a derived editor sets it).
    bool getRect(ERect** rect) override;
    bool open(void* parentWindow) override;
    // Releases the frame, if the derived editor has not taken it.
    void close() override;
    // Hands the window's mouse and keys to the frame, then redraws what is
    // dirty in it.
    void idle() override;
    // Redraws the rectangle of the frame now.
    virtual void draw(ERect* area);
    // The host's parameter change shown on the panel; nothing here.
    virtual void setParameter(int32_t index, float value);

    // A gesture on the control of that tag; the plug-in's editor passes it
    // on to the host.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;

    CFrame* getFrame() const { return frame; }

protected:
    CFrame* frame;
    ERect rect;
};

// Pro Tools: the effect is the plug-in's process, kept as an opaque pointer.
class PluginGUIEditor : public CFrameEditor {
public:
    explicit PluginGUIEditor(void* effect);
    virtual ~PluginGUIEditor();

    virtual void* getEffect() { return effect; }
    virtual bool getRect(ERect** rect);
    virtual bool open(void* parentWindow);
    virtual void close();
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle();
    virtual void draw(ERect* area);
    virtual void setParameter(int32_t index, float value);
    // Called while the editor waits on something lengthy.
    virtual void yieldWhileBusy() {}

    // Gestures reach the host's control touch through these.
    virtual void beginControlEdit(int32_t index);
    virtual void endControlEdit(int32_t index);
    void beginEdit(int32_t index) override { beginControlEdit(index); }
    void endEdit(int32_t index) override { endControlEdit(index); }

    CFrame* getFrame() const { return frame; }

protected:
    void* effect;
    void* systemWindow;
    CFrame* frame;
    ERect rect;
};
