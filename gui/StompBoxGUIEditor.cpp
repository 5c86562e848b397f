/*
 * Opens a pedal's panel in the host's window and carries values from the algorithm to its
 * controls. Host changes enter a queue, which idle drains into setParameter on the user-interface
 * thread; that sets the control, the LED and the display line from the algorithm's state. The
 * panel hangs on the algorithm, so both are reached through hostInterface, which a binding must
 * set before the first open. Editors share one bitmap container, counted under a mutex. open makes
 * container, panel and frame in that order, since each needs the one before.
 */
#include "gui/StompBoxGUIEditor.h"

#include "core/PlugInInterface.h"
#include "gui/AboutView.h"
#include "gui/BitmapIds.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/StompBoxCtrlBaseSet.h"

#include <cstdio>
#include <cstring>
#include <mutex>

using namespace brv;

namespace {

// The module's bitmap container, shared by every editor of every pedal in
// it; hosts may build editors of several instances on different threads.
std::mutex containerMutex;
// Read and written only under containerMutex, like the count below; it is made at an open and
// deleted when the count returns to zero.
CBRVStompBoxGUIContainer* moduleContainer = nullptr;
int32_t editorCount = 0;

// The container's effect id: a VST plug-in's one pedal, or every panel.
int ContainerEffectId(CBRVPlugInInterface* host)
{
#if BRV_FOOTSWITCH_KEY == 1
    (void)host;
    return CBRVStompBoxGUIContainer::kAllPanels;
#else
    return host ? host->GetCurrentEffectKey() : CBRVStompBoxGUIContainer::kAllPanels;
#endif
}

// Tempo factors of the note values "1/1" to "1/16 T".
double SyncFactor(int entry)
{
    // A whole note lasts four beats, so entry 1 has the factor 0.25 and turns 120 BPM into 30;
    // entry 5 doubles it to 240.
    static const double factors[] = {0.25, 0.5, 1, 1.5, 2, 3, 4, 6};
    return entry >= 1 && entry <= 8 ? factors[entry - 1] : 1;
}

template <typename T>
T* ControlAs(CBRVStompBoxCtrlBaseSet* set, int32_t tag)
{
    // Null covers three cases alike: no set, no control under the tag, or a control of another
    // type.
    return set ? dynamic_cast<T*>(set->getControl(tag)) : nullptr;
}

const CParameter* TempoOrRate(CBRVDSPAlgInterface* alg, int* key)
{
    if (const CParameter* p = alg->GetParameterByName("Tempo", key))
        return p;
    return alg->GetParameterByName("Rate", key);
}

} // namespace

// ---- timer --------------------------------------------------------------------

EditorTimer::EditorTimer(CBRVStompBoxGUIEditor* owner, int32_t intervalMs)
    : timer(&EditorTimer::timerProc, owner, uint32_t(intervalMs > 0 ? intervalMs : 1))
{
}

EditorTimer::~EditorTimer()
{
    stop();
}

bool EditorTimer::start()
{
    return timer.start();
}

bool EditorTimer::stop()
{
    return timer.stop();
}

void EditorTimer::timerProc(void* owner)
{
    // The constructor passed owner as a CBRVStompBoxGUIEditor pointer, so the cast must name
    // exactly that type: with several bases, a pointer to another of them may differ in address.
    static_cast<CBRVStompBoxGUIEditor*>(owner)->idle();
}

// ---- lifecycle ----------------------------------------------------------------

CBRVStompBoxGUIEditor::CBRVStompBoxGUIEditor(CBRVEditorEffect effect)
    : CBRVEditorBase(effect),
      idleEnabled(true),
      changesPending(false),
      pendingOverflow(false),
      reopenFlag(false),
      currentPresetPending(false),
      matchingPresetPending(false),
      hostInterface(nullptr),
      displayTextEnabled(true),
      openFlag(false),
      splash(nullptr),
      aboutPicture(nullptr),
      aboutView(nullptr),
      timer(new EditorTimer(this, kTimerInterval)),
      uiThread(std::this_thread::get_id()),
      inIdle(false)
{
    // Counted from construction rather than from open, so the artwork survives while an editor is
    // merely closed and a later open need not decode it again.
    std::lock_guard<std::mutex> lock(containerMutex);
    ++editorCount;
}

void CBRVStompBoxGUIEditor::ensureContainer()
{
    // Made at the first open, not with every instance: hosts build plug-ins
    // by the dozen while they scan, and decoding the artwork takes time.
    std::lock_guard<std::mutex> lock(containerMutex);
    if (!moduleContainer) {
        // hostInterface picks the artwork in a one-pedal build, and the base constructor leaves it
        // null; this is one more reason the container cannot be made there.
        moduleContainer = new CBRVStompBoxGUIContainer(ContainerEffectId(hostInterface));
        moduleContainer->loadBitmaps();
    }
}

