/*
 * Describes the bundle's pedals to the host and supplies the factories that make their processes.
 * When the host asks for the effect types, the group walks the pedal table and builds a stereo, a
 * mono and an offline type from each row, with creators that carry the pedal's id in their
 * template argument. A created process later comes back to the group for an instance number and
 * returns it when it stops. The set of taken numbers is shared by the processes of the bundle, so
 * two live ones that both hold a number never hold the same one.
 */
#include "hosts/protools/EffectGroup.h"

#include "core/FourCC.h"
#include "core/Utilities.h"
#include "hosts/protools/EffectCustomUI.h"
#include "hosts/protools/EffectProcess.h"
#include "hosts/protools/EffectView.h"

#include <new>

namespace {

constexpr int32_t kGroupCapability = 14;
constexpr int32_t kTypeCapabilityFirst = 48;
constexpr int32_t kTypeCapabilitySecond = 55;
constexpr int32_t kVersion = 107;

// The host asks for the view creator by this name.
CCustomView* createEffectView()
{
    return new (std::nothrow) CBRVEffectView;
}

// The creators take no arguments, so the pedal's id has to be part of the function itself; each
// table row instantiates its own pair. The installation setting is read anew at every creation,
// and a failed allocation gives null instead of an exception.
template <int EffectId>
CEffectProcess* createRTASProcess()
{
    return new (std::nothrow) CBRVEffectProcessRTAS(EffectId, isPrivateInstallation());
}

template <int EffectId>
CEffectProcess* createAudioSuiteProcess()
{
    return new (std::nothrow) CBRVEffectProcessAS(EffectId, isPrivateInstallation());
}

} // namespace

// One row fills both creators from the same id, so a row cannot describe one pedal and create
// another. The id must be a constant expression because it is also a template argument.
#define BRV_ROW(id, type, shortName, stereo, plugIn, category, level) \
    {id, type, shortName, FourCC(stereo), FourCC(plugIn), category, level, &createRTASProcess<id>, \
     &createAudioSuiteProcess<id>}

// The effect ids must stay unique, since addEffectType looks a row up again by id. The id stored
// as stereo also fixes the mono and offline ids, which are the next two values, so a new row needs
// three free type ids in sequence.
const BRVEffectTypeRow kBRVEffectTypes[36] = {
    BRV_ROW(5, "QV - Auto Pan", "QV", "QVRT", "QVSd", 0x200, 6),
    BRV_ROW(15, "QH - Auto Wah", "QH", "QHRT", "QHSd", 0x20, 6),
    BRV_ROW(20, "JM - BPM Delay", "JM", "JMRT", "JMSd", 0x10, 6),
    BRV_ROW(90, "XN - Chorus", "XN", "XNRT", "XNSd", 0x20, 6),
    BRV_ROW(35, "YK - Compressor", "YK", "YKRT", "YKSd", 0x2, 6),
    BRV_ROW(45, "QD - Distortion", "QD", "QDRT", "QDSd", 0x40, 2),
    BRV_ROW(60, "UJ - Expander Gate", "UJ", "UJRT", "UJSd", 0x2, 6),
    BRV_ROW(65, "WQ - Flanger", "WQ", "WQRT", "WQSd", 0x20, 6),
    BRV_ROW(80, "MYW - Guitar Graphic EQ", "MYW", "MYRT", "MYSd", 0x1, 6),
    BRV_ROW(105, "HU - Noise Gate", "HU", "HURT", "HUSd", 0x2, 6),
    BRV_ROW(110, "YU - Overdrive", "YU", "YURT", "YUSd", 0x40, 2),
    BRV_ROW(135, "ZJ - Phaser", "ZJ", "ZJRT", "ZJSd", 0x20, 6),
    BRV_ROW(155, "KM - Reverb", "KM", "KMRT", "KMSd", 0x8, 6),
    BRV_ROW(180, "NQ - Tremolo", "NQ", "NQRT", "NQSd", 0x20, 6),
    BRV_ROW(10, "QN - Auto Tuner", "QN", "QNRT", "QNSd", 0, 6),
    BRV_ROW(25, "KRW - Guitar Blues Drive", "KRW", "KRRT", "KRSd", 0x40, 6),
    BRV_ROW(30, "ZPW - Guitar Clean Preamp", "ZPW", "ZPRT", "ZPSd", 0x40, 6),
    BRV_ROW(40, "ZRW - Guitar Crunch Preamp", "ZRW", "ZRRT", "ZRSd", 0x40, 6),
    BRV_ROW(85, "NXW - Guitar HiGain Preamp", "NXW", "NXRT", "NXSd", 0x40, 6),
    BRV_ROW(100, "SJ - Level Control", "SJ", "SJRT", "SJSd", 0, 6),
    BRV_ROW(130, "ZM - Parametric EQ", "ZM", "ZMRT", "ZMSd", 0x1, 6),
    BRV_ROW(165, "VYW - Guitar Speaker Simulator", "VYW", "VYRT", "VYSd", 0x1, 6),
    BRV_ROW(175, "MJW - Guitar Tone Control", "MJW", "MJRT", "MJSd", 0x1, 6),
    BRV_ROW(150, "ZX - Pedal Wah", "ZX", "ZXRT", "ZXSd", 0x20, 6),
    BRV_ROW(70, "WQK - Bass Flanger", "WQK", "WQKR", "WQKd", 0x20, 6),
    BRV_ROW(95, "XNK - Bass Chorus", "XNK", "XNKT", "XNKd", 0x20, 6),
    BRV_ROW(140, "ZJK - Bass Phaser", "ZJK", "ZJKT", "ZJKd", 0x20, 6),
    BRV_ROW(50, "QDK - Bass Distortion", "QDK", "QDKT", "QDKd", 0x40, 2),
    BRV_ROW(115, "YUK - Bass Overdrive", "YUK", "YUKT", "YUKd", 0x40, 2),
    BRV_ROW(75, "MYK - Bass Graphic EQ", "MYK", "MYKT", "MYKd", 0x1, 6),
    BRV_ROW(160, "VYK - Bass Speaker Simulator", "VYK", "VYKT", "VYKd", 0x1, 6),
    BRV_ROW(170, "MJK - Bass Tone Control", "MJK", "MJKT", "MJKd", 0x1, 6),
    BRV_ROW(145, "ZUK - Bass Preamp", "ZUK", "ZURT", "ZUSd", 0x40, 6),
    BRV_ROW(55, "IJ - Exciter", "IJ", "IJRT", "IJSd", 0x40, 6),
    BRV_ROW(120, "IZ - Octaver", "IZ", "IZRT", "IZSd", 0x4, 6),
    BRV_ROW(125, "JKW - Guitar Power Amp", "JKW", "JKRT", "JKSd", 0x40, 6),
};

