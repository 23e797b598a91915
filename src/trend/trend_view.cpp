/*
 * Resizes an in-memory trend's row of points.
 */
#include "trend/trend_view.h"

#include <algorithm>

void TrendBuffer::setPointCount(int count) {
    count = std::max(count, 0);
    values_.resize(static_cast<std::size_t>(count), kNoSample);
    // Growing from empty lifts cursor 0 to 1.
    cursor_ = count == 0 ? 0 : std::clamp(cursor_, 1, count);
}
