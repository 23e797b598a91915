/*
 * Reads the gas setting from the meter and records how the gas controls have to look.
 * ReadGasSelection leads: it records the lock state, then the list position, and for a mix code
 * passes the texts from ReadGasPercents to CheckGasMix, which lets EvaluateGasMix judge them.
 * Everything lands in the caller's ScreenChanges in call order, so a later change to a control
 * stands behind an earlier one.
 */
#include "config/gas_selection.h"

#include "config/config_lists.h"
#include "config/config_meter.h"
#include "context/meter_session.h"
#include "link/reply_fields.h"
#include "util/leading_number.h"
#include "util/number_format.h"

namespace GasMix {

int Base(double firmwareVersionNumber) {
    return firmwareVersionNumber < 5 ? 184 : 496;
}

QStringList Labels() {
    return {QStringLiteral("Ch4"), QStringLiteral("Co2"), QStringLiteral("N2"),  QStringLiteral("He"),
            QStringLiteral("Ar"),  QStringLiteral("H2"),  QStringLiteral("Air"), QStringLiteral("Prop"),
            QStringLiteral("But"), QStringLiteral("Res"), QStringLiteral("Oxy"), QStringLiteral("Eth")};
}

} // namespace GasMix

GasMixVerdict EvaluateGasMix(const QStringList& boxTexts, int allowed) {
    double sum = 0;
    int count = 0;
    for (const QString& text : boxTexts) {
        const double v = LeadingNumber(text);
        sum += v;
        // Zero boxes don't use up the allowance, and a negative value lowers the sum without being
        // counted.
        count += v > 0 ? 1 : 0;
    }
    // In hundredths, so that 99.999 counts as 100 and a sum a few ulps off 100 does too.
    const bool hundred = RoundHalfEven(sum * 100) == 10000;
    if (hundred && count <= allowed)
        return {true, QStringLiteral("Gas in percent")};
    GasMixVerdict verdict;
    if (!hundred)
        verdict.caption = QStringLiteral("Mix not 100 %");
    // Tested last so that it wins when both checks fail: six gases adding up to 120 with five
    // allowed give "Only 5 gas allowed", not the percent message.
    if (count > allowed)
        verdict.caption = QStringLiteral("Only ") + QString::number(allowed) + QStringLiteral(" gas allowed");
    return verdict;
}

void CheckGasMix(const ConfigMeter& meter, const QStringList& boxTexts, ScreenChanges& changes) {
    const int allowed = static_cast<int>(ReplyWhole(meter.read(QStringLiteral("R 222")), 6));
    const GasMixVerdict verdict = EvaluateGasMix(boxTexts, allowed);
    changes.setText(QStringLiteral("Combo_gas_select"), QStringLiteral("Gas Mix"));
    changes.setText(QStringLiteral("Frame_gas_mix"), verdict.caption);
    // The verdict belongs to the mix as a whole, so all boxes get the same mark; a valid mix
    // records false, which takes back earlier marks.
    for (int i = 0; i < GasMix::kBoxes; ++i)
        changes.alert(QStringLiteral("Text_mix_pct"), i, !verdict.valid);
}

QStringList ReadGasPercents(const ConfigMeter& meter, ScreenChanges& changes) {
    const int base = GasMix::Base(meter.identity.FirmwareVersionNumber);
    QStringList texts;
    for (int i = 0; i < GasMix::kBoxes; ++i) {
        // Padded to three digits; box 11 is R 195 on base 184 and R 507 on base 496.
        const QString reply = meter.read(QStringLiteral("R %1").arg(base + i, 3, 10, QLatin1Char('0')));
        // The check later adds up these one-decimal texts, not the raw values: three gases of
        // 33.33 count as 33.3 each, and 99.9 is not 100.
        texts << FormatNumber(ReplyNumber(reply, 6), u"0.0");
        changes.setText(QStringLiteral("Text_mix_pct"), texts.last(), i);
    }
    return texts;
}

QString ReadGasSelection(const ConfigMeter& meter, ScreenChanges& changes) {
    const bool locked = ReplyNumber(meter.read(QStringLiteral("R 109")), 7, 1) != 0;
    changes.show(QStringLiteral("Frame_gas_select"), !locked);
    changes.show(QStringLiteral("Combo_gas_select"), !locked);
    changes.show(QStringLiteral("Text_gas_selected"), locked);

    const int code = static_cast<int>(ReplyWhole(meter.read(QStringLiteral("R 028")), 6));
    const int position = GasList::PositionOfCode(code);
    const int entries = static_cast<int>(GasList::Entries().size());
    // Position -1 passes and is recorded as the entry; only lower values or those past the end are
    // errors. The lock changes above are already recorded by then.
    if (position < -1 || position >= entries)
        return QStringLiteral("the meter's gas code %1 has no entry in the gas list").arg(code);
    changes.select(QStringLiteral("Combo_gas_select"), position);
    if (GasList::IsMixCode(code)) {
        changes.setText(QStringLiteral("Combo_gas_select"), QStringLiteral("Gas Mix"));
        const QStringList percents = ReadGasPercents(meter, changes);
        changes.show(QStringLiteral("Frame_gas_mix"), true);
        CheckGasMix(meter, percents, changes);
    } else {
        changes.show(QStringLiteral("Frame_gas_mix"), false);
    }
    return {};
}
