/*
 * Draws and drives text displays, labels, in-place text fields and option menus with their popup.
 * A text field edits a working copy of its text, taken when it gains focus; losing focus or
 * pressing Return writes the copy back and reports it, while Escape drops it. An option menu owns
 * its entries and hands the frame a popup, which shows one menu level at a time and passes the
 * picked entry back to the menu holding it. Byte positions in edited text stay on UTF-8 character
 * boundaries, and the menu's current position counts separators.
 */
#include "platform/vstgui/TextControls.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Length of the UTF-8 character at s (1 to 4), or 0 when it is malformed or
// not printable (controls, 127 to 159, surrogates, beyond U+10FFFF).
size_t PrintableCharLength(const unsigned char* s)
{
    uint32_t cp;
    size_t n;
    if (s[0] < 0x80) { cp = s[0]; n = 1; }
    else if ((s[0] & 0xE0) == 0xC0) { cp = s[0] & 0x1Fu; n = 2; }
    else if ((s[0] & 0xF0) == 0xE0) { cp = s[0] & 0x0Fu; n = 3; }
    else if ((s[0] & 0xF8) == 0xF0) { cp = s[0] & 0x07u; n = 4; }
    else return 0;
    // A string that ends inside a character is caught here: its terminating zero is no
    // continuation byte, so nothing past the end is read. The bytes E2 82 AC give 2, then 0x82,
    // then 0x20AC, with n = 3.
    for (size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i] & 0x3Fu);
    }
    // The smallest code point that needs n bytes, indexed by n. It rejects overlong forms: C0 80
    // decodes to 0, which is below 0x80, so a zero cannot slip in as two bytes.
    static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp < 32 || (cp >= 127 && cp < 160) || (cp >= 0xD800 && cp < 0xE000) ||
        cp > 0x10FFFF)
        return 0;
    return n;
}

} // namespace

// Walks the text once, copying whole characters. A null text gives an empty string.
std::string PrintableUtf8(const char* text, size_t maxBytes)
{
    std::string kept;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*s) {
        const size_t n = PrintableCharLength(s);
        // Only one byte is skipped, so a good character right after a broken lead byte is still
        // found.
        if (n == 0) {
            ++s;
            continue;
        }
        // Stops at the first character that does not fit rather than trying later, shorter ones,
        // so the result has no gap from the limit. With maxBytes 4, two ASCII letters and a 3-byte
        // character keep just the letters.
        if (kept.size() + n > maxBytes)
            break;
        kept.append(reinterpret_cast<const char*>(s), n);
        s += n;
    }
    return kept;
}

namespace {

// True for bytes of the form 10xxxxxx, which never start a character. The caret code steps over
// these to move by whole characters.
bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Measures through an empty context of its own, so layout and mouse handling can ask for widths
// when no draw is in progress.
int WidthIn(CFontRef font, const std::string& text)
{
    CDrawContext measure(0, 0);
    measure.setFont(font);
    return measure.getStringWidth(text.c_str());
}

// x of the text's first pixel when aligned in r.
CCoord TextStart(const CRect& r, CHoriTxtAlign align, int textWidth)
{
    // The floor puts centred text on a whole pixel offset: a width of 50 and a text of 21 leave
    // 14.5, used as 14. Text wider than r gives a negative offset and starts left of it.
    if (align == kCenterText)
        return r.left + std::floor((r.getWidth() - textWidth) / 2);
    if (align == kRightText)
        return r.right - textWidth;
    return r.left;
}

const CCoord kRowHeight = 14;
const CColor kPopupBack(236, 236, 236, 255);
const CColor kPopupFrame(64, 64, 64, 255);
const CColor kPopupHighlight(51, 102, 204, 255);

// The open menu over the panel: one row per entry, scroll rows at top and
// bottom when the entries do not all fit. It closes at a choice, at a press
// outside it and at Escape.
class CMenuPopup : public CView {
public:
    CMenuPopup(COptionMenu* menu, const CRect& frameSize)
        : CView(CRect()), menu(menu), shown(menu), frameSize(frameSize)
    {
        // The popup holds a reference to the menu for its whole life, since it reads the menu's
        // entries and rectangle and calls it again in the destructor.
        menu->remember();
        layout();
    }
    ~CMenuPopup() override
    {
        // Must come before forget(), which may give up the last reference to the menu.
        menu->setPopupOpen(false);
        menu->forget();
    }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onKeyDown(int32_t key, const char* utf8) override;

private:
    void layout();
    void close();
    // The entry under y, or -1 (-2 for the upper scroll row, -3 for the lower).
    int entryAt(CCoord y) const;
    CRect rowRect(int row) const
    {
        return CRect(size.left, size.top + row * kRowHeight, size.right,
                     size.top + (row + 1) * kRowHeight);
    }

