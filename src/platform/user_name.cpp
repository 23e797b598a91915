/*
 * Looks up the effective user in the password database, falling back to USER.
 */
#include "platform/user_name.h"

#include <pwd.h>
#include <unistd.h>

QString LoggedOnUserName() {
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}
