#pragma once

namespace kp {

// How numbers are written and read as text: the decimal separator of the
// device's culture. There is no process-wide current format; whoever models
// the device (the engine's settings) holds one and passes it along. Numbers
// are never written with digit grouping.
struct NumberFormat {
    char decimalSeparator = '.';

    static constexpr NumberFormat Invariant() { return NumberFormat{'.'}; }
    // A culture such as German or French that writes 1,5.
    static constexpr NumberFormat DecimalComma() { return NumberFormat{','}; }
};

constexpr bool operator==(NumberFormat a, NumberFormat b) { return a.decimalSeparator == b.decimalSeparator; }
constexpr bool operator!=(NumberFormat a, NumberFormat b) { return !(a == b); }

}  // namespace kp
