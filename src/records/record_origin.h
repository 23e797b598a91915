#pragma once

#include <QJsonObject>

// Who made a record and with what: the program's version and the computer's login name, added to every
// record's content.
QJsonObject WithOrigin(QJsonObject content);
