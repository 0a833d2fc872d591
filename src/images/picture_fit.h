// The size a picture is shown at in its box: the player scales every picture,
// up or down, until it fits with its proportions kept. Portable, so the
// authoring tools prepare pictures with the very arithmetic the player uses.
#pragma once

struct PictureSize {
    int width;
    int height;
};

// The size `fitBitmap` gives a width x height picture (both > 0) in a box of
// boxWidth x boxHeight: the smaller of the two quotients in 80-bit extended
// arithmetic, the products truncated (45 x 50 in 260 x 260 gives 233 x 260, not
// 234 x 260); a side that would vanish keeps one pixel.
PictureSize fitPictureSize(int width, int height, int boxWidth, int boxHeight);
