#pragma once
// Where a logo goes in its canvas: centred, at its own size when it fits,
// otherwise shrunk with its proportions kept until it fits both ways.

namespace LogoPlacement {

struct Placement
{
    int x = 0, y = 0;             // top-left corner, the halves truncated toward zero
    double width = 0, height = 0; // drawn size, unrounded
    bool scaled = false;
};

Placement Place(int pictureWidth, int pictureHeight, int canvasWidth, int canvasHeight);

} // namespace LogoPlacement
