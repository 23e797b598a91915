#pragma once

#include <QStringList>

// The statements that make the records schema, for each engine. The records table refuses UPDATE and
// DELETE (and, on PostgreSQL, TRUNCATE) by triggers, so not even a mistaken tool changes history.
QStringList RecordsSchemaStatements(bool postgres);
