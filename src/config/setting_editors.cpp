/*
 * Carries a typed answer through to the new content of its box: the text is judged, the value is
 * sent as an "S" command, and what the meter then reports is turned into screen changes. The
 * general path takes its wording, parameter and read-back from a list derived once from the
 * setting rows. Pipe size, password and gas percentages have procedures of their own, because
 * their number form, their display or the check that follows differs. A write always comes before
 * the read that verifies it, and a mismatch becomes a notice beside the value shown.
 */
#include "config/setting_editors.h"

#include "config/config_backup.h"
#include "config/config_meter.h"
#include "config/gas_selection.h"
#include "context/meter_session.h"
#include "link/meter_units.h"
#include "link/param_reads.h"
#include "link/reply_fields.h"
#include "util/leading_number.h"
#include "util/number_format.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// No fixed unit text is handed over, so the name comes from the kind and the current units alone;
// a kind without a unit gives an empty string.
QString UnitName(const CurrentUnits& units, qint32 unitKind) {
    return ParamUnitOf(unitKind, QString(), units).value_or(QString());
}

// A number leads the text: digits, after a sign and a decimal separator of either form when there are.
bool StartsWithNumber(const QString& text, const QLocale& locale) {
    // The locale's separator is escaped because a plain "." would match any character. Under a
    // decimal comma "-,5" and "12 kg" pass, while "kg 12" and a lone "-" do not.
    const QRegularExpression number(
        QStringLiteral("^[+-]?(?:\\.|%1)?\\d").arg(QRegularExpression::escape(locale.decimalPoint())));
    return number.match(text).hasMatch();
}

} // namespace

const QList<SettingEditor>& SettingEditors() {
    // Built on the first call and not changed afterwards, so the pointers FindSettingEditor
    // returns stay valid until the program ends.
    static const QList<SettingEditor> editors = [] {
        QList<SettingEditor> made;
        for (const SettingRow& row : SettingRows()) {
            // The test is for a null prompt, not an empty one: a row with "" as its prompt would
            // still get an editor.
            if (!row.prompt)
                continue;
            // The values are matched to SettingEditor's fields by position, so a field added or
            // moved there must be added or moved here as well.
            made << SettingEditor{row.name(),
                                  QString::fromLatin1(row.prompt),
                                  QString::fromLatin1(row.title),
                                  row.parameter,
                                  QString::fromLatin1(row.readBack),
                                  row.readBackLength,
                                  row.shows,
                                  row.unitKind,
                                  row.then};
        }
        return made;
    }();
    return editors;
}

QString SettingUnitOf(int parameter, const CurrentUnits& units) {
    for (const SettingEditor& editor : SettingEditors())
        if (editor.parameter == parameter)
            return UnitName(units, editor.unitKind);
    return {};
}

const SettingEditor* FindSettingEditor(const QString& box) {
    for (const SettingEditor& editor : SettingEditors())
        if (editor.box == box)
            return &editor;
    return nullptr;
}

TypedAnswer ReadTypedAnswer(const QString& typed, const QLocale& locale) {
    // Only a text with no characters at all counts as cancelled; one made of blanks is judged by
    // the steps below.
    if (typed.isEmpty())
        return {};
    // The whole text is tried first, so that a number in the user's regional form is not cut short
    // by the leading-number rule.
    if (const std::optional<double> whole = TypedNumber(typed, locale))
        return {TypedAnswer::Kind::Number, *whole};
    const QString text = typed.trimmed();
    if (!StartsWithNumber(text, locale))
        return {TypedAnswer::Kind::NotANumber, 0};
    QString leading = text;
    // The leading-number rule knows only the point; the user's decimal comma stands for it.
    if (locale.decimalPoint() == QStringLiteral(","))
        leading.replace(u',', u'.');
    // Under a decimal comma "12,5 kg" has become "12.5 kg" here and yields 12.5. The check above
    // has already turned away texts that do not begin with a number.
    const double value = LeadingNumber(leading);
    if (!std::isfinite(value))
        return {TypedAnswer::Kind::NotANumber, 0};
    return {TypedAnswer::Kind::Number, value};
}

QString NotANumberMessage(const QString& typed) {
    return QStringLiteral("\"%1\" is not a number. Nothing was sent to the meter.").arg(typed);
}

QString SettingWriteCommand(int parameter, double value) {
    // The command ends in a blank and a positive value brings its own sign blank, so 12.5 gives "S
    // 029  12.5" with two blanks, and -3 gives "S 029 -3" with one.
    return QStringLiteral("S %1 ").arg(parameter, 3, 10, QLatin1Char('0')) + SignedNumberText(value);
}

QString NotKeptMessage(double written, const QString& keptReply) {
    const QString sent = SignedNumberText(written).trimmed();
    if (keptReply.isEmpty())
        return QStringLiteral(
                   "The meter did not answer when asked what it keeps after %1 was sent: the value "
                   "shown may not be the meter's.")
            .arg(sent);
    return QStringLiteral("The meter did not keep %1: it holds %2.")
        .arg(sent, SignedNumberText(ReplyNumber(keptReply, 6)).trimmed());
}