CBRVStompBoxGUIEditor::~CBRVStompBoxGUIEditor()
{
    // A binding that owns its panel has let it go in its own destructor.
    if (openFlag || frame)
        close();
    // Only after close, which still calls stop on the timer.
    delete timer;
    timer = nullptr;
    std::lock_guard<std::mutex> lock(containerMutex);
    if (--editorCount == 0) {
        delete moduleContainer;
        moduleContainer = nullptr;
    }
}

CBRVStompBoxGUIContainer* CBRVStompBoxGUIEditor::getContainer()
{
    std::lock_guard<std::mutex> lock(containerMutex);
    // The lock covers just the reading of the pointer. The container stays alive afterwards
    // because an existing editor keeps the count above zero.
    return moduleContainer;
}

CBRVDSPAlgInterface* CBRVStompBoxGUIEditor::getAlgorithm() const
{
    return hostInterface ? hostInterface->GetCurrentAlgorithm() : nullptr;
}

CBRVStompBoxCtrlBaseSet* CBRVStompBoxGUIEditor::getControlSet() const
{
    CBRVDSPAlgInterface* alg = getAlgorithm();
    return alg ? alg->GetControlSet() : nullptr;
}

CBRVStompBoxCtrlBaseSet* CBRVStompBoxGUIEditor::createControlSet(int)
{
    return nullptr;
}

void CBRVStompBoxGUIEditor::deleteControlSet()
{
    CBRVDSPAlgInterface* alg = getAlgorithm();
    if (!alg || !alg->GetControlSet())
        return;
    delete alg->GetControlSet();
    // Without this, getControlSet would go on handing out the deleted panel.
    alg->SetControlSet(nullptr);
}

bool CBRVStompBoxGUIEditor::getRect(ERect** out)
{
    // ERect runs top, left, bottom, right, so the height comes before the width. It is a member
    // because the caller keeps a pointer to it after the return.
    rect = ERect{0, 0, int16_t(kPanelHeight), int16_t(kPanelWidth)};
    *out = &rect;
    return true;
}

bool CBRVStompBoxGUIEditor::open(void* parentWindow)
{
    try {
        // A second open without a close in between starts afresh.
        if (openFlag && !reopenFlag)
            close();
        // The host may have built the editor on another thread. idle and setDisplayText compare
        // their caller with this id, so it is set before anything is shown.
        uiThread = std::this_thread::get_id();
        std::string welcome = "Welcome to Brolvane ";
        CBRVEditorBase::open(parentWindow);

        // createControlSet gives no panel without a container, so this has to come first.
        ensureContainer();
        CBRVDSPAlgInterface* alg = getAlgorithm();
        if (ownsControlSet() && alg) {
            // On a reopen close was skipped, so the old panel still hangs on the algorithm. Its
            // controls outlive it through the frame's references until removeAll below.
            deleteControlSet();
            alg->SetControlSet(createControlSet(hostInterface->GetCurrentEffectKey()));
        }
        if (reopenFlag) {
            // The frame's references go; the control set keeps its own.
            if (frame)
                frame->removeAll(true);
            reopenFlag = false;
        }
        CBRVStompBoxCtrlBaseSet* set = getControlSet();
        // A set also proves that alg is not null, since getControlSet goes through the algorithm;
        // the code below relies on that.
        if (!set) {
            CBRVEditorBase::close();
            return false;
        }

        CBitmap* background = set->getBackground();
        CRect size(0, 0, background ? background->getWidth() : kPanelWidth,
                   background ? background->getHeight() : kPanelHeight);
        // A reopen keeps the existing frame and fills it with the new panel's controls.
        if (!frame)
            frame = new CFrame(size, parentWindow, this);
        frame->setBackground(background);

        AttachControls(set, frame);
        // The return-to-default gesture goes to the parameter's default.
        for (auto& entry : alg->parameters)
            if (CControl* control = set->getControl(entry.first))
                control->setDefaultValue(float(entry.second->GetDefaultNormalized()));
        welcome += alg->GetName(true) + "!";
        rebuildPresetMenu();
        refreshControls(true);
        openFlag = true;
        updateCompareButton();
        selectMatchingPreset(false);
        // Written after the preset and refresh steps, so that it replaces any text they left on
        // the display.
        setDisplayText(welcome);
        frame->invalid();
        timer->start();
        return true;
    } catch (...) {
        return false;
    }
}

