/*
 * Imitates a native window in memory. Presented regions are logged and copied from the frame's
 * buffer into the window's own image, while the queue calls store input that pumpEvents later
 * delivers to the frame in order. Once the window is gone, no more input is delivered and the
 * image stays as it was.
 */
#include "platform/vstgui/OffscreenWindow.h"


// Only the size is kept; the image starts at 0, 0 wherever the rectangle lay.
OffscreenWindow::OffscreenWindow(void* parent, const CRect& size)
    : parent(parent), shown(PixelOf(CRect(size).normalize().getWidth()),
                            PixelOf(CRect(size).normalize().getHeight()))
{
}

IPlatformWindow* OffscreenWindow::create(void* parent, const CRect& size)
{
    return new OffscreenWindow(parent, size);
}

void OffscreenWindow::present(const CDrawContext& buffer, const CRect& region)
{
    // Logged as given, before any cutting and even when the window is gone.
    presented.push_back(region);
    if (gone)
        return;
    // Cut to both images, as their sizes may differ. The top-left corner then serves as the source
    // offset, so each pixel keeps its place.
    CRect r = region;
    r.normalize().bound(CRect(0, 0, buffer.getWidth(), buffer.getHeight()))
        .bound(CRect(0, 0, shown.getWidth(), shown.getHeight()));
    if (r.isEmpty())
        return;
    // The window's own copy (the buffer is opaque, so blending copies): a
    // pixel the frame drew but did not present stays old here, as on screen.
    shown.blit(buffer.getPixels(), buffer.getWidth(), buffer.getHeight(), r, r.getTopLeft(), 1.f);
}

bool OffscreenWindow::pumpEvents(CFrame& frame)
{
    while (!gone && !events.empty()) {
        // Copied and removed before delivery, so a handler may queue more input; that is still
        // served in this pump.
        const CWindowInput e = events.front();
        events.pop_front();
        e.deliverTo(frame);
    }
    return !gone;
}

void OffscreenWindow::queueMouseDown(CCoord x, CCoord y, int32_t buttons)
{
    events.push_back(CWindowInput{CWindowInput::kDown, CPoint(x, y), buttons, 0.f, 0, {}});
}

void OffscreenWindow::queueMouseMoved(CCoord x, CCoord y, int32_t buttons)
{
    events.push_back(CWindowInput{CWindowInput::kMoved, CPoint(x, y), buttons, 0.f, 0, {}});
}

void OffscreenWindow::queueMouseUp(CCoord x, CCoord y, int32_t buttons)
{
    events.push_back(CWindowInput{CWindowInput::kUp, CPoint(x, y), buttons, 0.f, 0, {}});
}

void OffscreenWindow::queueClick(CCoord x, CCoord y, int32_t buttons)
{
    queueMouseDown(x, y, buttons);
    queueMouseUp(x, y, buttons);
}

void OffscreenWindow::queueWheel(CCoord x, CCoord y, float distance, int32_t buttons)
{
    events.push_back(CWindowInput{CWindowInput::kWheel, CPoint(x, y), buttons, distance, 0, {}});
}

void OffscreenWindow::queueKey(int32_t key, const char* utf8)
{
    events.push_back(CWindowInput{CWindowInput::kKey, CPoint(), 0, 0.f, key, utf8 ? utf8 : ""});
}

void OffscreenWindow::queueText(const char* utf8)
{
    for (const char* s = utf8; s && *s;) {
        size_t n = 1;
        // Bytes of the form 10xxxxxx continue a character, so C3 A9 becomes one key event, not
        // two.
        while (s[n] && (static_cast<unsigned char>(s[n]) & 0xc0) == 0x80)
            ++n;
        queueKey(kKeyCharacter, std::string(s, n).c_str());
        s += n;
    }
}
