// toolkit/string_functions_testing.h: lets tests fix the decimal separator
// that read_decimal_separator reports, so they do not depend on the machine's
// locale. Not for use outside tests.
#pragma once

// A separator for read_decimal_separator to report; 0 goes back to the system's.
void set_decimal_separator_for_testing(char separator);
