// Tables of the character and revision conversions (external characters).
#pragma once

namespace talvo {

// Owned by the record conversion code; one instance lives in the library's Context.
struct ConversionState {
};

}  // namespace talvo
