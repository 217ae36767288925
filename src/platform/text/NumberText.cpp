/*
 * Turns numbers into text and text into numbers with the caller's decimal separator, without
 * consulting the C locale. For writing, FormatFloating takes the digits and exponent from
 * std::to_chars and lays them out itself. For reading, Normalize checks the grammar and rewrites
 * the text into the '.' form that std::from_chars takes; IsTiny is asked only when the result is
 * out of range. TryParseFloat narrows what TryParseDouble reads, while TryParseInt32 does its own
 * digit loop. No state is kept between calls, and the parsers write their output parameter only on
 * success.
 */
#include "platform/text/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace kp {

namespace {

// Lays out shortest round-trip digits; maxIntegerDigits is where fixed
// notation gives way to scientific.
template <typename T>
std::string FormatFloating(T value, NumberFormat format, int maxIntegerDigits) {
    // NaN and the infinities must leave here, since std::to_chars writes them as words with no 'e'
    // for the code below to find.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Negative zero compares equal to 0 too, so its sign is dropped here.
    if (value == 0) return "0";

    // Shortest round-trip digits in scientific form: "d.ddde[+-]xx".
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::scientific);
    if (ec != std::errc()) return "0";
    std::string_view sci(buf, static_cast<size_t>(end - buf));
    bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    size_t ePos = sci.find('e');
    std::string digits;
    // Only the digits are kept; the exponent says where the separator goes. 123.45 arrives as
    // "1.2345e+02" and gives "12345" with exponent 2.
    for (char c : sci.substr(0, ePos))
        if (c != '.') digits.push_back(c);
    int exponent = 0;
    std::string_view expText = sci.substr(ePos + 1);
    // std::from_chars takes a leading '-' but not a '+', so the plus has to go first.
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    const char sep = format.decimalSeparator;
    // Number of digits before the separator: 3 for 123.45 (exponent 2), 0 for 0.5 (exponent -1),
    // negative when zeros follow the separator.
    const int integerDigits = exponent + 1;
    std::string out;
    if (negative) out.push_back('-');
    // The lower bound keeps 0.0001 (exponent -4, integerDigits -3) in fixed notation, while
    // 0.00001 (integerDigits -4) becomes "1E-05".
    if (integerDigits > maxIntegerDigits || integerDigits < -3) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back(sep);
            out.append(digits, 1, std::string::npos);
        }
        out.push_back('E');
        out.push_back(exponent < 0 ? '-' : '+');
        int absExp = exponent < 0 ? -exponent : exponent;
        // The exponent is written with at least two digits: 5 gives "05", 120 stays "120".
        if (absExp < 10) out.push_back('0');
        out += std::to_string(absExp);
        return out;
    }
    const int n = static_cast<int>(digits.size());
    if (integerDigits <= 0) {
        out.push_back('0');
        out.push_back(sep);
        // Zeros between the separator and the first digit: 0.05 has exponent -2, so integerDigits
        // is -1 and one zero goes in.
        out.append(static_cast<size_t>(-integerDigits), '0');
        out += digits;
    } else if (integerDigits >= n) {
        out += digits;
        // Puts back the zeros that are not among the digits: 1200 has digits "12" and
        // integerDigits 4, so two are added.
        out.append(static_cast<size_t>(integerDigits - n), '0');
    } else {
        // The separator falls inside the digits: 12.5 has "125" and integerDigits 2, giving "12",
        // the separator, then "5".
        out.append(digits, 0, static_cast<size_t>(integerDigits));
        out.push_back(sep);
        out.append(digits, static_cast<size_t>(integerDigits), std::string::npos);
    }
    return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the grammar and gives the text with the separator rewritten as '.'.
bool Normalize(std::string_view text, char sep, std::string& out) {
    out.clear();
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        // A leading '+' is accepted but not copied, because std::from_chars would refuse it.
        if (text[i] == '-') out.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (IsDigit(c)) {
            ++mantissaDigits;
            // A second separator, or the separator of another culture, ends this loop and is then
            // refused by the final length check.
            out.push_back(c);
        } else if (c == sep && !seenSeparator) {
            seenSeparator = true;
            out.push_back('.');
        } else {
            break;
        }
    }
    // Refuses a lone sign or separator, yet lets ".5" and "5." through.
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        out.push_back('e');
        ++i;
        // Unlike the leading sign, a '+' in the exponent may stay: std::from_chars accepts it
        // there.
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) out.push_back(text[i++]);
        int expDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++expDigits) out.push_back(text[i]);
        if (expDigits == 0) return false;
    }
    return i == text.size();
}

