// Built once with each core: the VST numbering (footswitch 0) and the Pro
// Tools numbering (footswitch 1) of every panel tag.
#include "gui/ControlTags.h"

#include <gtest/gtest.h>

namespace {

// Holds the panel's tag constants to two independent sources: a table of literal numbers for each
// build, and the parameter keys that ParamKey returns. Only the column matching this build's
// kFootswitchKey is compared, so it takes a build with each key to cover the whole table. A tag
// that is moved on purpose needs both of its numbers changed here.
TEST(ControlTags, FollowTheFootswitchKeyOfTheBuild)
{
    // The numbers written for each build, independent of PanelTag.
    struct Case {
        int32_t tag, vst, proTools;
    };
    const Case cases[] = {
        {brv::kFootswitchTag, 0, 1},        {brv::kFirstParameterTag, 1, 2},
        {brv::kLastParameterTag, 12, 13},   {brv::kCompareButtonTag, 14, 15},
        {brv::kLedTag, 15, 16},             {brv::kDeleteMenuTag, 16, 17},
        {brv::kPresetMenuTag, 17, 18},      {brv::kStoreMenuTag, 18, 19},
        {brv::kOptionsMenuTag, 19, 20},     {brv::kDisplayTag, 20, 21},
        {brv::kNameEntryTag, 21, 22},       {brv::kTunerNoteTag, 22, 23},
        {brv::kTunerFlatBarTag, 29, 30},    {brv::kTunerSharpBarTag, 30, 31},
        {brv::kTunerCentreLedTag, 31, 32},  {brv::kTunerStepUpTag, 32, 33},
        {brv::kTunerStepDownTag, 33, 34},   {brv::kNameConfirmTag, 34, 35},
        {brv::kNameCancelTag, 35, 36},      {brv::kAboutSplashTag, 36, 37},
    };
    const bool proTools = kFootswitchKey == 1;
    // Any other key would leave proTools false and be compared with the VST column without notice.
    ASSERT_TRUE(kFootswitchKey == 0 || kFootswitchKey == 1);
    for (const Case& c : cases)
        EXPECT_EQ(c.tag, proTools ? c.proTools : c.vst);
}

TEST(ControlTags, ParameterTagsAreTheAlgorithmsKeys)
{
    EXPECT_EQ(brv::kFootswitchTag, kFootswitchKey);
    for (int position = 0; position < 12; ++position) {
        EXPECT_EQ(brv::kFirstParameterTag + position, ParamKey(position));
        EXPECT_TRUE(brv::IsParameterTag(ParamKey(position)));
    }
    // The tags tested here lie just below the twelve parameters and above them, so neither may
    // count as one.
    EXPECT_FALSE(brv::IsParameterTag(brv::kFootswitchTag));
    EXPECT_FALSE(brv::IsParameterTag(brv::kCompareButtonTag));
}

} // namespace