namespace {

// The read-back reply of a write, with a notice when it does not stand for the value written.
QString ReadBack(const ConfigMeter& meter, const QString& command, double written, int length,
                 ScreenChanges& changes) {
    QString reply = meter.read(command);
    // The six characters before the value are added to the length: 10 keeps the first 16
    // characters of the reply, and a negative length keeps them all.
    if (!reply.isEmpty() && length >= 0)
        reply = reply.left(6 + length);
    // Emptiness is tested first, so silence is reported even where the number read from an empty
    // reply would happen to match the value written.
    if (reply.isEmpty() || !ReadBackMatches(written, ReplyNumber(reply, 6)))
        changes.tell(NotKeptMessage(written, reply));
    return reply;
}

} // namespace

ScreenChanges RunSettingEditor(const ConfigMeter& meter, const SettingEditor& editor, double value) {
    meter.write(SettingWriteCommand(editor.parameter, value));
    ScreenChanges changes;
    // Text_pu and Text_up take this way out: nothing is compared, so no notice can arise either.
    if (editor.readBack.isEmpty())
        return changes; // the refresh that follows shows what the meter holds
    // Runs before the Unchanged test, so a box that waits for the refresh, such as Text_maxfreq,
    // still reports a value that was not kept.
    const QString reply = ReadBack(meter, editor.readBack, value, editor.readLength, changes);
    if (editor.shows == EditorShows::Unchanged)
        return changes; // the box waits for the refresh that follows
    const double kept = ReplyNumber(reply, 6);
    const QString number = SignedNumberText(kept);
    const QString unit = UnitName(meter.reads.units(), editor.unitKind);
    // The captions are spelled out here because the editor does not carry the row's prefix, and
    // they can differ from it: the refresh writes "Pulse width =", this writes "Pls width=".
    switch (editor.shows) {
    case EditorShows::NumberAndUnit:
        changes.setText(editor.box, number + u' ' + unit);
        break;
    case EditorShows::Number:
        changes.setText(editor.box, number);
        break;
    case EditorShows::MaxFlow:
        changes.setText(editor.box, QStringLiteral("Max Flow=") + number + u' ' + unit);
        break;
    case EditorShows::PulseWidth:
        changes.setText(editor.box, QStringLiteral("Pls width=") + number + QStringLiteral(" Ms"));
        break;
    case EditorShows::Unchanged:
        break;
    }
    return changes;
}

QString PipeUnitWord(const CurrentUnits& units) {
    return units.PipeSizeUnitName == QLatin1String("In") ? QStringLiteral("in") : QStringLiteral("mm");
}

QString PipeSizePrompt(const CurrentUnits& units) {
    return QStringLiteral("Enter Pipe Id in ") + PipeUnitWord(units);
}

QString PipeSizeTypedText(const QString& typed, const CurrentUnits& units) {
    return typed + u' ' + PipeUnitWord(units);
}

QString PipeSizeCommand(double value) {
    // Fixed notation avoids an exponent, and no sign blank is added: 52.5 gives "S 032
    // 52.50000000".
    return QStringLiteral("S 032 ") + QString::number(value, 'f', 8);
}

QString RunPipeSizeEditor(const ConfigMeter& meter, double value, const QLocale& locale) {
    // The number shown comes from the reply to the write itself; no separate read is sent and
    // nothing is compared, so this path gives no notice.
    const QString echo = meter.write(PipeSizeCommand(value));
    return RegionalFixedText(ReplyNumber(echo, 6), 3, locale) + u' ' + PipeUnitWord(meter.reads.units());
}

QString RunPasswordEditor(const ConfigMeter& meter, const QString& password) {
    meter.write(QStringLiteral("S 042 ") + password);
    // The mask is as long as the text the meter returns from position 6, not as long as what was
    // typed; an empty text gives an empty box.
    return QString(ReplyText(meter.read(QStringLiteral("R 042")), 6).size(), u'*');
}

ScreenChanges RunGasPercentEditor(const ConfigMeter& meter, int index, double value, QStringList boxTexts) {
    // The first gas parameter depends on the firmware version, and the box index counts up from
    // it.
    const int parameter = GasMix::Base(meter.identity.FirmwareVersionNumber) + index;
    const QString number = QString::number(parameter);
    meter.write(QStringLiteral("S ") + number + u' ' + SignedNumberText(value));
    ScreenChanges changes;
    const QString kept =
        SignedNumberText(ReplyNumber(ReadBack(meter, QStringLiteral("R ") + number, value, -1, changes), 6));
    changes.setText(QStringLiteral("Text_mix_pct"), kept, index);
    // The list is this function's own copy. The kept value must go in before the check, which
    // would otherwise judge the mix by the old text; an index outside the list changes nothing.
    if (index >= 0 && index < boxTexts.size())
        boxTexts[index] = kept;
    // Adds its findings to the same changes, after the box's new text and a possible notice.
    CheckGasMix(meter, boxTexts, changes);
    return changes;
}
