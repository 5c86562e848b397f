/*
 * Describes the bass tone control pedal to the shared frame. Build is called from this constructor
 * body because it creates the stacks through NewStack, which is still pure virtual while the base
 * class is being constructed.
 */
#include "dsp/amp/ToneControlBassDSP.h"

CBRVToneControlBassDSP::CBRVToneControlBassDSP(double sampleRate, int maxBlockSize)
    : CBRVToneControlDSP(sampleRate, maxBlockSize)
{
    longName = "MJK - Bass Tone Control";
    shortName = "MJK";
    fourCharId = FourCC("mjk1");
    // Volume, Bass, Mid, Treble, Type
    Build({"Classic", "Modern Tube", "British Tube", "American Tube"},
          {
              {"Default", {0, 50, 50, 50, 3}},
              {"Vintage", {0, 100, 50, 0, 0}},
              {"Modern", {0, 75, 0, 100, 1}},
              {"American", {0, 70, 65, 100, 3}},
              {"British", {0, 78, 100, 74, 2}},
          });
}