#undef BRV_ROW

// A value that is missing or cannot be read counts as not private, and the comparison is exact, so
// "private" in lower case does not match.
bool isPrivateInstallation()
{
    UTF16String type;
    return ReadRegistryStringCurrentUser(u"Software\\Brolvane\\Brolvane Pedals", u"Installation Type", &type,
                                         true) &&
           type == u"Private";
}

CEffectGroup* createEffectGroup()
{
    return new (std::nothrow) CBRVEffectGroupSpecific;
}

// ---- CBRVEffectGroup --------------------------------------------------------

CBRVEffectGroup::~CBRVEffectGroup()
{
    // The bundle goes: its window class goes with it.
    unregisterCustomUIWindowClass(nullptr);
}

void CBRVEffectGroup::initialize()
{
    CEffectGroup::initialize();
    // The name must match the one in the description string that CBRVEffectProcess::createView
    // passes; otherwise that process gets no effect view.
    RegisterViewCreator("NoUIView", &createEffectView);
}

// The result is written back through the reference, so the caller's variable holds the number it
// must later release. With 5 and 6 taken, a request for 5 gives 7; with 1 taken, a request for 0
// gives 2.
int& CBRVEffectGroup::acquireInstanceNumber(int& number)
{
    int n = number == 0 ? 1 : number;
    while (instanceNumbers.count(n))
        ++n;
    instanceNumbers.insert(n);
    number = n;
    return number;
}

// A number that is not taken is ignored and gives 0. A released number becomes free for the next
// request that reaches it.
int CBRVEffectGroup::releaseInstanceNumber(int number)
{
    return int(instanceNumbers.erase(number));
}

// ---- CBRVEffectGroupSpecific ------------------------------------------------

CBRVEffectGroupSpecific::CBRVEffectGroupSpecific()
{
    SetManufacturer("Brolvane", FourCC("Brlv"));
    SetPlugInNames("Brolvane Pedals\nBrvPedals\nBrvP", kVersion);
    AddGroupCapability(kGroupCapability);
}

void CBRVEffectGroupSpecific::createEffectTypes()
{
    // Registration follows the order of the table.
    for (const BRVEffectTypeRow& row : kBRVEffectTypes)
        addEffectType(row.effectId, row.stereoTypeId, row.plugInId, row.category, row.supportLevel);
}

void CBRVEffectGroupSpecific::addEffectType(int effectId, OSType typeId, OSType plugInId, uint32_t category,
                                            uint32_t supportLevel)
{
    // The arguments carry the ids and flags, but the names and creators come from the table row.
    // An id without a row registers nothing.
    const BRVEffectTypeRow* row = nullptr;
    for (const BRVEffectTypeRow& r : kBRVEffectTypes)
        if (r.effectId == effectId)
            row = &r;
    if (!row)
        return;

    auto* stereo = new CEffectTypeRTAS(typeId, plugInId, category);
    stereo->SetSupportLevel(supportLevel);
    stereo->AddCapability(kTypeCapabilityFirst);
    stereo->SetStemFormats(kStemStereo, kStemStereo, 0);
    stereo->AddCapability(kTypeCapabilitySecond);

    // The mono type shares the stereo type's plug-in id and creator. The process tells the two
    // apart when it renders, by its meter channel count.
    auto* mono = new CEffectTypeRTAS(typeId + 1, plugInId, category);
    mono->SetSupportLevel(supportLevel);
    mono->AddCapability(kTypeCapabilityFirst);
    mono->SetStemFormats(kStemMono, kStemMono, 0);
    mono->AddCapability(kTypeCapabilitySecond);

    auto* offline = new CEffectTypeAS(typeId + 2, plugInId, category);
    offline->SetSupportLevel(supportLevel);
    offline->AddCapability(kTypeCapabilityFirst);
    offline->SetChannelCounts(2, 2);
    offline->AddCapability(kTypeCapabilitySecond);

    stereo->AttachCreator(row->createRTAS);
    mono->AttachCreator(row->createRTAS);
    offline->AttachCreator(row->createAudioSuite);
    // Long name first, then the short one after a line break, as in "QV - Auto Pan\nQV". The three
    // types of a pedal carry the same names.
    const std::string names = std::string(row->typeName) + "\n" + row->shortName;
    for (CEffectType* type : {static_cast<CEffectType*>(stereo), static_cast<CEffectType*>(mono),
                              static_cast<CEffectType*>(offline)}) {
        type->SetTypeNames(names);
        AddEffectType(type);
    }
}
