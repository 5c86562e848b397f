#pragma once
// Retained views: the view and control bases, the container and the frame
// that owns the panel's back buffer and routes mouse and keys to the views.
// Everything here runs on the user-interface thread.
#include "platform/vstgui/Bitmap.h"
#include "platform/vstgui/DrawContext.h"
#include "platform/vstgui/Geometry.h"

#include <cstdint>
#include <vector>

class CControl;
class CFrame;
class CViewContainer;
class IPlatformWindow;

// Mouse buttons and modifier keys of one mouse event.
enum {
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kDoubleClick = 1 << 7,
};

class CButtonState {
public:
    CButtonState(int32_t state = 0) : state(state) {}
    int32_t getButtonState() const { return state & (kLButton | kMButton | kRButton); }
    int32_t getModifierState() const { return state & (kShift | kControl | kAlt); }
    bool isLeftButton() const { return (state & kLButton) != 0; }
    bool isRightButton() const { return (state & kRButton) != 0; }
    bool isDoubleClick() const { return (state & kDoubleClick) != 0; }
    operator int32_t() const { return state; }

private:
    int32_t state;
};

enum CMouseEventResult {
    kMouseEventNotHandled = 0,
    kMouseEventHandled,
    // The view is done with this press: no moved or up event follows.
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

// Keys that are not text; a printable key arrives as kKeyCharacter with its
// UTF-8 text.
enum {
    kKeyCharacter = 0,
    kKeyReturn,
    kKeyEnter,
    kKeyEscape,
    kKeyBackspace,
    kKeyDelete,
    kKeyLeft,
    kKeyRight,
    kKeyHome,
    kKeyEnd,
    kKeyTab,
};

// What the frame reports to the editor that owns it: a user's gesture on the
// control with that tag begins or ends (host automation).
class CFrameEditor {
public:
    virtual ~CFrameEditor() = default;
    virtual void beginEdit(int32_t index) = 0;
    virtual void endEdit(int32_t index) = 0;
};

class CView : public CReferenceCounter {
public:
    explicit CView(const CRect& size);
    // A copy with the same size, background and settings, in no container.
    CView(const CView& other);
    ~CView() override;

    // Draws the background bitmap into the view's rectangle.
    virtual void draw(CDrawContext* context);
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    // A key while the view has the focus; true when it used the key.
    virtual bool onKeyDown(int32_t key, const char* utf8);
    // The mouse wheel over the view: distance in notches, positive away
    // from the user. True when the view used it.
    virtual bool onWheel(const CPoint& where, float distance, const CButtonState& buttons);
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    virtual bool isDirty() const { return dirty; }
    virtual void setDirty(bool state = true) { dirty = state; }
    // Asks the frame to redraw the view's rectangle at its next idle.
    virtual void invalid();

    // Takes a reference of the new background and drops the old one.
    virtual void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return pBackground; }

    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setTransparency(bool state) { transparency = state; }
    bool getTransparency() const { return transparency; }
    void setAlphaValue(float alpha) { alphaValue = alpha; }
    float getAlphaValue() const { return alphaValue; }

    const CRect& getViewSize() const { return size; }
    void setViewSize(const CRect& rect);
    CCoord getWidth() const { return size.getWidth(); }
    CCoord getHeight() const { return size.getHeight(); }

    CViewContainer* getParentView() const { return parent; }
    // The frame the view is in, or null.
    CFrame* getFrame() const;

    virtual bool isTypeOf(const char* name) const;
    virtual CView* newCopy() const { return new CView(*this); }

protected:
    friend class CViewContainer;
    friend class CFrame;

    CRect size;
    CBitmap* pBackground;
    CViewContainer* parent;
    float alphaValue;
    bool dirty;
    bool mouseEnabled;
    bool transparency;
};

// Views in drawing order; later ones lie on top. Children keep the panel's
// coordinates. The container takes over the reference it is handed with a
// view: removing with withForget drops it, removing without leaves it to the
// caller. Views still in it when it goes are released.
class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;

    virtual bool addView(CView* view);
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    int32_t getNbViews() const { return int32_t(children.size()); }
    CView* getView(int32_t index) const;

    // Draws the background and every child that meets the clip rectangle.
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return nullptr; }

protected:
    friend class CView;

    // A child leaves: the frame forgets it as focus or mouse target.
    virtual void childRemoved(CView*) {}
    // A child is being deleted while still in the container (its last
    // reference was dropped elsewhere): it leaves without a release.
    virtual void detachChild(CView* view);
    void invalidRectOf(const CView* view);

    std::vector<CView*> children;
};

