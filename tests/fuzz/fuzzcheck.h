// A fuzz target's expectations: a broken one is named on stderr, after the program's
// name, and aborts, which libFuzzer reports with the input that did it.
#pragma once

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

[[noreturn]] inline void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s: %s %s\n", program_invocation_short_name, what, qPrintable(detail));
    std::abort();
}

inline void expect(bool condition, const char *what, const QString &detail = {})
{
    if (!condition)
        fail(what, detail);
}

} // namespace fuzzcheck
