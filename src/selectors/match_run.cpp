#include "match_run.h"

#include <cstdlib>

namespace torv::selectors {

MatchRun::MatchRun(const Program &program, DomNodeRecord *scope) : program(program), scope(scope) {}

MatchRun::~MatchRun() {
    free(cache_);
}

void MatchRun::makeCache() {
    cache_ =
        static_cast<CompoundResult *>(calloc(program.compounds.size(), sizeof(CompoundResult)));
    // Without its cache a run is slower on some selectors, never wrong.
    cacheUnavailable_ = cache_ == nullptr;
}

} // namespace torv::selectors
