/*
 * Implements the retained view tree and the frame at its top. Changes to views leave dirty flags
 * or invalid rectangles; the frame's idle collects both, redraws those regions into its back
 * buffer and presents them to the window if there is one. Input comes in at the frame, which picks
 * the popup, the modal view, the focus view or a child to receive it. Views are reference counted,
 * while parent, focus and mouse target are plain pointers, so each path by which a view leaves
 * must clear them before its reference is dropped.
 */
#include "platform/vstgui/View.h"

#include "platform/vstgui/PlatformWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- CView

CView::CView(const CRect& r)
    : size(r), pBackground(nullptr), parent(nullptr), alphaValue(1.f), dirty(false),
      mouseEnabled(true), transparency(false)
{
}

CView::CView(const CView& o)
    : CReferenceCounter(o), size(o.size), pBackground(o.pBackground), parent(nullptr),
      alphaValue(o.alphaValue), dirty(o.dirty), mouseEnabled(o.mouseEnabled),
      transparency(o.transparency)
{
    // The bitmap is shared with the original, so the copy needs a reference of its own to balance
    // the forget in the destructor.
    if (pBackground)
        pBackground->remember();
}

CView::~CView()
{
    // removeView clears the parent before it releases a view, so a parent still set here means
    // that the last reference was dropped elsewhere. The container must then lose its pointer to
    // this view.
    if (parent)
        parent->detachChild(this);
    if (pBackground)
        pBackground->forget();
}

void CView::draw(CDrawContext* context)
{
    if (pBackground)
        pBackground->draw(context, size, CPoint(0, 0), alphaValue);
}

// The base declines every press, which lets the frame offer it to the next view underneath.
CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotHandled;
}

bool CView::onKeyDown(int32_t, const char*) { return false; }

bool CView::onWheel(const CPoint&, float, const CButtonState&) { return false; }

// The dirty flag is set even outside a frame, so a view changed before it is added is still drawn
// later.
void CView::invalid()
{
    setDirty(true);
    if (CFrame* frame = getFrame())
        frame->invalidRect(size);
}

void CView::setBackground(CBitmap* background)
{
    if (background == pBackground)
        return;
    // The new bitmap is held before the old one is released, so it survives even if the old one
    // was what kept it alive.
    if (background)
        background->remember();
    if (pBackground)
        pBackground->forget();
    pBackground = background;
    setDirty(true);
}

void CView::setViewSize(const CRect& rect)
{
    // The old rectangle has to be reported before the size changes, or the pixels the view leaves
    // behind would stay on the panel. The new rectangle needs no call for a view held directly by
    // the frame: idle adds it because of the dirty flag.
    if (CFrame* frame = getFrame())
        frame->invalidRect(size);
    size = rect;
    setDirty(true);
}

CFrame* CView::getFrame() const
{
    const CView* v = this;
    while (v->parent)
        v = v->parent;
    // Only a frame is at the top of a chain of containers that reaches one.
    return v->isTypeOf("CFrame") ? static_cast<CFrame*>(const_cast<CView*>(v)) : nullptr;
}

bool CView::isTypeOf(const char* name) const
{
    return name && std::strcmp(name, "CView") == 0;
}

// ---- CViewContainer

CViewContainer::CViewContainer(const CRect& r) : CView(r) {}

CViewContainer::~CViewContainer()
{
    // Virtual calls no longer reach a derived class here. When the container is a frame, getFrame
    // also gives null by now, because isTypeOf has stopped answering to CFrame.
    CViewContainer::removeAll(true);
}

bool CViewContainer::addView(CView* view)
{
    // A view can be in one container at a time. On refusal the reference stays with the caller.
    if (!view || view->parent)
        return false;
    children.push_back(view);
    view->parent = this;
    view->setDirty(true);
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end())
        return false;
    // The view is unlinked before anyone is told, so childRemoved sees a container without it. The
    // redraw goes through this container's frame, as the view no longer has a parent to find one
    // by. The release comes last because it may delete the view, whose size is still read before
    // that.
    children.erase(it);
    view->parent = nullptr;
    childRemoved(view);
    invalidRectOf(view);
    if (withForget)
        view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    while (!children.empty())
        removeView(children.back(), withForget);
    return true;
}

void CViewContainer::invalidRectOf(const CView* view)
{
    if (CFrame* frame = getFrame())
        frame->invalidRect(view->getViewSize());
}

