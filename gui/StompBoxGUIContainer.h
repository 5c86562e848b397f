#pragma once
// The module's shared store of decoded panel bitmaps, handed out by resource
// id to every panel of every editor, and the layout grid the panels place
// their controls on. One exists per loaded module; everything here runs on
// the user-interface thread.
#include "gui/LayoutGrid.h"
#include "platform/vstgui/Bitmap.h"

#include <cstdint>
#include <map>

class CBRVGUIContainerInterface {
public:
    CBRVGUIContainerInterface() = default;
    CBRVGUIContainerInterface(const CBRVGUIContainerInterface&) = delete;
    CBRVGUIContainerInterface& operator=(const CBRVGUIContainerInterface&) = delete;
    // Releases the map's reference of every bitmap, in ascending id order.
    virtual ~CBRVGUIContainerInterface();

    // Fills the map with the deliverable's list.
    virtual void loadBitmaps() = 0;

    // Decodes the resource with that id into the map, replacing (and
    // releasing) a bitmap stored under it: 0. A resource that is missing or
    // does not decode still gives a 0 x 0 bitmap. 1 when no bitmap object
    // can be made, with no entry left under the id.
    int32_t loadBitmap(int32_t id);
    // Borrowed: the caller takes no reference. Null for an id never loaded.
    CBitmap* getBitmap(int32_t id) const;

protected:
    void releaseBitmaps();

    // Holds one reference of each bitmap; controls showing one hold their own.
    std::map<int32_t, CBitmap*> bitmaps;
};

class CBRVStompBoxGUIContainer : public CBRVGUIContainerInterface {
public:
    // The effect id of the one pedal a VST plug-in holds, or kAllPanels for
    // a deliverable with every panel (the Pro Tools bundle).
    static constexpr int kAllPanels = 0;

    explicit CBRVStompBoxGUIContainer(int effectId = kAllPanels);
    ~CBRVStompBoxGUIContainer() override;

    // The common ids, then those of the deliverable's panels; an effect id
    // without a panel loads the common ids alone.
    void loadBitmaps() override;

    // Where a control goes: at a position entry, the size of one of `frames`
    // images stacked in the bitmap (0 x 0 for a missing one); at a whole
    // rectangle entry, that rectangle. Normalised either way.
    CRect placeControl(int32_t entry, int32_t bitmapId, int frames) const;

    int getEffectId() const { return effectId; }

    CLayoutGrid* layoutGrid;

private:
    int effectId;
};
