#include "link/meter_units.h"

int FlowUnitCodeToIndex(int code) {
    if (code < 0 || code > 27)
        return -1;
    if (code <= 11)
        return code;
    if (code <= 14)
        return 0;
    return code - 3;
}

int FlowUnitIndexToCode(int row) {
    if (row < 0 || row > 24)
        return -1;
    return row <= 11 ? row : row + 3;
}
