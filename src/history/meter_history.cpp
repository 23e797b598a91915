/*
 * Derives what the history window and the exports show from plain lists of records, keeping no
 * state between calls. Most details come from each record's JSON content, where a missing key
 * reads as empty or zero unless a default is given. DriftPoints feeds DriftReachesLimit, whose
 * date DriftOutlookText puts into words; ConfigurationRecords feeds LatestVisit, whose ids name
 * two records that CompareConfigurations can set side by side. Lists are expected oldest first:
 * only DriftPoints sorts by time itself.
 */
#include "history/meter_history.h"

#include "catalogue/param_catalogue.h"
#include "link/meter_units.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

const QString kNotRead = QStringLiteral("(not read)");

// The gate for verdicts and drift: a verification with another result still counts as a record and
// an event, but adds no verdict, date or drift point.
bool CompletedVerification(const MeterRecord& record) {
    return record.kind == RecordKind::Verification &&
           record.content().value(QStringLiteral("result")).toString() == QLatin1String("completed");
}

bool Configuration(const MeterRecord& record) {
    return record.kind == RecordKind::ConfigurationFound || record.kind == RecordKind::ConfigurationLeft;
}

// A missing key, or a value that is not a JSON string, gives an empty text, so callers test for
// empty instead of for presence.
QString Text(const QJsonObject& content, const char* key) {
    return content.value(QLatin1String(key)).toString().trimmed();
}

// The unit a parameter's value is in, as the configuration's own unit codes give it.
QString UnitIn(const ParamDef& param, const QJsonObject& parameters, const UnitNameTables& units) {
    // Codes are stored as text and may carry decimals, so "3.0" gives 3. A missing or unreadable
    // code gives -1, which pick turns into an empty unit.
    const auto code = [&parameters](const char* number) {
        bool ok = false;
        const int value = qRound(parameters.value(QLatin1String(number)).toString().toDouble(&ok));
        return ok ? value : -1;
    };
    // The bounds check matters because the index comes from record content, which may hold a code
    // the tables do not have.
    const auto pick = [](const auto& names, int index) {
        return index >= 0 && index < int(names.size()) ? names[size_t(index)] : QString();
    };
    // One flow unit code settles four kinds: total, velocity and pipe size names sit in the same
    // row as the flow name. Temperature and pressure have codes of their own, used directly as the
    // index.
    const int flowRow = FlowUnitCodeToIndex(code("022"));
    switch (param.UnitKind) {
    case UnitKinds::Flow:
        return pick(units.FlowUnitNames, flowRow);
    case UnitKinds::Total:
        return pick(units.TotalUnitNames, flowRow);
    case UnitKinds::Velocity:
        return pick(units.VelocityUnitNames, flowRow);
    case UnitKinds::PipeSize:
        return pick(units.PipeSizeUnitNames, flowRow);
    case UnitKinds::Temperature:
        return pick(units.TempUnitNames, code("038"));
    case UnitKinds::Pressure:
        return pick(units.PressureUnitNames, code("036"));
    case UnitKinds::FixedText:
        return param.UnitText;
    default:
        return QString();
    }
}

} // namespace

QList<MeterSummary> SummariseMeters(const QList<MeterRecord>& records) {
    // The map is keyed by serial, so a meter's entry appears at its first record and the result
    // comes out sorted by serial.
    QMap<QString, MeterSummary> meters;
    for (const MeterRecord& record : records) {
        MeterSummary& meter = meters[record.serial];
        meter.serial = record.serial;
        ++meter.records;
        if (record.kind != RecordKind::Verification)
            continue;
        const QJsonObject content = record.content();
        const QDateTime at = record.localTime();
        // A later verification overwrites the model and the tag, but one that lacks them does not
        // erase what is known. The list order decides here, not the time, and the verification
        // need not be completed.
        if (!Text(content, "model").isEmpty())
            meter.model = Text(content, "model");
        if (!Text(content, "tag").isEmpty())
            meter.tag = Text(content, "tag");
        // Here the time decides, whatever the list order. With equal times the record further down
        // the list wins, so date and verdict stay from the same record.
        if (CompletedVerification(record) &&
            (!meter.lastVerification.isValid() || at >= meter.lastVerification)) {
            meter.lastVerification = at;
            meter.verdict = Text(content, "verdict");
        }
    }
    return meters.values();
}

bool SummaryMatches(const MeterSummary& meter, const QString& text) {
    // Trimmed first, so a search of only spaces matches every meter.
    const QString wanted = text.trimmed();
    return wanted.isEmpty() || meter.serial.contains(wanted, Qt::CaseInsensitive) ||
           meter.model.contains(wanted, Qt::CaseInsensitive) ||
           meter.tag.contains(wanted, Qt::CaseInsensitive);
}

