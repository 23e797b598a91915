// The meter records from the command line: list, show, compare, export and check them.
#include "cli/ctl_command.h"
#include "platform/settings_store.h"
#include "records/record_keeper.h"
#include "records/records_store.h"
#include "records/verification_due.h"
#include "util/time_stamp.h"
#include "verify/zero_log_import.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Optional for list, where leaving it out gives an empty serial, and required by export.
const QCommandLineOption kSerial(QStringLiteral("serial"), QStringLiteral("Only this meter's records."),
                                 QStringLiteral("serial number"));
// The value stays text until Due parses it, the default included.
const QCommandLineOption
    kWithin(QStringLiteral("within"),
            QStringLiteral("records due: the meters due within this many days (default 30)."),
            QStringLiteral("days"), QStringLiteral("30"));
// Read by Export alone, which also refuses other words; the parser itself takes any text.
const QCommandLineOption kFormat(QStringLiteral("format"), QStringLiteral("csv or json (default json)."),
                                 QStringLiteral("format"), QStringLiteral("json"));

// The store the program uses, opened, with the records that waited for it sent first; the reason when it
// cannot be.
CtlExit OpenStore(CtlCall& call, RecordsStore& store) {
    // The setting is read once and used for both steps below, so the waiting records and the
    // command go by the same address.
    const QString settingUrl =
        call.session().settings().value(kRecordsSection, kRecordsAddressKey, QString());
    RecordKeeper waiting;
    UseChosenStore(waiting, settingUrl, kProgramName);
    // A failure to send is a warning and no more: the store may still open, and the command can
    // then work with the records it holds.
    if (!waiting.sendWaiting(true))
        call.output.warning(QStringLiteral("%1 (%2)").arg(waiting.statusText(), waiting.problem()));
    QString error;
    // Either step can fail and both leave their reason in error: the location when it is empty,
    // the opening by what it returns. The one check below therefore covers both.
    const std::optional<RecordsLocation> location = ChosenRecordsLocation(settingUrl, kProgramName, &error);
    if (location)
        error = store.open(*location);
    if (!error.isEmpty()) {
        call.output.error(error);
        return CtlExit::FileFailed;
    }
    return CtlExit::Ok;
}

// One line a record: its id, time, meter, kind and what it says in brief.
QString RecordLine(const MeterRecord& record) {
    // The brief is the first of these that the content has: its verdict, its result, or its
    // parameter number, such as "parameter 29". A record with none of them gets an empty brief.
    const QJsonObject content = record.content();
    QString brief = content.value(QStringLiteral("verdict")).toString();
    if (brief.isEmpty())
        brief = content.value(QStringLiteral("result")).toString();
    if (brief.isEmpty() && content.contains(QStringLiteral("parameter")))
        brief = QStringLiteral("parameter %1").arg(content.value(QStringLiteral("parameter")).toInt());
    // The four texts go in with a single arg call, so a "%1" inside a serial or verdict is not
    // taken for a placeholder.
    return QStringLiteral("%1  %2  %3  %4  %5")
        .arg(record.id, 6)
        .arg(IsoTimeStamp(record.localTime()), record.serial, record.kind, brief)
        .trimmed();
}

// Takes whole decimal numbers above zero: "42" passes, while "0", "-3", "4x" and a number too
// large for 64 bits are refused. It reports the usage error itself, so callers need not print
// another.
std::optional<qint64> RecordId(CtlCall& call, const QString& text) {
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id <= 0) {
        call.usage(QStringLiteral("'%1' is not a record number").arg(text));
        return std::nullopt;
    }
    return id;
}

// The record a number given on the command line names; without one, failed says why: a usage error for
// text that is no record number, a file failure for a record the store could not give.
std::optional<MeterRecord> RecordNamed(CtlCall& call, RecordsStore& store, const QString& text,
                                       CtlExit& failed) {
    // On success failed is left as the caller set it; callers look at it just when the returned
    // record is empty.
    const std::optional<qint64> id = RecordId(call, text);
    if (!id) {
        failed = CtlExit::Usage;
        return std::nullopt;
    }
    QString error;
    // The store's own reason is passed on, whether the number is unknown or the read failed.
    std::optional<MeterRecord> record = store.record(*id, &error);
    if (!record) {
        call.output.error(error);
        failed = CtlExit::FileFailed;
    }
    return record;
}

