#pragma once

#include <QLoggingCategory>

// The office started, stopped, lost and started again. Off unless asked for (the loss is a warning), e.g.
// with QT_LOGGING_RULES="q7300.office=true", for when a certificate or a workbook fails in the field.
Q_DECLARE_LOGGING_CATEGORY(lcOffice)