QString RecordKindName(const QString& kind) {
    static const QMap<QString, QString> names{
        {RecordKind::Verification, QStringLiteral("Verification")},
        {RecordKind::Certificate, QStringLiteral("Certificate")},
        {RecordKind::ConfigurationFound, QStringLiteral("Configuration as found")},
        {RecordKind::ConfigurationLeft, QStringLiteral("Configuration as left")},
        {RecordKind::Write, QStringLiteral("Write")},
        {RecordKind::Backup, QStringLiteral("Backup")},
        {RecordKind::Restore, QStringLiteral("Restore")}};
    // A kind without a name here is shown under its stored text instead of a blank.
    return names.value(kind, kind);
}

HistoryEvent DescribeRecord(const MeterRecord& record) {
    const QJsonObject content = record.content();
    HistoryEvent event{record.id, record.localTime(), RecordKindName(record.kind), QString(),
                       Text(content, "performed_by")};
    if (event.who.isEmpty())
        event.who = Text(content, "computer_user");
    if (record.kind == RecordKind::Verification) {
        // A completed one reads like "pass, drift 0.12 % (limit 0.50)" for a drift of 0.123 and a
        // limit of 0.5; any other shows just its result text.
        event.what = CompletedVerification(record)
                         ? QStringLiteral("%1, drift %2 % (limit %3)")
                               .arg(Text(content, "verdict"))
                               .arg(content.value(QStringLiteral("drift")).toDouble(), 0, 'f', 2)
                               .arg(content.value(QStringLiteral("limit")).toDouble(), 0, 'f', 2)
                         : Text(content, "result");
    } else if (record.kind == RecordKind::Write) {
        // Built up piece by piece, for example "parameter 29: 1.0 -> 1.5, not held, not answered".
        event.what = QStringLiteral("parameter %1: %2 -> %3")
                         .arg(content.value(QStringLiteral("parameter")).toInt())
                         .arg(Text(content, "before"), Text(content, "sent"));
        // Three cases: held, not held, and no such key, where the line claims neither.
        if (content.contains(QStringLiteral("held")))
            event.what += content.value(QStringLiteral("held")).toBool() ? QStringLiteral(", held")
                                                                         : QStringLiteral(", not held");
        // Mentioned only when the record says false; a record without the key stays silent.
        if (content.contains(QStringLiteral("answered")) &&
            !content.value(QStringLiteral("answered")).toBool())
            event.what += QStringLiteral(", not answered");
        if (!Text(content, "from").isEmpty())
            event.what += QStringLiteral(" (%1)").arg(Text(content, "from"));
    } else if (Configuration(record)) {
        // Parameters that could not be read are listed apart from those with a value, so the two
        // counts do not overlap in the text: "120 parameters, 3 not read".
        const int unread = content.value(QStringLiteral("unread")).toArray().size();
        event.what = QStringLiteral("%1 parameters")
                         .arg(content.value(QStringLiteral("parameters")).toObject().size());
        if (unread > 0)
            event.what += QStringLiteral(", %1 not read").arg(unread);
    } else if (record.kind == RecordKind::Certificate) {
        event.what = Text(content, "pdf");
    } else {
        event.what = QStringLiteral("%1: %2").arg(Text(content, "result"), Text(content, "file"));
    }
    return event;
}

QList<DriftPoint> DriftPoints(const QList<MeterRecord>& records) {
    QList<DriftPoint> points;
    for (const MeterRecord& record : records) {
        if (!CompletedVerification(record))
            continue;
        const QJsonObject content = record.content();
        // A record without this flag counts as read. An explicit false drops the point, so that a
        // value that was never measured does not enter the plot or the trend.
        if (!content.value(QStringLiteral("drift_read")).toBool(true))
            continue;
        points << DriftPoint{record.id, record.localTime(), content.value(QStringLiteral("drift")).toDouble(),
                             content.value(QStringLiteral("limit")).toDouble(), Text(content, "verdict")};
    }
    // DriftReachesLimit and the plot take the first and last points as the earliest and latest.
    // The stable sort keeps the list order for points of the same time.
    std::stable_sort(points.begin(), points.end(),
                     [](const DriftPoint& a, const DriftPoint& b) { return a.at < b.at; });
    return points;
}

