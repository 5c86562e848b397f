// The editor's presets: the preset menu, the store menu with its "Delete"
// submenu, the compare button and the preset-name entry.
#include "gui/StompBoxGUIEditor.h"

#include "core/PlugInInterface.h"
#include "core/Utilities.h"
#include "gui/BitmapIds.h"
#include "gui/ControlTags.h"
#include "gui/StompBoxCtrlBaseSet.h"
#include "gui/StompBoxGUIContainer.h"

#include <cstring>

using namespace brv;

namespace {

// The set must not be null. The result is null if the tag has no control or its control is not an
// option menu.
COptionMenu* MenuOf(CBRVStompBoxCtrlBaseSet* set, int32_t tag)
{
    return dynamic_cast<COptionMenu*>(set->getControl(tag));
}

} // namespace

// Takes the first entry with that title, so a factory preset wins over a user preset of the same
// name further down. Without a match the selection stays as it was.
void CBRVStompBoxGUIEditor::selectPresetByName(const std::string& name)
{
    COptionMenu* menu = MenuOf(getControlSet(), kPresetMenuTag);
    if (!menu)
        return;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        CMenuItem* item = menu->getEntry(i);
        if (item && !item->isSeparator() && name == item->getTitle()) {
            // Here the index counts separators, as i runs over the raw menu entries.
            menu->setCurrent(i, true);
            return;
        }
    }
}

// Looks for the current record among the algorithm's presets by pointer, and uses its number as
// the menu index with separators left out. The name serves only if that fails.
void CBRVStompBoxGUIEditor::selectCurrentPreset()
{
    CBRVDSPAlgInterface* alg = getAlgorithm();
    COptionMenu* menu = MenuOf(getControlSet(), kPresetMenuTag);
    CPresetRecord* current = alg ? alg->GetCurrentPreset() : nullptr;
    if (!menu || !current)
        return;
    // By number first: a user preset may bear a factory preset's name.
    for (auto& entry : alg->presets)
        if (entry.second == current && menu->setCurrent(entry.first, false))
            return;
    selectPresetByName(current->GetName());
}

// Refills the preset menu and the "Delete" submenu from the algorithm's presets, then renews the
// third entry of the store menu. All three menus must exist, or nothing is touched.
void CBRVStompBoxGUIEditor::rebuildPresetMenu()
{
    CBRVStompBoxCtrlBaseSet* set = getControlSet();
    CBRVDSPAlgInterface* alg = getAlgorithm();
    if (!set || !alg)
        return;
    COptionMenu* presetMenu = MenuOf(set, kPresetMenuTag);
    COptionMenu* deleteMenu = MenuOf(set, kDeleteMenuTag);
    COptionMenu* storeMenu = MenuOf(set, kStoreMenuTag);
    if (!presetMenu || !deleteMenu || !storeMenu)
        return;
    presetMenu->removeAllEntry();
    deleteMenu->removeAllEntry();

    // The walk uses a cursor kept in the algorithm, so it has to be rewound first or presets could
    // be left out.
    alg->ResetCursors();
    int userCount = 0;
    int key = 0;
    while (CPresetRecord* preset = alg->GetNextPreset(&key)) {
        if (!preset->IsFactory()) {
            ++userCount;
            deleteMenu->addEntry(preset->GetName().c_str());
            // One separator goes in before the first user preset. Code that turns a menu position
            // into a preset number must therefore leave separators out of the count.
            if (userCount == 1)
                presetMenu->addSeparator();
        }
        presetMenu->addEntry(preset->GetName().c_str());
    }
    // Emptying the menu dropped its selection, so it is set again once the entries are back.
    selectCurrentPreset();

    // "Save" and "Save As..." hold positions 0 and 1, and "Delete" is position 2. The old one is
    // removed before a new one is added, or each rebuild would add another. With no user presets a
    // disabled entry takes the place of the submenu.
    const int32_t n = storeMenu->getNbEntries();
    if (n > 2)
        storeMenu->removeEntry(2);
    if (userCount > 0)
        storeMenu->addEntry(deleteMenu, "Delete");
    else
        storeMenu->addEntry("Delete", 2, CMenuItem::kDisabled);
}

// Off the UI thread it just raises a flag and leaves the controls alone. On it, the controls are
// refreshed before the text and the menu selection are set.
void CBRVStompBoxGUIEditor::showCurrentPreset()
{
    if (!onUIThread()) {
        currentPresetPending = true;
        return;
    }
    CBRVDSPAlgInterface* alg = getAlgorithm();
    if (!getControlSet() || !alg || !alg->GetCurrentPreset())
        return;
    const std::string name = alg->GetCurrentPreset()->GetName();
    refreshControls(false);
    setDisplayText("Preset: " + name);
    selectCurrentPreset();
}

