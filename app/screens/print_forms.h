// The print forms: their combo texts and printing a range of hits in one of them.
#pragma once

#include <windows.h>

#include <string>

#include "app/logic/download_writer.h"

namespace app {

constexpr int kPrintFormList = 1;
constexpr int kPrintFormDetail = 2;
constexpr int kPrintFormTag = 3;

// Forms offered by the print dialog, numbered from 1.
int printFormCount();
const char* printFormText(int form);

struct PrintJobRequest {
  HWND owner = nullptr;
  std::string printer;                       // empty: the default printer
  int form = kPrintFormList;
  HitRange range;                            // 1-based hit numbers
  const unsigned char* selection = nullptr;  // non-null: only selected hits, numbered 1, 2, 3 ...
};

// Prints the hits of the request in its form (messages on failure).
void printForm(const PrintJobRequest& request);

}  // namespace app
