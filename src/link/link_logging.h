#pragma once

#include <QLoggingCategory>

// Port opened, lost and reopened, and what a scan found. Off unless asked for, e.g. with
// QT_LOGGING_RULES="q7300.link=true", for when something goes wrong in the field.
Q_DECLARE_LOGGING_CATEGORY(lcLink)
