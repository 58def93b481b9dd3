#pragma once
// The about window's logos, loaded from the resources folder on first use and
// held for the rest of the run; a logo that cannot be loaded gives a null
// image, and the next call tries again.
#include <QImage>

namespace AboutPictures {
QImage LogoFendrix300(); // the product logo
QImage Mervalo();        // the maker's logo
} // namespace AboutPictures
