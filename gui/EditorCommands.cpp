// What the editor does when the user works a control of the panel.
#include "gui/StompBoxGUIEditor.h"

#include "core/PlugInInterface.h"
#include "core/Utilities.h"
#include "gui/AboutView.h"
#include "gui/BitmapIds.h"
#include "gui/ControlTags.h"
#include "gui/EditorSettings.h"
#include "gui/StompBoxCtrlBaseSet.h"

using namespace brv;

namespace {

const char* const kManualFileName = "BrolvanePedalsManual.pdf";

} // namespace

// Dispatches on the control's tag in two stages. The chain of branches runs the action of that
// tag. After it, parameter controls pass their value on to the host, and every control that gets
// this far is redrawn.
void CBRVStompBoxGUIEditor::valueChanged(CControl* control)
{
    // A control callback must not let an exception into the toolkit.
    try {
        CBRVStompBoxCtrlBaseSet* set = getControlSet();
        CBRVDSPAlgInterface* alg = getAlgorithm();
        if (!control || !set || !alg || !onUIThread())
            return;
        const int32_t tag = control->getTag();
        float value = control->getValue();

        // The button's own value tells press from release and not whether the effect is on, so the
        // new state is the opposite of what the host holds: 1 becomes 0 and 0 becomes 1. The
        // release is ignored, or each click would toggle twice.
        if (tag == kFootswitchTag) {
            // The kick button sends 1 on press and 0 on release.
            if (value == 1.0f)
                hostInterface->SetParameterAutomated(kFootswitchKey,
                                                     1.0f - hostInterface->GetParameter(kFootswitchKey));
        } else if (IsParameterTag(tag)) {
            // The menu holds "Off" at 0, the separator at 1 and the note values at 2 to 9.
            // Position 2 ("1/1") becomes (2 - 1) * 0.125 = 0.125 and position 9 ("1/16 T") becomes
            // 1.0, which fits the normalised range the host takes. "Off" stays 0.
            int syncKey = -1;
            // The note-value menu counts the separator after "Off".
            if (alg->GetParameterByName("Sync coeff", &syncKey) && syncKey == tag && value > 1.0f)
                value = float((double(value) - 1) * 0.125);
        } else if (tag == kCompareButtonTag) {
            auto* presetMenu = dynamic_cast<COptionMenu*>(set->getControl(kPresetMenuTag));
            CMenuItem* chosen = presetMenu ? presetMenu->getCurrent() : nullptr;
            const std::string name = chosen ? chosen->getTitle() : "";
            if (value == 1.0f) {
                // The snapshot has to be taken before the preset is loaded, since it is what the
                // second click of the button applies again.
                compareSnapshot = hostInterface->ReadParameterValues();
                // The host keeps its values: only the algorithm plays the preset.
                if (!name.empty())
                    alg->LoadPresetByName(name);
                refreshControls(false);
                setDisplayText("Compare to: " + name);
            } else {
                hostInterface->ApplyParameterValues(compareSnapshot);
                refreshControls(false);
                setDisplayText("Settings restored");
            }
        } else if (tag == kPresetMenuTag) {
            auto* menu = dynamic_cast<COptionMenu*>(control);
            // Passing false leaves separators out of the count, so the index equals the preset
            // number. With 40 factory presets the first user preset sits at menu position 41,
            // behind the separator, but yields 40.
            const int32_t number = menu ? menu->getCurrentIndex(false) : -1;
            if (number >= 0) {
                if (number >= alg->CountFactoryPresets())
                    control->invalid();
                hostInterface->LoadPreset(number);
                hostInterface->UpdateDisplay();
            }
        } else if (tag == kStoreMenuTag) {
            auto* menu = dynamic_cast<COptionMenu*>(control);
            CMenuItem* chosen = menu ? menu->getCurrent() : nullptr;
            // The titles are compared as text, so they must stay the same as the entries that the
            // CBRVStompBoxCtrlBaseSet constructor adds.
            if (chosen && std::string(chosen->getTitle()) == "Save")
                storePreset(true);
            else if (chosen && std::string(chosen->getTitle()) == "Save As...")
                openPresetNameEntry();
        } else if (tag == kDeleteMenuTag) {
            auto* menu = dynamic_cast<COptionMenu*>(control);
            if (menu)
                deleteUserPreset(menu->getCurrentIndex(false));
        } else if (tag == kOptionsMenuTag) {
            auto* menu = dynamic_cast<COptionMenu*>(control);
            if (CMenuItem* chosen = menu ? menu->getCurrent() : nullptr)
                runCommand(chosen->getTitle());
        } else if (tag == kTunerStepUpTag || tag == kTunerStepDownTag) {
            CParameter* a4 = alg->GetParameter(kFirstParameterTag);
            if (value == 1.0f && a4) {
                // The fraction is cut off before the step, so stepping lands on whole numbers:
                // 440.6 goes up to 441 and down to 439.
                double n = double(int64_t(a4->GetValue()));
                n += tag == kTunerStepUpTag ? 1 : -1;
                // Stepping stops at the ends of the range.
                if (n > a4->maximum)
                    n = a4->maximum;
                if (n < a4->minimum)
                    n = a4->minimum;
                // SetValue comes first because the host is given the normalised value that the
                // parameter holds afterwards.
                a4->SetValue(n);
                hostInterface->SetParameterAutomated(kFirstParameterTag, float(a4->normalizedValue));
            }
        } else if (tag == kNameConfirmTag || tag == kNameCancelTag) {
            if (value == 1.0f)
                onPresetNameEntry(tag == kNameConfirmTag);
        } else if (tag == kAboutSplashTag) {
            // The splash reports 0 when it is dismissed. The 1 that it may report on opening must
            // not close the box again.
            if (value == 0.0f)
                closeAboutBox();
        }

        if (IsParameterTag(tag)) {
            // Tells whether the note-value branch has rescaled the value. If not, onControlChanged
            // may adjust the control and the host gets the adjusted value. If so, the rescaled
            // value is kept: menu position 5 was turned into 0.5, and reading the control again
            // would send 5.
            const bool unchanged = double(value) == double(control->getValue());
            set->onControlChanged(control);
            if (unchanged)
                value = control->getValue();
            hostInterface->SetParameterAutomated(tag, value);
        }
        if (tag != kCompareButtonTag)
            updateCompareButton();
        control->invalid();
    } catch (...) {
    }
}

