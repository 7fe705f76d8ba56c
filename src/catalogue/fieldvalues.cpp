/*
 * Turns the raw characters of a packet value into the text the rest of the program reads, refusing
 * whatever does not fit the field's declared type. A field's type strings are first mapped to a
 * kind, and that kind then selects the parser and the output format for its values. Parsing is
 * strict: leftover characters after a valid beginning make the whole value fail. Integers have a
 * second route that writes straight into a text pool without building a QString; it covers the
 * signed 64-bit range only, and its false result leaves the pool untouched so that the general
 * route can be tried.
 */
#include "catalogue/fieldvalues.h"

#include "catalogue/rowtable.h"

#include <QByteArray>
#include <QDate>
#include <QTime>

#include <charconv>
#include <cmath>

namespace lancador {

bool appendInteger(TextPool& pool, const char* text, std::size_t size) {
    const char* begin = text + (size > 0 && text[0] == '+' ? 1 : 0);
    long long value = 0;
    // from_chars takes no leading '+', hence the skip above, and it stops quietly at the first
    // character it cannot use. Comparing end with the end of the text is what rejects "12a". Going
    // through the value also normalises: "+007" is written as "7".
    const auto [end, error] = std::from_chars(begin, text + size, value);
    if (error != std::errc() || end != text + size || begin == end)
        return false;
    // The longest result, "-9223372036854775808", has 20 characters, so to_chars cannot run out of
    // room and its error code is not checked.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value).ptr;
    char16_t* out = pool.reserveAtEnd(std::size_t(written - digits));
    for (const char* p = digits; p != written; ++p)
        *out++ = char16_t(*p);
    pool.commit(std::size_t(written - digits));
    return true;
}
// The type names must match in exact case; the subtype is compared without regard to case and
// matters only for bin.hex.
FieldKind fieldKindOf(const QString& type, const QString& subtype) {
    static const char* const integers[] = {"i1", "i2", "i4", "i8", "ui1", "ui2", "ui4", "ui8"};
    for (const char* name : integers) {
        if (type == QLatin1String(name))
            return FieldKind::Integer;
    }
    if (type == u"r8" || type == u"r4")
        return FieldKind::Float;
    if (type == u"fixed" || type == u"fixedFMT")
        return FieldKind::Fixed;
    if (type == u"boolean")
        return FieldKind::Boolean;
    if (type == u"date")
        return FieldKind::Date;
    if (type == u"time")
        return FieldKind::Time;
    if (type == u"dateTime" || type == u"SQLdateTime")
        return FieldKind::DateTime;
    if (type == u"bin.hex") {
        if (subtype.compare(u"Text", Qt::CaseInsensitive) == 0 ||
            subtype.compare(u"WideText", Qt::CaseInsensitive) == 0)
            return FieldKind::Text;
        return FieldKind::Skipped;
    }
    if (type == u"nested")
        return FieldKind::Skipped;
    return FieldKind::Text; // string, string.uni and anything newer are read as text
}

namespace {

bool allDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Expects text already passed by allDigits and does not guard against overflow; the callers here
// pass at most four digits.
int digitsValue(std::string_view text) {
    int value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

std::optional<QDate> packetDate(std::string_view text) {
    if (text.size() != 8 || !allDigits(text))
        return std::nullopt;
    const QDate date(digitsValue(text.substr(0, 4)), digitsValue(text.substr(4, 2)),
                     digitsValue(text.substr(6, 2)));
    // Eight digits can still name no real day: "19960230" splits into 1996, 2 and 30 and is
    // refused here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// hh:mm:ss, with or without milliseconds written straight after the seconds ("01:05:03000").
std::optional<QTime> packetTime(std::string_view text) {
    // The length test must come first, as it makes the fixed positions read below valid.
    if (text.size() < 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    const std::string_view hours = text.substr(0, 2), minutes = text.substr(3, 2), seconds = text.substr(6, 2);
    const std::string_view millis = text.substr(8);
    if (!allDigits(hours) || !allDigits(minutes) || !allDigits(seconds) || millis.size() > 3 ||
        (!millis.empty() && !allDigits(millis)))
        return std::nullopt;
    const QTime time(digitsValue(hours), digitsValue(minutes), digitsValue(seconds),
                     millis.empty() ? 0 : digitsValue(millis));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

std::optional<QString> typedValueText(FieldKind kind, std::string_view text) {
    switch (kind) {
    case FieldKind::Integer: {
        const char* begin = text.data();
        if (!text.empty() && text.front() == '+')
            ++begin;
        long long value = 0;
        const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size() && begin != end)
            return QString::number(value);
        // Values above the signed maximum, such as "18446744073709551615", fail the first parse
        // and are read here. A negative number below the signed range fails both, because an
        // unsigned parse accepts no minus sign.
        unsigned long long unsignedValue = 0;
        const auto [uend, uerror] = std::from_chars(begin, text.data() + text.size(), unsignedValue);
        if (uerror == std::errc() && uend == text.data() + text.size() && begin != uend)
            return QString::number(unsignedValue);
        return std::nullopt;
    }
    case FieldKind::Float: {
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars also reads "inf" and "nan", so finiteness needs its own test.
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
            return std::nullopt;
        // Fifteen significant digits hide binary rounding noise: "0.30000000000000004" becomes
        // "0.3".
        return QString::number(value, 'g', 15);
    }
    case FieldKind::Fixed: {
        std::string_view digits = text;
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        const std::size_t point = digits.find('.');
        const std::string_view whole = digits.substr(0, point);
        const std::string_view fraction =
            point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
        // Digits may be missing before the point but not after it: ".5" passes, "5." and a lone
        // sign do not.
        if ((whole.empty() && fraction.empty()) || (!whole.empty() && !allDigits(whole)) ||
            (point != std::string_view::npos && !allDigits(fraction)))
            return std::nullopt;
        // The value is only checked, never converted, so its sign, trailing zeros and full
        // precision survive.
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    }
    case FieldKind::Boolean: {
        const QByteArray upper = QByteArray(text.data(), qsizetype(text.size())).toUpper();
        if (upper == "TRUE")
            return QStringLiteral("True");
        if (upper == "FALSE")
            return QStringLiteral("False");
        return std::nullopt;
    }
    case FieldKind::Date:
        if (const auto date = packetDate(text))
            return date->toString(u"dd/MM/yyyy");
        return std::nullopt;
    case FieldKind::Time:
        if (const auto time = packetTime(text))
            return time->toString(u"hh:mm:ss");
        return std::nullopt;
    case FieldKind::DateTime: {
        // The data set writes a date and a time joined by "T", and a midnight as the date alone.
        const std::size_t t = text.find('T');
        // Without a 'T', find gives npos and substr takes the whole text as the date. With a 'T'
        // but nothing behind it, the time fails to parse and so does the value.
        const auto date = packetDate(text.substr(0, t));
        const auto time =
            t == std::string_view::npos ? std::optional<QTime>(QTime(0, 0)) : packetTime(text.substr(t + 1));
        if (!date || !time)
            return std::nullopt;
        // Shown as the data set shows it: the time is left out at midnight exactly.
        if (time->msecsSinceStartOfDay() == 0)
            return date->toString(u"dd/MM/yyyy");
        // Milliseconds are dropped from the text yet count in the midnight test:
        // "19950202T00:00:00500" gives "02/02/1995 00:00:00".
        return date->toString(u"dd/MM/yyyy") + QLatin1Char(' ') + time->toString(u"hh:mm:ss");
    }
    case FieldKind::Text:
    case FieldKind::Skipped:
        break;
    }
    return std::nullopt;
}
} // namespace lancador