void CBRVStompBoxGUIEditor::close()
{
    // A second call, such as the VST binding's destructor makes after the host closed the editor,
    // finds frame null and no panel to delete.
    try {
        releaseAboutBox();
        CFrame* f = frame;
        // Cleared before the views go, so that code which runs during the teardown and tests frame
        // finds none.
        frame = nullptr;
        if (f)
            f->removeAll(true);
        openFlag = false;
        if (ownsControlSet())
            deleteControlSet();
        timer->stop();
        if (f)
            f->forget();
        CBRVEditorBase::close();
    } catch (...) {
    }
}

void CBRVStompBoxGUIEditor::redrawAll()
{
    if (frame)
        frame->invalid();
}

// ---- queue and idle -----------------------------------------------------------

void CBRVStompBoxGUIEditor::queueParameterChange(int index, float value)
{
    if (!pending.Push(PendingChange{int32_t(index), value}))
        pendingOverflow = true;
    // Raised after the push, while drainQueues clears it before popping. A change that arrives
    // during a drain is therefore popped there or found by the next idle.
    changesPending = true;
}

void CBRVStompBoxGUIEditor::refreshAllFromHost()
{
    CBRVDSPAlgInterface* alg = getAlgorithm();
    if (!alg)
        return;
    // The run starts at the footswitch key itself, hence one more than the parameter count: a
    // count of 5 reads the offsets 0 to 5.
    const int count = alg->CountParameters() + 1;
    for (int i = 0; i < count; ++i)
        setParameter(kFootswitchKey + i, hostInterface->GetParameter(kFootswitchKey + i));
}

void CBRVStompBoxGUIEditor::drainQueues()
{
    // Texts that arrived off the user-interface thread go first: the changes
    // that follow them are the newer news.
    DisplayNotice notice;
    while (notices.Pop(notice))
        setDisplayText(notice.text);

    if (changesPending.Exchange(false)) {
        PendingChange change, next;
        if (pending.Pop(change)) {
            // Popping one ahead tells, before the first change is shown, whether it stands alone
            // or starts a batch.
            bool more = pending.Pop(next);
            // A batch (a preset load, a settings restore) shows no single
            // text, neither the editor's nor a panel's own.
            CTextLabel* display = more ? ControlAs<CTextLabel>(getControlSet(), kDisplayTag) : nullptr;
            // Clearing displayTextEnabled stops only setParameter's own text. A panel's
            // updateInfoText can still write to the display, so the old line is saved here and put
            // back after the batch.
            const std::string kept = display ? display->getText() : "";
            if (more)
                displayTextEnabled = false;
            setParameter(change.index, change.value);
            // At most one queue's worth per idle: a host that keeps sending
            // must not hold the user-interface thread here.
            size_t shown = 1;
            // With A, B and C queued, A is shown above, then B while C is popped ahead, then C.
            // The capacity test comes before Pop, so no change is taken out and then left unshown.
            while (more) {
                change = next;
                more = ++shown < kPendingCapacity && pending.Pop(next);
                setParameter(change.index, change.value);
            }
            // The limit may have left changes behind, and without a new push nothing else would
            // raise the flag. If the queue is empty after all, the next pass just finds nothing.
            if (shown >= kPendingCapacity)
                changesPending = true;
            if (display)
                display->setText(kept.c_str());
        }
        displayTextEnabled = true;
    }
    // Changes were lost: show every value as the host has it now.
    if (pendingOverflow.Exchange(false)) {
        // After the queue, so that the host's present values overwrite any older ones just shown.
        displayTextEnabled = false;
        refreshAllFromHost();
        displayTextEnabled = true;
    }
    if (currentPresetPending.Exchange(false))
        showCurrentPreset();
    if (matchingPresetPending.Exchange(false))
        selectMatchingPreset(true);
}

void CBRVStompBoxGUIEditor::idle()
{
    // inIdle stops re-entry: pump below can fire this editor's own timer, whose callback is idle
    // again.
    if (!onUIThread() || inIdle || !idleEnabled)
        return;
    inIdle = true;
    try {
        drainQueues();
        // Other editors of the module run their timers from here.
        CIdleTimer::pump();
        CBRVEditorBase::idle();
        if (reopenFlag && openFlag)
            open(systemWindow);
        // Fetched only now, because the reopen above may have replaced the panel.
        if (CBRVStompBoxCtrlBaseSet* set = getControlSet())
            set->idleUpdate();
    } catch (...) {
        // An exception in the middle of a batch would otherwise leave the parameter texts switched
        // off.
        displayTextEnabled = true;
    }
    inIdle = false;
}

