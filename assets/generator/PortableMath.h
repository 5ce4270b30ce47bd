#pragma once

namespace dt::assets {

// The default kit must come out byte for byte the same on every machine, and
// the C library's sin and exp may differ in their last bits between
// versions.  These use only additions, multiplications and divisions, which
// IEEE 754 rounds the same way everywhere (the build forbids fused
// multiply-adds).

double portableSin(double x);
double portableCos(double x);
double portableExp(double x);

// Amplitude factor of a level in decibels: 10^(db / 20).
double decibelsToGain(double db);

inline constexpr double kPi = 3.14159265358979323846;

} // namespace dt::assets
