/*
 * Puts a table of journalling functions in the place of the log's file operations while a
 * LogFilesJournal lives. A call from the library lands in one of the functions here, which tells
 * the journal its step and then passes the call to the system's own table. The functions are plain
 * pointers without a context, so they reach the journal through one global: a second journal made
 * while the first lives would take over its steps.
 */
#include "tests/support/log_files_journal.h"

#include <map>

#include "velpra/log/log_files.h"

namespace velpra::testing {
namespace {

LogFilesJournal* gJournal = nullptr;
// Append and close are given just a handle; this map finds the name the file was opened under.
std::map<LogFileHandle, std::string> gOpenFiles;

std::string NameOf(const char* path) {
  const std::string text = path;
  const size_t end = text.find_last_of("/\\");
  // Both separators count, so "C:\logs/tvlog_05.txt" gives "tvlog_05.txt".
  return end == std::string::npos ? text : text.substr(end + 1);
}

void Note(const std::string& step, const std::string& name) {
  if (gJournal != nullptr) gJournal->Note(step, name);
}

const LogFileOps& Real() { return SystemLogFiles(); }

LogOpen OpenForAppend(const char* path, LogFileHandle* file) {
  Note("open", NameOf(path));
  const LogOpen opened = Real().openForAppend(path, file);
  if (opened != LogOpen::kFailed) gOpenFiles[*file] = NameOf(path);
  return opened;
}
size_t Append(LogFileHandle file, const char* bytes, size_t size) {
  Note("append", gOpenFiles[file]);
  return Real().append(file, bytes, size);
}
void Close(LogFileHandle file) {
  Note("close", gOpenFiles[file]);
  // Forgotten before the real close, after which the system may give the same handle to another
  // file.
  gOpenFiles.erase(file);
  Real().close(file);
}
LogFileHandle LockFolder(const char* path) {
  Note("lock", NameOf(path));
  return Real().lockFolder(path);
}
void UnlockFolder(LogFileHandle lock) {
  Note("unlock", "");
  Real().unlockFolder(lock);
}
ScratchOutcome CreateScratch(const char* path) {
  Note("scratch", NameOf(path));
  return Real().createScratch(path);
}
bool Remove(const char* path) {
  Note("remove", NameOf(path));
  return Real().remove(path);
}
bool Stat(const char* path, LogFileInfo* info) {
  Note("stat", NameOf(path));
  return Real().stat(path, info);
}
bool CommitArchive(const char* temporaryPath, const char* finalPath, int64_t modified) {
  Note("commit", NameOf(temporaryPath) + " " + NameOf(finalPath));
  return Real().commitArchive(temporaryPath, finalPath, modified);
}
void ListFolder(const char* folder, void (*visit)(const char* name, void* context), void* context) {
  Note("list", "");
  Real().listFolder(folder, visit, context);
}
// Passed on without a step, as it touches no file.
uint32_t ProcessNumber() { return Real().processNumber(); }

// Filled by position: the order must follow the fields of LogFileOps.
const LogFileOps kJournalOps = {OpenForAppend, Append, Close,         LockFolder, UnlockFolder, CreateScratch,
                                Remove,        Stat,   CommitArchive, ListFolder, ProcessNumber};

}  // namespace

LogFilesJournal::LogFilesJournal() {
  gJournal = this;
  UseLogFiles(&kJournalOps);
}

LogFilesJournal::~LogFilesJournal() {
  // The real operations come back first, while the journal can still take a step.
  UseLogFiles(nullptr);
  gJournal = nullptr;
}

void LogFilesJournal::Note(const std::string& step, const std::string& name) {
  // The callback runs before the step is added, so steps() read inside it does not hold the
  // current step yet.
  if (before) before(step, name);
  steps_.push_back(name.empty() ? step : step + " " + name);
}

int StepIndex(const std::vector<std::string>& steps, const std::string& step) {
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i] == step) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace velpra::testing
