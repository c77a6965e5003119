// The replaceable message sink shared by both systems' message boxes.
#include "platform/message_box.h"
#include "platform/message_sink_internal.h"

namespace platform {

namespace {
// Passes each message to the installed sink, or to systemMessageBox while the stored function is
// empty. Sink and default answer are function-local statics, built on first use, so static
// initialisers elsewhere may already call in.
MessageSink& installedSink() {
  static MessageSink sink;
  return sink;
}
int& defaultAnswer() {
  static int answer = kIdOk;
  return answer;
}
}  // namespace

MessageSink setMessageSink(MessageSink sink) {
  MessageSink previous = installedSink();
  installedSink() = std::move(sink);
  return previous;
}

void setDefaultMessageAnswer(int answer) { defaultAnswer() = answer; }

int messageBox(void* owner, const char* text, const char* caption, unsigned flags) {
  // Null text or caption becomes "", so sinks and the system half can read both as C strings.
  const char* t = text ? text : "";
  const char* c = caption ? caption : "";
  if (installedSink()) return installedSink()(t, c, flags);
  return systemMessageBox(owner, t, c, flags, defaultAnswer());
}

}  // namespace platform
