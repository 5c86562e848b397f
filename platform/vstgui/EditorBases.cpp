/*
 * Gives the editors of both host formats the same handling of a frame that a derived editor
 * supplies. Opening passes on or stores the parent handle and makes no frame, so the other calls
 * accept a null one. Idle first delivers input and then redraws; close and the destructors release
 * whatever frame is still held.
 */
#include "platform/vstgui/EditorBases.h"

namespace {

void DrawArea(CFrame* frame, const ERect* area)
{
    if (!frame)
        return;
    // No area means the whole frame. Invalidating only marks it; the idle call below does the
    // redraw.
    if (area)
        frame->invalidRect(CRect(area->left, area->top, area->right, area->bottom));
    else
        frame->invalid();
    frame->idle();
}

} // namespace

// ---- AEffGUIEditor

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect)
    : AEffEditor(effect), frame(nullptr), rect{0, 0, 0, 0}
{
}

AEffGUIEditor::~AEffGUIEditor()
{
    if (frame)
        frame->forget();
}

// Hands out the address of the member, so the pointer is good only while the editor lives.
bool AEffGUIEditor::getRect(ERect** out)
{
    *out = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow)
{
    AEffEditor::open(parentWindow);
    return true;
}

void AEffGUIEditor::close()
{
    CFrame* f = frame;
    // Cleared before the release, so code reached from forget finds no frame.
    frame = nullptr;
    if (f)
        f->forget();
    AEffEditor::close();
}

void AEffGUIEditor::idle()
{
    if (frame)
        frame->pumpEvents();
    // A click may have closed the editor.
    if (frame)
        frame->idle();
}

void AEffGUIEditor::draw(ERect* area)
{
    DrawArea(frame, area);
}

void AEffGUIEditor::setParameter(int32_t, float) {}
void AEffGUIEditor::beginEdit(int32_t) {}
void AEffGUIEditor::endEdit(int32_t) {}

// ---- PluginGUIEditor

PluginGUIEditor::PluginGUIEditor(void* effect)
    : effect(effect), systemWindow(nullptr), frame(nullptr), rect{0, 0, 0, 0}
{
}

PluginGUIEditor::~PluginGUIEditor()
{
    if (frame)
        frame->forget();
}

bool PluginGUIEditor::getRect(ERect** out)
{
    *out = &rect;
    return true;
}

bool PluginGUIEditor::open(void* parentWindow)
{
    systemWindow = parentWindow;
    return true;
}

void PluginGUIEditor::close()
{
    CFrame* f = frame;
    frame = nullptr;
    if (f)
        f->forget();
    // Cleared last: isOpen stays true while the frame is being released.
    systemWindow = nullptr;
}

void PluginGUIEditor::idle()
{
    if (frame)
        frame->pumpEvents();
    // A click may have closed the editor.
    if (frame)
        frame->idle();
}

void PluginGUIEditor::draw(ERect* area)
{
    DrawArea(frame, area);
}

// beginEdit and endEdit of this class forward to the two control edits here, so a derived editor
// overrides these.
void PluginGUIEditor::setParameter(int32_t, float) {}
void PluginGUIEditor::beginControlEdit(int32_t) {}
void PluginGUIEditor::endControlEdit(int32_t) {}
