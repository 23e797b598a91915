#pragma once

#include "catalogue/param_catalogue.h"

struct ServiceLists {
    static constexpr int kParamSlots = 101;
    static constexpr int kVariableSlots = 31;
    std::array<ParamDef, kParamSlots> ServiceParamList;
    std::array<DisplayRowDef, kVariableSlots> ServiceVariableRows;
};

// The service window's own lists, built afresh each time it loads; the shared catalogue is not touched.
ServiceLists BuildServiceLists();
