// tlmkdisc.exe interrupted by Ctrl-C in its console (the C runtime raises SIGINT from the
// console's control handler) removes its temporary files and keeps the previous database.
#include <windows.h>
#include <direct.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kProgram = std::string(TALVO_BINARY_DIR) + "/bin/tlmkdisc.exe";

std::string windowsPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path.size() > 1 && path[1] == ':' ? path : "Z:" + path;
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((windowsPath(folder) + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string freshFolder(const std::string& path) {
  _mkdir(path.c_str());
  for (const std::string& name : filesIn(path)) DeleteFileA((windowsPath(path) + "\\" + name).c_str());
  return path;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool anyTemporaryFile(const std::string& folder) {
  for (const std::string& name : filesIn(folder))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
  return false;
}

// Ctrl-C reaches every process of a console; this program joins the builder's console for the
// moment it takes to send one, ignoring the event itself (and keeps ignoring it: the event comes
// to each process on a thread of its own, possibly after the call returns).
bool sendCtrlC(DWORD process) {
  FreeConsole();
  if (!AttachConsole(process)) return false;
  SetConsoleCtrlHandler(nullptr, TRUE);
  const bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
  FreeConsole();
  return sent;
}

TEST(MkdiscWindows, CtrlCRemovesTheTemporaryFiles) {
  ASSERT_NE(GetFileAttributesA(kProgram.c_str()), INVALID_FILE_ATTRIBUTES) << "build tlmkdisc first";
  const std::string root = std::string(TALVO_TEST_TMP) + "/mkdisc-interrupt";
  _mkdir(TALVO_TEST_TMP);
  freshFolder(root);
  const std::string output = freshFolder(root + "/out");
  const std::string temporary = freshFolder(root + "/tmp");
  const std::string input = root + "/in.txt";
  {
    // Enough records that the build is still reading them when Ctrl-C comes.
    std::ofstream records(input, std::ios::binary);
    for (int i = 1; i <= 200000; ++i)
      records << "001" << 10000000 + i << "\n251$A猫の本 第" << i << "巻\n270$B出版社" << i % 97 << "\n\n";
  }
  std::ofstream(output + "/TALVOCR", std::ios::binary) << "the previous database";

  // Scratch files go to the temporary directory of TMP; a small sort memory makes them early.
  std::string command = "\"" + windowsPath(kProgram) + "\" --quiet --sort-memory 1 --kind TALVOCR --output \"" +
                        windowsPath(output) + "\" \"" + windowsPath(input) + "\"";
  char oldTemp[MAX_PATH] = {};
  const DWORD oldLength = GetEnvironmentVariableA("TMP", oldTemp, MAX_PATH);
  SetEnvironmentVariableA("TMP", windowsPath(temporary).c_str());
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION builder = {};
  const BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                                      nullptr, &startup, &builder);
  SetEnvironmentVariableA("TMP", oldLength > 0 && oldLength < MAX_PATH ? oldTemp : nullptr);
  ASSERT_TRUE(started) << "cannot start " << command << ": error " << GetLastError();

  // Wait until the build has its output files and a scratch file open, then interrupt it.
  const auto writing = [&] { return anyTemporaryFile(output) && !filesIn(temporary).empty(); };
  const DWORD start = GetTickCount();
  while (!writing() && GetTickCount() - start < 60000 && WaitForSingleObject(builder.hProcess, 1) == WAIT_TIMEOUT) {
  }
  const bool wasWriting = writing();
  const bool sent = wasWriting && sendCtrlC(builder.dwProcessId);
  const bool ended = WaitForSingleObject(builder.hProcess, 30000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(builder.hProcess, 1);
  DWORD exitCode = 0;
  GetExitCodeProcess(builder.hProcess, &exitCode);
  CloseHandle(builder.hThread);
  CloseHandle(builder.hProcess);

  ASSERT_TRUE(wasWriting) << "the build never started writing (exit code " << exitCode << ")";
  ASSERT_TRUE(sent) << "Ctrl-C could not be sent: error " << GetLastError();
  ASSERT_TRUE(ended) << "the build did not end on Ctrl-C";
  EXPECT_EQ(exitCode, 3u) << "not ended by SIGINT's default action; give it more input if it is 0";
  EXPECT_EQ(filesIn(output), std::vector<std::string>{"TALVOCR"});
  EXPECT_EQ(readFile(output + "/TALVOCR"), "the previous database");
  EXPECT_TRUE(filesIn(temporary).empty());
}

}  // namespace
