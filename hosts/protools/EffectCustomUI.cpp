/*
 * Shows the plug-in's editor in a Win32 child window inside the window the host supplies, and
 * passes the host's calls on to it. Three classes build on each other: the base manages the child
 * window, the middle one forwards display and parameter calls, and the last registers the window
 * class and owns the editor. The order matters: the class is registered before openWindow needs
 * it, the editor opens after its window exists, and it closes before that window is destroyed.
 * Without an editor the forwarding calls do nothing.
 */
#include "hosts/protools/EffectCustomUI.h"

#include "hosts/protools/EffectProcess.h"
#include "hosts/protools/GUIEditorRTAS.h"
#include "platform/win32/Win32Window.h"

#include <atomic>

namespace {

const wchar_t kWindowClass[] = L"TemplateLocal";
const wchar_t kWindowName[] = L"TemplateCustomUI";

// The module's registration of its window class; 0 until one succeeds.
std::atomic<ATOM> windowClassAtom{0};

// Called for each new custom user interface, but a non-zero atom returns at once, so icon, cursor
// and brush are fetched only when a registration is attempted.
void RegisterWindowClass(HINSTANCE instance)
{
    if (windowClassAtom.load() != 0)
        return;
    WNDCLASSEXW record{};
    // The record's own size: a 64-bit system rejects the 32-bit layout's 48.
    record.cbSize = sizeof(WNDCLASSEXW);
    record.style = 0;
    // The window has no behaviour of its own; the editor opened inside it supplies the content.
    record.lpfnWndProc = DefWindowProcW;
    record.cbClsExtra = 0;
    record.cbWndExtra = 0;
    record.hInstance = instance;
    record.hIcon = LoadIconW(nullptr, BRV_IDI_APPLICATION_W);
    record.hCursor = LoadCursorW(nullptr, BRV_IDC_ARROW_W);
    record.hbrBackground = CreateSolidBrush(RGB(0, 0, 0));
    record.lpszMenuName = nullptr;
    record.lpszClassName = kWindowClass;
    record.hIconSm = nullptr;
    // A failure leaves the atom at 0: the next custom user interface tries again.
    windowClassAtom = RegisterClassExW(&record);
}

HWND Window(void* handle)
{
    return static_cast<HWND>(handle);
}

} // namespace

// Windows of this class must be destroyed first, since UnregisterClassW fails while one still
// exists.
void unregisterCustomUIWindowClass(void* moduleInstance)
{
    // The exchange reads and clears the atom in one step, so a second call finds 0 and unregisters
    // nothing.
    if (windowClassAtom.exchange(0) != 0)
        UnregisterClassW(kWindowClass, static_cast<HINSTANCE>(moduleInstance));
}

IEffectCustomUI* createEffectCustomUI(CBRVEffectProcess* process)
{
    // No pointer is kept here, so deleting the object falls to whoever receives it.
    return new CBRVEffectCustomUIInit(process);
}

// ---- CBRVEffectCustomUI -------------------------------------------------------

CBRVEffectCustomUI::CBRVEffectCustomUI(CBRVEffectProcess* owner)
    : IEffectCustomUI(owner ? owner->GetEffectProcessInterface() : nullptr),
      sdkProcess(owner),
      parentWindow(nullptr),
      childWindow(nullptr),
      editorLeft(0),
      editorTop(0),
      editorRight(0),
      editorBottom(0),
      verticalSlack(0),
      parentWidth(0),
      editor(nullptr)
{
}

CBRVEffectCustomUI::~CBRVEffectCustomUI()
{
    // The derived part has closed the editor; a window left over goes here.
    if (childWindow)
        DestroyWindow(Window(childWindow));
    childWindow = nullptr;
    parentWindow = nullptr;
}

// Returns false for a null parent and throws the system's error code if the child window cannot be
// created.
bool CBRVEffectCustomUI::openWindow(void* parent)
{
    // One child window at a time: a second attach replaces the first.
    if (childWindow)
        closeWindow();
    parentWindow = parent;
    if (!parent)
        return false;
    int16_t l, t, r, b;
    // Called to refresh editorLeft to editorBottom from the editor; the size calculations below
    // read those members, not the locals.
    getRect(&l, &t, &r, &b);
    // The view's offset shifts the child upwards: an offset of 20 gives y = -20.
    const int y = sdkProcess ? -int(sdkProcess->GetViewVerticalOffset()) : 0;
    RECT client{0, 0, 0, 0};
    GetClientRect(Window(parent), &client);
    const int editorHeight = editorBottom - editorTop;
    const int editorWidth = editorRight - editorLeft;
    // Height left over in the parent: 600 with an editor of 500 gives 100, and a taller editor
    // gives a negative value.
    verticalSlack = (client.bottom - client.top) - editorHeight;
    parentWidth = client.right - client.left;
    // Centred when the widths differ: a 600-wide editor in an 800-wide parent starts at 100. A
    // wider editor gets a negative x and is cut equally on both sides.
    const int x = editorWidth == parentWidth ? editorLeft : (parentWidth - editorWidth) / 2;
    // A client rectangle's top is 0, so the height passed is the editor's own.
    HWND child = CreateWindowExW(0, kWindowClass, kWindowName, WS_CHILD | WS_VISIBLE, x, y, editorWidth,
                                 client.top + editorHeight, Window(parent), nullptr, nullptr, nullptr);
    if (!child) {
        // Read straight after the failure, before another system call can overwrite the thread's
        // last error.
        const WindowError error = WindowError(GetLastError());
        // Undone before the throw, so that a failed attach leaves no parent recorded.
        parentWindow = nullptr;
        // The class may have gone with an unloaded module: register anew next time.
        if (error == ERROR_CANNOT_FIND_WND_CLASS)
            windowClassAtom = 0;
        throw error;
    }
    childWindow = child;
    ShowWindow(child, SW_SHOWNORMAL);
    InvalidateRect(child, nullptr, FALSE);
    // Sends the paint message directly instead of waiting for the queue, so the child is painted
    // before the editor opens in it.
    UpdateWindow(child);
    if (editor)
        editor->open(child);
    return true;
}