// An empty list is no failure: nothing is printed and the exit code is Ok. An empty optional, by
// contrast, means the store could not be read.
CtlExit List(CtlCall& call, RecordsStore& store) {
    QString error;
    const auto found = store.records(call.parser.value(kSerial), &error);
    if (!found) {
        call.output.error(error);
        return CtlExit::FileFailed;
    }
    for (const MeterRecord& record : *found)
        call.output.result(RecordJson(record), RecordLine(record));
    return CtlExit::Ok;
}

CtlExit Show(CtlCall& call, RecordsStore& store) {
    // The action word is the first argument, so one record number makes two.
    if (call.arguments.size() != 2)
        return call.usage(QStringLiteral("records show takes one record number"));
    CtlExit failed = CtlExit::Ok;
    const std::optional<MeterRecord> record = RecordNamed(call, store, call.arguments[1], failed);
    if (!record)
        return failed;
    const QJsonObject object = RecordJson(*record);
    // The text form is the same JSON as the object, indented for reading, so neither form shows
    // more than the other.
    call.output.result(object, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
    return CtlExit::Ok;
}

// The content's values by their path ("parameters/029"), so two records compare field by field.
void Flatten(const QJsonValue& value, const QString& path, QMap<QString, QJsonValue>& into) {
    // Objects are opened level by level: {"parameters": {"029": 5}} gives "parameters/029" with 5.
    // An array is stored whole under its path, so a change to one element shows up as a change of
    // the entire array. An empty object leaves no entry.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // The slash is added just below the top level; without that test each path would begin
        // with one.
        for (auto it = object.begin(); it != object.end(); ++it)
            Flatten(it.value(), path.isEmpty() ? it.key() : path + u'/' + it.key(), into);
    } else {
        into.insert(path, value);
    }
}