// ---- display ------------------------------------------------------------------

void CBRVStompBoxGUIEditor::setDisplayText(const char* text)
{
    if (!onUIThread()) {
        // The notice carries the characters themselves, not the pointer, since the caller's string
        // may be gone by the next idle.
        DisplayNotice notice;
        CopyVstText(notice.text, text, kNoticeChars);
        // A full queue drops the text: the display shows later ones.
        notices.Push(notice);
        return;
    }
    if (CTextLabel* display = ControlAs<CTextLabel>(getControlSet(), kDisplayTag))
        display->setText(text);
}

// The LED's states are ninths of its range: 0 for a bypassed effect, 1/9 for an active one, 5/9
// while a tap waits for the next press and 4/9 for tap mode otherwise.
void CBRVStompBoxGUIEditor::setLed(float value)
{
    if (CControl* led = getControlSet() ? getControlSet()->getControl(kLedTag) : nullptr) {
        led->setValue(value);
        led->invalid();
    }
}

void CBRVStompBoxGUIEditor::setParameter(int32_t index, float value)
{
    CBRVStompBoxCtrlBaseSet* set = getControlSet();
    CBRVDSPAlgInterface* alg = getAlgorithm();
    if (!set || !alg)
        return;
    CTextLabel* display = ControlAs<CTextLabel>(set, kDisplayTag);
    // Starts as the line now shown, so a branch that has nothing to say writes the same line back.
    std::string text = display ? display->getText() : "";
    CControl* control = nullptr;

    // The value passed in does not decide anything in this branch: the Tap parameter and then the
    // bypass state, as the algorithm has them, choose text and LED.
    if (index == kFootswitchKey) {
        int tapKey = -1;
        const CParameter* tap = alg->GetParameterByName("Tap", &tapKey);
        float led;
        if (tap && tap->normalizedValue == 1.0) {
            if (alg->GetTapState() == 0) {
                text = "Press On-Off again";
                led = 5.f / 9;
            } else {
                int key = -1;
                if (const CParameter* p = TempoOrRate(alg, &key)) {
                    text = "(Tap) " + p->GetValueText(true, true);
                    // The change came in under the footswitch's key, so the Tempo or Rate knob
                    // must be moved from here to follow.
                    if (CControl* c = set->getControl(key))
                        c->setValue(float(p->normalizedValue));
                }
                led = 4.f / 9;
            }
        } else if (alg->IsBypassed()) {
            text = "Effect Off";
            led = 0;
        } else {
            text = "Effect On";
            led = 1.f / 9;
        }
        setLed(led);
    } else if (IsParameterTag(index)) {
        control = set->getControl(index);
        int syncKey = -1;
        const CParameter* sync = alg->GetParameterByName("Sync coeff", &syncKey);
        const CParameter* p = alg->GetParameter(index);
        if (sync && syncKey == index) {
            if (p) {
                const float tempo = float(alg->GetTempo());
                const int n = int(p->GetValue() + 0.5);
                // The false leaves the menu's separator out of the count: parameter value 1
                // selects the first note value, although the menu's own value is then 2.
                if (auto* menu = dynamic_cast<COptionMenu*>(control))
                    menu->setCurrent(n, false);
                if (n == 0) {
                    int key = -1;
                    if (const CParameter* q = TempoOrRate(alg, &key))
                        text = q->GetValueText(true, true);
                    // With sync off the pedal's own tempo or rate counts, so the controls are set
                    // back to what their parameters hold.
                    refreshControls(false);
                } else {
                    // At a host tempo of 120 and n = 4 the factor is 1.5, and the line reads
                    // "Host: 120.00 FX: 180.00 BPM".
                    char line[96];
                    std::snprintf(line, sizeof line, "Host: %.2f FX: %.2f BPM", double(tempo),
                                  double(tempo) * SyncFactor(n));
                    text = line;
                }
            }
        } else {
            if (control) {
                control->setValue(value);
                control->invalid();
            }
            if (p) {
                text = p->GetValueText(true, true);
                const std::string name = p->GetName();
                if (name == "Tap") {
                    if (p->normalizedValue == 1.0) {
                        setLed(4.f / 9);
                        if (control) {
                            control->setValue(1.0f);
                            control->invalid();
                        }
                    } else {
                        // Leaving tap mode: the footswitch branch restores the LED from the bypass
                        // state. The text it writes is replaced below by the Tap parameter's own.
                        setParameter(kFootswitchKey, 0.0f);
                        if (control) {
                            control->setValue(0.0f);
                            control->invalid();
                        }
                    }
                } else if ((name == "Tempo" || name == "Rate") && sync && sync->GetValue() >= 1) {
                    text += " (Sync !)";
                }
            }
        }
    }
    if (displayTextEnabled)
        setDisplayText(text);
    // Comes after the general text, so that a panel can put its own line in its place.
    set->updateInfoText(index, value);
    if (control)
        control->invalid();
    if (frame)
        frame->idle();
}

