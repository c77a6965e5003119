// Message boxes shown to the user, with a replaceable sink so tests see what the user would see.
#pragma once
#include <functional>

namespace platform {

// Flags and answers carry the values of the Windows message box API.
enum MessageBoxFlag : unsigned {
  kMbOk = 0x0, kMbOkCancel = 0x1, kMbYesNoCancel = 0x3, kMbYesNo = 0x4, kMbRetryCancel = 0x5,
  kMbIconError = 0x10, kMbIconQuestion = 0x20, kMbIconWarning = 0x30, kMbIconInformation = 0x40,
  kMbDefButton2 = 0x100, kMbSystemModal = 0x1000, kMbTaskModal = 0x2000,
  kMbSetForeground = 0x10000, kMbTopMost = 0x40000,
};
enum MessageBoxAnswer : int { kIdOk = 1, kIdCancel = 2, kIdRetry = 4, kIdYes = 6, kIdNo = 7 };

// Receives caption and text (code page 932) and the flags; returns the answer.
using MessageSink = std::function<int(const char* text, const char* caption, unsigned flags)>;

// Shows a message box owned by owner (a window handle on Windows, ignored elsewhere).
// When a sink is installed it receives the message instead. Without a sink, Windows shows
// MessageBoxA; POSIX writes "[caption] text" to stderr and returns the configured answer.
int messageBox(void* owner, const char* text, const char* caption, unsigned flags);

// Installs a sink (an empty function removes it). Returns the previous sink.
MessageSink setMessageSink(MessageSink sink);

// The answer the POSIX default sink returns (kIdOk unless set).
void setDefaultMessageAnswer(int answer);

}  // namespace platform
