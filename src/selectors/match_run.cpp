#include "match_run.h"

#include <cstdlib>

namespace torv::selectors {

MatchRun::MatchRun(const Program &program, DomNodeRecord *scope)
    : program(program), scope(scope),
      // Without its cache a run is slower on some selectors, never wrong.
      cache_(
          static_cast<CompoundResult *>(calloc(program.compounds.size(), sizeof(CompoundResult)))) {
}

MatchRun::~MatchRun() {
    free(cache_);
}

} // namespace torv::selectors
