#pragma once

// The meter's serial bus interface: which bus types its hardware carries and what each bus takes.

#include <map>
#include <string>

namespace sim {

// Whether the meter turns down a write of value to parameter number because its bus hardware or its
// current bus type does not support it (the write is echoed, but the setting keeps its value). Parameters
// that are not bus settings are never refused here.
bool busWriteRefused(const std::map<int, std::string>& store, int number, const std::string& value);

} // namespace sim
