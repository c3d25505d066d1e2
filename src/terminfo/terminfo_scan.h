// Reads the escapes of a parameterised terminfo string ahead of running it: the printf part of
// each, and how the string as a whole takes its parameters, as tiparm reads them.
#pragma once
#include <string>

#include "terminfo/terminfo_format.h"

// Reads the printf part of an escape, s just past its '%': flags, width, precision and
// conversion, as in "%:-5.2d". Puts the printf format it stands for in fmt ("%-5.2d"; "%d"
// when a width or precision is over 10000 or there are two dots) and returns where the
// operator is: the conversion letter, or whatever ended the printf part.
const char* terminfo_scan_format(const char* s, std::string* fmt);

// How a string takes its parameters.
struct terminfo_scan {
  bool text[terminfo_param_count] = {};  // %pN%s, %pN%l: parameter N is text
  int highest = 0;                       // highest N of any %pN; 0: a termcap-style string
  int implicit = 0;  // parameters a termcap-style string pops without pushing (at most 2)
};

// tiparm's reading: a parameter is text when %s or %l takes it straight from its %p; each
// operator that pops from an empty stack counts one parameter, up to two, as termcap's strings
// had no more.
terminfo_scan terminfo_scan_string(const char* cap);

// The operators that pop two numbers and push one.
bool terminfo_binary_operator(char op);