// Called from the view's base destructor, so there is no forget here: the count has already run
// out. Virtual calls on the view reach only CView's own versions at this point.
void CViewContainer::detachChild(CView* view)
{
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end())
        return;
    children.erase(it);
    view->parent = nullptr;
    childRemoved(view);
    invalidRectOf(view);
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getView(int32_t index) const
{
    return index >= 0 && index < int32_t(children.size()) ? children[size_t(index)] : nullptr;
}

void CViewContainer::draw(CDrawContext* context)
{
    CView::draw(context);
    const CRect clip = context->getClipRect();
    // Front to back in the list means bottom to top on screen. Children outside the clip are
    // skipped, which keeps a small redraw cheap.
    for (CView* child : children)
        if (child->getViewSize().rectOverlap(clip))
            child->draw(context);
}

bool CViewContainer::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "CViewContainer") == 0) || CView::isTypeOf(name);
}

// ---- CFrame

CFrame::CFrame(const CRect& r, void* systemWindow, CFrameEditor* editor)
    : CViewContainer(CRect(r).normalize()),
      backBuffer(PixelOf(size.getWidth()), PixelOf(size.getHeight())), editor(editor),
      systemWindow(systemWindow), modalView(nullptr), popupView(nullptr), focusView(nullptr),
      mouseTarget(nullptr), window(nullptr)
{
    if (systemWindow)
        window = CreatePlatformWindow(systemWindow, size);
}

CFrame::~CFrame()
{
    // With the focus cleared first, views released below get no looseFocus call. The window must
    // outlive the releases, since a view deleted while still attached comes back through
    // detachChild and keyboardWanted, which use it.
    focusView = nullptr;
    if (popupView)
        popupView->forget();
    if (modalView)
        modalView->forget();
    popupView = modalView = nullptr;
    CFrame::removeAll(true);
    IPlatformWindow* w = window;
    window = nullptr;
    delete w;
}

bool CFrame::pumpEvents()
{
    if (!window)
        return false;
    // A handler may drop the frame's last other reference: the window lives
    // until the pump is done.
    remember();
    // The result is kept in a local because the forget that follows may delete the frame.
    bool alive = window->pumpEvents(*this);
    forget();
    return alive;
}

bool CFrame::setModalView(CView* view)
{
    if (view == modalView)
        return true;
    // The outgoing modal view is detached but not released; its reference goes back to whoever set
    // it. The popup differs: setPopupView releases the one it replaces.
    if (modalView) {
        invalidRect(modalView->getViewSize());
        modalView->parent = nullptr;
        childRemoved(modalView);
    }
    modalView = view;
    if (view) {
        view->parent = this;
        view->setDirty(true);
        // A modal view ends every gesture and edit under way.
        setFocusView(nullptr);
        mouseTarget = nullptr;
    }
    return true;
}

void CFrame::setPopupView(CView* view)
{
    if (view == popupView)
        return;
    CView* old = popupView;
    // The member and the old view's parent are both cleared before the release, so deleting the
    // old popup does not call back into detachChild.
    popupView = nullptr;
    if (old) {
        invalidRect(old->getViewSize());
        old->parent = nullptr;
        if (mouseTarget == old)
            mouseTarget = nullptr;
        old->forget();
    }
    popupView = view;
    if (view) {
        view->parent = this;
        view->setDirty(true);
        mouseTarget = nullptr;
    }
    keyboardWanted();
}

bool CFrame::removeView(CView* view, bool withForget)
{
    // setModalView forgets the pointer without releasing the view, so the reference is dropped
    // here only on request.
    if (view && view == modalView) {
        setModalView(nullptr);
        if (withForget)
            view->forget();
        return true;
    }
    return CViewContainer::removeView(view, withForget);
}

bool CFrame::removeAll(bool withForget)
{
    return CViewContainer::removeAll(withForget);
}

void CFrame::childRemoved(CView* view)
{
    // The focus is cleared before the view is told, so a looseFocus handler that asks the frame
    // finds no focus view.
    if (focusView == view) {
        focusView = nullptr;
        view->looseFocus();
    }
    if (mouseTarget == view)
        mouseTarget = nullptr;
    keyboardWanted();
}

void CFrame::detachChild(CView* view)
{
    if (view == modalView) {
        modalView = nullptr;
        view->parent = nullptr;
        childRemoved(view);
        invalidRect(view->getViewSize());
    } else if (view == popupView) {
        popupView = nullptr;
        view->parent = nullptr;
        childRemoved(view);
        invalidRect(view->getViewSize());
    } else {
        CViewContainer::detachChild(view);
    }
}

