#pragma once
// A host for the editor: a plug-in interface over one real pedal that
// records what the editor asks of the host and echoes every change back
// through the editor's queue, as the plug-in's parameter path does.
#include "core/PlugInInterface.h"
#include "gui/ControlTags.h"
#include "gui/StompBoxCtrlBaseSet.h"
#include "gui/StompBoxGUIEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace editor_test {

class FakeHost : public CBRVPlugInInterface {
public:
    FakeHost(CBRVDSPAlgInterface* algorithm, int effectId, bool keepsUserPresets = false)
        : CBRVPlugInInterface(false, false)
    {
        usePresetBank = keepsUserPresets;
        RegisterAlgorithm(effectId, algorithm);
        currentAlgorithm = algorithm;
        currentEffectId = effectId;
        // As a host holds them: 32-bit normalised floats.
        for (auto& entry : algorithm->parameters)
            entry.second->SetNormalized(double(float(entry.second->normalizedValue)));
    }

    float GetParameter(int index) override
    {
        if (index == kFootswitchKey)
            return currentAlgorithm->IsBypassed() ? 1.0f : 0.0f;
        const CParameter* p = currentAlgorithm->GetParameter(index);
        return p ? float(p->normalizedValue) : 0.0f;
    }
    void LoadPreset(int number) override
    {
        presetLoads.push_back(number);
        currentAlgorithm->LoadPreset(number);
        Echo(kFootswitchKey, currentAlgorithm->IsBypassed() ? 1.0f : 0.0f);
        for (auto& entry : currentAlgorithm->parameters)
            Echo(entry.first, float(entry.second->normalizedValue));
        if (editor)
            editor->showCurrentPreset();
    }
    void UpdateDisplay() override { ++displayUpdates; }
    void SetParameterAutomated(int index, float value) override
    {
        automation.emplace_back(index, value);
        Echo(index, value);
    }
    // The plug-in's parameter path: the algorithm takes the value, the
    // editor hears of it.
    void Echo(int index, float value)
    {
        brv::ShortText text = currentAlgorithm->SetParameter(index, value);
        if (editor) {
            editor->queueParameterChange(index, value);
            if (!text.empty())
                editor->setDisplayText(text.c_str());
        }
    }

    CBRVStompBoxGUIEditor* editor = nullptr;
    std::vector<std::pair<int, float>> automation;
    std::vector<int> presetLoads;
    int displayUpdates = 0;
};

// One pedal, its host and an editor open on an offscreen frame.
struct OpenEditor {
    OpenEditor(CBRVDSPAlgInterface* algorithm, int effectId, bool keepsUserPresets = false)
        : host(algorithm, effectId, keepsUserPresets), editor(nullptr, &host)
    {
        host.editor = &editor;
        opened = editor.open(nullptr);
    }
    ~OpenEditor() { editor.close(); }

    CBRVStompBoxCtrlBaseSet* panel() const { return editor.getControlSet(); }
    CControl* control(int32_t tag) const { return panel() ? panel()->getControl(tag) : nullptr; }
    std::string display() const
    {
        auto* label = dynamic_cast<CTextLabel*>(control(brv::kDisplayTag));
        return label ? label->getText() : "<no display>";
    }
    COptionMenu* menu(int32_t tag) const { return dynamic_cast<COptionMenu*>(control(tag)); }
    CFrame* frame() const { return editor.getFrame(); }
    // A left click in the middle of the control, as the window delivers it.
    void click(int32_t tag, int32_t buttons = kLButton)
    {
        CControl* c = control(tag);
        ASSERT_NE(c, nullptr) << "tag " << tag;
        CPoint where((c->getViewSize().left + c->getViewSize().right) / 2,
                     (c->getViewSize().top + c->getViewSize().bottom) / 2);
        frame()->onMouseDown(where, CButtonState(buttons));
        frame()->onMouseUp(where, CButtonState(buttons));
    }
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            char one[2] = {*c, 0};
            frame()->onKeyDown(kKeyCharacter, one);
        }
    }
    float ledValue() const { return control(brv::kLedTag)->getValue(); }

    FakeHost host;
    CBRVStompBoxGUIEditorVST editor;
    bool opened = false;
};

} // namespace editor_test