    // The menu that was pressed; it anchors the popup even while a submenu is shown.
    COptionMenu* menu;
    // The menu whose entries are listed: the pressed one at first, then whichever submenu the user
    // enters.
    COptionMenu* shown;
    CRect frameSize;
    int firstEntry = 0;
    int visibleEntries = 0;
    bool scrolling = false;
    // Holds what entryAt returned for the pointer, so it may also be -2 or -3; those match no
    // entry and light nothing.
    int hover = -1;
};

// Sizes and places the popup for the menu in shown. It runs at construction and again on entering
// a submenu, and resets the scroll position and hover because both index the previous menu's
// entries.
void CMenuPopup::layout()
{
    const int n = shown->getNbEntries();
    const CRect anchor = menu->getViewSize();
    int widest = 0;
    for (int i = 0; i < n; ++i)
        widest = std::max(widest, WidthIn(kNormalFontSmall, shown->getEntry(i)->getTitle()));
    // At least as wide as the menu, with 30 pixels beyond the widest title for the tick and the
    // submenu arrow, but never wider than the frame.
    CCoord width = std::min(frameSize.getWidth(), std::max(anchor.getWidth(), CCoord(widest + 30)));
    int maxRows = int(frameSize.getHeight() / kRowHeight);
    // Three rows are the least that work when scrolling: the two scroll rows and one entry between
    // them.
    if (maxRows < 3)
        maxRows = 3;
    // For a frame 100 high, 7 rows fit. With 20 entries the popup scrolls, shows 5 of them and is
    // 98 high.
    scrolling = n > maxRows;
    visibleEntries = scrolling ? maxRows - 2 : n;
    CCoord height = (scrolling ? maxRows : n) * kRowHeight;
    CCoord y = anchor.bottom;
    // Tries below the menu, then above it, and otherwise rests on the frame's bottom edge. The
    // clamp that follows keeps the top row reachable when the popup is taller than the frame.
    if (y + height > frameSize.bottom)
        y = anchor.top - height >= frameSize.top ? anchor.top - height : frameSize.bottom - height;
    if (y < frameSize.top)
        y = frameSize.top;
    CCoord x = std::min(anchor.left, frameSize.right - width);
    if (x < frameSize.left)
        x = frameSize.left;
    size = CRect(x, y, x + width, y + height);
    int current = shown->getCurrentIndex(true);
    firstEntry = 0;
    // Centres the current entry where possible without leaving blank rows at the end. With 20
    // entries, 5 visible and current 10, the first is min(10 - 2, 15) = 8.
    if (scrolling && current >= 0)
        firstEntry = std::max(0, std::min(current - visibleEntries / 2, n - visibleEntries));
    hover = -1;
    setDirty(true);
}

int CMenuPopup::entryAt(CCoord y) const
{
    int row = IndexOf((y - size.top) / kRowHeight, -1, shown->getNbEntries() + 2);
    // When scrolling, row 0 and the row after the last visible entry are the scroll rows, so
    // entries start at row 1. With firstEntry 8 and 5 visible, row 1 is entry 8, row 5 is entry 12
    // and row 6 gives -3.
    if (scrolling) {
        if (row <= 0)
            return -2;
        if (row >= visibleEntries + 1)
            return -3;
        return firstEntry + row - 1;
    }
    return row >= 0 && row < shown->getNbEntries() ? row : -1;
}

void CMenuPopup::draw(CDrawContext* context)
{
    context->setFillColor(kPopupBack);
    context->setFrameColor(kPopupFrame);
    context->drawRect(size, kDrawFilledAndStroked);
    context->setFont(kNormalFontSmall);
    const bool check = (shown->getStyle() & kCheckStyle) != 0;
    const int current = shown->getCurrentIndex(true);
    // Builds a small triangle from four horizontal lines of half-width 0 to 3; for the downward
    // one the order of the heights is reversed.
    auto arrowRow = [&](int row, bool up) {
        CRect r = rowRect(row);
        CCoord cx = std::floor((r.left + r.right) / 2), cy = r.top + 5;
        context->setFrameColor(kPopupFrame);
        for (int i = 0; i < 4; ++i) {
            CCoord yy = up ? cy + i : cy + 3 - i;
            context->drawLine(CPoint(cx - i, yy), CPoint(cx + i, yy));
        }
    };
    int row = 0;
    if (scrolling)
        arrowRow(row++, true);
    // row runs apart from k because the upper scroll row may already have taken row 0. Both
    // advance in the loop header, so the continue after a separator still moves down a row.
    for (int k = 0; k < visibleEntries; ++k, ++row) {
        int index = firstEntry + k;
        CMenuItem* item = shown->getEntry(index);
        if (!item)
            break;
        CRect r = rowRect(row);
        CCoord mid = r.top + 7;
        if (item->isSeparator()) {
            context->setFrameColor(kGreyCColor);
            context->drawLine(CPoint(r.left + 4, mid), CPoint(r.right - 5, mid));
            continue;
        }
        // A disabled entry under the pointer is not highlighted, matching onMouseDown, which
        // ignores presses on it.
        bool lit = index == hover && item->isEnabled();
        if (lit) {
            context->setFillColor(kPopupHighlight);
            context->drawRect(CRect(r.left + 1, r.top, r.right - 1, r.bottom), kDrawFilled);
        }
        // One colour serves the title, the tick and the submenu arrow, so all three stay readable
        // on the highlight.
        CColor ink = !item->isEnabled() ? kGreyCColor : (lit ? kWhiteCColor : kBlackCColor);
        context->setFontColor(ink);
        context->drawString(item->getTitle(), CRect(r.left + 16, r.top, r.right - 12, r.bottom),
                            kLeftText);
        context->setFrameColor(ink);
        if (check && index == current) {
            context->drawLine(CPoint(r.left + 4, mid), CPoint(r.left + 7, mid + 3));
            context->drawLine(CPoint(r.left + 7, mid + 3), CPoint(r.left + 12, mid - 3));
        }
        if (item->getSubmenu()) {
            context->drawLine(CPoint(r.right - 9, mid - 3), CPoint(r.right - 6, mid));
            context->drawLine(CPoint(r.right - 6, mid), CPoint(r.right - 9, mid + 3));
        }
    }
    if (scrolling)
        arrowRow(row, false);
}

void CMenuPopup::close()
{
    if (CFrame* frame = getFrame())
        frame->setPopupView(nullptr);
}

// Handles every press, including those outside the popup, which only close it and do not reach the
// control beneath.
CMouseEventResult CMenuPopup::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!size.pointInside(where)) {
        close();
        return kMouseEventHandled;
    }
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    int index = entryAt(where.y);
    if (index == -2 || index == -3) {
        // The last scroll position that still fills the popup: 20 entries with 5 visible stop at
        // 15. The press keeps the popup open, so repeated presses scroll on by one entry each.
        int last = std::max(0, shown->getNbEntries() - visibleEntries);
        firstEntry = std::max(0, std::min(last, firstEntry + (index == -2 ? -1 : 1)));
        setDirty(true);
        return kMouseEventHandled;
    }
    // An index of -1 yields null here, so a press on no entry is ignored like one on a separator
    // or a disabled entry.
    CMenuItem* item = shown->getEntry(index);
    if (!item || item->isSeparator() || !item->isEnabled())
        return kMouseEventHandled;
    // An entry with a submenu is never chosen itself. The submenu replaces the list in this same
    // popup, placed again from the pressed menu; an empty one leaves the list as it is.
    if (COptionMenu* sub = item->getSubmenu()) {
        if (sub->getNbEntries() > 0) {
            shown = sub;
            layout();
        }
        return kMouseEventHandled;
    }
    // Closing can destroy the popup and drop its reference to the menu, so the menu is copied to a
    // local and held until choose() returns. No member may be read after close(). Closing first
    // also means the listener is called when the popup has already been dismissed.
    COptionMenu* chosen = shown;
    chosen->remember();
    close();
    chosen->choose(index);
    chosen->forget();
    return kMouseEventHandled;
}