// The text of one value for a difference line. Strings appear without quotes, and a field that is
// missing is told apart from one that holds null.
QString Shown(const QJsonValue& value) {
    if (value.isUndefined())
        return QStringLiteral("(none)");
    if (value.isString())
        return value.toString();
    // A JSON document can hold only an array or object at its top, so the value is wrapped in an
    // array and the brackets are cut off again: 12.5 becomes [12.5] and then 12.5.
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// Compares the contents of two records, not their ids, times or serials, which lie outside the
// content. The exit code works as in the usual diff tool: Ok for equal, nonzero for different.
CtlExit Diff(CtlCall& call, RecordsStore& store) {
    if (call.arguments.size() != 3)
        return call.usage(QStringLiteral("records diff takes two record numbers"));
    QList<MeterRecord> pair;
    // Skips the action word. Both records are fetched before anything is compared, and the first
    // that cannot be had ends the command.
    for (const QString& text : call.arguments.mid(1)) {
        CtlExit failed = CtlExit::Ok;
        const std::optional<MeterRecord> record = RecordNamed(call, store, text, failed);
        if (!record)
            return failed;
        pair << *record;
    }
    QMap<QString, QJsonValue> first;
    QMap<QString, QJsonValue> second;
    // Both contents become flat maps with the same kind of path, which makes the comparison below
    // a plain lookup.
    Flatten(pair[0].content(), QString(), first);
    Flatten(pair[1].content(), QString(), second);
    // The paths of both sides are joined so that a field in just one record is found too; a path
    // in both would otherwise be reported twice. Sorting makes the order independent of which
    // record was named first.
    QStringList paths = first.keys() + second.keys();
    paths.removeDuplicates();
    paths.sort();
    QJsonArray differences;
    QStringList lines;
    for (const QString& path : paths) {
        // Undefined marks a path the record does not have. It differs from null, so a missing
        // field against a null one still counts as a difference.
        const QJsonValue a = first.value(path, QJsonValue(QJsonValue::Undefined));
        const QJsonValue b = second.value(path, QJsonValue(QJsonValue::Undefined));
        if (a == b)
            continue;
        // A missing side is written as null, because inserting an undefined value into a JSON
        // object leaves the key out.
        differences.append(QJsonObject{{QStringLiteral("field"), path},
                                       {QStringLiteral("first"), a.isUndefined() ? QJsonValue() : a},
                                       {QStringLiteral("second"), b.isUndefined() ? QJsonValue() : b}});
        lines << QStringLiteral("%1: %2 -> %3").arg(path, Shown(a), Shown(b));
    }
    // The count ends the text even when it is "0 differences", so equal records do not give empty
    // output.
    lines << (differences.size() == 1 ? QStringLiteral("1 difference")
                                      : QStringLiteral("%1 differences").arg(differences.size()));
    call.output.result({{QStringLiteral("first"), pair[0].id},
                        {QStringLiteral("second"), pair[1].id},
                        {QStringLiteral("differences"), differences}},
                       lines.join(u'\n'));
    // MeterFailed serves here as the plain "no" answer, the exit 1 the help text promises for a
    // difference.
    return differences.isEmpty() ? CtlExit::Ok : CtlExit::MeterFailed;
}

// Wraps the text in quotes and doubles those inside it: 5" pipe becomes "5"" pipe". Commas and
// line breaks in the text then stay within their field.
QString CsvQuoted(const QString& text) {
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

// Writes the records of one meter as a single document, in contrast to List, which gives one
// result for each record.
CtlExit Export(CtlCall& call, RecordsStore& store) {
    const QString format = call.parser.value(kFormat);
    if (format != QLatin1String("csv") && format != QLatin1String("json"))
        return call.usage(QStringLiteral("--format takes csv or json"));
    // An empty serial would not name one meter; Due passes one when it wants the records of all
    // meters.
    if (!call.parser.isSet(kSerial))
        return call.usage(QStringLiteral("records export needs --serial"));
    QString error;
    const auto found = store.records(call.parser.value(kSerial), &error);
    if (!found) {
        call.output.error(error);
        return CtlExit::FileFailed;
    }
    // The whole array is built before it is printed, so the output is one valid JSON document, and
    // [] for a meter without records.
    if (format == QLatin1String("json")) {
        QJsonArray all;
        for (const MeterRecord& record : *found)
            all.append(RecordJson(record));
        // Printed as it stands instead of through result, since the export is itself the output
        // the user asked for.
        call.output.print(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Indented)));
        return CtlExit::Ok;
    }
    // The nine names must stay in the order of the nine fields joined below; a new column has to
    // be added in both places. Lines end in CR LF, the header included.
    QString text = QStringLiteral("id,serial,seq,kind,time,link,content,previous_hash,hash\r\n");
    for (const MeterRecord& record : *found)
        text += QStringList{QString::number(record.id),
                            CsvQuoted(record.serial),
                            QString::number(record.seq),
                            record.kind,
                            IsoTimeStamp(record.localTime()),
                            record.linkUid,
                            CsvQuoted(record.contentText),
                            record.previousHash,
                            record.hash}
                    .join(u',') +
                QStringLiteral("\r\n");
    call.output.print(text);
    return CtlExit::Ok;
}

// Three outcomes are kept apart: an error of the store is FileFailed, a record that does not match
// is MeterFailed, and Ok means no mismatch was found.
CtlExit Verify(CtlCall& call, RecordsStore& store) {
    const ChainCheck check = store.verify(
        [&call](qint64 checked) { call.output.progress(QStringLiteral("%1 records checked").arg(checked)); });
    // Tested before the mismatch, so a check that could not be carried out is not reported as
    // whole chains.
    if (!check.error.isEmpty()) {
        call.output.error(check.error);
        return CtlExit::FileFailed;
    }
    // Shared by both results below; "whole" is false exactly when "first_mismatch" is added.
    QJsonObject object{{QStringLiteral("records"), check.checked},
                       {QStringLiteral("meters"), check.meters},
                       {QStringLiteral("whole"), !check.firstBreak.has_value()}};
    // The check carries the first mismatch and no later ones, so the output does not tell how many
    // records are affected.
    if (const auto& broken = check.firstBreak) {
        object.insert(QStringLiteral("first_mismatch"),
                      QJsonObject{{QStringLiteral("id"), broken->id},
                                  {QStringLiteral("serial"), broken->serial},
                                  {QStringLiteral("seq"), broken->seq},
                                  {QStringLiteral("why"), broken->why}});
        call.output.result(object, QStringLiteral("Record %1 (meter %2, #%3) does not match: %4.")
                                       .arg(broken->id)
                                       .arg(broken->serial)
                                       .arg(broken->seq)
                                       .arg(broken->why));
        return CtlExit::MeterFailed;
    }
    call.output.result(object, QStringLiteral("%1 records of %2 meters checked: every chain is whole.")
                                   .arg(check.checked)
                                   .arg(check.meters));
    return CtlExit::Ok;
}

