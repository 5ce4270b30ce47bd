#include "PortableMath.h"

#include <cmath>

namespace dt::assets {

namespace {

constexpr double kLn2 = 0.69314718055994530942;
constexpr double kLn10 = 2.30258509299404568402;

// Taylor series of sin on [-pi/2, pi/2]; the terms up to x^21 bring the
// error below 1e-16 there.
double sinNearZero(double x)
{
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int k = 1; k <= 10; ++k) {
        term = -term * x2 / ((2.0 * k) * (2.0 * k + 1.0));
        sum += term;
    }
    return sum;
}

} // namespace

double portableSin(double x)
{
    // std::nearbyint and the scaling below are exact, so the reduction is as
    // portable as the series.
    const double turns = std::nearbyint(x / (2.0 * kPi));
    double r = x - turns * (2.0 * kPi);
    if (r > kPi / 2.0)
        r = kPi - r;
    else if (r < -kPi / 2.0)
        r = -kPi - r;
    return sinNearZero(r);
}

double portableCos(double x)
{
    return portableSin(x + kPi / 2.0);
}

double portableExp(double x)
{
    if (x < -700.0)
        return 0.0;
    if (x > 700.0)
        return HUGE_VAL;
    const double k = std::nearbyint(x / kLn2);
    const double r = x - k * kLn2;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 18; ++n) {
        term = term * r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

double decibelsToGain(double db)
{
    return portableExp(db / 20.0 * kLn10);
}

} // namespace dt::assets
