// State of search key normalization: the variant character table.
#pragma once

#include "engine/variant_table.h"

namespace talvo {

// Owned by the key normalization code; one instance lives in the library's Context.
// The table is loaded when a disc that folds variants is first selected; while it is empty
// keys are not folded.
struct KeyState {
  VariantTable variants;
};

}  // namespace talvo
