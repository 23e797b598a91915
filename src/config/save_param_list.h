#pragma once

#include <QString>

// The parameters a configuration backup saves, in the order the file holds them: comma-separated numbers
// of three digits, the units first so that a restore sets them before the values that depend on them.
QString BuildSaveParamList();
