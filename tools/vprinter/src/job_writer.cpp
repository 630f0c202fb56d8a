/*
 * Numbers finished jobs and writes each as three files sharing one base name: the raw bytes, a
 * JSON description and a PNG of the paper. The JSON is built in memory by appending to one string,
 * with the escaping done by two helpers, one for text and one for data bytes. JobWriter picks the
 * number and the name, and JobFileWriter does the writing; a job must be numbered before its JSON
 * is built, since the number is part of it.
 */
#include <cstdio>
#include <filesystem>

#include "command_table.h"
#include "vprinter/job.h"
#include "whole_file.h"

namespace vprinter {
namespace {

// Bytes from 0x80 up pass through unchanged, so UTF-8 text stays UTF-8; AppendBytes escapes them
// instead.
void AppendString(std::string& out, const std::string& s) {
  out += '"';
  for (char ch : s) {
    // Where char is signed, a byte such as 0xC3 would be negative and wrongly fall under 0x20
    // without this cast.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// Data bytes as a JSON string, one character per byte (bytes 0x80-0xFF as U+0080-U+00FF),
// so that the bytes can be recovered exactly.
void AppendBytes(std::string& out, const std::vector<std::uint8_t>& data) {
  out += '"';
  for (std::uint8_t c : data) {
    char esc[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    }
  }
  out += '"';
}

// For these commands the data itself goes into the JSON; for the others only its length does, and
// only when there is some.
bool ShowsData(Op op) {
  switch (op) {
    case Op::Text:
    case Op::ControlBytes:
    case Op::TabStops:
    case Op::Barcode:
    case Op::QrStore:
    case Op::Pdf417Store:
      return true;
    default:
      return false;
  }
}

std::string Hex2(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", v & 0xFF);
  return text;
}

}  // namespace

std::string JobToJson(const Job& job) {
  std::string out = "{\n  \"job\": " + std::to_string(job.number) + ",\n  \"source\": ";
  AppendString(out, job.source);
  out += ",\n  \"ended_by\": ";
  out += job.endedByCut ? "\"cut\"" : "\"end of connection\"";
  out += ",\n  \"bytes\": " + std::to_string(job.bytes.size());
  out += ",\n  \"paper\": {\"width\": " + std::to_string(job.paper.width) +
         ", \"height\": " + std::to_string(job.paper.height) + "}";
  out += ",\n  \"notes\": [";
  for (std::size_t i = 0; i < job.notes.size(); ++i) {
    if (i) out += ", ";
    AppendString(out, job.notes[i]);
  }
  out += "],\n  \"events\": [";
  for (std::size_t i = 0; i < job.events.size(); ++i) {
    const Event& e = job.events[i];
    out += i ? ",\n    {" : "\n    {";
    out += "\"offset\": " + std::to_string(e.offset) + ", \"length\": " + std::to_string(e.length);
    out += ", \"command\": ";
    AppendString(out, e.command);
    out += ", \"op\": \"";
    out += OpName(e.op);
    out += '"';
    // The names match e.p by index; a null pointer ends the list early, and a full list stops at
    // six.
    const char* const* params = detail::ParamNames(e.op);
    if (params[0] != nullptr) {
      out += ", \"params\": {";
      for (int k = 0; k < 6 && params[k]; ++k) {
        if (k) out += ", ";
        out += '"';
        out += params[k];
        out += "\": " + std::to_string(e.p[k]);
      }
      out += '}';
    }
    if (ShowsData(e.op)) {
      out += ", \"data\": ";
      AppendBytes(out, e.data);
    } else if (!e.data.empty()) {
      out += ", \"data_length\": " + std::to_string(e.data.size());
    }
    if (e.op == Op::StatusRequest) {
      out += ", \"reply\": ";
      if (e.reply >= 0) {
        AppendString(out, Hex2(e.reply));
      } else {
        out += "null";
      }
    }
    if (e.drawnWidth > 0 || e.drawnHeight > 0) {
      out += ", \"drawn\": {\"x\": " + std::to_string(e.drawnX) + ", \"y\": " + std::to_string(e.drawnY) +
             ", \"width\": " + std::to_string(e.drawnWidth) + ", \"height\": " + std::to_string(e.drawnHeight) + "}";
    }
    if (!e.note.empty()) {
      out += ", \"note\": ";
      AppendString(out, e.note);
    }
    out += '}';
  }
  out += job.events.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

JobWriter::JobWriter(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) return;
  // A folder that cannot be made or read shows up when the first job is written.
  std::error_code ec;
  std::filesystem::create_directory(folder_, ec);
  // Numbering goes on after the highest number found: job-007.png reads as 7, so next_ becomes 8
  // unless it is already higher. Names without a dot and an extension fill only one of the two
  // fields and are skipped. The width 7 leaves room in tail for the terminator.
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    int number = 0;
    char tail[8] = {};
    const std::string name = it->path().filename().string();
    if (std::sscanf(name.c_str(), "job-%d.%7s", &number, tail) == 2 && number >= next_) next_ = number + 1;
  }
}

void JobWriter::number(Job& job) {
  // The lock covers only the counter: threads get distinct numbers, and the slow file writing runs
  // outside it.
  std::lock_guard<std::mutex> lock(mutex_);
  job.number = next_++;
}

bool JobWriter::write(Job& job, std::string* error) {
  // Jobs are numbered even when there is no folder to write them to.
  number(job);
  if (folder_.empty()) return true;
  char stem[32];
  // Pads to three digits but does not cut longer numbers: 7 gives /job-007, 1234 gives /job-1234.
  std::snprintf(stem, sizeof stem, "/job-%03d", job.number);
  return WriteJobFiles(job, folder_ + stem, error);
}

bool WriteJobFiles(Job& job, const std::string& base, std::string* error) {
  return JobFileWriter().write(job, base, error);
}

bool JobFileWriter::write(Job& job, const std::string& base, std::string* error) {
  job.pngPath = base + ".png";
  job.jsonPath = base + ".json";
  job.binPath = base + ".bin";
  const std::string json = JobToJson(job);
  bool ok = WriteWholeFile(job.binPath, job.bytes.data(), job.bytes.size(), error);
  // The call stands before `&& ok` so that this file is still tried after the first one failed. A
  // null error pointer then keeps the first reason from being overwritten.
  ok = WriteWholeFile(job.jsonPath, json.data(), json.size(), ok ? error : nullptr) && ok;
  std::string why;
  const std::vector<std::uint8_t>* png = png_.encode(job.paper, &why);
  if (png == nullptr) {
    // The other two files have been tried by now, so a picture that cannot be encoded does not
    // cost the raw bytes or the JSON.
    if (ok && error) *error = job.pngPath + ": " + why;
    return false;
  }
  return WriteWholeFile(job.pngPath, png->data(), png->size(), ok ? error : nullptr) && ok;
}

}  // namespace vprinter
