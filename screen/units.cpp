/*
 * Keeps the single factor the design is drawn at, and computes the largest factor that fits 1024 x
 * 768 onto a screen.
 */
#include "screen/units.h"

#include <algorithm>

namespace screen {

namespace {
double factor = 1.0;
} // namespace

double scale() {
    return factor;
}

void setScale(double f) {
    factor = f > 0 ? f : 1.0;
}

double FitScale(const QSize& screenSize) {
    if (screenSize.isEmpty())
        return 1.0;
    return std::min(double(screenSize.width()) / DesignWidth,
                    double(screenSize.height()) / DesignHeight);
}

} // namespace screen