CMouseEventResult CMenuPopup::onMouseMoved(CPoint& where, const CButtonState&)
{
    int index = size.pointInside(where) ? entryAt(where.y) : -1;
    // Redraws only when the pointer reaches another row, not for every movement within one.
    if (index != hover) {
        hover = index;
        setDirty(true);
    }
    return kMouseEventHandled;
}

bool CMenuPopup::onKeyDown(int32_t key, const char*)
{
    if (key != kKeyEscape)
        return false;
    close();
    return true;
}

} // namespace

// ---- CParamDisplay

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, 0, background), fontID(kNormalFont), fontColor(kWhiteCColor),
      backColor(kBlackCColor), frameColor(kBlackCColor), shadowColor(kBlackCColor),
      horiAlign(kCenterText), style(style)
{
}

CRect CParamDisplay::textRect() const
{
    return CRect(size.left + 2, size.top, size.right - 2, size.bottom);
}

void CParamDisplay::drawText(CDrawContext* context, const char* text)
{
    // A fully transparent back colour skips the fill, leaving whatever lies beneath visible.
    if (backColor.alpha) {
        context->setFillColor(backColor);
        context->drawRect(size, kDrawFilled);
    }
    if (pBackground)
        pBackground->draw(context, size, CPoint(0, 0), alphaValue);
    if (style & k3DIn) {
        context->setFrameColor(frameColor);
        context->drawRect(size, kDrawStroked);
    }
    if (!text || !*text)
        return;
    context->setFont(fontID);
    CRect r = textRect();
    // The shadow goes first, one pixel right and down, so that the text covers it. The offset is
    // applied to a copy, as r is needed unmoved for the text itself.
    if (style & kShadowText) {
        context->setFontColor(shadowColor);
        context->drawString(text, CRect(r).offset(1, 1), horiAlign);
    }
    context->setFontColor(fontColor);
    context->drawString(text, r, horiAlign);
}

