#include "own_state_rows.h"

#include "../extensions/builder_state_rows.h"
#include "rule_index.h"
#include "state_tables.h"

#include <cstdlib>

namespace torv::parser {
namespace {

constexpr uint32_t kRows = kIndexStateCount;

bool hasBuilder(const TorvParserRecord &parser) {
    return parser.extensionType == TORV_EXTENSION_XML ||
           parser.extensionType == TORV_EXTENSION_HTML;
}

// A parser without extension keeps its own rows in its extension field, and scans with them.
bool keepsRowsInExtensionField(const TorvParserRecord &parser) {
    return !hasBuilder(parser) && parser.extension != nullptr &&
           parser.extension == static_cast<const void *>(parser.stateTable);
}

bool sameRows(const TorvStateRow *a, const TorvStateRow *b) {
    for (uint32_t state = 0; state < kRows; ++state) {
        if (a[state].state != b[state].state || a[state].firstRule != b[state].firstRule ||
            a[state].ruleCount != b[state].ruleCount) {
            return false;
        }
    }
    return true;
}

// The current state's row moved from one table of six rows to another.
void moveCurrentState(TorvParserRecord *parser, const TorvStateRow *from, TorvStateRow *to) {
    const TorvStateRow *current = parser->currentState;
    if (current >= from && current < from + kRows) {
        parser->currentState = to + (current - from);
    }
}

// Rows of its own for a parser that scans with the shared table: the ones its builder kept, or
// new ones; null when none can be had.
TorvStateRow *ownRowsFor(TorvParserRecord *parser) {
    TorvStateRow **slot = hasBuilder(*parser) ? torv::builder::stateRowsSlotOf(parser) : nullptr;
    if (hasBuilder(*parser) && slot == nullptr) {
        return nullptr; // a builder that could not be made
    }
    if (slot != nullptr && *slot != nullptr) {
        return *slot;
    }
    if (slot == nullptr && parser->extension != nullptr) {
        return nullptr; // the field is the caller's
    }
    auto *rows = static_cast<TorvStateRow *>(std::malloc(kRows * sizeof(TorvStateRow)));
    if (rows != nullptr) {
        if (slot != nullptr) {
            *slot = rows;
        } else {
            parser->extension = rows;
        }
    }
    return rows;
}

} // namespace

void indexIntoOwnStateRows(TorvParserRecord *parser) {
    TorvStateRow index[kRows];
    for (uint32_t state = 0; state < kRows; ++state) {
        index[state] = torvStateTable[state];
    }
    const uint32_t states = parser->stateCount < kRows ? parser->stateCount : kRows;
    indexRulesByState(parser->ruleTable, parser->ruleCount, index, states);
    if (sameRows(index, torvStateTable)) {
        return;
    }
    TorvStateRow *rows = ownRowsFor(parser);
    if (rows == nullptr) {
        return;
    }
    for (uint32_t state = 0; state < kRows; ++state) {
        rows[state] = index[state];
    }
    moveCurrentState(parser, torvStateTable, rows);
    parser->stateTable = rows;
}

void releaseOwnStateRows(TorvParserRecord *parser) {
    TorvStateRow *rows = nullptr;
    if (hasBuilder(*parser)) {
        TorvStateRow **slot = torv::builder::stateRowsSlotOf(parser);
        if (slot != nullptr) {
            rows = *slot;
            *slot = nullptr;
        }
    } else if (keepsRowsInExtensionField(*parser)) {
        rows = parser->stateTable;
        parser->extension = nullptr;
    }
    if (rows == nullptr) {
        return;
    }
    if (parser->stateTable == rows) {
        moveCurrentState(parser, rows, torvStateTable);
        parser->stateTable = torvStateTable;
    }
    std::free(rows);
}

} // namespace torv::parser
