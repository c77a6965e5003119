// The library's whole working state in one object; the exports act on the process's instance.
#pragma once

#include "frame/config.h"
#include "frame/frame_host.h"
#include "frame/frame_state.h"
#include "records/record_context.h"
#include "web/web_client.h"

namespace talvo {

// Every subsystem keeps its state in its own member: the engine's and the record code's in
// the bases, the frame's here. Tests create a fresh Context per case; the exports use
// processContext().
struct Context : RecordContext {
  Context() : RecordContext(host_, config), web(*this, host_), host_(*this) {}

  FrameState frame;
  Config config;
  // The web client: login, web hits, exchanges; off until the internet library is bound.
  WebClient web;

 private:
  FrameHost host_;
};

// The instance the exported functions act on (created on first use, lives until exit).
Context& processContext();

}  // namespace talvo