// Commands are recognised by the title of the options menu's entry, so a title changed in the
// panel's constructor must be changed here too. An unknown title does nothing.
void CBRVStompBoxGUIEditor::runCommand(const std::string& title)
{
    const std::string site = BRV_WEB_SITE;
    if (title == "Help") {
        // Only an existing manual opens; else the tutorials page.
        if (!ShellOpen(getHelpPath() + kManualFileName))
            ShellOpen(site + BRV_TUTORIALS_PATH);
    } else if (title == "Check For Updates") {
        ShellOpen(site + BRV_UPDATE_PATH + "?app=" + BRV_APPLICATION_CODE);
    } else if (title == "Brolvane Web Site") {
        ShellOpen(site);
    } else if (title == "About Plug-In") {
        showAboutBox();
    }
}

// Returns the folder with its trailing backslash, ready for a file name to be appended, or an
// empty string if the registry value is absent, is not valid UTF-16 or has no backslash. A value
// of D:\Docs\Guide.pdf gives D:\Docs\.
std::string CBRVStompBoxGUIEditor::getHelpPath()
{
    UTF16String value;
    if (!ReadRegistryStringLocalMachine(u"Software\\Brolvane\\Brolvane Pedals", u"HelpPath", &value, false))
        return std::string();
    std::string path;
    try {
        path = utf8util::UTF16ToUTF8(value);
    } catch (const utf8util::utf8_conversion_error&) {
        return std::string();
    }
    // The value names a file in the manual's folder.
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// ---- about box ----------------------------------------------------------------

void CBRVStompBoxGUIEditor::releaseAboutBox()
{
    // The view's reference belongs to the frame, so it is given up through removeView and not with
    // forget(). The splash and the picture are held by the editor itself. Each pointer is cleared,
    // which makes a repeated call harmless.
    if (aboutView) {
        if (frame && frame->getModalView() == aboutView)
            frame->removeView(aboutView, true);
        aboutView = nullptr;
    }
    if (splash) {
        splash->forget();
        splash = nullptr;
    }
    if (aboutPicture) {
        aboutPicture->forget();
        aboutPicture = nullptr;
    }
}

void CBRVStompBoxGUIEditor::showAboutBox()
{
    if (!frame)
        return;
    // A box shown earlier leaves its splash control behind when it closes; it is let go here
    // before a new one is made.
    releaseAboutBox();
    aboutPicture = new CBitmap(CResourceDescription(900));
    const CCoord width = aboutPicture->getWidth();
    const CCoord height = aboutPicture->getHeight();
    aboutView = new CAboutView(CRect(0, 0, width, height), this, aboutPicture, CPoint(0, 0), CPoint(0, 190));
    aboutView->setNameAndVersion("Brolvane Pedals", "1.0.7.3");
    aboutView->setNotice(kBRVLegalNotice);
    aboutView->setFont(kNormalFontSmall);
    aboutView->setTextColor(CColor(0, 0, 0, 255));

    // The splash covers the whole background picture, or the nominal panel size when the frame has
    // none.
    CBitmap* background = frame->getBackground();
    CRect size(0, 0, background ? background->getWidth() : kPanelWidth,
               background ? background->getHeight() : kPanelHeight);
    splash = new CSplashScreen(size, this, kAboutSplashTag, aboutView);
    // A click on the about view reaches the splash control, which tells us.
    aboutView->setListener(splash);
    // The frame takes our reference of the view.
    frame->setModalView(aboutView);
    // No user click has reached the splash yet, so a left press at the corner is sent to it by
    // hand.
    CPoint corner(0, 0);
    splash->onMouseDown(corner, CButtonState(kLButton));
    draw(&rect);
    // The editor's reference to the picture ends here. Clearing the pointer keeps releaseAboutBox
    // from forgetting it a second time.
    aboutPicture->forget();
    aboutPicture = nullptr;
}

// Runs inside the splash control's own callback, and valueChanged still calls invalid() on that
// control afterwards. The splash therefore has to outlive this method and is left to
// releaseAboutBox.
void CBRVStompBoxGUIEditor::closeAboutBox()
{
    if (frame && aboutView && frame->getModalView() == aboutView)
        frame->removeView(aboutView, true);
    aboutView = nullptr;
    redrawAll();
}
