#pragma once

#include "platform/spreadsheet_app.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Exception.hpp>
#include <rtl/ustring.hxx>

// The conversions between the program's values and the office's: texts, cell values and dates.

rtl::OUString ToUno(const QString& text);
QString FromUno(const rtl::OUString& text);
// The file URL the office wants for a local path, relative paths taken from the current folder.
rtl::OUString FileUrl(const QString& path);

// The spreadsheet's date value: days since 30 Dec 1899, the time of day as the fraction, both as the
// date time shows them, to the millisecond.
double SpreadsheetDate(const QDateTime& dateTime);

// What the office's cell range data takes for a value: a text for a QString (an empty one empties the
// cell), a number for a number, a date value for a date, an empty text for an invalid QVariant.
css::uno::Any CellAny(const QVariant& value);
// A cell's value read back: a QString for a text, a double for a number, invalid for an empty cell.
QVariant CellVariant(const css::uno::Any& value);

// The exception's message for the user, or its type where the office gave no message. Called in the
// handler that caught it.
QString ExceptionText(const css::uno::Exception& exception);
