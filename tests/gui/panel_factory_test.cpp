// Every pedal of the build has its own panel, and nothing else has one.
#include "gui/PanelFactory.h"

#include "gui/StompBoxGUIContainer.h"
#include "tests/kit/registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <typeinfo>

namespace {

TEST(PanelFactory, EachPedalGetsAPanelOfItsOwnClassOnItsOwnBackground)
{
    CBRVStompBoxGUIContainer container;
    container.loadBitmaps();
    std::set<std::string> classes;
    for (const kit::PedalInfo& pedal : kit::RegisteredPedals()) {
        std::unique_ptr<CBRVDSPAlgInterface> alg = kit::Create(pedal, 44100, 512);
        // The panel is declared after its algorithm, so it is destroyed first and its pointer to
        // the algorithm stays valid throughout its life.
        std::unique_ptr<CBRVStompBoxCtrlBaseSet> panel(CreatePedalPanel(pedal.effectId, alg.get(), nullptr, &container));
        ASSERT_NE(panel, nullptr) << pedal.name;
        EXPECT_NE(typeid(*panel), typeid(CBRVStompBoxCtrlBaseSet)) << pedal.name;
        // typeid on the object gives its real class, so as many names as pedals at the end means
        // that no two pedals share a panel class.
        classes.insert(typeid(*panel).name());
        ASSERT_NE(panel->getBackground(), nullptr);
        EXPECT_EQ(panel->getBackground()->getWidth(), 185) << pedal.name;
        EXPECT_EQ(panel->getBackground()->getHeight(), 320) << pedal.name;
    }
    EXPECT_EQ(classes.size(), kit::RegisteredPedals().size());
    // 26 falls between two effect ids and 181 just past the last; both must give null, not a plain
    // base panel.
    for (int unknown : {0, 1, 26, 181, -5})
        EXPECT_EQ(CreatePedalPanel(unknown, nullptr, nullptr, &container), nullptr) << unknown;
}

} // namespace
