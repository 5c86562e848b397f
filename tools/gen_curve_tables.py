#!/usr/bin/env python3
"""Writes the piecewise-cubic transfer-curve tables of the bass preamp and the
guitar power amp (dsp/amp/CurveTables.cpp).

Each table is a row layout (which input range each row serves), a few rows
whose coefficients are fixed, a list of curve values, and two clamps. The
fixed rows are kept bit-exact; every other row is the cubic (in the absolute
input) through four points of a smooth monotone curve: a piecewise-cubic
Hermite interpolant with monotone slopes through the listed values and the
fixed rows' own values. Neighbouring rows therefore meet exactly, before
rounding; after rounding the coefficients to float, the script checks every
row boundary and every listed value and fails when one is off.

Run from the repository root: python3 tools/gen_curve_tables.py
"""
import math
import struct
import sys


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def c_float(literal):
    """A C++ float literal for a decimal text."""
    if '.' not in literal and 'e' not in literal and 'n' not in literal:
        literal += '.0'
    return literal + 'f'


def trunc_toward_zero(x):
    return int(math.trunc(x))


class Layout:
    """Row index = ((trunc(scale * v) + pre) >> shift) + offset."""

    def __init__(self, rows, scale, shift, pre=0, offset=0):
        self.rows, self.scale, self.shift, self.pre, self.offset = rows, scale, shift, pre, offset

    def row(self, v):
        i = ((trunc_toward_zero(self.scale * v) + self.pre) >> self.shift) + self.offset
        return -1 if i < 0 else (self.rows if i >= self.rows else i)

    def interval(self, i):
        """The input range (lo, hi) that row i serves."""
        q = i - self.offset
        n0 = (q << self.shift) - self.pre
        n1 = n0 + (1 << self.shift) - 1
        s = float(self.scale)
        lo = (n0 - 1) / s if n0 <= 0 else n0 / s
        hi = n1 / s if n1 < 0 else (n1 + 1) / s
        return lo, hi


def cubic(c, v):
    a, b, cc, d = c
    return ((a * v + b) * v + cc) * v + d


def runtime_eval(c, v):
    """What the program computes: float coefficients, double arithmetic,
    result rounded to float."""
    return f32(cubic([f32(x) for x in c], v))


def pchip(xs, ys):
    """Monotone piecewise-cubic Hermite interpolant (Fritsch-Carlson)."""
    n = len(xs)
    h = [xs[k + 1] - xs[k] for k in range(n - 1)]
    delta = [(ys[k + 1] - ys[k]) / h[k] for k in range(n - 1)]
    m = [0.0] * n
    for k in range(1, n - 1):
        if delta[k - 1] * delta[k] <= 0:
            m[k] = 0.0
        else:
            w1 = 2 * h[k] + h[k - 1]
            w2 = h[k] + 2 * h[k - 1]
            m[k] = (w1 + w2) / (w1 / delta[k - 1] + w2 / delta[k])
    m[0] = delta[0]
    m[-1] = delta[-1]

    def f(x):
        if x <= xs[0]:
            return ys[0] + m[0] * (x - xs[0])
        if x >= xs[-1]:
            return ys[-1] + m[-1] * (x - xs[-1])
        lo, hi = 0, n - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if xs[mid] <= x:
                lo = mid
            else:
                hi = mid
        k = lo
        t = (x - xs[k]) / h[k]
        h00 = (1 + 2 * t) * (1 - t) ** 2
        h10 = t * (1 - t) ** 2
        h01 = t * t * (3 - 2 * t)
        h11 = t * t * (t - 1)
        return h00 * ys[k] + h10 * h[k] * m[k] + h01 * ys[k + 1] + h11 * h[k] * m[k + 1]

    return f


def solve4(points):
    """Coefficients (a, b, c, d) of the cubic through four (v, y) points."""
    rows = [[v ** 3, v ** 2, v, 1.0, y] for v, y in points]
    for col in range(4):
        piv = max(range(col, 4), key=lambda r: abs(rows[r][col]))
        rows[col], rows[piv] = rows[piv], rows[col]
        for r in range(4):
            if r != col:
                factor = rows[r][col] / rows[col][col]
                rows[r] = [x - factor * y for x, y in zip(rows[r], rows[col])]
    return [rows[k][4] / rows[k][k] for k in range(4)]


