#pragma once
// A pedal's panel as a set of controls: the map from control tag to control,
// and the base every panel starts from, which builds the common frame
// (background, footswitch and LED, four knobs, display, the preset, store and
// options menus, compare button, preset-name entry with its two buttons).
// Everything here runs on the user-interface thread.
#include "gui/StompBoxGUIContainer.h"
#include "platform/vstgui/Controls.h"
#include "platform/vstgui/TextControls.h"

#include <cstdint>
#include <map>

class CBRVDSPAlgInterface;

class CBRVCtrlSetInterface {
public:
    CBRVCtrlSetInterface();
    CBRVCtrlSetInterface(const CBRVCtrlSetInterface&) = delete;
    CBRVCtrlSetInterface& operator=(const CBRVCtrlSetInterface&) = delete;
    // Releases every control, in ascending tag order. Virtual: the editor
    // deletes a pedal's panel through its base.
    virtual ~CBRVCtrlSetInterface();

    // Takes over the caller's reference; a control already under the tag is
    // released.
    void addControl(int32_t tag, CControl* control);
    void removeControl(int32_t tag);
    // Borrowed; null for a tag without a control.
    CControl* getControl(int32_t tag) const;
    // The control at the cursor, its tag in `tag`, and moves on; null (tag
    // untouched) once past the last.
    CControl* getNextControl(int32_t& tag);
    void resetControlCursor() { cursor = controls.begin(); }
    // The highest registered tag, -1 for none.
    int32_t getMaxTag() const;

protected:
    std::map<int32_t, CControl*> controls;
    std::map<int32_t, CControl*>::iterator cursor;
};

class CBRVStompBoxCtrlBaseSet : public CBRVCtrlSetInterface {
public:
    CBRVStompBoxCtrlBaseSet(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                            CBRVStompBoxGUIContainer* container, int effectId);
    ~CBRVStompBoxCtrlBaseSet() override;

    // Every idle of the editor: meters and lamps.
    virtual void idleUpdate() {}
    // After the editor showed a parameter change: a pedal's own display line.
    virtual void updateInfoText(int32_t /*index*/, float /*value*/) {}
    // Before a changed parameter control's value goes to the host.
    virtual void onControlChanged(CControl* /*control*/) {}

    // Every control whose tag is a parameter key takes its parameter's
    // default as default and value. Nothing without an algorithm.
    void initControlsFromParameters();
    // The tempo-sync note-value menu: "Off", a separator, then the eight
    // note values, so that its value is 0 or 2 to 9.
    void addSyncDivisionMenu(CControlListener* listener, int32_t tag);
    // The tap switch.
    void addTapButton(CControlListener* listener, int32_t tag);

    CBitmap* getBackground() const { return background; }
    CBRVStompBoxGUIContainer* getContainer() const { return container; }

protected:
    CRect size;   // work rectangle of the control being made
    CBRVStompBoxGUIContainer* container;
    CBitmap* background;   // one reference held
    CBRVDSPAlgInterface* algorithm;
    CColor panelColor;
    CPoint zeroOffset;
};

namespace brv {
// The height of one of a vertical strip's `frames` images; 0 without a strip.
CCoord FrameHeight(const CBitmap* strip, int32_t frames);
} // namespace brv

// Adds the set's controls to the view (a frame) in ascending tag order, but
// for the preset-name entry and its two buttons, which show only while a
// name is typed. The view takes references of its own.
void AttachControls(CBRVCtrlSetInterface* set, CViewContainer* view);
