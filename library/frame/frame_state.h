// Working state of the library frame: directories, temporary file, status window, messages.
#pragma once

namespace talvo {

// Owned by the frame code; one instance lives in the library's Context.
struct FrameState {
};

}  // namespace talvo