class Table:
    def __init__(self, name, layout, fixed, values, low, high, value_tol, joint_tol, mirror=False):
        self.name, self.layout, self.mirror = name, layout, mirror
        self.fixed = fixed            # row -> (a, b, c, d) as literal strings
        self.values = values          # [(v, y)] listed (rounded) curve values
        self.low, self.high = low, high
        self.value_tol, self.joint_tol = value_tol, joint_tol

    def build(self):
        lay = self.layout
        knots = {}
        for i, lit in self.fixed.items():
            c = [float(x) for x in lit]
            lo, hi = lay.interval(i)
            for t in (0.0, 0.25, 0.5, 0.75, 1.0):
                v = lo + (hi - lo) * t
                knots[round(v, 12)] = cubic(c, v)
        for v, y in self.values:
            key = round(v, 12)
            r = lay.row(v)
            if r in self.fixed or r < 0 or r >= lay.rows:
                continue   # a fixed row or a clamp already decides this value
            knots.setdefault(key, y)
        xs = sorted(knots)
        curve = pchip(xs, [knots[x] for x in xs])
        self.coeffs = []
        self.literal = []
        for i in range(lay.rows):
            if i in self.fixed:
                self.literal.append(list(self.fixed[i]))
                self.coeffs.append([float(x) for x in self.fixed[i]])
                continue
            lo, hi = lay.interval(i)
            if self.mirror:
                # Path B runs these rows mirrored, with its row boundaries
                # 1/32 away from path A's: neighbours meet at both points.
                left_pts, right_pts = [lo, lo + 1 / 32], [hi, hi + 1 / 32]
                pts = left_pts + right_pts
            else:
                inside = [v for v, _ in self.values if lo < v < hi]
                if len(inside) >= 2:
                    pts = [lo, inside[0], inside[-1], hi]
                elif inside:
                    v = inside[0]
                    other = (lo + v) / 2 if v - lo > hi - v else (v + hi) / 2
                    pts = sorted([lo, v, other, hi])
                else:
                    pts = [lo, lo + (hi - lo) / 3, lo + 2 * (hi - lo) / 3, hi]
                left_pts, right_pts = [lo], [hi]

            def target(v, side):
                if side < 0 and i > 0:
                    return runtime_eval(self.coeffs[i - 1], v)
                if side > 0 and i + 1 in self.fixed:
                    return runtime_eval([float(x) for x in self.fixed[i + 1]], v)
                return curve(v)
            joints = [(v, target(v, -1)) for v in left_pts] + [(v, target(v, 1)) for v in right_pts]
            fit = [(v, y) for v, y in joints] if self.mirror else \
                  [(v, target(v, -1) if v == lo else target(v, 1) if v == hi else curve(v)) for v in pts]
            c = solve4(fit)
            c = self.round_to_float(c, joints)
            self.coeffs.append(c)
            self.literal.append(['%.9g' % x for x in c])

    @staticmethod
    def round_to_float(c, joints):
        """Float coefficients near c whose values at both row ends come
        closest to the neighbours': a few ulps of a, b and c are tried and d
        takes up the mean offset."""
        def ulps(x):
            x = f32(x)
            step = abs(x) * 2.0 ** -23 if x != 0 else 1e-45
            return [f32(x + k * step) for k in (-2, -1, 0, 1, 2)]
        best, best_gap = None, float('inf')
        for a in ulps(c[0]):
            for b in ulps(c[1]):
                for cc in ulps(c[2]):
                    p = lambda v: ((a * v + b) * v + cc) * v
                    d = f32(sum(y - p(v) for v, y in joints) / len(joints))
                    cand = [a, b, cc, d]
                    gap = max(abs(runtime_eval(cand, v) - y) for v, y in joints)
                    if gap < best_gap:
                        best, best_gap = cand, gap
        return best

    def check(self):
        ok = True
        lay = self.layout
        for i in range(1, lay.rows):
            v = lay.interval(i)[0]
            gap = abs(runtime_eval(self.coeffs[i - 1], v) - runtime_eval(self.coeffs[i], v))
            if gap > self.joint_tol:
                print('%s: rows %d/%d differ by %g at %g' % (self.name, i - 1, i, gap, v))
                ok = False
        # The curves are monotone: no row may turn back.
        lo_all, hi_all = lay.interval(0)[0], lay.interval(lay.rows - 1)[1]
        direction = 1 if self.values[-1][1] > self.values[0][1] else -1
        prev = None
        steps = 50 * lay.rows
        for k in range(steps + 1):
            v = lo_all + (hi_all - lo_all) * k / steps * 0.999999
            r = lay.row(v)
            y = runtime_eval(self.coeffs[min(max(r, 0), lay.rows - 1)], v)
            if prev is not None and (y - prev) * direction < -self.joint_tol:
                print('%s: not monotone near %g' % (self.name, v))
                ok = False
                break
            prev = y
        for v, y in self.values:
            r = lay.row(v)
            got = self.low if r < 0 else self.high if r >= lay.rows else runtime_eval(self.coeffs[r], v)
            if abs(got - y) > self.value_tol:
                print('%s: value at %g is %.6f, listed %.6f' % (self.name, v, got, y))
                ok = False
        return ok

    def emit(self, cname):
        lines = ['const CurveRow %s[%d] = {' % (cname, self.layout.rows)]
        for i, lit in enumerate(self.literal):
            lines.append('    {%s},  // %d' % (', '.join(c_float(x) for x in lit), i))
        lines.append('};')
        return '\n'.join(lines)


