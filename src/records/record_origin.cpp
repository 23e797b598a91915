/*
 * Stamps a record's content with its origin, replacing values already held under the same two
 * keys.
 */
#include "records/record_origin.h"

#include "platform/user_name.h"
#include "util/software_version.h"

QJsonObject WithOrigin(QJsonObject content) {
    content.insert(QStringLiteral("program"), GetSoftwareVersion());
    content.insert(QStringLiteral("computer_user"), LoggedOnUserName());
    return content;
}