// Every meter whose zero verification falls due within the days asked, the most urgent first; exit 1 when
// one is overdue, so a daily job can say so.
CtlExit Due(CtlCall& call, RecordsStore& store) {
    bool ok = false;
    // The default "30" is parsed here as well. 0 is allowed and leaves the meters due today or
    // earlier, besides those never verified.
    const int within = call.parser.value(kWithin).toInt(&ok);
    if (!ok || within < 0)
        return call.usage(QStringLiteral("--within takes a number of days"));
    // An interval of 0 or less turns the reminder off. That gives a warning with exit Ok, so a
    // daily job does not raise an alarm over it.
    const int interval = VerificationIntervalDays(call.session().settings());
    if (interval <= 0) {
        call.output.warning(
            QStringLiteral("the reminder of verifications is off (%1 is 0)").arg(kVerificationIntervalKey));
        return CtlExit::Ok;
    }
    QString error;
    // No serial is passed, since the due dates are worked out over the records of all meters.
    const auto found = store.records(QString(), &error);
    if (!found) {
        call.output.error(error);
        return CtlExit::FileFailed;
    }
    // Today comes from the session's clock, the same source the other commands take their time
    // from.
    QList<VerificationDue> due = DueOfEvery(*found, interval, call.session().clock().now().date());
    // With 30 days, a meter with 30 days left stays and one with 31 goes. A meter never verified
    // has no due date to compare, so it stays whatever the window is.
    due.removeIf([within](const VerificationDue& d) { return !d.never() && d.daysLeft > within; });
    // Meters with a date come first, fewest days left at the top, and the never verified after
    // them: 12, never, -3 becomes -3, 12, never. Two never verified meters compare as equal and
    // keep their order, which the stable sort guarantees.
    std::stable_sort(due.begin(), due.end(), [](const VerificationDue& a, const VerificationDue& b) {
        return !a.never() && (b.never() || a.daysLeft < b.daysLeft);
    });
    bool overdue = false;
    for (const VerificationDue& d : due) {
        // One overdue meter in the list is enough to decide the exit code.
        overdue = overdue || d.overdue();
        QJsonObject object{{QStringLiteral("serial"), d.serial}, {QStringLiteral("overdue"), d.overdue()}};
        // A meter never verified has no dates, so its object lacks "last" and "due" instead of
        // holding empty ones.
        if (!d.never())
            object.insert(QStringLiteral("last"), d.last.toString(Qt::ISODate));
        if (!d.never())
            object.insert(QStringLiteral("due"), d.due.toString(Qt::ISODate));
        call.output.result(object, QStringLiteral("%1  %2").arg(d.serial, DueText(d)));
    }
    return overdue ? CtlExit::MeterFailed : CtlExit::Ok;
}

