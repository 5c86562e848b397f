#pragma once
// Text and menu controls: the text display, the label with its own text, the
// text field edited in place and the option menu with its popup.
#include "platform/vstgui/View.h"

#include <string>
#include <vector>

// Text with a font, font, back, frame and shadow colours and an alignment.
// k3DIn frames it, kShadowText gives the text a shadow.
class CParamDisplay : public CControl {
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);

    void setFont(CFontRef font) { if (font) fontID = font; setDirty(true); }
    CFontRef getFont() const { return fontID; }
    void setFontColor(const CColor& c) { fontColor = c; setDirty(true); }
    const CColor& getFontColor() const { return fontColor; }
    void setBackColor(const CColor& c) { backColor = c; setDirty(true); }
    const CColor& getBackColor() const { return backColor; }
    void setFrameColor(const CColor& c) { frameColor = c; setDirty(true); }
    const CColor& getFrameColor() const { return frameColor; }
    void setShadowColor(const CColor& c) { shadowColor = c; setDirty(true); }
    const CColor& getShadowColor() const { return shadowColor; }
    void setHoriAlign(CHoriTxtAlign a) { horiAlign = a; setDirty(true); }
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    void setStyle(int32_t s) { style = s; setDirty(true); }
    int32_t getStyle() const { return style; }

    void draw(CDrawContext* context) override;

protected:
    // Back, background bitmap and frame, then the text.
    void drawText(CDrawContext* context, const char* text);
    // The rectangle the text is aligned in: the view less a 2-pixel margin.
    CRect textRect() const;

    CFontRef fontID;
    CColor fontColor, backColor, frameColor, shadowColor;
    CHoriTxtAlign horiAlign;
    int32_t style;
};

// The printable characters of text, whole and in valid UTF-8, at most
// maxBytes of them: malformed bytes and control characters are left out.
std::string PrintableUtf8(const char* text, size_t maxBytes);

class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr,
               int32_t style = 0);

    // Keeps a copy; an unchanged text changes nothing, another marks the
    // label for redraw.
    virtual void setText(const char* text);
    const char* getText() const { return text.c_str(); }

    void draw(CDrawContext* context) override;

protected:
    std::string text;
};

// A label that the user edits in place: a press puts the caret at the press
// and takes the keys. Printable text is inserted (at most kMaxLength bytes of
// UTF-8); Return or Enter commits, Escape puts the old text back, and a press
// anywhere else commits. A commit reports the field to its listener.
class CTextEdit : public CTextLabel {
public:
    static constexpr size_t kMaxLength = 63;

    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag,
              const char* text = nullptr, CBitmap* background = nullptr, int32_t style = 0);

    void setText(const char* text) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool onKeyDown(int32_t key, const char* utf8) override;
    void takeFocus() override;
    void looseFocus() override;

    bool isEditing() const { return editing; }
    // The text being typed and the caret's byte position in it.
    const std::string& getEditText() const { return editText; }
    size_t getCaret() const { return caret; }

private:
    void finish(bool commit);
    size_t caretFromX(CCoord x) const;

    std::string editText;
    size_t caret;
    bool editing;
};

class COptionMenu;

class CMenuItem {
public:
    enum Flags { kNoFlags = 0, kDisabled = 1, kSeparator = 1 << 4 };

    CMenuItem(const char* title, int32_t flags = kNoFlags, COptionMenu* submenu = nullptr);
    CMenuItem(const CMenuItem&) = delete;
    CMenuItem& operator=(const CMenuItem&) = delete;
    ~CMenuItem();

    const char* getTitle() const { return title.c_str(); }
    bool isEnabled() const { return (flags & kDisabled) == 0; }
    bool isSeparator() const { return (flags & kSeparator) != 0; }
    COptionMenu* getSubmenu() const { return submenu; }

private:
    std::string title;
    int32_t flags;
    COptionMenu* submenu;   // one reference held
};

// A menu of entries, separators and submenus. The value is the current
// position, separators counted. A press opens a popup over the panel under
// the menu (above it, or scrolling, where it does not fit); choosing an entry
// makes it current and reports the menu, also when it was current already.
// An entry of a submenu is chosen in and reported by the submenu.
class COptionMenu : public CParamDisplay {
public:
    COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr,
                int32_t style = 0);
    ~COptionMenu() override;

    // Inserts at index (-1 or past the end: appends); returns the item.
    CMenuItem* addEntry(const char* title, int32_t index = -1, int32_t flags = CMenuItem::kNoFlags);
    // An entry that opens submenu (which gains a reference).
    CMenuItem* addEntry(COptionMenu* submenu, const char* title);
    CMenuItem* addSeparator(int32_t index = -1);
    bool removeEntry(int32_t index);
    bool removeAllEntry();
    // Entries, separators included.
    int32_t getNbEntries() const { return int32_t(items.size()); }
    CMenuItem* getEntry(int32_t index) const;
    // The current entry, or null when there is none.
    CMenuItem* getCurrent() const { return getEntry(current); }
    // The current position, counting separators or not; -1 for none.
    int32_t getCurrentIndex(bool countSeparator = false) const;
    // Makes the entry at index current; false, and nothing changed, for an
    // index beyond the entries or a separator.
    bool setCurrent(int32_t index, bool countSeparator = true);

    // Chooses the entry as a user does: makes it current and reports.
    void choose(int32_t index);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool isPopupOpen() const { return popupOpen; }
    void setPopupOpen(bool open) { popupOpen = open; setDirty(true); }

private:
    void updateRange();

    std::vector<CMenuItem*> items;
    CBitmap* bgWhenClick;
    int32_t current;
    bool popupOpen;
};
