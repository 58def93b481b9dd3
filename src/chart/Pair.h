#pragma once
// Two numbers handed back together: a fitted line's slope (Left) and
// intercept (Right).
struct Pair
{
    double Left = 0;
    double Right = 0;
};