void CFrame::invalidRect(const CRect& rect)
{
    // Works on a normalized copy cut to the panel; a rectangle wholly outside it is dropped.
    CRect r = rect;
    r.normalize();
    r.bound(size);
    if (r.isEmpty())
        return;
    // Overlapping rectangles merge, so that no view is drawn twice in a pass.
    for (;;) {
        auto hit = std::find_if(invalidRects.begin(), invalidRects.end(),
                                [&](const CRect& o) { return o.rectOverlap(r); });
        if (hit == invalidRects.end())
            break;
        // The grown rectangle may now meet others that the original did not, so the search starts
        // again. With 0..10 and 20..30 held on one row, adding 5..25 first merges to 0..25, then
        // to 0..30. The rectangles left in the list never overlap.
        r.unite(*hit);
        invalidRects.erase(hit);
    }
    invalidRects.push_back(r);
}

bool CFrame::idle()
{
    std::vector<CView*> drawn;
    auto collect = [&](CView* v) {
        if (v && v->isDirty()) {
            invalidRect(v->getViewSize());
            drawn.push_back(v);
        }
    };
    for (CView* child : children)
        collect(child);
    collect(modalView);
    collect(popupView);
    if (isDirty()) {
        invalidRect(size);
        CView::setDirty(false);
    }
    if (invalidRects.empty())
        return false;
    std::vector<CRect> regions;
    // The list is emptied before drawing, so a rectangle invalidated by a draw call waits for the
    // next idle instead of changing the list being walked.
    regions.swap(invalidRects);
    for (const CRect& r : regions)
        drawRegion(r);
    // Flags are cleared only after every region is drawn: clearing a control overwrites its old
    // value, which its draw may still read.
    for (CView* v : drawn)
        v->setDirty(false);
    for (const CRect& r : regions)
        present(r);
    return true;
}

const CDrawContext& CFrame::render()
{
    // Pending rectangles are covered by the full redraw.
    invalidRects.clear();
    drawRegion(size);
    for (CView* child : children)
        child->setDirty(false);
    if (modalView)
        modalView->setDirty(false);
    if (popupView)
        popupView->setDirty(false);
    CView::setDirty(false);
    present(size);
    return backBuffer;
}

void CFrame::present(const CRect& region)
{
    if (window)
        window->present(backBuffer, region);
}

void CFrame::keyboardWanted()
{
    // Keys go to the view with the focus, and to an open menu (Escape).
    if (window)
        window->setKeyboardFocus(focusView || popupView);
}

void CFrame::drawRegion(const CRect& region)
{
    // The clip confines drawing to the region and also lets the draw methods skip views that do
    // not meet it.
    backBuffer.setClipRect(region);
    draw(&backBuffer);
    backBuffer.resetClipRect();
}

void CFrame::draw(CDrawContext* context)
{
    // The panel starts opaque black wherever no background covers it.
    context->setFillColor(kBlackCColor);
    context->drawRect(size, kDrawFilled);
    CViewContainer::draw(context);
    const CRect clip = context->getClipRect();
    if (modalView && modalView->getViewSize().rectOverlap(clip))
        modalView->draw(context);
    if (popupView && popupView->getViewSize().rectOverlap(clip))
        popupView->draw(context);
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView)
        return;
    CView* old = focusView;
    // The new focus is in place before either view is told, and the old view hears first, so its
    // edit ends before the next one begins.
    focusView = view;
    if (old)
        old->looseFocus();
    if (view)
        view->takeFocus();
    keyboardWanted();
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    mouseTarget = nullptr;
    if (focusView && (popupView || modalView || !focusView->getViewSize().pointInside(where)))
        setFocusView(nullptr);

    CView* target = nullptr;
    CMouseEventResult result = kMouseEventNotHandled;
    auto dispatch = [&](CView* v) {
        // The view may leave the frame (and its last reference) while it
        // handles the press: it stays alive until the press is done.
        v->remember();
        result = v->onMouseDown(where, buttons);
        target = v;
    };
    if (popupView) {
        dispatch(popupView);
        // An open popup swallows the press whatever it answers, so nothing beneath it reacts.
        result = kMouseEventHandled;
    } else if (modalView) {
        dispatch(modalView);
    } else {
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            CView* v = *it;
            if (v->getMouseEnabled() && v->getViewSize().pointInside(where)) {
                dispatch(v);
                if (result != kMouseEventNotHandled)
                    break;
                // Balances the remember in dispatch before the next view down is tried; the view
                // that took the press is released at the end instead.
                target->forget();
                target = nullptr;
            }
        }
    }
    if (!target)
        return result;
    // The view captures later moves and the release only if it asked for them and is still in the
    // frame after its handler. The extra reference keeps the pointer valid for this check.
    if (result == kMouseEventHandled && (target == popupView || target == modalView ||
                                         isChild(target)))
        mouseTarget = target;
    target->forget();
    return result;
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // With no captured view, only an open popup hears moves, which lets it follow the mouse
    // without a button held.
    CView* v = mouseTarget ? mouseTarget : popupView;
    if (!v)
        return kMouseEventNotHandled;
    v->remember();
    CMouseEventResult r = v->onMouseMoved(where, buttons);
    v->forget();
    return r;
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CView* v = mouseTarget;
    // The capture ends before the handler runs, so it is over even if the handler removes the view
    // or opens a popup.
    mouseTarget = nullptr;
    if (!v)
        return kMouseEventNotHandled;
    v->remember();
    CMouseEventResult r = v->onMouseUp(where, buttons);
    v->forget();
    return r;
}

