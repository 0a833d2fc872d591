// The player's fitting arithmetic (see picture_fit.h).
#include "images/picture_fit.h"

PictureSize fitPictureSize(int width, int height, int boxWidth, int boxHeight) {
    // The height's quotient unless the width's is smaller.
    long double byWidth = static_cast<long double>(boxWidth) / width;
    long double byHeight = static_cast<long double>(boxHeight) / height;
    long double scale = byHeight > byWidth ? byWidth : byHeight;
    long double scaledWidth = width * scale, scaledHeight = height * scale;
    // A sliver too thin for the box keeps one pixel instead of vanishing.
    PictureSize size;
    size.width = scaledWidth >= 1 ? static_cast<int>(scaledWidth) : 1;
    size.height = scaledHeight >= 1 ? static_cast<int>(scaledHeight) : 1;
    return size;
}