// Fits a straight line and solves it for the limit. Sizes 0.25, 0.5 and 0.75 on days 0, 8 and 16
// give a slope of 1/32 a day and an intercept of 0.25; a limit of 1.0 is then reached on day 24,
// eight days after the last point.
std::optional<QDate> DriftReachesLimit(const QList<DriftPoint>& points) {
    constexpr qsizetype kLatest = 5;
    if (points.size() < 3)
        return std::nullopt;
    // Only the latest points count, so an old trend does not hide a new one. Days are measured
    // from the first of these, which keeps the sums small.
    const QList<DriftPoint> latest = points.mid(std::max<qsizetype>(0, points.size() - kLatest));
    const QDateTime origin = latest.first().at;
    // Least squares through (days, size of the drift).
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const DriftPoint& p : latest) {
        const double x = double(origin.secsTo(p.at)) / 86400.0;
        // The size is used because the limit holds on both sides of zero: a drift from -0.2 to
        // -0.4 is growth.
        const double y = std::fabs(p.drift);
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double spread = n * sxx - sx * sx;
    // Zero when the points all share one time; no line can be drawn then and the slope would
    // divide by zero.
    if (spread <= 0)
        return std::nullopt;
    const double slope = (n * sxy - sx * sy) / spread;
    const double limit = latest.last().limit;
    // A level or shrinking drift never reaches the limit, and a limit of zero or less gives
    // nothing to head for.
    if (slope <= 0 || limit <= 0)
        return std::nullopt;
    const double intercept = (sy - slope * sx) / n;
    const double day = (limit - intercept) / slope;
    const double lastDay = double(origin.secsTo(latest.last().at)) / 86400.0;
    // Already at the limit: the verdicts say so; a date far off says nothing useful.
    if (day <= lastDay || day - lastDay > 20 * 365.0)
        return std::nullopt;
    // Part of a day rounds up, so the date named is not before the crossing: day 24.1 becomes day
    // 25.
    return origin.date().addDays(qint64(std::ceil(day)));
}

QString DriftOutlookText(const QList<DriftPoint>& points) {
    const std::optional<QDate> reaches = DriftReachesLimit(points);
    if (!reaches)
        return QString();
    // The C locale gives an English month name to match the English sentence, whatever the user's
    // locale.
    return QStringLiteral("The drift grows: at this rate it reaches the limit around ") +
           QLocale::c().toString(*reaches, QStringLiteral("d MMMM yyyy"));
}

// Keeps the order of the input, which LatestVisit relies on to find the latest.
QList<MeterRecord> ConfigurationRecords(const QList<MeterRecord>& records) {
    QList<MeterRecord> found;
    for (const MeterRecord& record : records)
        if (Configuration(record))
            found << record;
    return found;
}

std::optional<std::pair<qint64, qint64>> LatestVisit(const QList<MeterRecord>& records) {
    const QList<MeterRecord> configurations = ConfigurationRecords(records);
    // Searches from the newest back. An as-left record that names no as-found, or one not in the
    // list, is passed over, so an older complete pair comes before the fallback below.
    for (auto left = configurations.crbegin(); left != configurations.crend(); ++left) {
        if (left->kind != RecordKind::ConfigurationLeft || left->linkUid.isEmpty())
            continue;
        for (const MeterRecord& found : configurations)
            if (found.uid == left->linkUid)
                return std::make_pair(found.id, left->id);
    }
    if (configurations.size() < 2)
        return std::nullopt;
    // With no linked pair the last two are taken whatever their kinds, the older one first.
    return std::make_pair(configurations[configurations.size() - 2].id, configurations.last().id);
}

QList<ConfigurationDifference> CompareConfigurations(const MeterRecord& first, const MeterRecord& second) {
    Catalogue catalogue;
    BuildCatalogue(catalogue, QString());
    const QJsonObject a = first.content().value(QStringLiteral("parameters")).toObject();
    const QJsonObject b = second.content().value(QStringLiteral("parameters")).toObject();
    // The union of both sets of keys, so a parameter that only one side holds is compared too.
    QStringList numbers = a.keys() + b.keys();
    numbers.removeDuplicates();
    // Sorted by value, so "9" comes before "010". Keys of equal value, such as "029" and "29",
    // fall back to text order, which keeps the result fixed.
    std::sort(numbers.begin(), numbers.end(), [](const QString& x, const QString& y) {
        return x.toInt() != y.toInt() ? x.toInt() < y.toInt() : x < y;
    });
    QList<ConfigurationDifference> differences;
    for (const QString& number : numbers) {
        // Values are compared as text: "1.0" and "1.00" count as a difference. The placeholder
        // makes a parameter read on one side only differ as well.
        const QString one = a.contains(number) ? a.value(number).toString() : kNotRead;
        const QString other = b.contains(number) ? b.value(number).toString() : kNotRead;
        if (one == other)
            continue;
        ConfigurationDifference difference{number, QString(), QString(), one, other};
        bool ok = false;
        // A key that is no number, or one the catalogue does not know, is still reported, with
        // name and unit left empty.
        if (const ParamDef* param = catalogue.param(number.toInt(&ok)); ok && param) {
            difference.name = param->Name;
            difference.unit = UnitIn(*param, a, catalogue.units);
        }
        differences << difference;
    }
    return differences;
}

// Expects a configuration record: anything other than as found is labelled as left.
QString ConfigurationLabel(const MeterRecord& record) {
    return QStringLiteral("%1  %2").arg(QLocale().toString(record.localTime(), QLocale::ShortFormat),
                                        record.kind == RecordKind::ConfigurationFound
                                            ? QStringLiteral("as found")
                                            : QStringLiteral("as left"));
}