bool CFrame::onKeyDown(int32_t key, const char* utf8)
{
    CView* v = popupView ? popupView : focusView;
    if (!v)
        return false;
    v->remember();
    bool used = v->onKeyDown(key, utf8);
    v->forget();
    return used;
}

bool CFrame::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    auto to = [&](CView* v) {
        v->remember();
        bool used = v->onWheel(where, distance, buttons);
        v->forget();
        return used;
    };
    if (popupView || modalView)
        return to(popupView ? popupView : modalView);
    // By index: a view may leave the frame while it handles the wheel.
    for (size_t i = children.size(); i-- > 0;) {
        // With five children, if the view at index 4 removes two and declines, three remain: index
        // 3 is skipped and the walk goes on at 2.
        if (i >= children.size())
            continue;
        CView* v = children[i];
        if (v->getMouseEnabled() && v->getViewSize().pointInside(where) && to(v))
            return true;
    }
    return false;
}

bool CFrame::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "CFrame") == 0) || CViewContainer::isTypeOf(name);
}

// ---- CControl

CControl::CControl(const CRect& r, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(r), listener(listener), tag(tag), value(0.f), oldValue(1.f), defaultValue(0.5f),
      vmin(0.f), vmax(1.f)
{
    // The old value starts at 1 and the value at 0, so a new control is dirty even without a
    // background.
    if (background)
        CView::setBackground(background);
}

CControl::CControl(const CControl& o)
    : CView(o), listener(o.listener), tag(o.tag), value(o.value), oldValue(o.oldValue),
      defaultValue(o.defaultValue), vmin(o.vmin), vmax(o.vmax)
{
}

void CControl::setValue(float v)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also lands on the
    // minimum. The listener is not told; callers do that with valueChanged.
    if (!(v >= vmin))
        v = vmin;
    else if (v > vmax)
        v = vmax;
    value = v;
}

void CControl::setMin(float v)
{
    // The current value is not adjusted to the new bound until bounceValue or setValue runs.
    if (std::isfinite(v))
        vmin = v;
}

void CControl::setMax(float v)
{
    if (std::isfinite(v))
        vmax = v;
}

void CControl::bounceValue()
{
    setValue(value);
}

int32_t CControl::fallingMeterSteps(float decrease, int32_t steps)
{
    bounceValue();
    float level = float(double(oldValue) - double(decrease));
    // The negated test also catches NaN. With an old value of 1, a value of 0.2, a decrease of
    // 0.25 and 10 steps, the level falls to 0.75 and 0.75 * 10 + 0.5 gives 8 steps.
    if (!(value <= level))
        level = value;
    if (level > vmax)
        level = vmax;
    oldValue = level;
    return IndexOf(double(steps) * double(level) + 0.5, 0, steps);
}

void CControl::valueChanged()
{
    if (listener)
        listener->valueChanged(this);
}

void CControl::beginEdit()
{
    // Outside a frame, or in a frame without an editor, the gesture goes unreported.
    CFrame* frame = getFrame();
    if (frame && frame->getEditor())
        frame->getEditor()->beginEdit(tag);
}

void CControl::endEdit()
{
    CFrame* frame = getFrame();
    if (frame && frame->getEditor())
        frame->getEditor()->endEdit(tag);
}

bool CControl::isDirty() const
{
    // A value changed and set back before the next draw needs no redraw, unless the flag was set
    // as well.
    return value != oldValue || CView::isDirty();
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    if (!state)
        oldValue = value;
}

bool CControl::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "CControl") == 0) || CView::isTypeOf(name);
}