// Enables the compare button only while the host's values differ from those of the preset chosen
// in the menu. If the chosen title finds no preset, its value list stays empty and so differs from
// any non-empty set of current values.
void CBRVStompBoxGUIEditor::updateCompareButton()
{
    CBRVStompBoxCtrlBaseSet* set = getControlSet();
    CBRVDSPAlgInterface* alg = getAlgorithm();
    if (!set || !alg)
        return;
    COptionMenu* presetMenu = MenuOf(set, kPresetMenuTag);
    CMenuItem* chosen = presetMenu ? presetMenu->getCurrent() : nullptr;
    std::vector<float> presetValues;
    if (chosen)
        if (CPresetRecord* preset = alg->FindPreset(chosen->getTitle()))
            presetValues = preset->GetValues();
    std::vector<float> current = hostInterface->ReadParameterValues();
    // Both lists are rounded alike, so that tiny float differences do not count as an edit.
    RoundValues(&presetValues, 4);
    RoundValues(&current, 4);

    CControl* button = set->getControl(kCompareButtonTag);
    CBRVStompBoxGUIContainer* container = getContainer();
    if (!button || !container)
        return;
    // With equal values there is nothing to compare, so the button gets the disabled picture, is
    // put back to 0 and takes no clicks. The check of the background limits the redraw to a real
    // change of state.
    if (presetValues == current) {
        CBitmap* disabled = container->getBitmap(133);
        if (button->getBackground() != disabled) {
            button->setBackground(disabled);
            button->setValue(0);
            button->invalid();
        }
        button->setMouseEnabled(false);
    } else {
        // The button's value is left alone here, so a comparison in progress stays pressed.
        CBitmap* enabled = container->getBitmap(107);
        if (button->getBackground() != enabled) {
            button->setBackground(enabled);
            button->invalid();
        }
        button->setMouseEnabled(true);
    }
}

// Finds the first factory preset whose values equal what the host holds and selects it in the
// menu. User presets are passed over, and without a match neither menu nor text changes.
void CBRVStompBoxGUIEditor::selectMatchingPreset(bool showText)
{
    if (!onUIThread()) {
        matchingPresetPending = true;
        return;
    }
    CBRVDSPAlgInterface* alg = getAlgorithm();
    if (!getControlSet() || !alg)
        return;
    alg->ResetCursors();
    int key = 0;
    while (CPresetRecord* preset = alg->GetNextPreset(&key)) {
        if (!preset->IsFactory())
            continue;
        // Both sides at the precision the host holds: a value becomes the
        // host's 32-bit normalised float and comes back as a real value.
        const std::vector<float> stored = preset->GetValues();
        // A parameter that the algorithm does not have is left out of both lists, which keeps them
        // paired item by item.
        std::vector<float> held, expected;
        const int m = int(stored.size());
        for (int i = 0; i < m; ++i) {
            const int k = ParamKey(i);
            const CParameter* p = alg->GetParameter(k);
            if (!p)
                continue;
            const float host = hostInterface->GetParameter(k);
            held.push_back(float(NormalizedToReal(host, p->type, p->minimum, p->maximum)));
            const float normalized = float(RealToNormalized(stored[size_t(i)], p->type, p->minimum, p->maximum));
            expected.push_back(float(NormalizedToReal(normalized, p->type, p->minimum, p->maximum)));
        }
        // Exact comparison of floats works because the stored value has gone through the same
        // conversion to a normalised float and back as the host's value.
        if (held == expected) {
            if (showText)
                setDisplayText("Preset: " + preset->GetName());
            selectPresetByName(preset->GetName());
            return;
        }
    }
}

// Swaps the display for the name entry and its two buttons. If the entry is already in the frame
// the call does nothing, so the saved display text is not overwritten.
void CBRVStompBoxGUIEditor::openPresetNameEntry()
{
    CBRVStompBoxCtrlBaseSet* set = getControlSet();
    if (!set || !frame)
        return;
    CControl* display = set->getControl(kDisplayTag);
    auto* entry = dynamic_cast<CTextEdit*>(set->getControl(kNameEntryTag));
    if (!display || !entry || frame->isChild(entry))
        return;
    if (auto* label = dynamic_cast<CTextLabel*>(display))
        savedDisplayText = label->getText();
    // This gives up the frame's reference only. The control set keeps its own, so the display
    // survives and can be added again later.
    frame->removeView(display, true);
    for (int32_t tag : {kNameEntryTag, kNameConfirmTag, kNameCancelTag}) {
        if (CControl* c = set->getControl(tag)) {
            // The frame will drop a reference when it removes the control, so it is given one of
            // its own here.
            c->remember();
            frame->addView(c);
        }
    }
    entry->setText("");
    // Typing starts at once; the window gives the entry the keys.
    CPoint start = entry->getViewSize().getTopLeft();
    entry->onMouseDown(start, CButtonState(kLButton));
    frame->setFocusView(entry);
    redrawAll();
}