// For a normalised text that does not fit a double: true when its
// magnitude is below 1 (it underflowed) rather than huge.
bool IsTiny(std::string_view normalized) {
    if (!normalized.empty() && normalized.front() == '-') normalized.remove_prefix(1);
    size_t ePos = normalized.find('e');
    std::string_view mantissa = normalized.substr(0, ePos);
    long long exponent = 0;
    if (ePos != std::string_view::npos) {
        std::string_view e = normalized.substr(ePos + 1);
        bool negative = !e.empty() && e.front() == '-';
        if (!e.empty() && (e.front() == '-' || e.front() == '+')) e.remove_prefix(1);
        for (char c : e) {
            exponent = exponent * 10 + (c - '0');
            // Stops before a long exponent can overflow the integer; by then its sign decides the
            // answer for a mantissa of ordinary length.
            if (exponent > 1000000000LL) break;
        }
        if (negative) exponent = -exponent;
    }
    size_t point = mantissa.find('.');
    long long integerDigits = static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point);
    size_t firstNonZero = mantissa.find_first_not_of("0.");
    if (firstNonZero == std::string_view::npos) return true;
    // Decimal position of the leading significant digit.
    long long lead = static_cast<long long>(firstNonZero) < integerDigits
                         ? integerDigits - static_cast<long long>(firstNonZero)
                         : integerDigits - static_cast<long long>(firstNonZero) + 1;
    // lead is the power of ten that puts the first significant digit right after the point: 1 for
    // "1", 0 for "0.5", -2 for "0.001". So "0.001e-400" sums to -402 and is tiny, while "1e400"
    // sums to 401 and is not.
    return lead + exponent <= 0;
}

}  // namespace

std::string ToText(int value) { return std::to_string(value); }

std::string ToText(int64_t value) { return std::to_string(value); }

// The limit of 7 keeps 1234567 as it is and turns 12345678 into "1.2345678E+07".
std::string ToText(float value, NumberFormat format) { return FormatFloating(value, format, 7); }

std::string ToText(double value, NumberFormat format) { return FormatFloating(value, format, 15); }

bool TryParseDouble(std::string_view text, NumberFormat format, double& value) {
    // The words are matched exactly and before the grammar check, so "nan" and "+Infinity" are
    // refused.
    if (text == "NaN") {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (text == "Infinity" || text == "-Infinity") {
        value = text.front() == '-' ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
        return true;
    }
    std::string normalized;
    if (!Normalize(text, format.decimalSeparator, normalized)) return false;
    double parsed = 0;
    const char* first = normalized.data();
    const char* last = first + normalized.size();
    auto [ptr, ec] = std::from_chars(first, last, parsed);
    // std::from_chars reports overflow and underflow with the same code and leaves parsed unset,
    // so the text itself has to tell them apart: "1e-400" reads as 0, "1e400" fails.
    if (ec == std::errc::result_out_of_range) {
        // Too small reads as (signed) zero; too large is no valid number.
        if (!IsTiny(normalized)) return false;
        value = normalized.front() == '-' ? -0.0 : 0.0;
        return true;
    }
    if (ec != std::errc() || ptr != last) return false;
    value = parsed;
    return true;
}

bool TryParseFloat(std::string_view text, NumberFormat format, float& value) {
    double parsed = 0;
    if (!TryParseDouble(text, format, parsed)) return false;
    // NaN and infinities pass through. A finite value beyond the float range, such as 1e39, is
    // refused before the cast, whose result would be undefined.
    if (std::isfinite(parsed) && std::fabs(parsed) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    value = static_cast<float>(parsed);
    return true;
}

bool TryParseInt32(std::string_view text, int& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return false;
    int64_t magnitude = 0;
    // Negated in 64 bits because the smallest int has no positive counterpart: the limit is
    // 2147483648 after a '-', otherwise 2147483647.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int>::min())
                                   : static_cast<int64_t>(std::numeric_limits<int>::max());
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        // Checking after each digit keeps magnitude within the limit before the next
        // multiplication, so text of any length cannot overflow it.
        if (magnitude > limit) return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace kp
