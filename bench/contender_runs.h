// Running contenders under Google Benchmark, shared by the comparison programs.
#pragma once

#include "contender.h"
#include "report.h"

#include <map>
#include <string>
#include <vector>

namespace torvbench {

// Registers each contender on each input of its kind that the benchmark filter selects, named
// "task/library/input". One untimed run first checks that the library accepts the input (a
// rejection goes into the results instead) and, for a tree, stores the heap the finished tree
// holds per input byte. keys maps each registered name to its table cell.
void registerAll(const std::vector<Input> &inputs, const Contenders &contenders, Results &results,
                 std::map<std::string, CellKey> &keys);

// Runs what registerAll registered, progress on stderr, and stores each benchmark's fastest
// repetition in the results.
void runRegistered(Results &results, const std::map<std::string, CellKey> &keys);

} // namespace torvbench
