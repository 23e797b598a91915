/*
 * Converts texts, paths, dates and cell values between Qt and UNO, and turns a caught UNO
 * exception into a message. Writing goes through CellAny, which reduces a value to a text or a
 * double; reading goes through CellVariant, which can't tell a date from a plain number, so a date
 * comes back as its day count. Nothing here keeps state beyond one compiled pattern.
 */
#include "office/uno_values.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cppuhelper/exc_hlp.hxx>

// Both sides hold UTF-16, so the units are copied by length, unconverted.
rtl::OUString ToUno(const QString& text) {
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                         static_cast<sal_Int32>(text.size()));
}

QString FromUno(const rtl::OUString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

// Full encoding turns a space into %20, and a # in a file name can't start a fragment.
rtl::OUString FileUrl(const QString& path) {
    return ToUno(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

namespace {

double DaysSinceEpoch(const QDate& date) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

} // namespace

double SpreadsheetDate(const QDateTime& dateTime) {
    static constexpr double kMillisecondsPerDay = 24.0 * 60 * 60 * 1000;
    // 1 Jan 2000, 18:00 gives 36526 + 64800000 / 86400000 = 36526.75; no time zone is converted.
    return DaysSinceEpoch(dateTime.date()) + dateTime.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
}

css::uno::Any CellAny(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return css::uno::Any(rtl::OUString());
    case QMetaType::QString:
        return css::uno::Any(ToUno(value.toString()));
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // Without the check an invalid date would count as day 0, a real number in the cell.
        return dateTime.isValid() ? css::uno::Any(SpreadsheetDate(dateTime)) : css::uno::Any(rtl::OUString());
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? css::uno::Any(DaysSinceEpoch(date)) : css::uno::Any(rtl::OUString());
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        // True becomes 1; integers beyond 2^53 lose their last digits.
        return css::uno::Any(value.toDouble());
    default:
        return css::uno::Any(ToUno(value.toString()));
    }
}

QVariant CellVariant(const css::uno::Any& value) {
    double number = 0;
    if (value >>= number)
        return number;
    rtl::OUString text;
    // An empty text counts as an empty cell, so an empty QString written comes back invalid.
    if ((value >>= text) && !text.isEmpty())
        return FromUno(text);
    return {};
}

QString ExceptionText(const css::uno::Exception& exception) {
    // The office adds where in its sources it threw ("at ./sfx2/source/doc/sfxbasemodel.cxx:3207"),
    // which tells the user nothing; often that is all the message holds.
    static const QRegularExpression sourcePlace(QStringLiteral(R"(\s*\bat \.?/\S+:\d+)"));
    QString message = FromUno(exception.Message).remove(sourcePlace).trimmed();
    if (!message.isEmpty())
        return message;
    // The parameter is only the base type; the exception being handled still knows its own. The
    // names match exactly, so a derived type reaches the last line.
    const QString type = FromUno(cppu::getCaughtException().getValueTypeName());
    if (type == QLatin1String("com.sun.star.util.MalformedNumberFormatException"))
        return QStringLiteral("LibreOffice does not understand the format");
    if (type == QLatin1String("com.sun.star.lang.IndexOutOfBoundsException"))
        return QStringLiteral("it lies outside the sheet");
    if (type == QLatin1String("com.sun.star.lang.IllegalArgumentException"))
        return QStringLiteral("LibreOffice does not take the value");
    return QStringLiteral("LibreOffice gave no reason (%1)").arg(type);
}