// Reads a log into the store already opened by RunRecords. Lines that cannot be used do not fail
// the import; they are warned about and counted in the result.
CtlExit ImportLog(CtlCall& call, RecordsStore& store) {
    if (call.arguments.size() != 2)
        return call.usage(QStringLiteral("records import-log takes the verification log"));
    // Made absolute so that the messages and the result name the file independently of the current
    // folder.
    const QString path = QFileInfo(call.arguments[1]).absoluteFilePath();
    if (call.refusesFolder(path))
        return CtlExit::FileFailed;
    const ZeroLogImport import = ImportZeroLog(path, store);
    // The skipped lines are reported before the error check, so they are seen even when the import
    // then fails.
    for (const QString& line : import.skipped)
        call.output.warning(
            QStringLiteral("%1 of %2 is no record of a run; it was left out").arg(line, path));
    if (!import.ok()) {
        call.output.error(import.error);
        return CtlExit::FileFailed;
    }
    // Runs added and runs already present are counted apart, so importing the same log again can
    // be told from a log without runs.
    call.output.result(
        {{QStringLiteral("file"), path},
         {QStringLiteral("added"), import.added},
         {QStringLiteral("present"), import.present},
         {QStringLiteral("skipped"), static_cast<int>(import.skipped.size())}},
        QStringLiteral("%1 runs added, %2 already in the records").arg(import.added).arg(import.present));
    return CtlExit::Ok;
}

// Checks the action word and the argument count, opens the store and hands it to the action. The
// actions therefore need not open it or handle a failure to do so.
CtlExit RunRecords(CtlCall& call) {
    // Without arguments this is an empty string, which is no key of the table and so leads to the
    // usage message.
    const QString action = call.arguments.value(0);
    using Action = CtlExit (*)(CtlCall&, RecordsStore&);
    // A new action needs its entry here, its name in the usage message and help text, and a place
    // in withArguments when it takes more than its own name.
    const QMap<QString, Action> actions{
        {QStringLiteral("list"), List},     {QStringLiteral("show"), Show},
        {QStringLiteral("diff"), Diff},     {QStringLiteral("export"), Export},
        {QStringLiteral("verify"), Verify}, {QStringLiteral("import-log"), ImportLog},
        {QStringLiteral("due"), Due}};
    if (!actions.contains(action))
        return call.usage(
            QStringLiteral("records takes list, show, diff, export, verify, import-log or due"));
    const QStringList withArguments{QStringLiteral("show"), QStringLiteral("diff"),
                                    QStringLiteral("import-log")};
    // The actions in the list check their own argument counts; the rest may have nothing but the
    // action word.
    if (!withArguments.contains(action) && call.arguments.size() != 1)
        return call.usage(QStringLiteral("records %1 takes no further arguments").arg(action));
    // Opened after the checks above, because opening also sends waiting records, which a mistyped
    // action should not set off. The store is local, so it lasts just as long as the action.
    RecordsStore store;
    if (const CtlExit opened = OpenStore(call, store); opened != CtlExit::Ok)
        return opened;
    return actions.value(action)(call, store);
}

} // namespace

// One command covers all the actions, so the parser accepts each of the three options with any
// action; an action ignores those it does not read.
QList<CtlCommand> RecordsCommands() {
    return {CtlCommand{
        QStringLiteral("records"),
        QStringLiteral("List, show, compare, export and check the meters' records."),
        QStringLiteral("list|show ID|diff ID1 ID2|export|verify|import-log FILE|due"),
        QStringLiteral(
            "Every verification, certificate, configuration as found and as left, write, backup and "
            "restore is recorded per meter, each record chained to the meter's record before it by "
            "its SHA-256. The records are in an SQLite file in the user's data folder, or on the "
            "PostgreSQL server that Q7300_RECORDS_URL or the settings name (postgresql://user@host/"
            "database; the password from ~/.pgpass or PGPASSWORD).\n"
            "  list [--serial S]       the records, oldest first\n"
            "  show ID                 one record whole\n"
            "  diff ID1 ID2            what differs between two records (exit 1 when anything does)\n"
            "  export --serial S [--format csv|json]   one meter's records\n"
            "  verify                  walks every chain; exit 1 and the first record that does not "
            "match when one was changed or removed\n"
            "  import-log FILE         reads a zero verification log's earlier runs into the records (a run "
            "already there is not added again)\n"
            "  due [--within DAYS]     the meters whose zero verification falls due within the days "
            "(30 by default), from the last completed one and the interval the settings give (Records, "
            "\"Verification interval days\", 365 by default); exit 1 when one is overdue"),
        {kSerial, kFormat, kWithin},
        RunRecords}};
}
