// Runs the selected benchmarks as Google Benchmark does, then prints one
// Markdown row per pedal from the pedal runs (with --benchmark_repetitions the
// fastest repetition counts, since other load on the machine only slows).
#include "bench/bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Must match the order and length of bench::Input, because this count indexes both kInputNames and
// the first dimension of the Row arrays.
constexpr int kInputs = 4;   // signal, noise, silence, tail
// Must equal the number of entries in bench::kBlockSizes, which BlockIndex reads up to this bound.
constexpr int kBlocks = 3;   // 64, 256, 1024
using bench::kInputNames;
// Silence and a decaying tail may cost no more than this times the signal,
// in their slowest window.
constexpr double kMaxRatio = 1.2;

// Everything known about one pedal, gathered from several benchmark families. NaN means not
// measured, so a filtered run leaves gaps that print as "-" rather than as zeros.
struct Row {
    double nsPerSample[kInputs][kBlocks];
    // The signal's own entries stay NaN, since no run reports a "signal/signal" counter.
    double ratio[kInputs][kBlocks];   // to the signal timed alongside
    double worst[kInputs][kBlocks];   // the slowest window's, silence and tail
    double plugInOverhead[kBlocks];   // the adapter's ns per block
    double allocations = NAN;         // per block, the most of any pedal or plug-in run
    double automatedAllocations = NAN;   // per block, every parameter and the tempo automated
    double recoveryAllocations = NAN;    // per restart after a block of NaN
    double subnormalSeconds = NAN;
    double recomputeUs = NAN;
    std::map<std::string, double> presetNs;   // by preset name, at 256 frames
    // The two-dimensional arrays are filled as flat runs of kInputs * kBlocks doubles.
    Row()
    {
        std::fill(&nsPerSample[0][0], &nsPerSample[0][0] + kInputs * kBlocks, NAN);
        std::fill(&ratio[0][0], &ratio[0][0] + kInputs * kBlocks, NAN);
        std::fill(&worst[0][0], &worst[0][0] + kInputs * kBlocks, NAN);
        std::fill(plugInOverhead, plugInOverhead + kBlocks, NAN);
    }
};

// Maps the block size in a benchmark name to its column, so "256" gives 1; a size that is not in
// the list gives -1, which callers must check before indexing.
int BlockIndex(const std::string& name)
{
    for (int i = 0; i < kBlocks; ++i)
        if (name == std::to_string(bench::kBlockSizes[i]))
            return i;
    return -1;
}

// The smaller of the two, where NaN means no value yet.
void KeepFastest(double& slot, double value)
{
    // A NaN value never displaces a number, because the comparison is then false: NaN, 5, NaN, 3
    // ends as 3.
    if (std::isnan(slot) || value < slot)
        slot = value;
}

// The larger of the two, where NaN means no value yet.
void KeepLargest(double& slot, double value)
{
    if (std::isnan(slot) || value > slot)
        slot = value;
}

// Passes runs on to the normal console output and keeps the figures for the final table. Collect
// fills the rows while benchmarks run, and PrintTable reads them once all are done.
class TableReporter : public benchmark::ConsoleReporter {
public:
    TableReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the library also reports aggregates such as mean and standard
        // deviation; they are skipped, since a deviation would pass for a very fast run. A run
        // that ended in an error has no usable counters.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                Collect(run);
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintTable() const
    {
        // A filter that selects only benchmarks outside the families in Collect leaves no rows,
        // and then no table is printed.
        if (rows.empty())
            return;
        std::printf("\n| pedal | ns/sample 64 | ns/sample 256 | ns/sample 1024 | x real time (256) "
                    "| noise / signal | silence / signal | slowest silence window / signal | tail / signal "
                    "| slowest tail window / signal | subnormal tail (s) | full recompute (us) "
                    "| adapter (ns/block) | allocs/block automated | allocs per restart | heaviest preset (ns/sample, 256) |\n");
        std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
        std::vector<std::string> over, allocating;
        for (const auto& entry : rows) {
            const Row& r = entry.second;
            std::printf("| %s", entry.first.c_str());
            for (int b = 0; b < kBlocks; ++b)
                Print(r.nsPerSample[0][b], "%.1f");
            // Seconds of audio processed per second of computing: 100 ns per sample at 48000 Hz
            // gives 1e9 / 4800000, printed as 208.
            Print(1e9 / (r.nsPerSample[0][1] * bench::kRate), "%.0f");
            // Starts after the signal, which is the reference. Noise fills one column, silence and
            // tail two each, so this order must follow the header.
            for (int input = 1; input < kInputs; ++input) {
                Print(Largest(r.ratio[input]), "%.2f");
                if (input == bench::kNoise)
                    continue;
                const double worst = Largest(r.worst[input]);
                Print(worst, "%.2f");
                // False for NaN, so an input that was not measured is never listed as over the
                // limit.
                if (worst > kMaxRatio)
                    over.push_back(entry.first + " " + kInputNames[input]);
            }
            Print(r.subnormalSeconds, "%.2f");
            Print(r.recomputeUs, "%.1f");
            Print(r.plugInOverhead[1], "%.0f");
            Print(r.automatedAllocations, "%.2f");
            Print(r.recoveryAllocations, "%.1f");
            // NaN compares false here too. The plain per-block count has no column of its own and
            // shows only through this list.
            if (r.allocations > 0 || r.automatedAllocations > 0 || r.recoveryAllocations > 0)
                allocating.push_back(entry.first);
            // Yields end() when the pedal has no preset runs, which must be tested before the name
            // and cost are read.
            const auto heaviest = std::max_element(
                r.presetNs.begin(), r.presetNs.end(),
                [](const std::pair<const std::string, double>& a, const std::pair<const std::string, double>& b) {
                    return a.second < b.second;
                });
            if (heaviest != r.presetNs.end())
                std::printf(" | %.1f (\"%s\")", heaviest->second, heaviest->first.c_str());
            else
                std::printf(" | -");
            std::printf(" |\n");
        }
        std::printf("\nRatios are the largest over the three block sizes.\n");
        // Noise may cost more by design (a compressor above its threshold);
        // silence and a tail may not, in any window.
        for (const std::string& o : over)
            std::printf("Above %.1f x the signal cost in a window: %s\n", kMaxRatio, o.c_str());
        for (const std::string& a : allocating)
            std::printf("Allocates on the audio thread: %s\n", a.c_str());
    }

private:
    static void Print(double v, const char* format)
    {
        // Each cell writes its leading separator only; the row's last bar comes from PrintTable.
        std::printf(" | ");
        if (std::isfinite(v))
            std::printf(format, v);
        else
            std::printf("-");
    }

