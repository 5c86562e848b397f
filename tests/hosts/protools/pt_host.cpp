/*
 * Sets up what the host tests share: one folder for settings and documents, one loaded bundle, the
 * table of expected types and the guarded sample buffers. The folder and the bundle are
 * function-local statics, made at first use and kept until the program ends. The bundle's
 * constructor asks for the folder first, so the two are created in the right order whichever test
 * runs first. TypeIndex turns a row of the table into the position that tests hand to the host's
 * Insert.
 */
#include "tests/hosts/protools/pt_host.h"

#include "tests/core/temp_folder.h"

#include <algorithm>
#include <cstdint>

namespace pttest {

namespace {

// The preset bank of every process goes into a folder of this program's own.
struct TestFolders {
    // Must stay declared before documents, which is built from it: members are initialised in the
    // order of their declaration.
    TempFolder folder;
    TestDocuments documents{folder, folder.File("shared")};
};

TestFolders& Folders()
{
    static TestFolders folders;
    return folders;
}

} // namespace

std::string TestFolderPath()
{
    return Folders().folder.path;
}

Bundle& Bundle::Get()
{
    static Bundle bundle;
    return bundle;
}

// The comma operator evaluates Folders() and drops its result before the path goes to the base
// class. That static is therefore finished before the bundle's, and destroyed after it.
Bundle::Bundle() : pthost::Bundle((Folders(), BRV_PT_BUNDLE)) {}

// What the host must see of the 36 pedals, in registration order.
const ExpectedType kExpectedTypes[36] = {
    {5, "QV - Auto Pan", "QV", "QVRT", "QVSd", 0x200, 6},
    {15, "QH - Auto Wah", "QH", "QHRT", "QHSd", 0x20, 6},
    {20, "JM - BPM Delay", "JM", "JMRT", "JMSd", 0x10, 6},
    {90, "XN - Chorus", "XN", "XNRT", "XNSd", 0x20, 6},
    {35, "YK - Compressor", "YK", "YKRT", "YKSd", 0x2, 6},
    {45, "QD - Distortion", "QD", "QDRT", "QDSd", 0x40, 2},
    {60, "UJ - Expander Gate", "UJ", "UJRT", "UJSd", 0x2, 6},
    {65, "WQ - Flanger", "WQ", "WQRT", "WQSd", 0x20, 6},
    {80, "MYW - Guitar Graphic EQ", "MYW", "MYRT", "MYSd", 0x1, 6},
    {105, "HU - Noise Gate", "HU", "HURT", "HUSd", 0x2, 6},
    {110, "YU - Overdrive", "YU", "YURT", "YUSd", 0x40, 2},
    {135, "ZJ - Phaser", "ZJ", "ZJRT", "ZJSd", 0x20, 6},
    {155, "KM - Reverb", "KM", "KMRT", "KMSd", 0x8, 6},
    {180, "NQ - Tremolo", "NQ", "NQRT", "NQSd", 0x20, 6},
    {10, "QN - Auto Tuner", "QN", "QNRT", "QNSd", 0, 6},
    {25, "KRW - Guitar Blues Drive", "KRW", "KRRT", "KRSd", 0x40, 6},
    {30, "ZPW - Guitar Clean Preamp", "ZPW", "ZPRT", "ZPSd", 0x40, 6},
    {40, "ZRW - Guitar Crunch Preamp", "ZRW", "ZRRT", "ZRSd", 0x40, 6},
    {85, "NXW - Guitar HiGain Preamp", "NXW", "NXRT", "NXSd", 0x40, 6},
    {100, "SJ - Level Control", "SJ", "SJRT", "SJSd", 0, 6},
    {130, "ZM - Parametric EQ", "ZM", "ZMRT", "ZMSd", 0x1, 6},
    {165, "VYW - Guitar Speaker Simulator", "VYW", "VYRT", "VYSd", 0x1, 6},
    {175, "MJW - Guitar Tone Control", "MJW", "MJRT", "MJSd", 0x1, 6},
    {150, "ZX - Pedal Wah", "ZX", "ZXRT", "ZXSd", 0x20, 6},
    {70, "WQK - Bass Flanger", "WQK", "WQKR", "WQKd", 0x20, 6},
    {95, "XNK - Bass Chorus", "XNK", "XNKT", "XNKd", 0x20, 6},
    {140, "ZJK - Bass Phaser", "ZJK", "ZJKT", "ZJKd", 0x20, 6},
    {50, "QDK - Bass Distortion", "QDK", "QDKT", "QDKd", 0x40, 2},
    {115, "YUK - Bass Overdrive", "YUK", "YUKT", "YUKd", 0x40, 2},
    {75, "MYK - Bass Graphic EQ", "MYK", "MYKT", "MYKd", 0x1, 6},
    {160, "VYK - Bass Speaker Simulator", "VYK", "VYKT", "VYKd", 0x1, 6},
    {170, "MJK - Bass Tone Control", "MJK", "MJKT", "MJKd", 0x1, 6},
    {145, "ZUK - Bass Preamp", "ZUK", "ZURT", "ZUSd", 0x40, 6},
    {55, "IJ - Exciter", "IJ", "IJRT", "IJSd", 0x40, 6},
    {120, "IZ - Octaver", "IZ", "IZRT", "IZSd", 0x4, 6},
    {125, "JKW - Guitar Power Amp", "JKW", "JKRT", "JKSd", 0x40, 6},
};

// Each row stands for three types in a row, so the offline type (2) of effect id 15, in row 1, is
// 3 * 1 + 2 = 5. The kind is not checked: a 3 would name the next pedal's stereo type.
size_t TypeIndex(int effectId, int kind)
{
    for (size_t i = 0; i < 36; ++i)
        if (kExpectedTypes[i].effectId == effectId)
            return 3 * i + size_t(kind);
    // An id outside the table gives an index far past the 108 types, not that of another pedal.
    return SIZE_MAX;
}

// A channel of 256 frames takes 64 + 256 + 64 = 384 floats. The frames start out holding the
// pattern too, so an output frame that is not written reads 12345.
GuardedBuffers::GuardedBuffers(int channels, int frames) : frames(frames)
{
    for (int c = 0; c < channels; ++c)
        data.emplace_back(size_t(frames + 2 * kGuard), kPattern);
}

bool GuardedBuffers::GuardsIntact() const
{
    // For 256 frames this compares indices 0 to 63 and 320 to 383. The comparison can be exact
    // because the pattern was stored and not computed.
    for (const auto& d : data)
        for (int i = 0; i < kGuard; ++i)
            if (d[size_t(i)] != kPattern || d[size_t(kGuard + frames + i)] != kPattern)
                return false;
    return true;
}

} // namespace pttest
