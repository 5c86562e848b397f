/*
 * Builds the controls that the pedal panels have in common and keeps them in a map sorted by tag.
 * The map owns one reference to each control, and AttachControls takes a further one for the view
 * it adds them to. Places and pictures come from the container, while parameter controls are tied
 * to the algorithm by using the parameter's key as their tag. Walks over the controls share a
 * single cursor, which must be reset before each walk.
 */
#include "gui/StompBoxCtrlBaseSet.h"

#include "core/DSPAlgInterface.h"
#include "gui/BitmapIds.h"
#include "gui/ControlTags.h"

using namespace brv;

// On an empty map begin() equals end(), and later insertions do not move it. The cursor must be
// reset after controls are added, or a walk ends at once.
CBRVCtrlSetInterface::CBRVCtrlSetInterface() : cursor(controls.begin()) {}

// Drops the set's own references; a control that a view still holds lives on until the view lets
// go.
CBRVCtrlSetInterface::~CBRVCtrlSetInterface()
{
    for (auto& entry : controls)
        if (entry.second)
            entry.second->forget();
    controls.clear();
}

// Takes over the caller's reference. A control already stored under the tag is forgotten first, so
// a panel can replace a common control by adding its own under the same tag.
void CBRVCtrlSetInterface::addControl(int32_t tag, CControl* control)
{
    removeControl(tag);
    controls[tag] = control;
}

void CBRVCtrlSetInterface::removeControl(int32_t tag)
{
    auto found = controls.find(tag);
    if (found == controls.end())
        return;
    // Erasing invalidates an iterator to the element, so a cursor standing on it moves on first. A
    // control can thus be removed in the middle of a walk.
    if (cursor == found)
        ++cursor;
    if (found->second)
        found->second->forget();
    controls.erase(found);
}

CControl* CBRVCtrlSetInterface::getControl(int32_t tag) const
{
    auto found = controls.find(tag);
    return found == controls.end() ? nullptr : found->second;
}

// Hands out the controls in ascending order of tag. At the end it returns null and leaves the tag
// argument unchanged.
CControl* CBRVCtrlSetInterface::getNextControl(int32_t& tag)
{
    if (cursor == controls.end())
        return nullptr;
    tag = cursor->first;
    return (cursor++)->second;
}

// The map is sorted, so its last element has the highest tag. An empty set gives -1.
int32_t CBRVCtrlSetInterface::getMaxTag() const
{
    return controls.empty() ? -1 : controls.rbegin()->first;
}

void AttachControls(CBRVCtrlSetInterface* set, CViewContainer* view)
{
    set->resetControlCursor();
    int32_t tag = 0;
    while (CControl* control = set->getNextControl(tag)) {
        // The name entry and its buttons stay out of the view until openPresetNameEntry swaps them
        // in for the display.
        if (tag == kNameEntryTag || tag == kNameConfirmTag || tag == kNameCancelTag)
            continue;
        control->remember();
        view->addView(control);
    }
}

namespace {

// Layout entries of the common frame.
enum {
    kFootswitchPlace = 0,
    kFirstKnobPlace = 1,
    kDisplayPlace = 11,
    kNameEntryPlace = 12,
    kLedPlace = 14,
    kSyncMenuPlace = 15,
    kPresetMenuPlace = 17,
    kStoreMenuPlace = 18,
    kOptionsMenuPlace = 19,
    kTapPlace = 20,
    kComparePlace = 21,
    kNameConfirmPlace = 52,
    kNameCancelPlace = 53,
};

void SetUpTextField(CTextEdit* field, const CColor& backColor, const CColor& frameColor)
{
    field->setFont(kNormalFontSmall);
    field->setFontColor(kWhiteCColor);
    field->setBackColor(backColor);
    field->setFrameColor(frameColor);
    field->setShadowColor(kBlackCColor);
    field->setHoriAlign(kLeftText);
}

} // namespace

namespace brv {

// The frames of a strip are stacked vertically: a strip 80 pixels high with 2 frames gives 40. A
// missing bitmap gives 0, and frames must not be 0.
CCoord FrameHeight(const CBitmap* strip, int32_t frames)
{
    return strip ? strip->getHeight() / frames : 0;
}

} // namespace brv

