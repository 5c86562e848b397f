#pragma once
// The about box: a full-panel picture with three centred lines (product
// name, version, notice). A left click tells the listener, which closes it.
// User-interface thread only.
#include "platform/vstgui/View.h"

#include <string>

// The third line unless set otherwise.
extern const char* const kBRVLegalNotice;

class CAboutView : public CControl {
public:
    CAboutView(const CRect& size, CControlListener* listener, CBitmap* background,
               const CPoint& backgroundOffset, const CPoint& textOrigin);
    CAboutView(const CAboutView& other) = default;
    ~CAboutView() override = default;

    void setNameAndVersion(std::string name, std::string version)
    {
        productName = std::move(name);
        this->version = std::move(version);
    }
    void setNotice(std::string text) { notice = std::move(text); }
    // Kept without a reference: the font must outlive the view.
    void setFont(CFontRef f) { font = f; }
    void setTextColor(const CColor& c) { textColor = c; }

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CAboutView(*this); }
    void draw(CDrawContext* context) override;
    // Only the left button alone counts; modifiers do not matter.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

private:
    CRect viewRect;
    CPoint textOrigin;
    std::string version;
    std::string productName;
    std::string notice;
    CFontRef font;
    CColor textColor;
    CPoint backgroundOffset;
};