V = [-16, -6, -4, -2, -1, -0.5, 0, 0.5, 1, 2, 4, 6, 8, 12, 16]

bass1 = Table('bass first stage', Layout(64, 32, 4, offset=32), {
    0: ('1.9309977e-13', '8.9791395e-12', '1.3912839e-10', '146.40207'),
    1: ('1.9309977e-13', '8.9791395e-12', '1.3912839e-10', '146.40207'),
    20: ('-2.4958279', '-46.304787', '-287.17596', '-449.13031'),
    31: ('0.066147484', '-0.43102881', '-34.459225', '0'),
    32: ('0.054836553', '-0.43102881', '-34.459225', '0'),
    44: ('-2.518194', '58.839283', '-456.521', '956.51703'),
    62: ('0.0046434496', '-0.20374678', '2.8672154', '-238.83607'),
    63: ('0.0046434496', '-0.20374678', '2.8672154', '-238.83607'),
}, list(zip(V, [146.402, 146.052, 123.446, 66.577, 33.960, 17.114, 0, -17.331, -34.836,
               -70.238, -141.882, -208.325, -222.848, -225.479, -226.100])),
    low=146.40207, high=-226.10023, value_tol=6e-4, joint_tol=1e-3)

bass2 = Table('bass second stage', Layout(64, 32, 5, offset=32), {
    0: ('-8.0813322e-16', '-7.5156393e-14', '-2.32904e-12', '82.548637'),
    1: ('-8.0813322e-16', '-7.5156393e-14', '-2.32904e-12', '82.548637'),
    31: ('0.024607152', '-0.25198334', '-19.538328', '0'),
    32: ('0.068037003', '-0.25198334', '-19.538328', '0'),
    44: ('0.76167953', '-27.064264', '302.18961', '-1287.0676'),
    62: ('6.9663066e-08', '-6.478665e-06', '0.00020076895', '-281.78708'),
    63: ('6.9663066e-08', '-6.478665e-06', '0.00020076895', '-281.78708'),
}, list(zip(V, [82.549, 82.388, 70.202, 37.815, 19.262, 9.703, 0, -9.824, -19.722, -39.685,
               -80.454, -121.650, -163.148, -241.864, -278.738])),
    low=82.548637, high=-281.785, value_tol=6e-4, joint_tol=1e-3)

VP = [-16, -12, -8, -6, -4, -2, -1, -0.5, 0, 0.5, 1, 2, 4, 6, 8, 12, 16]
splitter = Table('phase splitter path A', Layout(32, 32, 5, offset=16), {
    0: ('2.6205196e-06', '0.00010451233', '0.0013504877', '141.77724'),
    1: ('2.6205196e-06', '0.00010451233', '0.0013504877', '141.77724'),
    8: ('-0.29997337', '-7.3996224', '-61.081612', '-27.05654'),
    12: ('0.33302885', '1.0857128', '-27.669771', '3.8750684'),
    15: ('0.090581506', '-0.53441048', '-31.784966', '0.13044806'),
    16: ('0.0607697', '-0.53441048', '-31.784966', '0.13044806'),
    20: ('3.2028139', '-38.87986', '123.42834', '-208.89792'),
    30: ('0.0025434413', '-0.093855493', '0.86970538', '-192.31291'),
    31: ('0.0025434413', '-0.093855493', '0.86970538', '-192.31291'),
}, list(zip(VP, [141.772, 141.771, 141.607, 137.377, 110.612, 60.775, 31.290, 15.878, 0.130,
                -15.888, -32.128, -65.142, -132.282, -180.320, -187.722, -190.894, -192.005])),
    low=141.77133, high=-192.0067, value_tol=2e-3, joint_tol=1e-4, mirror=True)
# The listed value at 16 (-192.005) is looser than the others: the fixed
# last row itself gives -192.0067 there, as does the high clamp.

