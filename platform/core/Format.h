#pragma once
// Brazilian (pt-BR) display formatting: '.' groups thousands, ',' separates
// decimals, dates are dd/MM/yyyy.

#include "platform/core/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace tramel {

// Formats a number with a picture format as the screens declare them:
//   "###,###0.00" -> "1.234,50"   "#,0.00" -> "1.234,50"   "0.00" -> "1234,50"
//   "R$ ###,##0.00" -> "R$ 1.234,50"   "00" -> "07"   "###,###0.000" -> "1.234,500"
// '0' is a required digit, '#' an optional one, '.' marks the decimal point,
// a ',' anywhere in the integer part turns on thousands grouping; any other
// character (or text in quotes) is copied as it is. Up to three sections
// "positive;negative;zero" are honoured; with one section a negative value
// gets a leading '-' ("-1.234,50"). Rounding is half away from zero.
// An empty format gives the plain value with ',' decimals and no trailing
// fraction zeros ("1234,5", "12").
QString formatFloat(const QString &displayFormat, const Decimal &value);
// Doubles are first turned into their shortest exact decimal text, so
// formatFloat("0.00", 2.675) gives "2,68".
QString formatFloat(const QString &displayFormat, double value);

// Why a NUMERIC(precision, scale) field named `field` cannot hold `value`,
// in the words the screens use; "" when Decimal::fitsColumn() says it can:
//   "O valor 1234567,5 é grande demais para o campo Quant."
//   "O campo Quant aceita no máximo 4 casas decimais: 0,00001 não pode ser gravado."
QString columnRefusal(const Decimal &value, int precision, int scale, const QString &field);
// Why a text of `length` characters cannot go into a column of `size`
// characters named `field`; "" when it fits:
//   "O texto da Observação é muito longo: o campo OBS aceita no máximo 255 caracteres."
QString textRefusal(qsizetype length, int size, const QString &caption, const QString &field);

// "dd/MM/yyyy"; a null/invalid date gives "".
QString formatDate(const QDate &date);
// "hh:mm:ss"; a null/invalid time gives "".
QString formatTime(const QTime &time);
// "dd/MM/yyyy hh:mm:ss"; invalid gives "".
QString formatDateTime(const QDateTime &dateTime);
// Parses "dd/MM/yyyy" (also "d/M/yyyy"); blanks, "  /  /    " and invalid
// dates give a null QDate and ok=false (ok=true for an entirely blank text).
QDate parseDate(const QString &text, bool *ok = nullptr);
// Parses "hh:mm:ss" or "hh:mm".
QTime parseTime(const QString &text, bool *ok = nullptr);

} // namespace tramel
