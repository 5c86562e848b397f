/*
 * Describes the guitar tone control pedal to the shared frame. The last number of a preset indexes
 * the five circuit names, so Default's 4 means "American Higain"; the others are a volume in dB
 * and three percentages.
 */
#include "dsp/amp/ToneControlGuitarDSP.h"

CBRVToneControlGuitarDSP::CBRVToneControlGuitarDSP(double sampleRate, int maxBlockSize)
    : CBRVToneControlDSP(sampleRate, maxBlockSize)
{
    longName = "MJW - Guitar Tone Control";
    shortName = "MJW";
    fourCharId = FourCC("mjw1");
    // Volume, Bass, Mid, Treble, Type
    Build({"American Clean", "British Crunch", "British Classic", "Modern Higain", "American Higain"},
          {
              {"Default", {0, 50, 50, 50, 4}},
              {"American Clean", {0, 15, 62, 55, 0}},
              {"British", {0, 8, 35, 100, 1}},
              {"British 2", {0, 30, 0, 78, 2}},
              {"Modern", {0, 54, 70, 95, 3}},
          });
}
