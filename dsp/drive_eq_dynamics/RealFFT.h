#pragma once
#include <vector>

// In-place FFT of n real samples (n a power of two, at least 4), in single
// precision. Its tables are built by the constructor; Transform allocates
// nothing.
//
// Forward layout, for 0 < k < n/2:
//   data[0] = sum x[j]                       (DC)
//   data[1] = sum x[j] cos(pi j)             (Nyquist)
//   data[2k] = sum x[j] cos(2 pi j k / n)
//   data[2k+1] = sum x[j] sin(2 pi j k / n)  (plus sign: the positive exponent)
// The inverse takes that layout and returns
//   (data[0] + data[1] cos(pi j)) / 2 + sum (R[k] cos + I[k] sin)(2 pi j k / n),
// so forward then inverse gives the input times n/2; neither direction scales.
class CRealFFT {
public:
    explicit CRealFFT(int n);
    ~CRealFFT();
    CRealFFT(const CRealFFT&) = delete;
    CRealFFT& operator=(const CRealFFT&) = delete;

    // Transforms the n floats at data in place: direction >= 0 forward,
    // below 0 inverse.
    void Transform(float* data, int direction);
    int Size() const { return n; }

private:
    // Complex FFT of the n/2 interleaved points with exponent sign `sign`, in
    // place and in natural order.
    template <int sign>
    void Complex(float* data) const;
    void BitReverse(float* data) const;
    // cos and sin of 2 pi m / n for m = index, any m below n.
    void Twiddle(int m, float& c, float& s) const;

    int n;
    std::vector<int> swaps;     // float offsets of the point pairs the bit reversal exchanges
    std::vector<float> trig;    // cos, sin of 2 pi m / n for m < n/2
};
