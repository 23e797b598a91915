/*
 * Lets typed text through unchanged unless it reads as a number only in the given locale; such a
 * number is trimmed and gets a point.
 */
#include "verify/typed_value.h"

#include "trend/chart_setup_rules.h"

std::optional<QString> TypedValueForMeter(const QString& typed, const QLocale& locale) {
    // Checked before trimming, which would drop a trailing line end.
    for (const QChar c : typed)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    const QString trimmed = typed.trimmed();
    bool meterForm = false;
    trimmed.toDouble(&meterForm); // QString::toDouble always reads a point, whatever the locale
    if (meterForm || !TypedNumber(trimmed, locale))
        return typed;
    QString text = trimmed;
    text.replace(locale.decimalPoint(), QStringLiteral("."));
    return text;
}
