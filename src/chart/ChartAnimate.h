#pragma once
// The easing curves of the chart's animations. Each curve gives its value at
// time t of a change from b by c over duration d, evaluated as written, left
// to right, without clamping: Elastic and Back overshoot.
#include <cstdint>

class ChartAnimate
{
  public:
    // Kind 0 linear, 1 to 30 the In, Out and InOut forms of Quad, Cubic,
    // Quart, Quint, Sine, Expo, Circ, Elastic, Back and Bounce; any other
    // kind 0. A duration of 0 has ended: b + c.
    static double getEaseValue(int64_t kind, double t, double b, double c, double d);

    static double linearTween(double t, double b, double c, double d);
    static double easeInQuad(double t, double b, double c, double d);
    static double easeOutQuad(double t, double b, double c, double d);
    static double easeInOutQuad(double t, double b, double c, double d);
    static double easeInCubic(double t, double b, double c, double d);
    static double easeOutCubic(double t, double b, double c, double d);
    static double easeInOutCubic(double t, double b, double c, double d);
    static double easeInQuart(double t, double b, double c, double d);
    static double easeOutQuart(double t, double b, double c, double d);
    static double easeInOutQuart(double t, double b, double c, double d);
    static double easeInQuint(double t, double b, double c, double d);
    static double easeOutQuint(double t, double b, double c, double d);
    static double easeInOutQuint(double t, double b, double c, double d);
    static double easeInSine(double t, double b, double c, double d);
    static double easeOutSine(double t, double b, double c, double d);
    static double easeInOutSine(double t, double b, double c, double d);
    static double easeInExpo(double t, double b, double c, double d);
    static double easeOutExpo(double t, double b, double c, double d);
    static double easeInOutExpo(double t, double b, double c, double d);
    static double easeInCirc(double t, double b, double c, double d);
    static double easeOutCirc(double t, double b, double c, double d);
    static double easeInOutCirc(double t, double b, double c, double d);
    // Amplitude a and period p; the defaults stand for "none given" (a below
    // |c| also takes c), giving the period d * 0.3 (InOut d * 0.45).
    static double easeInElastic(double t, double b, double c, double d, double a = -1,
                                double p = -1);
    static double easeOutElastic(double t, double b, double c, double d, double a = 0,
                                 double p = 0);
    static double easeInOutElastic(double t, double b, double c, double d, double a = 0,
                                   double p = 0);
    // Overshoot s; -1 stands for the usual 1.70158.
    static double easeInBack(double t, double b, double c, double d, double s = -1);
    static double easeOutBack(double t, double b, double c, double d, double s = -1);
    static double easeInOutBack(double t, double b, double c, double d, double s = -1);
    static double easeInBounce(double t, double b, double c, double d);
    static double easeOutBounce(double t, double b, double c, double d);
    static double easeInOutBounce(double t, double b, double c, double d);
};
