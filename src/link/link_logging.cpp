/*
 * Defines the link's log category; info messages are off by default.
 */
#include "link/link_logging.h"

Q_LOGGING_CATEGORY(lcLink, "q7300.link", QtWarningMsg)
