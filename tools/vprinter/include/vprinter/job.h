// A finished print job and the files it is written to.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "vprinter/bitmap.h"
#include "vprinter/event.h"

namespace vprinter {

struct Job {
  int number = 0;                   // NNN of job-NNN.*
  std::string source;               // "tcp 127.0.0.1:9100", "serial /dev/pts/4", "file x.bin"
  bool endedByCut = false;          // else the connection closed (or the input ended)
  std::vector<std::uint8_t> bytes;  // the raw bytes, as job-NNN.bin
  std::vector<Event> events;        // offsets count from bytes[0]
  std::vector<std::string> notes;   // about the job as a whole
  Bitmap paper;
  std::string pngPath, jsonPath, binPath;  // empty when no folder was given
};

// The event list of a job as JSON (the content of job-NNN.json).
std::string JobToJson(const Job& job);

// Writes the job as BASE.bin, BASE.json and BASE.png and sets its paths to them. A file that
// fails does not keep the others from being written; `error` gets the first failure.
bool WriteJobFiles(Job& job, const std::string& base, std::string* error);

// WriteJobFiles for a thread that writes job after job: its PNG encoder is kept from one
// job to the next. One per thread.
class JobFileWriter {
 public:
  bool write(Job& job, const std::string& base, std::string* error);

 private:
  PngEncoder png_;
};

// Writes jobs into a folder as job-NNN.png, job-NNN.json and job-NNN.bin. Numbers go on
// from the highest job already in the folder, so earlier runs are never overwritten.
class JobWriter {
 public:
  explicit JobWriter(std::string folder);

  // Gives the job its number and file paths and writes the three files.
  bool write(Job& job, std::string* error);
  // Gives the job its number only (no folder).
  void number(Job& job);

  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::mutex mutex_;
  int next_ = 1;
};

}  // namespace vprinter