// Closes the name entry, puts the display back and, if confirmed, stores the preset under the
// typed name.
void CBRVStompBoxGUIEditor::onPresetNameEntry(bool confirm)
{
    CBRVStompBoxCtrlBaseSet* set = getControlSet();
    CBRVDSPAlgInterface* alg = getAlgorithm();
    if (!set || !alg)
        return;
    auto* entry = dynamic_cast<CTextEdit*>(set->getControl(kNameEntryTag));
    CControl* display = set->getControl(kDisplayTag);
    std::string typed;
    // While the entry is being edited, the typed text is in the edit field and may not have
    // reached getText() yet. It is read before the focus is taken away and the entry removed.
    if (entry)
        typed = entry->isEditing() ? entry->getEditText() : entry->getText();
    if (frame) {
        if (frame->getFocusView() == entry)
            frame->setFocusView(nullptr);
        for (int32_t tag : {kNameConfirmTag, kNameCancelTag, kNameEntryTag})
            if (CControl* c = set->getControl(tag))
                frame->removeView(c, true);
        if (display && !frame->isChild(display)) {
            display->remember();
            frame->addView(display);
        }
    }
    bool stored = false;
    if (confirm) {
        // Stored as valid UTF-8 of printable characters, as the entry takes them.
        const std::string name = PrintableUtf8(typed.c_str(), CTextEdit::kMaxLength);
        // Success is judged by a growing number of presets: if the count stays the same, no new
        // record is looked for and the old display text returns.
        const int before = int(alg->presets.size());
        hostInterface->StoreUserPreset(name, false);
        // Make the new record current by its number, so that a factory
        // preset of the same name is never loaded behind the host's back.
        if (int(alg->presets.size()) > before) {
            // Several user presets may share the name, so the loop runs to the end and keeps the
            // last match.
            int newest = -1;
            for (auto& entryOfMap : alg->presets)
                if (!entryOfMap.second->IsFactory() && entryOfMap.second->GetName() == name)
                    newest = entryOfMap.first;
            if (newest >= 0) {
                // Must come before the rebuild, because rebuildPresetMenu selects whatever preset
                // is current.
                alg->currentPreset = alg->GetPreset(newest);
                stored = true;
                rebuildPresetMenu();
                showCurrentPreset();
            }
        }
    }
    // Reached on cancel and when nothing new was stored; otherwise showCurrentPreset has already
    // written the text.
    if (!stored)
        setDisplayText(savedDisplayText);
    if (frame)
        frame->invalidate(CRect(rect.left, rect.top, rect.right, rect.bottom));
}

// Overwrites the current user preset if intoCurrent is set. In the other cases it opens the name
// entry, and the storing happens later in onPresetNameEntry.
void CBRVStompBoxGUIEditor::storePreset(bool intoCurrent)
{
    CBRVDSPAlgInterface* alg = getAlgorithm();
    if (!alg)
        return;
    CPresetRecord* current = alg->GetCurrentPreset();
    // Factory presets stay as they came: "Save" on one asks for a new name.
    if (!intoCurrent || !current || current->IsFactory()) {
        openPresetNameEntry();
        return;
    }
    if (hostInterface->StoreUserPreset(current->GetName(), true))
        setDisplayText("Preset: " + current->GetName());
    // The stored values may now equal the host's, in which case there is nothing left to compare.
    updateCompareButton();
}

// The position is an index into the "Delete" submenu, which lists user presets alone and has no
// separators. A position without an entry does nothing.
void CBRVStompBoxGUIEditor::deleteUserPreset(int32_t position)
{
    COptionMenu* menu = getControlSet() ? MenuOf(getControlSet(), kDeleteMenuTag) : nullptr;
    CMenuItem* chosen = menu ? menu->getEntry(position) : nullptr;
    if (!chosen)
        return;
    // The title is copied because rebuildPresetMenu removes the menu item it belongs to.
    const std::string name = chosen->getTitle();
    if (!hostInterface->DeleteUserPreset(name))
        return;
    rebuildPresetMenu();
    setDisplayText("Deleted: " + name);
    updateCompareButton();
}