void CParamDisplay::draw(CDrawContext* context)
{
    // The same digits as printf's "%.2f", with a dot under any locale.
    char text[32];
    // to_chars writes no terminator, so one byte is kept back for it. A value of 0.5 gives 0.50; a
    // value needing more than 31 characters fails and leaves the text empty.
    const auto end = std::to_chars(text, text + sizeof text - 1, double(value), std::chars_format::fixed, 2);
    *(end.ec == std::errc() ? end.ptr : text) = 0;
    drawText(context, text);
}

// ---- CTextLabel

CTextLabel::CTextLabel(const CRect& size, const char* t, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style), text(t ? t : "")
{
}

void CTextLabel::setText(const char* t)
{
    const char* s = t ? t : "";
    if (text == s)
        return;
    text = s;
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context)
{
    drawText(context, text.c_str());
}

// ---- CTextEdit

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* t,
                     CBitmap* background, int32_t style)
    : CTextLabel(size, t, background, style), caret(0), editing(false)
{
    setListener(listener);
    setTag(tag);
}

// Replaces the stored text only. During an edit the field goes on showing the working copy: a
// commit then overwrites the text set here, while Escape reveals it.
void CTextEdit::setText(const char* t)
{
    CTextLabel::setText(t);
}

void CTextEdit::draw(CDrawContext* context)
{
    if (!editing) {
        CTextLabel::draw(context);
        return;
    }
    drawText(context, editText.c_str());
    context->setFont(fontID);
    CRect r = textRect();
    // The start comes from the width of the whole text, since that is what was aligned; the part
    // before the caret is then added to it.
    CCoord x = TextStart(r, horiAlign, context->getStringWidth(editText.c_str())) +
               context->getStringWidth(editText.substr(0, caret).c_str());
    context->setFrameColor(fontColor);
    context->drawLine(CPoint(x, size.top + 2), CPoint(x, size.bottom - 3));
}