VT = [-56, -40, -30, -20, -10, 0, 10, 20, 30, 40, 50, 60, 80, 100, 150, 199]
tube_layout = Layout(64, 1, 2, pre=56)
el34 = Table('EL34', tube_layout, {
    0: ('3.2721401e-09', '5.5478483e-07', '3.1544976e-05', '0.00060221489'),
    1: ('3.2721401e-09', '5.5478483e-07', '3.1544976e-05', '0.00060221489'),
    13: ('8.1081316e-06', '0.00042884564', '0.0074089286', '0.048823379'),
    14: ('-5.5390074e-06', '0.00042884564', '0.0074089286', '0.048823379'),
    22: ('-1.5320084e-05', '0.00099193817', '0.002472304', '0.015713219'),
    62: ('2.0720532e-09', '-1.5366003e-06', '0.0004130445', '0.80571198'),
    63: ('2.0720532e-09', '-1.5366003e-06', '0.0004130445', '0.80571198'),
}, list(zip(VT, [0.0000, 0.0000, 0.0002, 0.0013, 0.0087, 0.0488, 0.1627, 0.3511, 0.5691, 0.7228,
                0.7801, 0.8023, 0.8228, 0.8314, 0.8400, 0.8434])),
    low=8.612871e-07, high=0.84343332, value_tol=6e-5, joint_tol=1e-4)
l6 = Table('6L6', tube_layout, {
    0: ('7.0309028e-08', '1.2081698e-05', '0.00069930457', '0.013663467'),
    1: ('7.0309028e-08', '1.2081698e-05', '0.00069930457', '0.013663467'),
    13: ('3.3109029e-07', '0.00026119937', '0.010848136', '0.13355654'),
    14: ('-1.4102486e-06', '0.00026119937', '0.010848136', '0.13355654'),
    22: ('-1.9456811e-05', '0.0016560022', '-0.028576864', '0.51718783'),
    62: ('1.6382965e-09', '-1.1745424e-06', '0.00030503559', '0.86832303'),
    63: ('1.6382965e-09', '-1.1745424e-06', '0.00030503559', '0.86832303'),
}, list(zip(VT, [0.0000, 0.0006, 0.0028, 0.0128, 0.0498, 0.1336, 0.2665, 0.4378, 0.6249, 0.7790,
                0.8435, 0.8648, 0.8814, 0.8874, 0.8932, 0.8954])),
    low=4.3225289e-05, high=0.89545482, value_tol=6e-5, joint_tol=1e-4)


def mirrored(table):
    """Path B of the phase splitter: row 31 - r is (-a, b, -c, d) of row r."""
    rows = []
    for r in range(32):
        a, b, c, d = table.literal[31 - r]
        neg = lambda s: s[1:] if s.startswith('-') else ('0' if s == '0' else '-' + s)
        rows.append([neg(a), b, neg(c), d])
    return rows


def main():
    tables = [bass1, bass2, splitter, el34, l6]
    ok = True
    for t in tables:
        t.build()
        ok = t.check() and ok
    # Path B meets itself at the same row boundaries as path A.
    pathB = [[float(x) for x in row] for row in mirrored(splitter)]
    for i in range(1, 32):
        v = splitter.layout.interval(i)[0]
        gap = abs(runtime_eval(pathB[i - 1], v) - runtime_eval(pathB[i], v))
        if gap > splitter.joint_tol:
            print('phase splitter path B: rows %d/%d differ by %g at %g' % (i - 1, i, gap, v))
            ok = False
    if not ok:
        sys.exit('tables not written: checks failed')
    out = ['// Generated by tools/gen_curve_tables.py; edit the script, not this file.',
           '#include "dsp/amp/CurveTables.h"', '']
    out.append(bass1.emit('kBassStage1Rows'))
    out.append(bass2.emit('kBassStage2Rows'))
    out.append(el34.emit('kTubeEL34Rows'))
    out.append(l6.emit('kTube6L6Rows'))
    lines = ['const SplitterRow kPhaseSplitterRows[32] = {']
    for r, (pa, pb) in enumerate(zip(splitter.literal, mirrored(splitter))):
        lines.append('    {{%s}, {%s}},  // %d' % (', '.join(c_float(x) for x in pa),
                                                 ', '.join(c_float(x) for x in pb), r))
    lines.append('};')
    out.append('\n'.join(lines))
    with open('dsp/amp/CurveTables.cpp', 'w') as f:
        f.write('\n\n'.join(out) + '\n')
    print('wrote dsp/amp/CurveTables.cpp')


if __name__ == '__main__':
    main()