bool CBRVEffectCustomUI::closeWindow()
{
    // With nothing open this does no work, so closing twice is harmless; the destructor of the
    // last class relies on that.
    if (!childWindow)
        return false;
    // The editor closes while the window it was opened in still exists.
    if (editor)
        editor->close();
    // Forgotten at once: a handle the system may give to another window
    // must never be destroyed a second time.
    HWND child = Window(childWindow);
    childWindow = nullptr;
    return DestroyWindow(child) != FALSE;
}

void CBRVEffectCustomUI::idle()
{
    if (editor)
        editor->idle();
}

void CBRVEffectCustomUI::redraw(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    if (!editor || !editor->getFrame())
        return;
    // ERect lists top before left and bottom before right, unlike this method's parameters.
    ERect area{top, left, bottom, right};
    editor->draw(&area);
    // Invalidates the frame as a whole, whatever area was passed in; the idle call below then
    // gives the editor a turn at once.
    if (CFrame* frame = editor->getFrame())
        frame->invalid();
    editor->idle();
}

// If the editor supplies no rectangle, the last known one is returned, which is all zeros at
// first. Callers may pass null for sides they do not need.
void CBRVEffectCustomUI::getRect(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom)
{
    ERect* r = nullptr;
    if (editor && editor->getRect(&r) && r) {
        editorLeft = r->left;
        editorTop = r->top;
        editorRight = r->right;
        editorBottom = r->bottom;
    }
    if (left)
        *left = int16_t(editorLeft);
    if (top)
        *top = int16_t(editorTop);
    if (right)
        *right = int16_t(editorRight);
    if (bottom)
        *bottom = int16_t(editorBottom);
}

void CBRVEffectCustomUI::findControlAt(int32_t, int32_t, int32_t* index)
{
    if (index)
        *index = 0;
}

// ---- CBRVEffectCustomUISpecific ---------------------------------------------

void CBRVEffectCustomUISpecific::disableDisplayText()
{
    if (editor)
        editor->disableDisplayText();
}

void CBRVEffectCustomUISpecific::enableDisplayText()
{
    if (editor)
        editor->enableDisplayText();
}

void CBRVEffectCustomUISpecific::setDisplayText(const std::string& text)
{
    // Without an editor the text is dropped, not kept for later.
    if (editor)
        editor->setDisplayText(text);
}

void CBRVEffectCustomUISpecific::setEditorParameter(int index, float value)
{
    if (editor)
        editor->setParameter(index, value);
}

void CBRVEffectCustomUISpecific::queueParameterChange(int index, float value)
{
    if (editor)
        editor->queueParameterChange(index, value);
}

void CBRVEffectCustomUISpecific::setReopenFlag(bool reopen)
{
    // The flag lives in the editor itself, so it is lost when that editor is deleted.
    if (editor)
        editor->reopenFlag = reopen;
}

// ---- CBRVEffectCustomUIInit -------------------------------------------------

CBRVEffectCustomUIInit::CBRVEffectCustomUIInit(CBRVEffectProcess* owner) : CBRVEffectCustomUISpecific(owner)
{
    // Done before any openWindow call, which can only create windows of a registered class.
    if (process)
        RegisterWindowClass(static_cast<HINSTANCE>(process->getModuleInstance()));
    // Owned by this class, whose destructor deletes it; the base classes only use the pointer.
    editor = new CBRVGUIEditorRTAS(owner);
}

CBRVEffectCustomUIInit::~CBRVEffectCustomUIInit()
{
    // While the editor exists: a live window closes it first.
    closeWindow();
    // closeWindow has already cleared childWindow, so the base destructor that follows finds no
    // window to destroy.
    delete editor;
    editor = nullptr;
}

void CBRVEffectCustomUIInit::refreshControls()
{
    if (editor)
        editor->refreshControls(false);
}

void CBRVEffectCustomUIInit::showCurrentPreset()
{
    if (editor)
        editor->showCurrentPreset();
}
