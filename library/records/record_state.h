// Buffers and flags of record retrieval and tagged record building.
#pragma once

namespace talvo {

// Owned by the record building code; one instance lives in the library's Context.
struct RecordState {
};

}  // namespace talvo
