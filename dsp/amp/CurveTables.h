#pragma once
// Piecewise-cubic transfer curves of the bass preamp stages and the guitar
// power amp. Each row is a cubic in the absolute input v (not an offset
// within the row): y = ((a v + b) v + c) v + d.

struct CurveRow {
    float a, b, c, d;
};

struct SplitterRow {
    CurveRow pathA, pathB;
};

// Generated tables (dsp/amp/CurveTables.cpp, by tools/gen_curve_tables.py).
extern const CurveRow kBassStage1Rows[64];
extern const CurveRow kBassStage2Rows[64];
extern const CurveRow kTubeEL34Rows[64];
extern const CurveRow kTube6L6Rows[64];
extern const SplitterRow kPhaseSplitterRows[32];

inline double EvalCurveRow(const CurveRow& r, double v)
{
    return ((double(r.a) * v + double(r.b)) * v + double(r.c)) * v + double(r.d);
}

// Row of a table for input v: ((trunc(v * scale) + pre) >> shift) + offset,
// -1 below the table and `rows` above it. The range is tested in floating
// point before any integer conversion, so huge, infinite and NaN inputs reach
// a clamp (NaN the low one) without undefined behaviour.
inline int CurveRowIndex(double v, double scale, int pre, int shift, int offset, int rows)
{
    const double s = v * scale;
    if (!(s > -1e9))
        return -1;
    if (s > 1e9)
        return rows;
    // Arithmetic shift: a floor division, as the row layout expects.
    const int i = ((int(s) + pre) >> shift) + offset;
    return i < 0 ? -1 : (i >= rows ? rows : i);
}

// Value of a curve with its two clamps.
inline double EvalCurve(const CurveRow* rows, int count, int index, double v, double low, double high)
{
    if (index < 0)
        return low;
    if (index >= count)
        return high;
    return EvalCurveRow(rows[index], v);
}
