// Option menus with their popup, and text fields edited in place, driven by
// simulated mouse and keys on an offscreen frame.
#include "platform/vstgui/Controls.h"
#include "platform/vstgui/TextControls.h"
#include "toolkit_fixture.h"

#include <gtest/gtest.h>

using namespace toolkit_test;

namespace {

// Simulated clicks and keys go to a fixture panel, and the outcome is read back from the control's
// own state, from the events logged by the recorder, and from pixels. Drawing happens in
// frame->idle(), so a pixel check comes after that call. MenuPanel and EntryPanel add the control
// under test to the panel, and their helpers turn popup rows or text into input. While a popup is
// open it is a separate view held by the frame, so a row is reached through the popup's rectangle
// and not the menu's.
const CColor kClosedPicture(90, 90, 200, 255);
const CColor kOpenPicture(200, 90, 90, 255);
const CColor kPopupBack(236, 236, 236, 255);

TEST(OptionMenu, PositionsCountSeparatorsOrNot)
{
    // With no entries there is no current one: the pointer is null and the index -1, although the
    // value reads 0 once a filled menu is emptied again.
    COptionMenu menu(CRect(119, 259, 172, 274), nullptr, 6);
    EXPECT_EQ(menu.getCurrent(), nullptr);
    EXPECT_EQ(menu.getCurrentIndex(), -1);
    const char* notes[] = {"1/1", "1/2", "1/4", "1/4 T", "1/8", "1/8 T", "1/16", "1/16 T"};
    menu.addEntry("Off");
    menu.addSeparator();
    for (const char* n : notes)
        menu.addEntry(n);
    EXPECT_EQ(menu.getNbEntries(), 10);
    EXPECT_TRUE(menu.getEntry(1)->isSeparator());

    // The second argument says whether separators count. The separator sits at position 1, so
    // entries after it have a list index one lower than their position. The value holds the
    // position, separators included: index 5 gives value 6.
    EXPECT_TRUE(menu.setCurrent(5, false));   // list entry 5: "1/8" at position 6
    EXPECT_STREQ(menu.getCurrent()->getTitle(), "1/8");
    EXPECT_EQ(menu.getValue(), 6.f);
    EXPECT_EQ(menu.getCurrentIndex(true), 6);
    EXPECT_EQ(menu.getCurrentIndex(false), 5);
    EXPECT_TRUE(menu.setCurrent(0, false));
    EXPECT_EQ(menu.getValue(), 0.f);

    EXPECT_FALSE(menu.setCurrent(1, true));    // a separator
    // Ten entries occupy positions 0 to 9. Without the separator there are nine, 0 to 8, which is
    // why 9 is refused below when separators are not counted.
    EXPECT_FALSE(menu.setCurrent(10, true));   // beyond the entries
    EXPECT_FALSE(menu.setCurrent(9, false));
    EXPECT_FALSE(menu.setCurrent(-1, true));
    EXPECT_EQ(menu.getCurrentIndex(true), 0);   // unchanged by refusals

    // The current entry is followed by identity, not by number: removing position 2 moves "1/16 T"
    // from 9 to 8 and it stays current. Removing position 8 then leaves no current entry, rather
    // than passing the choice to a neighbour.
    menu.setCurrent(9, true);
    menu.removeEntry(2);   // an entry before the current one
    EXPECT_STREQ(menu.getCurrent()->getTitle(), "1/16 T");
    menu.removeEntry(8);   // the current one
    EXPECT_EQ(menu.getCurrent(), nullptr);
    // The second argument is the position to insert at, so "Delete" lands right after the
    // separator and pushes "1/2" to 3.
    menu.addEntry("Delete", 2, CMenuItem::kDisabled);
    EXPECT_STREQ(menu.getEntry(2)->getTitle(), "Delete");
    EXPECT_FALSE(menu.getEntry(2)->isEnabled());
    menu.removeAllEntry();
    EXPECT_EQ(menu.getNbEntries(), 0);
    EXPECT_EQ(menu.getValue(), 0.f);
}

// A panel with one menu, tag 17, whose closed and open states are told apart by the solid colours
// of its two bitmaps. The menu holds on to the bitmaps, so the local references are dropped once
// it is built.
struct MenuPanel : Panel {
    COptionMenu* menu;
    explicit MenuPanel(int entries, int32_t style = kCheckStyle | kNoTextStyle)
    {
        CBitmap* closed = SolidBitmap(53, 15, kClosedPicture);
        CBitmap* open = SolidBitmap(53, 15, kOpenPicture);
        menu = new COptionMenu(CRect(119, 152, 172, 167), &recorder, 17, closed, open, style);
        closed->forget();
        open->forget();
        frame->addView(menu);
        for (int i = 0; i < entries; ++i)
            menu->addEntry(("Preset " + std::to_string(i)).c_str());
    }
    // Only valid while a popup is open, since it dereferences the frame's popup view; row() and
    // clickRow() depend on it too. Rows are 14 pixels high: with the popup top at 167, row 2 is
    // clicked at y = 167 + 28 + 7 = 202.
    const CRect& popup() { return frame->getPopupView()->getViewSize(); }
    // The centre of row r of the popup.
    CPoint row(int r) { return CPoint(popup().left + 30, popup().top + 14 * r + 7); }
    void clickRow(int r) { click(row(r).x, row(r).y); }
};

TEST(OptionMenu, PopupOpensUnderTheMenuAndReportsEveryChoice)
{
    MenuPanel p(5);
    p.click(130, 160);
    ASSERT_NE(p.frame->getPopupView(), nullptr);
    EXPECT_TRUE(p.menu->isPopupOpen());
    // The menu's rectangle ends at y 167, so the popup starts right there and its five rows run
    // down to 237.
    EXPECT_EQ(p.popup().top, 167);
    EXPECT_EQ(p.popup().getHeight(), 5 * 14);
    EXPECT_LE(p.popup().right, 185);
    p.frame->idle();
    EXPECT_EQ(p.pixel(125, 155), kOpenPicture);   // the pressed picture while open
    EXPECT_EQ(p.pixel(int(p.popup().left) + 2, int(p.popup().top) + 3), kPopupBack);

    p.clickRow(2);
    EXPECT_EQ(p.frame->getPopupView(), nullptr);
    EXPECT_FALSE(p.menu->isPopupOpen());
    EXPECT_STREQ(p.menu->getCurrent()->getTitle(), "Preset 2");
    p.frame->idle();
    EXPECT_EQ(p.pixel(125, 155), kClosedPicture);
    // y 200 lay inside the popup while it was open, so a leftover of its background here would
    // mean that the area was not redrawn after closing.
    EXPECT_NE(p.pixel(125, 200), kPopupBack);   // the popup is gone from the panel

    // Choosing the current entry again must not be filtered out as "no change": the listener gets
    // a full begin, changed, end for it.
    p.click(130, 160);
    p.clickRow(2);   // the current entry again: reported again
    EXPECT_EQ(p.recorder.events,
              (std::vector<std::string>{"begin 17", "changed 17 2.000000", "end 17", "begin 17",
                                        "changed 17 2.000000", "end 17"}));
}

TEST(OptionMenu, SeparatorsAndDisabledEntriesCannotBeChosen)
{
    // The rows become "Preset 0", the separator, "Preset 1" and "Greyed", so rows 1 and 3 are the
    // two that refuse a click. A refused click neither closes the popup nor starts a gesture.
    MenuPanel p(2);
    p.menu->addSeparator(1);
    p.menu->addEntry("Greyed", -1, CMenuItem::kDisabled);
    p.click(130, 160);
    p.clickRow(1);
    p.clickRow(3);
    EXPECT_NE(p.frame->getPopupView(), nullptr);   // still open
    EXPECT_TRUE(p.recorder.events.empty());
    p.click(10, 10);   // outside: closes without a choice
    EXPECT_EQ(p.frame->getPopupView(), nullptr);
    EXPECT_TRUE(p.recorder.events.empty());
    p.click(130, 160);
    EXPECT_TRUE(p.key(kKeyEscape));
    EXPECT_EQ(p.frame->getPopupView(), nullptr);
}

TEST(OptionMenu, CheckMarkStandsOnTheCurrentEntry)
{
    // The mark is looked for 4 pixels from the popup's left edge at mid-row: for row 1, y = 167 +
    // 14 + 7 = 188.
    MenuPanel p(4);
    p.menu->setCurrent(1);
    p.click(130, 160);
    p.frame->idle();
    auto ink = [&](int r) {
        return p.pixel(int(p.popup().left) + 4, int(p.popup().top) + 14 * r + 7);
    };
    EXPECT_EQ(ink(1), kBlackCColor);
    EXPECT_EQ(ink(0), kPopupBack);
    EXPECT_EQ(ink(2), kPopupBack);

    // The same menu without kCheckStyle: its current entry is row 1 again, yet the mark's place
    // keeps the background colour.
    MenuPanel plain(4, kNoTextStyle);
    plain.menu->setCurrent(1);
    plain.click(130, 160);
    plain.frame->idle();
    EXPECT_EQ(plain.pixel(int(plain.popup().left) + 4, int(plain.popup().top) + 14 + 7), kPopupBack);
}

TEST(OptionMenu, SubmenuEntriesAreChosenInTheSubmenu)
{
    // Only store is added to the frame. The hidden menu is reached solely through the "Delete"
    // entry, which takes over its lifetime.
    Panel p;
    auto* store = new COptionMenu(CRect(66, 152, 119, 167), &p.recorder, 18, nullptr, nullptr,
                                  kNoTextStyle);
    auto* hidden = new COptionMenu(CRect(66, 152, 119, 167), &p.recorder, 16, nullptr, nullptr,
                                   kNoTextStyle);
    p.frame->addView(store);
    store->addEntry("Save");
    store->addEntry("Save As...");
    hidden->addEntry("Mine");
    hidden->addEntry("Yours");
    store->addEntry(hidden, "Delete");
    hidden->forget();   // the entry keeps the submenu
    EXPECT_EQ(store->getEntry(2)->getSubmenu(), hidden);

    p.click(80, 160);
    // Copied, and read again after the next click, because the submenu's popup replaces this one
    // and has its own rectangle.
    CRect popup = p.frame->getPopupView()->getViewSize();
    p.click(popup.left + 30, popup.top + 2 * 14 + 7);   // "Delete" opens the submenu
    ASSERT_NE(p.frame->getPopupView(), nullptr);
    popup = p.frame->getPopupView()->getViewSize();
    EXPECT_EQ(popup.getHeight(), 2 * 14);
    p.click(popup.left + 30, popup.top + 14 + 7);
    EXPECT_EQ(p.frame->getPopupView(), nullptr);
    // The choice is recorded in the submenu under its own tag, 16, with value 1 for its second
    // entry. The parent menu gets neither a current entry nor an event.
    EXPECT_STREQ(hidden->getCurrent()->getTitle(), "Yours");
    EXPECT_EQ(store->getCurrent(), nullptr);
    // The submenu is in no frame, so no gesture reaches an editor.
    EXPECT_EQ(p.recorder.events, (std::vector<std::string>{"changed 16 1.000000"}));
}

TEST(OptionMenu, PopupScrollsWhenItHasMoreRowsThanFit)
{
    // Forty rows would need 560 pixels. Even the 308 of the shortened popup do not fit below the
    // menu at 167, so it has to move up to stay between 0 and 320.
    MenuPanel p(40);
    p.click(130, 160);
    // 22 rows of 14 fit in 320: an arrow row at each end and 20 entries.
    EXPECT_EQ(p.popup().getHeight(), 22 * 14);
    EXPECT_GE(p.popup().top, 0);
    EXPECT_LE(p.popup().bottom, 320);
    // Rows 0 and 21 are the arrows; row r between them shows entry first + r - 1. Each arrow click
    // scrolls by one and leaves the popup open, so three clicks make first 3 and row 1 shows
    // "Preset 3".
    p.clickRow(21);   // down three times
    p.clickRow(21);
    p.clickRow(21);
    p.clickRow(1);
    EXPECT_STREQ(p.menu->getCurrent()->getTitle(), "Preset 3");

    p.click(130, 160);   // it opens with the current entry in view
    // Entry 3 is already visible from the top of the list, so first is 0 and row 20 shows entry
    // 19.
    p.clickRow(20);
    EXPECT_STREQ(p.menu->getCurrent()->getTitle(), "Preset 19");
    p.menu->setCurrent(39);
    p.click(130, 160);
    p.clickRow(20);      // scrolled to the end: the last entry is the last row
    EXPECT_STREQ(p.menu->getCurrent()->getTitle(), "Preset 39");
    p.click(130, 160);
    // From first = 20, twenty clicks reach the top; the other thirty check that scrolling stops
    // there.
    for (int i = 0; i < 50; ++i)
        p.clickRow(0);   // up, held at the first entry
    p.clickRow(1);
    EXPECT_STREQ(p.menu->getCurrent()->getTitle(), "Preset 0");
}

// A text field, tag 21, beside a button, tag 34, that gives a press somewhere else to go. The
// block atlas makes glyph widths predictable: "AB" is 12 pixels wide, 6 for each letter.
struct EntryPanel : Panel {
    BlockAtlas blocks;
    CFontDesc font{"Sans", 11, 0, &blocks.atlas};
    CTextEdit* entry;
    CKickButton* button;
    EntryPanel()
    {
        entry = new CTextEdit(CRect(16, 126, 120, 143), &recorder, 21, "AB", nullptr,
                              k3DIn | kShadowText);
        entry->setFont(&font);
        entry->setHoriAlign(kLeftText);
        entry->setFontColor(kWhiteCColor);
        entry->setBackColor(kGreyCColor);
        CBitmap* strip = StripBitmap(20, 15, 2);
        button = new CKickButton(CRect(126, 127, 146, 142), &recorder, 34, 15, strip);
        strip->forget();
        frame->addView(entry);
        frame->addView(button);
    }
    // Sends the whole string as one key event, so a string of several characters is accepted or
    // refused in a single step.
    void type(const char* text) { key(kKeyCharacter, text); }
};

TEST(TextEdit, EditsInPlaceAndReturnCommits)
{
    EntryPanel p;
    p.click(100, 135);   // past the text: the caret goes to its end
    ASSERT_TRUE(p.entry->isEditing());
    EXPECT_EQ(p.frame->getFocusView(), p.entry);
    EXPECT_EQ(p.entry->getCaret(), 2u);
    p.frame->idle();
    // The caret: a line after "AB", 16 + 2 + 12 pixels in.
    EXPECT_EQ(p.pixel(30, 134), kWhiteCColor);
    EXPECT_EQ(p.pixel(31, 134), kGreyCColor);

    // The caret goes 3 after "c", 1 after two lefts, 2 after "x", 0 at Home, 3 at End and 2 after
    // Backspace. Delete removes the character after the caret, Backspace the one before.
    p.type("c");
    p.key(kKeyLeft);
    p.key(kKeyLeft);
    p.type("x");
    p.key(kKeyHome);
    p.key(kKeyDelete);
    p.key(kKeyEnd);
    p.key(kKeyBackspace);
    EXPECT_EQ(p.entry->getEditText(), "xB");   // ABc, AxBc, xBc, xB
    EXPECT_STREQ(p.entry->getText(), "AB");   // not yet committed
    EXPECT_TRUE(p.key(kKeyReturn));
    EXPECT_FALSE(p.entry->isEditing());
    EXPECT_EQ(p.frame->getFocusView(), nullptr);
    EXPECT_STREQ(p.entry->getText(), "xB");
    // A commit is a single changed event without begin or end. It carries no text, so a listener
    // has to fetch that with getText().
    EXPECT_EQ(p.recorder.events, (std::vector<std::string>{"changed 21 0.000000"}));
    EXPECT_FALSE(p.key(kKeyCharacter, "y"));   // no field has the keys now
}

TEST(TextEdit, EscapeRevertsWithoutReport)
{
    EntryPanel p;
    // The text starts at x 18, so 20 falls in the left half of "A" and the caret goes before it.
    p.click(20, 135);
    EXPECT_EQ(p.entry->getCaret(), 0u);   // the press puts the caret at its place
    p.type("zz");
    EXPECT_TRUE(p.key(kKeyEscape));
    EXPECT_FALSE(p.entry->isEditing());
    EXPECT_STREQ(p.entry->getText(), "AB");
    EXPECT_TRUE(p.recorder.events.empty());
}

TEST(TextEdit, APressElsewhereCommitsBeforeThePressIsHandled)
{
    EntryPanel p;
    p.click(100, 135);
    p.type("C");
    p.click(130, 130);   // the tick button
    EXPECT_STREQ(p.entry->getText(), "ABC");
    // The field's event must come first, so that a listener reacting to the button already finds
    // the new text in the field.
    EXPECT_EQ(p.recorder.events,
              (std::vector<std::string>{"changed 21 0.000000", "begin 34", "changed 34 1.000000",
                                        "changed 34 0.000000", "end 34"}));
}

TEST(TextEdit, TakesPrintableUtf8UpTo63Bytes)
{
    EntryPanel p;
    p.entry->setText("");
    p.click(100, 135);
    struct Case {
        const char* typed;
        const char* after;
    };
    const Case cases[] = {
        {"a", "a"},
        {"\t", "a"},                       // control characters are refused
        {"\x7F", "a"},
        {"\xC2\x85", "a"},                 // a C1 control
        {"\xFF", "a"},                     // malformed
        {"\xC0\xA1", "a"},                 // overlong '!'
        {"\xC3\xA9", "a\xC3\xA9"},         // e acute
        {"\xE2\x82\xAC", "a\xC3\xA9\xE2\x82\xAC"},   // euro sign: kept, shown as '?'
    };
    // All cases type into the same field, so each expected text includes what earlier cases left
    // there; a refused input leaves it unchanged.
    for (const Case& c : cases) {
        p.type(c.typed);
        EXPECT_EQ(p.entry->getEditText(), c.after) << c.typed;
    }
    p.key(kKeyBackspace);   // removes the whole three-byte character
    EXPECT_EQ(p.entry->getEditText(), "a\xC3\xA9");
    p.key(kKeyLeft);
    // The caret counts bytes but moves by whole characters: it steps from 3 over the two-byte e
    // acute to 1.
    EXPECT_EQ(p.entry->getCaret(), 1u);
    p.key(kKeyEnd);

    p.type(std::string(58, 'x').c_str());   // 3 + 58 = 61 bytes
    // Input that would pass 63 bytes is refused as a whole, not cut, which would leave a broken
    // UTF-8 sequence at the end.
    p.type("\xE2\x82\xAC");                  // 64: does not fit
    EXPECT_EQ(p.entry->getEditText().size(), 61u);
    p.type("\xC3\xA9");                      // 63: fits
    p.type("y");
    EXPECT_EQ(p.entry->getEditText().size(), 63u);
    p.key(kKeyReturn);
    EXPECT_EQ(std::string(p.entry->getText()).size(), 63u);
}

TEST(TextEdit, DisabledFieldTakesNoPressAndRemovalCommits)
{
    EntryPanel p;
    p.entry->setMouseEnabled(false);
    p.click(100, 135);
    EXPECT_FALSE(p.entry->isEditing());
    p.entry->setMouseEnabled(true);
    p.click(100, 135);
    p.type("D");
    // The extra reference keeps the field alive for the checks after removal. With false,
    // removeView() leaves the frame's reference in place, hence the two forget() calls at the end.
    p.entry->remember();
    p.frame->removeView(p.entry, false);   // taken out of the frame while being edited
    EXPECT_FALSE(p.entry->isEditing());
    EXPECT_STREQ(p.entry->getText(), "ABD");
    EXPECT_EQ(p.frame->getFocusView(), nullptr);
    p.entry->forget();
    p.entry->forget();
}

} // namespace
