// Figures of peers that run as programs of their own (Rust, node, Python), read from the
// tab-separated lines their runner writes:
//
//   result  LIBRARY  INPUT  MB/s  HEAP-BYTES-PER-INPUT-BYTE ("-" when not measured)
//   version LIBRARY  TEXT
//   skipped LIBRARY  REASON
#pragma once

#include "report.h"

#include <string>
#include <vector>

namespace torvbench {

struct PeerNotes {
    std::vector<std::string> versions; // "LIBRARY: TEXT"
    std::vector<std::string> skipped;  // "LIBRARY: REASON"
};

// Adds each result line's figures to the tree and heap rows of the results. False when the file
// cannot be read; lines of another form are reported on stderr and left out.
bool readPeerResults(const std::string &path, Results &results, PeerNotes &notes);

} // namespace torvbench