// Measures the text up to each character boundary, the end included, and keeps the nearest. With
// text starting at 10 and characters 6 wide, x = 21 is 11, 5, 1 and 7 away from the first four
// boundaries, so the caret goes to byte 2. On a tie the earlier boundary wins.
size_t CTextEdit::caretFromX(CCoord x) const
{
    CRect r = textRect();
    CCoord start = TextStart(r, horiAlign, WidthIn(fontID, editText));
    size_t best = 0;
    CCoord bestDistance = -1;
    for (size_t i = 0; i <= editText.size(); ++i) {
        if (i < editText.size() && IsContinuation(editText[i]))
            continue;
        CCoord d = std::fabs(start + WidthIn(fontID, editText.substr(0, i)) - x);
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (!editing) {
        // Focus is requested through the frame when there is one; a field without a frame starts
        // editing directly.
        if (CFrame* frame = getFrame())
            frame->setFocusView(this);
        else
            takeFocus();
    }
    // Has to follow the focus change: takeFocus fills the text being measured and puts the caret
    // at its end, which would undo a position set earlier.
    caret = caretFromX(where.x);
    setDirty(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus()
{
    // A second call during an edit must not reload the text, or what has been typed would be lost.
    if (editing)
        return;
    editing = true;
    editText = text;
    caret = editText.size();
    setDirty(true);
}

void CTextEdit::looseFocus()
{
    if (editing)
        finish(true);
}

// Ends the edit, and on a commit stores the working copy and reports it, even if the text is
// unchanged.
void CTextEdit::finish(bool commit)
{
    // Cleared before the listener is called, so a focus change made from there finds no edit in
    // progress and cannot commit a second time.
    editing = false;
    setDirty(true);
    if (!commit)
        return;
    CTextLabel::setText(editText.c_str());
    valueChanged();
}

bool CTextEdit::onKeyDown(int32_t key, const char* utf8)
{
    if (!editing)
        return false;
    CFrame* frame = getFrame();
    switch (key) {
    case kKeyReturn:
    case kKeyEnter:
        // While the field has the focus, giving it up is what commits, through looseFocus; finish
        // is called directly only when there is no focus to give up.
        if (frame && frame->getFocusView() == this)
            frame->setFocusView(nullptr);
        else
            finish(true);
        return true;
    case kKeyEscape:
        // Must precede the release of focus: looseFocus commits whenever editing is still set,
        // which would keep the text being abandoned.
        finish(false);
        if (frame && frame->getFocusView() == this)
            frame->setFocusView(nullptr);
        return true;
    case kKeyBackspace:
        // Steps back to the lead byte and removes the whole character. For a 2-byte character with
        // the caret at 2, from goes from 1 to 0 and both bytes are erased.
        if (caret > 0) {
            size_t from = caret - 1;
            while (from > 0 && IsContinuation(editText[from]))
                --from;
            editText.erase(from, caret - from);
            caret = from;
        }
        break;
    case kKeyDelete:
        if (caret < editText.size()) {
            size_t to = caret + 1;
            while (to < editText.size() && IsContinuation(editText[to]))
                ++to;
            editText.erase(caret, to - caret);
        }
        break;
    case kKeyLeft:
        // The decrement sits in the condition, so the caret moves at least one byte and stops on a
        // lead byte or at 0.
        while (caret > 0 && IsContinuation(editText[--caret])) {}
        break;
    case kKeyRight:
        if (caret < editText.size())
            while (++caret < editText.size() && IsContinuation(editText[caret])) {}
        break;
    case kKeyHome:
        caret = 0;
        break;
    case kKeyEnd:
        caret = editText.size();
        break;
    case kKeyCharacter: {
        if (!utf8)
            return false;
        const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
        bool used = false;
        while (*s) {
            size_t n = PrintableCharLength(s);
            if (n == 0) {
                ++s;
                continue;
            }
            // The limit counts bytes, not characters: at 62 bytes an ASCII letter still fits, but
            // a 2-byte character ends the insertion.
            if (editText.size() + n > kMaxLength)
                break;
            editText.insert(caret, reinterpret_cast<const char*>(s), n);
            caret += n;
            s += n;
            used = true;
        }
        // When nothing was inserted, because the text was unprintable or the field is full, the
        // key is reported as not handled.
        if (!used)
            return false;
        break;
    }
    default:
        return false;
    }
    setDirty(true);
    return true;
}

// ---- CMenuItem

CMenuItem::CMenuItem(const char* t, int32_t flags, COptionMenu* submenu)
    : title(t ? t : ""), flags(flags), submenu(submenu)
{
    // The item shares ownership of its submenu: this reference is given back in the destructor, so
    // deleting an entry may also end its submenu.
    if (submenu)
        submenu->remember();
}

CMenuItem::~CMenuItem()
{
    if (submenu)
        submenu->forget();
}

// ---- COptionMenu

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                         CBitmap* background, CBitmap* bgWhenClick, int32_t style)
    : CParamDisplay(size, background, style), bgWhenClick(bgWhenClick), current(-1),
      popupOpen(false)
{
    setListener(listener);
    setTag(tag);
    if (bgWhenClick)
        bgWhenClick->remember();
    updateRange();
}

COptionMenu::~COptionMenu()
{
    // Deletes the entries, which the menu owns outright; pointers returned by addEntry and
    // getEntry are invalid from then on.
    removeAllEntry();
    if (bgWhenClick)
        bgWhenClick->forget();
}

// Called after every change to the entries, so the value range runs from 0 to the last position.
// The limits are set before bounceValue, which needs the new ones. An empty menu and one with a
// single entry both have the range 0 to 0.
void COptionMenu::updateRange()
{
    setMin(0);
    setMax(items.empty() ? 0.f : float(items.size() - 1));
    bounceValue();
}

CMenuItem* COptionMenu::addEntry(const char* title, int32_t index, int32_t flags)
{
    CMenuItem* item = new CMenuItem(title, flags);
    if (index < 0 || index >= int32_t(items.size())) {
        items.push_back(item);
    } else {
        items.insert(items.begin() + index, item);
        // Keeps the same item current as it shifts: with current 2, inserting at 1 makes it 3.
        // With no current entry, -1 is below any index here and stays.
        if (current >= index)
            ++current;
    }
    updateRange();
    return item;
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const char* title)
{
    CMenuItem* item = new CMenuItem(title, CMenuItem::kNoFlags, submenu);
    // Appending moves no existing entry, so current needs no adjustment.
    items.push_back(item);
    updateRange();
    return item;
}

CMenuItem* COptionMenu::addSeparator(int32_t index)
{
    return addEntry("", index, CMenuItem::kSeparator);
}

bool COptionMenu::removeEntry(int32_t index)
{
    if (index < 0 || index >= int32_t(items.size()))
        return false;
    delete items[size_t(index)];
    items.erase(items.begin() + index);
    // Removing the current entry leaves none current rather than picking a neighbour. With current
    // 3, removing entry 1 gives 2.
    if (current == index)
        current = -1;
    else if (current > index)
        --current;
    updateRange();
    return true;
}

bool COptionMenu::removeAllEntry()
{
    for (CMenuItem* item : items)
        delete item;
    items.clear();
    current = -1;
    updateRange();
    return true;
}

CMenuItem* COptionMenu::getEntry(int32_t index) const
{
    return index >= 0 && index < int32_t(items.size()) ? items[size_t(index)] : nullptr;
}

int32_t COptionMenu::getCurrentIndex(bool countSeparator) const
{
    if (current < 0 || countSeparator)
        return current;
    // Counts the entries before the current one that are not separators. For an entry, a separator
    // and an entry, position 2 becomes 1.
    int32_t n = 0;
    for (int32_t i = 0; i < current; ++i)
        if (!items[size_t(i)]->isSeparator())
            ++n;
    return n;
}

// Turns index into a position that counts separators, the reverse of getCurrentIndex. For an
// entry, a separator and an entry, index 1 without separators is position 2. Disabled entries are
// accepted; the listener is not told, which is left to choose().
bool COptionMenu::setCurrent(int32_t index, bool countSeparator)
{
    int32_t position = -1;
    if (countSeparator) {
        position = index;
    } else if (index >= 0) {
        for (int32_t i = 0, n = 0; i < int32_t(items.size()); ++i) {
            if (items[size_t(i)]->isSeparator())
                continue;
            if (n++ == index) {
                position = i;
                break;
            }
        }
    }
    // Checked before anything is stored; a position of -1, when the search found no entry, gives
    // null here and is refused.
    CMenuItem* item = getEntry(position);
    if (!item || item->isSeparator())
        return false;
    current = position;
    setValue(float(position));
    setDirty(true);
    return true;
}

void COptionMenu::choose(int32_t index)
{
    if (!setCurrent(index, true))
        return;
    // The report is bracketed by beginEdit and endEdit so that one choice forms one complete edit.
    beginEdit();
    valueChanged();
    endEdit();
}

// Draws the picture and title itself instead of through drawText, so the back colour, frame and
// shadow are not used for a menu.
void COptionMenu::draw(CDrawContext* context)
{
    CBitmap* picture = popupOpen && bgWhenClick ? bgWhenClick : pBackground;
    if (picture)
        picture->draw(context, size, CPoint(0, 0), alphaValue);
    CMenuItem* item = getCurrent();
    if ((style & kNoTextStyle) || !item)
        return;
    context->setFont(fontID);
    context->setFontColor(fontColor);
    context->drawString(item->getTitle(), textRect(), horiAlign);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    // The press is still consumed when there is nothing to open.
    if (!frame || items.empty())
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    frame->setPopupView(new CMenuPopup(this, frame->getViewSize()));
    // Set after the popup is installed: should that step destroy an earlier popup of this menu,
    // its destructor clears the flag, and setting it first would lose it.
    setPopupOpen(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
