#include "gui/StompBoxGUIEditor.h"

#include "core/PlugInInterface.h"

#include <cstring>

CBRVStompBoxGUIEditor::CBRVStompBoxGUIEditor(AudioEffect* effect)
    : AEffEditor(effect),
      idleEnabled(true),
      changesPending(false),
      pendingOverflow(false),
      hostInterface(nullptr),
      displayTextEnabled(true),
      rect{0, 0, 0, 0},
      selectedPreset(-1)
{
}

CBRVStompBoxGUIEditor::~CBRVStompBoxGUIEditor() = default;

bool CBRVStompBoxGUIEditor::getRect(ERect** out)
{
    rect = ERect{0, 0, 320, 185};
    *out = &rect;
    return true;
}

bool CBRVStompBoxGUIEditor::open(void*)
{
    return false;
}

void CBRVStompBoxGUIEditor::close()
{
    AEffEditor::close();
}

void CBRVStompBoxGUIEditor::queueParameterChange(int index, float value)
{
    if (!pending.Push(PendingChange{int32_t(index), value}))
        pendingOverflow = true;
    changesPending = true;
}

void CBRVStompBoxGUIEditor::setDisplayText(const char* text)
{
    DisplayNotice notice;
    CopyVstText(notice.text, text, kNoticeChars);
    // A full notice queue drops the text: the display shows later ones.
    notices.Push(notice);
}

void CBRVStompBoxGUIEditor::setParameter(int, float) {}

void CBRVStompBoxGUIEditor::refreshAllFromHost()
{
    if (!hostInterface || !hostInterface->currentAlgorithm)
        return;
    int count = hostInterface->currentAlgorithm->CountParameters() + 1;
    for (int i = 0; i < count; ++i)
        setParameter(i, hostInterface->GetParameter(i));
}

void CBRVStompBoxGUIEditor::idle()
{
    if (!idleEnabled)
        return;
    if (changesPending.Exchange(false)) {
        PendingChange change, next;
        if (pending.Pop(change)) {
            bool more = pending.Pop(next);
            if (more)
                displayTextEnabled = false;
            setParameter(change.index, change.value);
            while (more) {
                change = next;
                more = pending.Pop(next);
                setParameter(change.index, change.value);
            }
        }
    }
    // Changes were lost: show every value as the host has it now.
    if (pendingOverflow.Exchange(false)) {
        displayTextEnabled = false;
        refreshAllFromHost();
    }
    displayTextEnabled = true;

    DisplayNotice notice;
    while (notices.Pop(notice))
        displayText = notice.text;
    AEffEditor::idle();
}

void CBRVStompBoxGUIEditor::showCurrentPreset()
{
    CBRVDSPAlgInterface* alg = hostInterface ? hostInterface->currentAlgorithm : nullptr;
    if (!alg || !alg->currentPreset)
        return;
    for (auto& entry : alg->presets) {
        if (entry.second->name == alg->currentPreset->name) {
            selectedPreset = entry.first;
            break;
        }
    }
    setDisplayText("Preset: " + alg->currentPreset->name);
}

void CBRVStompBoxGUIEditor::selectMatchingPreset(bool showName)
{
    CBRVDSPAlgInterface* alg = hostInterface ? hostInterface->currentAlgorithm : nullptr;
    if (!alg)
        return;
    for (auto& entry : alg->presets) {
        const CPresetRecord* preset = entry.second;
        if (!preset->isFactory)
            continue;
        std::vector<float> values;
        const int m = int(preset->values.size());
        for (int i = 0; i < m; ++i) {
            const int k = ParamKey(i);
            float host = hostInterface->GetParameter(k);
            if (const CParameter* p = alg->GetParameter(k))
                values.push_back(float(NormalizedToReal(host, p->type, p->minimum, p->maximum)));
        }
        if (values == preset->values) {
            if (showName)
                setDisplayText("Preset: " + preset->name);
            selectedPreset = entry.first;
            return;
        }
    }
}

CBRVStompBoxGUIEditorVST::CBRVStompBoxGUIEditorVST(AudioEffect* effect, CBRVPlugInInterface* plugIn)
    : CBRVStompBoxGUIEditor(effect)
{
    hostInterface = plugIn;
}
