/*
 * Carries a value and its N partial derivatives through ordinary arithmetic, so a formula written
 * once as a template yields its gradient along with its result. A calculation starts from input(),
 * which marks one variable; the operators and functions then apply the rules of calculus to each
 * slot of d, while plain numbers enter with zero derivatives.
 */
#pragma once

#include <array>
#include <cmath>

namespace mirevo::forecast {

// A number that carries its derivatives with respect to N inputs (forward-mode differentiation): the
// memory formulas run on it once per answer and give the loss together with its exact gradient.
template <int N>
struct Dual
{
    double v = 0;
    std::array<double, N> d{};

    Dual() = default;
    Dual(double value) : v(value) {} // NOLINT: a constant has no derivative
    // input(0.4, 2) has value 0.4 and d[2] = 1, all other slots 0. i must lie in 0 to N - 1; it
    // isn't checked.
    static Dual input(double value, int i)
    {
        Dual x(value);
        x.d[i] = 1;
        return x;
    }

    friend Dual operator+(const Dual &a, const Dual &b)
    {
        Dual r(a.v + b.v);
        for (int i = 0; i < N; ++i)
            r.d[i] = a.d[i] + b.d[i];
        return r;
    }
    friend Dual operator-(const Dual &a, const Dual &b)
    {
        Dual r(a.v - b.v);
        for (int i = 0; i < N; ++i)
            r.d[i] = a.d[i] - b.d[i];
        return r;
    }
    friend Dual operator*(const Dual &a, const Dual &b)
    {
        Dual r(a.v * b.v);
        for (int i = 0; i < N; ++i)
            r.d[i] = a.d[i] * b.v + b.d[i] * a.v;
        return r;
    }
    // The quotient rule written with the result r: (a' - r·b') / b. For 6 / 2, the slot of b gets
    // (0 - 3·1)·0.5 = -1.5.
    friend Dual operator/(const Dual &a, const Dual &b)
    {
        const double inv = 1.0 / b.v;
        Dual r(a.v * inv);
        for (int i = 0; i < N; ++i)
            r.d[i] = (a.d[i] - r.v * b.d[i]) * inv;
        return r;
    }
    friend Dual operator+(const Dual &a, double b) { Dual r = a; r.v += b; return r; }
    friend Dual operator-(const Dual &a, double b) { Dual r = a; r.v -= b; return r; }
    // Without this overload b would become a Dual and every slot would gain a useless product with
    // zero.
    friend Dual operator*(const Dual &a, double b)
    {
        Dual r(a.v * b);
        for (int i = 0; i < N; ++i)
            r.d[i] = a.d[i] * b;
        return r;
    }
    friend Dual operator/(const Dual &a, double b) { return a * (1.0 / b); }
    friend Dual operator*(double a, const Dual &b) { return b * a; }
    // Comparisons look at the value only, so a branch is chosen as with plain numbers and the
    // derivatives are those of the branch taken.
    friend bool operator<(const Dual &a, const Dual &b) { return a.v < b.v; }
    friend bool operator<(const Dual &a, double b) { return a.v < b; }
    friend bool operator>(const Dual &a, double b) { return a.v > b; }

    friend Dual exp(const Dual &a)
    {
        Dual r(std::exp(a.v));
        for (int i = 0; i < N; ++i)
            r.d[i] = a.d[i] * r.v;
        return r;
    }
    friend Dual log(const Dual &a)
    {
        Dual r(std::log(a.v));
        const double inv = 1.0 / a.v;
        for (int i = 0; i < N; ++i)
            r.d[i] = a.d[i] * inv;
        return r;
    }
    // a^b = e^(b·ln a), a > 0.
    friend Dual pow(const Dual &a, const Dual &b) { return exp(log(a) * b); }
};

} // namespace mirevo::forecast