    // The largest of a ratio over the block sizes.
    static double Largest(const double (&ratios)[kBlocks])
    {
        double worst = NAN;
        // The negated comparison is true while worst is still NaN, so the first finite ratio gets
        // in: NaN, 1.1, 1.3 gives 1.3, and three NaN give NaN.
        for (double ratio : ratios)
            if (std::isfinite(ratio) && !(ratio <= worst))
                worst = ratio;
        return worst;
    }

    static double CounterValue(const Run& run, const char* name)
    {
        // A counter that the run did not set becomes NaN, which the Keep functions and Print treat
        // as no value.
        const auto it = run.counters.find(name);
        return it == run.counters.end() ? NAN : double(it->second.value);
    }

    // Sorts a run into its pedal's row by the first part of its name, and ignores names of other
    // benchmarks. The names and counter keys must stay in step with the registering code.
    void Collect(const Run& run)
    {
        std::vector<std::string> parts;
        // function_name is the name as registered, without the suffixes the library adds for
        // iterations or manual time, so "Pedal/X/256" splits into exactly three parts.
        std::stringstream name(run.run_name.function_name);
        for (std::string part; std::getline(name, part, '/');)
            parts.push_back(part);
        if (parts.size() == 3 && parts[0] == "Pedal") {
            const int block = BlockIndex(parts[2]);
            if (block < 0)
                return;
            // Creates the row on first use. Plug-in, preset and recovery runs reach the same row
            // through the same pedal name, and the map prints pedals in name order.
            Row& r = rows[parts[1]];
            for (int input = 0; input < kInputs; ++input) {
                const std::string name = kInputNames[input];
                // Each counter keeps its own minimum over the repetitions, so a cost and a ratio
                // in one row may come from different repetitions.
                KeepFastest(r.nsPerSample[input][block], CounterValue(run, name.c_str()));
                KeepFastest(r.ratio[input][block], CounterValue(run, (name + "/signal").c_str()));
                const double worst = CounterValue(run, (name + "/signal_worst").c_str());
                if (!std::isnan(worst))
                    KeepFastest(r.worst[input][block], worst);
            }
            KeepLargest(r.allocations, CounterValue(run, "allocs/block"));
            const double s = CounterValue(run, "subnormal_s");
            if (std::isnan(r.subnormalSeconds) || s > r.subnormalSeconds)
                r.subnormalSeconds = s;
        } else if (parts.size() == 3 && parts[0] == "Preset") {
            auto& presets = rows[parts[1]].presetNs;
            // Keyed by the label, which is the preset's name, not its number: presets of equal
            // name share one entry and the faster stays.
            const auto it = presets.find(run.report_label);
            const double ns = CounterValue(run, "signal");
            if (it == presets.end())
                presets[run.report_label] = ns;
            else
                KeepFastest(it->second, ns);
        } else if (parts.size() == 2 && parts[0] == "Recompute") {
            // This time is per iteration in the unit the benchmark was registered with, so the
            // column's microseconds depend on the kMicrosecond set there.
            KeepFastest(rows[parts[1]].recomputeUs, run.GetAdjustedCPUTime());
        } else if (parts.size() == 3 && parts[0] == "PlugIn") {
            const int block = BlockIndex(parts[2]);
            if (block >= 0)
                KeepFastest(rows[parts[1]].plugInOverhead[block], CounterValue(run, "adapter_ns/block"));
            KeepLargest(rows[parts[1]].allocations, CounterValue(run, "allocs/block"));
        } else if (parts.size() == 2 && parts[0] == "Recovery") {
            KeepLargest(rows[parts[1]].recoveryAllocations, CounterValue(run, "allocs/fault"));
        } else if (parts.size() == 2 && parts[0] == "Automation") {
            KeepLargest(rows[parts[1]].automatedAllocations, CounterValue(run, "allocs/block"));
        }
    }

    std::map<std::string, Row> rows;
};

} // namespace

// Registration has to precede the run, and the table can only be printed after it. Initialize
// removes the flags it knows from argv, so whatever remains is reported as an error and ends the
// program with 1.
int main(int argc, char** argv)
{
    bench::RegisterPedalBenchmarks();
    bench::RegisterPlugInBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable();
    benchmark::Shutdown();
    return 0;
}
