#pragma once

// Makes the C library read the local time zone once for the run. Without TZ it looks at /etc/localtime
// again for every local time it gives, and the link takes one for each line it logs: at link speed that
// is a few percent of every transaction. A TZ the user has set is left as it is; a time-zone change while
// the program runs then shows from its next start.
void PinLocalTimeZone();