// Creates each common control at its layout place and stores it under its tag. The container is
// used unchecked and must not be null. The member size is reused as a scratch rectangle for one
// control after another.
CBRVStompBoxCtrlBaseSet::CBRVStompBoxCtrlBaseSet(CBRVDSPAlgInterface* algorithm,
                                                 CControlListener* listener,
                                                 CBRVStompBoxGUIContainer* container, int effectId)
    : container(container),
      background(new CBitmap(CResourceDescription(BackgroundId(effectId)))),
      algorithm(algorithm),
      panelColor(49, 49, 49, 0),
      zeroOffset(0, 0)
{
    CBitmap* bitmap = container->getBitmap(100);
    size = container->placeControl(kFootswitchPlace, 100, 2);
    addControl(kFootswitchTag, new CKickButton(size, listener, kFootswitchTag, brv::FrameHeight(bitmap, 2),
                                               bitmap, zeroOffset));

    bitmap = container->getBitmap(200);
    size = container->placeControl(kLedPlace, 200, 10);
    addControl(kLedTag, new CMovieBitmap(size, listener, kLedTag, 10, brv::FrameHeight(bitmap, 10), bitmap,
                                         zeroOffset));

    size = container->placeControl(kDisplayPlace, 0, 1);
    CTextEdit* display = new CTextEdit(size, listener, kDisplayTag, nullptr, nullptr, k3DIn);
    addControl(kDisplayTag, display);
    SetUpTextField(display, panelColor, panelColor);
    // The display is a text edit field, and without the mouse it cannot be clicked into, so it
    // only shows text.
    display->setMouseEnabled(false);

    // Knobs 0 to 3 take layout places 1 to 4. Their tags are 2 to 5 in the Pro Tools bundle and 1
    // to 4 in the VST plug-ins.
    for (int32_t knob = 0; knob < 4; ++knob) {
        int32_t tag = PanelTag(2 + knob);
        size = container->placeControl(kFirstKnobPlace + knob, 300, 1);
        addControl(tag, new CKnob(size, listener, tag, container->getBitmap(300),
                                  container->getBitmap(302), CPoint(0, 0), 0));
    }

    size = container->placeControl(kPresetMenuPlace, 103, 1);
    addControl(kPresetMenuTag, new COptionMenu(size, listener, kPresetMenuTag, container->getBitmap(103),
                                               container->getBitmap(104), kCheckStyle | kNoTextStyle));

    size = container->placeControl(kStoreMenuPlace, 113, 1);
    COptionMenu* storeMenu = new COptionMenu(size, listener, kStoreMenuTag, container->getBitmap(113),
                                             container->getBitmap(114), kNoTextStyle);
    addControl(kStoreMenuTag, storeMenu);
    // The hidden menu lies under the store menu and has no picture.
    addControl(kDeleteMenuTag, new COptionMenu(size, listener, kDeleteMenuTag, nullptr, nullptr, kNoTextStyle));
    // These two must stay at positions 0 and 1, because rebuildPresetMenu replaces whatever is at
    // position 2.
    storeMenu->addEntry("Save");
    storeMenu->addEntry("Save As...");

    size = container->placeControl(kOptionsMenuPlace, 105, 1);
    COptionMenu* optionsMenu = new COptionMenu(size, listener, kOptionsMenuTag, container->getBitmap(105),
                                               container->getBitmap(106), kNoTextStyle);
    addControl(kOptionsMenuTag, optionsMenu);
    // CBRVStompBoxGUIEditor::runCommand compares these titles literally.
    optionsMenu->addEntry("Help");
    optionsMenu->addEntry("Check For Updates");
    optionsMenu->addEntry("Brolvane Web Site");
    optionsMenu->addEntry("About Plug-In");

    bitmap = container->getBitmap(107);
    size = container->placeControl(kComparePlace, 107, 2);
    addControl(kCompareButtonTag, new CMovieButton(size, listener, kCompareButtonTag, brv::FrameHeight(bitmap, 2),
                                                   bitmap, zeroOffset));

    // Confirm and cancel are kick buttons, and the editor acts on their press value of 1.
    bitmap = container->getBitmap(119);
    size = container->placeControl(kNameConfirmPlace, 119, 2);
    addControl(kNameConfirmTag, new CKickButton(size, listener, kNameConfirmTag, brv::FrameHeight(bitmap, 2),
                                                bitmap, zeroOffset));
    bitmap = container->getBitmap(120);
    size = container->placeControl(kNameCancelPlace, 120, 2);
    addControl(kNameCancelTag, new CKickButton(size, listener, kNameCancelTag, brv::FrameHeight(bitmap, 2),
                                               bitmap, zeroOffset));

    size = container->placeControl(kNameEntryPlace, 0, 1);
    CTextEdit* nameEntry = new CTextEdit(size, listener, kNameEntryTag, nullptr, nullptr, k3DIn | kShadowText);
    addControl(kNameEntryTag, nameEntry);
    SetUpTextField(nameEntry, kGreyCColor, panelColor);
    nameEntry->setMouseEnabled(true);

    // The cursor was set while the map was still empty, so it is moved to the first control now.
    resetControlCursor();
}

// Only the background is released here; the controls are forgotten by the base class.
CBRVStompBoxCtrlBaseSet::~CBRVStompBoxCtrlBaseSet()
{
    if (background)
        background->forget();
}

// Sets each parameter's control to the normalised default, both as its value and as the value it
// resets to. Parameters without a control on this panel are skipped.
void CBRVStompBoxCtrlBaseSet::initControlsFromParameters()
{
    if (!algorithm)
        return;
    algorithm->ResetCursors();
    int key = 0;
    while (CParameter* parameter = algorithm->GetNextParameter(&key)) {
        CControl* control = getControl(key);
        if (!control)
            continue;
        float value = float(parameter->GetDefaultNormalized());
        control->setDefaultValue(value);
        control->setValue(value);
    }
}

// The order of the entries is part of the parameter's scale: valueChanged turns positions 2 to 9
// into steps of 0.125. Adding or moving a note value, or dropping the separator, would shift that
// mapping.
void CBRVStompBoxCtrlBaseSet::addSyncDivisionMenu(CControlListener* listener, int32_t tag)
{
    size = container->placeControl(kSyncMenuPlace, 111, 1);
    COptionMenu* menu = new COptionMenu(size, listener, tag, container->getBitmap(111),
                                        container->getBitmap(112), kCheckStyle | kNoTextStyle);
    addControl(tag, menu);
    menu->addEntry("Off");
    menu->addSeparator();
    for (const char* noteValue : {"1/1", "1/2", "1/4", "1/4 T", "1/8", "1/8 T", "1/16", "1/16 T"})
        menu->addEntry(noteValue);
}

// The caller chooses the tag, while the place and the two-frame picture are fixed.
void CBRVStompBoxCtrlBaseSet::addTapButton(CControlListener* listener, int32_t tag)
{
    size = container->placeControl(kTapPlace, 108, 2);
    addControl(tag, new COnOffButton(size, listener, tag, container->getBitmap(108), 0));
}
