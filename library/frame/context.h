// The library's whole working state in one object; the exports act on the process's instance.
#pragma once

#include "frame/config.h"
#include "frame/frame_host.h"
#include "frame/frame_state.h"
#include "records/record_context.h"

namespace talvo {

// Every subsystem keeps its state in its own member: the engine's and the record code's in
// the bases, the frame's here. Tests create a fresh Context per case; the exports use
// processContext().
struct Context : RecordContext {
  Context() : RecordContext(host_, config), host_(*this) {}

  FrameState frame;
  Config config;

 private:
  FrameHost host_;
};

// The instance the exported functions act on (created on first use, lives until exit).
Context& processContext();

}  // namespace talvo