void CBRVStompBoxGUIEditor::refreshControls(bool showTap)
{
    CBRVStompBoxCtrlBaseSet* set = getControlSet();
    CBRVDSPAlgInterface* alg = getAlgorithm();
    if (!set || !alg)
        return;
    // Only a starting value: with showTap set, an active Tap parameter found in the loop changes
    // it to 4/9.
    setLed(alg->IsBypassed() ? 0.0f : 1.f / 9);
    for (int32_t key = kFirstParameterTag; key < kLastParameterTag; ++key) {
        CControl* control = set->getControl(key);
        const CParameter* p = alg->GetParameter(key);
        if (!control || !p)
            continue;
        const std::string name = p->GetName();
        if (name == "Speaker Type") {
            // The panel sets its cabinet controls itself; the display keeps
            // what it showed.
            CTextLabel* display = ControlAs<CTextLabel>(set, kDisplayTag);
            std::string kept = display ? display->getText() : "";
            double real = p->value;
            // A type 3 parameter reaches the panel as a whole number, so a stored 1.9999 arrives
            // as 2 rather than being cut to 1.
            if (p->type == 3)
                real = double(int64_t(real + 0.5));
            set->updateInfoText(key, float(real));
            if (display)
                display->setText(kept.c_str());
            continue;
        }
        control->setValue(float(p->normalizedValue));
        if (name == "Sync coeff") {
            if (auto* menu = dynamic_cast<COptionMenu*>(control)) {
                // setValue above gave the menu a normalised value; setCurrent replaces it with the
                // entry number, the parameter's real value rounded.
                menu->setCurrent(int(p->GetValue() + 0.5), false);
                menu->invalid();
            }
        } else if (name == "Tap" && showTap && p->normalizedValue > 0) {
            setLed(4.f / 9);
        }
    }
    if (frame)
        frame->idle();
}

// ---- host gestures ------------------------------------------------------------

void CBRVStompBoxGUIEditor::beginEdit(int32_t index)
{
    forwardEdit(index, true);
}

void CBRVStompBoxGUIEditor::endEdit(int32_t index)
{
    forwardEdit(index, false);
}

void CBRVStompBoxGUIEditor::forwardEdit(int32_t index, bool begin)
{
    // Menus, buttons and displays are no host parameters.
    CBRVDSPAlgInterface* alg = getAlgorithm();
    if (!alg || !(index == kFootswitchKey || alg->GetParameter(index)))
        return;
#if BRV_FOOTSWITCH_KEY == 1
    // The base is named explicitly because the unqualified calls would reach this class's
    // overrides and come straight back here.
    if (begin)
        CBRVEditorBase::beginEdit(index);
    else
        CBRVEditorBase::endEdit(index);
#else
    // The cast is not checked at run time, so effect has to be an AudioEffectX; with a null effect
    // no gesture is sent.
    if (auto* plugIn = static_cast<AudioEffectX*>(effect))
        begin ? plugIn->beginEdit(index) : plugIn->endEdit(index);
#endif
}

// ---- VST binding --------------------------------------------------------------

CBRVStompBoxGUIEditorVST::CBRVStompBoxGUIEditorVST(CBRVEditorEffect effect, CBRVPlugInInterface* plugIn)
    : CBRVStompBoxGUIEditor(effect)
{
    hostInterface = plugIn;
}

// Once the base destructor runs, ownsControlSet answers false, and a close from there would leave
// the panel hanging on the algorithm.
CBRVStompBoxGUIEditorVST::~CBRVStompBoxGUIEditorVST()
{
    // While this binding's own operations still run: the panel goes here.
    close();
}

CBRVStompBoxCtrlBaseSet* CBRVStompBoxGUIEditorVST::createControlSet(int effectId)
{
    if (!hostInterface || effectId != hostInterface->GetCurrentEffectKey())
        return nullptr;
    CBRVDSPAlgInterface* alg = hostInterface->FindAlgorithm(effectId);
    CBRVStompBoxGUIContainer* container = getContainer();
    if (!alg || !container)
        return nullptr;
    // The editor passes itself as the listener, so the panel's controls report their changes and
    // gestures to it.
    return CreatePedalPanel(effectId, alg, this, container);
}
