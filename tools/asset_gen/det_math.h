// Sine and exponential written out in plain arithmetic, so the assets come
// out the same whatever libm the machine has.
#ifndef VELMORA_ASSET_GEN_DET_MATH_H
#define VELMORA_ASSET_GEN_DET_MATH_H

constexpr double kPi = 3.14159265358979323846;

// t in turns: SinTurns(0.25) == 1.
double SinTurns(double t);
double CosTurns(double t);
double SinDeg(double degrees);
double CosDeg(double degrees);
double Exp(double x);
// 2 to the power x.
double Exp2(double x);
double Clamp(double v, double low, double high);
double Lerp(double a, double b, double t);
// Hermite step from 0 at edge0 to 1 at edge1.
double SmoothStep(double edge0, double edge1, double x);

#endif
