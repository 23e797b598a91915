/*
 * Defines the office's log category, with warnings and above shown by default.
 */
#include "office/office_logging.h"

Q_LOGGING_CATEGORY(lcOffice, "q7300.office", QtWarningMsg)
