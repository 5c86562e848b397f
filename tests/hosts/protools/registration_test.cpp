// What a host sees of the bundle before and while instances exist.
#include "tests/hosts/protools/pt_host.h"

#include "core/FourCC.h"
#include "platform/protools_host/HostLibrary.h"
#include "tests/kit/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using pttest::Bundle;
using pttest::Host;
using pttest::kExpectedTypes;
using pttest::TypeIndex;

// Takes the first four characters, so the string must have at least that many. The zeroed fifth
// byte ends the text.
OSType Code(const char* s)
{
    char text[5] = {};
    std::memcpy(text, s, 4);
    return FourCC(text);
}

// Asks for at most 256 numbers and cuts the vector to the count returned. The tests compare the
// result with ascending lists, so the order matters as well as the content.
std::vector<int32_t> LiveInstanceNumbers()
{
    std::vector<int32_t> numbers(256);
    numbers.resize(size_t(HostLibraryInstanceNumbers(numbers.data(), 256)));
    return numbers;
}

// Null when no registered pedal has the id; the caller reports that as a failure of its own.
const kit::PedalInfo* Reference(int effectId)
{
    for (const kit::PedalInfo& p : kit::RegisteredPedals())
        if (p.effectId == effectId)
            return &p;
    return nullptr;
}

} // namespace

// The export answers with this program's factory when that gives no group.
CEffectGroup* createEffectGroup()
{
    return nullptr;
}

TEST(PtRegistration, NewPlugInAnswersNoGroupWhenTheFactoryFails)
{
    // Starts as a non-null value that is never followed, so the null expected below can only have
    // been written by NewPlugIn.
    CEffectGroup* group = reinterpret_cast<CEffectGroup*>(1);
    EXPECT_EQ(NewPlugIn(&group), kErrNoGroup);
    EXPECT_EQ(group, nullptr);
    // With nowhere to store a group, the call must give the same error and not write through the
    // null pointer.
    EXPECT_EQ(NewPlugIn(nullptr), kErrNoGroup);
}

TEST(PtRegistration, GroupSettings)
{
    Bundle& bundle = Bundle::Get();
    // Stops the test before the null group is used below, and prints the loader's own message.
    ASSERT_NE(bundle.group, nullptr) << bundle.error;
    EXPECT_EQ(bundle.group->GetManufacturerName(), "Brolvane");
    EXPECT_EQ(bundle.group->GetManufacturerCode(), FourCC("Brlv"));
    EXPECT_EQ(bundle.group->GetPlugInNames(), "Brolvane Pedals\nBrvPedals\nBrvP");
    EXPECT_EQ(bundle.group->GetVersion(), 107);
    EXPECT_TRUE(bundle.group->HasGroupCapability(14));
}

TEST(PtRegistration, TheHundredAndEightTypesInOrder)
{
    CEffectGroup* group = Bundle::Get().group;
    ASSERT_NE(group, nullptr) << Bundle::Get().error;
    // The exact count also keeps the loop in range: the last index, 107, falls in row 35, the last
    // of the table.
    ASSERT_EQ(group->CountEffectTypes(), 108u);
    for (size_t i = 0; i < 108; ++i) {
        // Index 4, for example, is row 1 and kind 1: the mono type of the second pedal.
        const pttest::ExpectedType& row = kExpectedTypes[i / 3];
        const int kind = int(i % 3);
        const CEffectType* type = group->GetEffectType(i);
        SCOPED_TRACE(std::string(row.typeName) + " kind " + std::to_string(kind));
        // A pedal's three types have consecutive ids counted up from the stereo one, while they
        // share a single plug-in id.
        EXPECT_EQ(type->GetTypeId(), Code(row.stereoTypeId) + OSType(kind));
        EXPECT_EQ(type->GetPlugInId(), Code(row.plugInId));
        EXPECT_EQ(type->GetCategory(), row.category);
        EXPECT_EQ(type->GetSupportLevel(), row.supportLevel);
        EXPECT_EQ(type->GetCapabilities(), (std::vector<int32_t>{48, 55}));
        EXPECT_EQ(type->GetTypeNames(), std::string(row.typeName) + "\n" + row.shortName);
        EXPECT_EQ(type->GetGroup(), group);
        EXPECT_EQ(type->IsRealTime(), kind != 2);
        // Only the mono kind has one channel; the offline kind is stereo like kind 0.
        const int channels = kind == 1 ? 1 : 2;
        EXPECT_EQ(type->CountInputs(), channels);
        EXPECT_EQ(type->CountOutputs(), channels);
        if (kind != 2) {
            // The cast is unchecked, so it is made only for the two real-time kinds.
            auto* rt = static_cast<const CEffectTypeRTAS*>(type);
            EXPECT_EQ(rt->GetInputStem(), kind == 0 ? kStemStereo : kStemMono);
            EXPECT_EQ(rt->GetOutputStem(), rt->GetInputStem());
            EXPECT_EQ(rt->GetStemFlags(), 0);
        }
        // The names are the algorithm's own.
        if (const kit::PedalInfo* info = Reference(row.effectId)) {
            // Creating the algorithm ties the table to the pedal itself: a name changed in just
            // one of the two places fails here.
            auto alg = kit::Create(*info, 44100, 256);
            EXPECT_EQ(alg->GetName(false), row.typeName);
            EXPECT_EQ(alg->GetName(true), row.shortName);
        } else {
            // Records the failure and lets the loop go on, so one run reports all the types
            // concerned.
            ADD_FAILURE() << "no pedal with effect id " << row.effectId;
        }
    }
}