// The panel: a container with a back buffer of its own size. Dirty views and
// invalid rectangles are redrawn into the buffer by idle; render redraws the
// whole panel. On top of the children it shows the modal view (which takes
// every mouse event) and over that the popup (an open menu), each at most one.
class CFrame : public CViewContainer {
public:
    // Given a system window (the host's), the frame makes its own window in
    // it, which shows what idle draws; without one it stays offscreen.
    CFrame(const CRect& size, void* systemWindow, CFrameEditor* editor);
    // Deletes the window.
    ~CFrame() override;

    CFrameEditor* getEditor() const { return editor; }
    void* getSystemWindow() const { return systemWindow; }
    // Null for an offscreen frame, or where no window could be made.
    IPlatformWindow* getPlatformWindow() const { return window; }
    // Delivers the window's waiting mouse and keys; false when there is no
    // window or it is gone.
    bool pumpEvents();

    // Shows view over the panel, taking the mouse; null takes it away. The
    // frame keeps the reference it is handed, which removeView with
    // withForget drops; a replaced or cleared modal view keeps its reference.
    bool setModalView(CView* view);
    CView* getModalView() const { return modalView; }
    // The same for the popup of an open menu.
    void setPopupView(CView* view);
    CView* getPopupView() const { return popupView; }

    bool removeView(CView* view, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;

    // Marks a rectangle for redraw at the next idle.
    void invalidRect(const CRect& rect);
    void invalidate(const CRect& rect) { invalidRect(rect); }
    void invalid() override { invalidRect(size); }

    // Redraws what is dirty: every dirty view's rectangle and every invalid
    // rectangle, drawing all views that meet them in order. True when it
    // drew anything (a window then shows the buffer again).
    bool idle();
    // Redraws everything and hands out the buffer.
    const CDrawContext& render();
    const CDrawContext& getBackBuffer() const { return backBuffer; }

    // Input from the window back end (and tests). A press outside the view
    // with the focus first takes the focus away, so that an edit commits
    // before the press is handled.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onKeyDown(int32_t key, const char* utf8) override;
    // To the popup, the modal view, or the topmost view under the mouse
    // that uses it.
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

    // The window takes the keyboard while a view has the focus or a menu
    // is open.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;

protected:
    void childRemoved(CView* view) override;
    void detachChild(CView* view) override;

private:
    void drawRegion(const CRect& region);
    void present(const CRect& region);
    void keyboardWanted();

    CDrawContext backBuffer;
    std::vector<CRect> invalidRects;
    CFrameEditor* editor;
    void* systemWindow;
    CView* modalView;
    CView* popupView;
    CView* focusView;
    CView* mouseTarget;
    IPlatformWindow* window;
};

// Told of every change a control reports.
class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
};

// A view with a value in a range (0 to 1 unless set), a default value, a tag
// and a listener. The old value is the value last drawn: a control whose value
// differs from it is dirty.
class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* background = nullptr);
    CControl(const CControl& other);

    // Clamps to the range; NaN becomes the minimum.
    virtual void setValue(float value);
    virtual float getValue() const { return value; }
    void setOldValue(float v) { oldValue = v; }
    float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }
    // Non-finite bounds are refused.
    virtual void setMin(float v);
    virtual void setMax(float v);
    float getMin() const { return vmin; }
    float getMax() const { return vmax; }
    float getRange() const { return vmax - vmin; }
    // Brings the value back into the range.
    virtual void bounceValue();

    void setTag(int32_t t) { tag = t; }
    int32_t getTag() const { return tag; }
    void setListener(CControlListener* l) { listener = l; }
    CControlListener* getListener() const { return listener; }

    // Reports the value to the listener.
    virtual void valueChanged();
    // A user's gesture begins or ends: told to the frame's editor.
    virtual void beginEdit();
    virtual void endEdit();

    bool isDirty() const override;
    // Clearing also makes the current value the drawn one.
    void setDirty(bool state = true) override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return nullptr; }

protected:
    // For the meters: the shown level (kept in the old value) falls by
    // `decrease` per draw but never below the value, and never rests above
    // the range; a NaN step or held level gives way to the value. Returns how
    // many of `steps` it lights.
    int32_t fallingMeterSteps(float decrease, int32_t steps);

    CControlListener* listener;
    int32_t tag;
    float value, oldValue, defaultValue;
    float vmin, vmax;
};
