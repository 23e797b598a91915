#pragma once

#include "records/meter_record.h"
#include "verify/zero_certificate.h"
#include "verify/zero_verification.h"

#include <QString>

struct MeterIdentity;

// The zero verification in the meter's records. A logged run's record takes its uid from its log line, so
// the certificate made from that line names it, and reading the same log into the records again adds
// nothing.

// The verdict as records and scripts name it: "pass", "warning", "fail", "sensor failure", "no drift read",
// "no response", "aborted".
QString ZeroVerdictName(ZeroVerdict verdict);

// The uid of the record of a log line (as the log holds it, with or without the drift's "%").
QString ZeroLogLineUid(const QString& line);

// The record of a run: a completed run with its verdict and measured values, an aborted one as aborted
// and with no verdict. Nothing for a run ended by the program's own end, or one whose meter never gave its
// serial number.
std::optional<NewRecord> ZeroRunRecord(const ZeroRunResult& run, const MeterIdentity& identity,
                                       const QDateTime& at, const QString& logPath);

// The record of a certificate written as a PDF: its path and SHA-256, linked to the verification of the
// log line it shows. Nothing when no PDF was written or it cannot be read.
std::optional<NewRecord> ZeroCertificateRecord(const ZeroCertificateResult& certificate, const QDateTime& at);