TEST(PtRegistration, EveryTypeMakesTheRightKindOfProcess)
{
    CEffectGroup* group = Bundle::Get().group;
    ASSERT_NE(group, nullptr) << Bundle::Get().error;
    Host host;
    for (size_t i = 0; i < group->CountEffectTypes(); ++i) {
        CEffectProcess* p = host.Insert(i);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->GetEffectType(), group->GetEffectType(i));
        // Together with the next check this demands exactly one of the two interfaces: a process
        // that offered both, or neither, would fail.
        EXPECT_EQ(p->AsRealTime() != nullptr, i % 3 != 2) << i;
        EXPECT_EQ(p->AsOffline() != nullptr, i % 3 == 2) << i;
        EXPECT_EQ(p->CountMeterChannels(), i % 3 == 1 ? 1 : 2) << i;
        host.Remove(p);
    }
    // Checked while the host is still alive, so it is Remove that must have released the clients
    // and numbers, not the end of the host.
    EXPECT_EQ(HostLibraryCountClients(), 0);
    EXPECT_TRUE(LiveInstanceNumbers().empty());
}

// An instance takes the first free number from its pedal's effect id upwards, and all pedals draw
// from the same set, so the ranges of pedals with close ids run into each other.
TEST(PtRegistration, InstanceNumbersAreUniqueAcrossPedals)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    Host host;
    std::vector<CEffectProcess*> autoPans;
    // The kinds run stereo, mono, offline, stereo, mono, which shows that the three kinds share
    // one numbering.
    for (int i = 0; i < 5; ++i)
        autoPans.push_back(host.Insert(TypeIndex(5, i % 3)));
    EXPECT_EQ(LiveInstanceNumbers(), (std::vector<int32_t>{5, 6, 7, 8, 9}));
    host.Insert(TypeIndex(5, 0));
    // Pedal 10 starts at 10, but the sixth instance of pedal 5 already holds that, so this one
    // gets 11.
    host.Insert(TypeIndex(10, 1));
    EXPECT_EQ(LiveInstanceNumbers(), (std::vector<int32_t>{5, 6, 7, 8, 9, 10, 11}));

    // A released number is given to the next instance that starts at or below it.
    host.Remove(autoPans[2]);
    // The removed instance held 7. The new one starts at 5, finds 5 and 6 taken and gets the gap;
    // pedal 10 below starts past the gap and has to go on to 12.
    host.Insert(TypeIndex(5, 2));
    EXPECT_EQ(LiveInstanceNumbers(), (std::vector<int32_t>{5, 6, 7, 8, 9, 10, 11}));
    host.Insert(TypeIndex(10, 0));
    EXPECT_EQ(LiveInstanceNumbers(), (std::vector<int32_t>{5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(PtRegistration, InstanceNumberReleasedWithoutAMidiClient)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    {
        // The host accepts no MIDI client version: the numbers are still
        // taken, and given back when the instances close.
        HostLibrarySetMidiVersion(0);
        // The inner scope ends this host, and with it the three instances, before the checks that
        // follow it.
        Host host;
        host.Insert(TypeIndex(20, 0));
        host.Insert(TypeIndex(20, 0));
        EXPECT_EQ(HostLibraryCountClients(), 0);
        // The version is set through a free function and not on this host, so it is put back here
        // for the third insert and for later tests.
        HostLibrarySetMidiVersion(7);
        host.Insert(TypeIndex(20, 0));
        // The host's list shows only the instance that has a client. That it holds 22 proves the
        // first two took 20 and 21 unseen.
        EXPECT_EQ(LiveInstanceNumbers(), (std::vector<int32_t>{22}));
    }
    EXPECT_TRUE(LiveInstanceNumbers().empty());
    Host host;
    host.Insert(TypeIndex(20, 0));
    // Starting again at 20 shows that the two instances without a client gave their numbers back
    // as well.
    EXPECT_EQ(LiveInstanceNumbers(), (std::vector<int32_t>{20}));
}

TEST(PtRegistration, OnlyTheExportsAreVisible)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    // This program links a NewPlugIn of its own. Equal addresses would mean that the lookup in the
    // bundle had found the program's function.
    EXPECT_NE(Bundle::Get().newPlugIn, &NewPlugIn);
}

// The setting is read each time a process is made; only "Private" exactly
// puts the preset bank in the per-user documents.
TEST(PtRegistration, PrivateInstallationSelectsTheUserDocuments)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    namespace fs = std::filesystem;
    const std::string root = pttest::TestFolderPath();
    const std::string settings = root + "/config/Software/Brolvane";
    fs::create_directories(settings);
    const fs::path perUser = root + "/home/Documents/Brolvane";
    const fs::path shared = root + "/shared/Brolvane";
    struct { const char* content; bool isPrivate; } cases[] = {
        {"Installation Type=Private\n", true},
        {"Installation Type=private\n", false},
        {"Installation Type=Private \n", false},
        {"Installation Type=Shared\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // Both folders go before each case, so a folder found afterwards was made by this case's
        // insert.
        fs::remove_all(perUser);
        fs::remove_all(shared);
        // The temporary stream closes at the end of the statement, so the setting is on disk
        // before the process is made.
        std::ofstream(settings + "/Brolvane Pedals.conf") << c.content;
        Host host;
        ASSERT_NE(host.Insert(TypeIndex(100, 0)), nullptr);
        EXPECT_EQ(fs::exists(perUser), c.isPrivate) << c.content;
        EXPECT_EQ(fs::exists(shared), !c.isPrivate) << c.content;
    }
    // The settings folder is shared by the whole program, so the file must not stay behind for
    // other tests.
    fs::remove(settings + "/Brolvane Pedals.conf");
}
