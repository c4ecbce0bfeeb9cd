// SPDX-License-Identifier: GPL-3.0-or-later
// The spawn command: its template expansion and the word splitting of the line it gives.
// Words quoted back and split again come out unchanged; a template with every "%" doubled
// expands to itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "mailbox/spawn_command.h"
#include "platform/program_starter.h"

namespace {

// `word` in single quotes, each quote inside written as '\''.
std::string SingleQuoted(const std::string& word) {
    std::string quoted = "'";
    for (const char ch : word) {
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted + "'";
}

std::string PercentsDoubled(const std::string& text) {
    std::string doubled;
    for (const char ch : text) {
        doubled += ch == '%' ? std::string("%%") : std::string(1, ch);
    }
    return doubled;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto count = input.ConsumeIntegral<std::uint32_t>();
    const std::string text = input.ConsumeRemainingBytesAsString();

    FuzzRequire(ExpandSpawnTemplate(PercentsDoubled(text), count) == text,
                "doubled percent signs expand to the text itself");
    const std::string line = ExpandSpawnTemplate(text, count);

    const auto words = SplitCommandLine(line);
    if (!words) {
        return 0;
    }
    std::string requoted;
    for (const std::string& word : *words) {
        FuzzRequire(!word.empty() || line.find_first_of("'\"") != std::string::npos,
                    "an empty word comes only from quotes");
        requoted += SingleQuoted(word) + " ";
    }
    const auto again = SplitCommandLine(requoted);
    FuzzRequire(again.has_value() && *again == *words, "quoted words split back unchanged");
    return 0;
}
