/*
 * Computes a logo's size and corner by arithmetic alone; a picture without area gets the all-zero
 * placement.
 */
#include "extras/LogoPlacement.h"

#include <algorithm>
#include <cmath>

namespace LogoPlacement {

Placement Place(int pw, int ph, int cw, int ch)
{
    Placement p;
    if (pw <= 0 || ph <= 0)
        return p;
    if (pw <= cw && ph <= ch) {
        p.width = pw;
        p.height = ph;
    } else {
        // A 600x300 picture in a 300x200 canvas: the smaller of 0.5 and 0.67 gives 300x150, placed
        // at (0, 25).
        double r = std::min(double(cw) / pw, double(ch) / ph);
        p.width = pw * r;
        p.height = ph * r;
        p.scaled = true;
    }
    p.x = int(std::trunc((cw - p.width) / 2.0));
    p.y = int(std::trunc((ch - p.height) / 2.0));
    return p;
}

} // namespace LogoPlacement
