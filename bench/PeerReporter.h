#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The console reporter, also keeping the CPU time per iteration of every run by name, so that
// a benchmark's main can print how it compares with its peer after the runs.
class CPeerReporter : public benchmark::ConsoleReporter {
public:
    // benchmark::Initialize, and the colour choice the library makes only for a reporter of
    // its own: --benchmark_color=auto (the default) colours a terminal and nothing else, so
    // that no escape codes land in a file. False on an unrecognised argument.
    bool Initialize(int* argc, char** argv) {
        const char* flag = "--benchmark_color=";
        std::string colour = "auto";
        for (int i = 1; i < *argc; ++i) {
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
                colour = argv[i] + std::strlen(flag);
            }
        }
        benchmark::Initialize(argc, argv);
        if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return false;
        const bool coloured = colour == "auto" ? IsColourTerminal() : IsYes(colour);
        output_options_ = coloured ? OO_ColorTabular : OO_Tabular;
        return true;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                m_times[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time per iteration of the named run in its time unit; 0 when it did not run.
    double TimeOf(const std::string& name) const {
        const auto it = m_times.find(name);
        return it == m_times.end() ? 0 : it->second;
    }

private:
    static bool IsColourTerminal() {
        const char* term = std::getenv("TERM");
        return isatty(fileno(stdout)) != 0 && term != nullptr && std::strcmp(term, "dumb") != 0;
    }

    // The flag's own reading: anything but false, no, off, 0, f and n is yes.
    static bool IsYes(std::string value) {
        for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return value != "false" && value != "no" && value != "off" && value != "0" &&
               value != "f" && value != "n";
    }

    std::map<std::string, double> m_times;
};
