// curvetools.minc's engine: mincio's header, block reads and new-file
// writes.  Arrays cross in the C order of the file's dimensions slowest
// first, which is, byte for byte, mincio's column-major order fastest first:
// nothing is copied or transposed.  A failure raises _core.MincFailure with
// (status, the library's one line naming the file); the package gives it
// its identifier and class.  libminc keeps global state: these run on the
// interpreter's thread with the GIL held.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mincio/minc_header.h"
#include "mincio/minc_history.h"
#include "mincio/minc_info.h"
#include "mincio/minc_status.h"
#include "mincio/minc_volume_read.h"
#include "mincio/minc_volume_write.h"
#include "python/src/bindings.h"

namespace py = pybind11;
using namespace curvetools;

namespace {

PyObject *failureType = nullptr;

[[noreturn]] void Fail(MincStatus status, const MincMessage &message) {
  PyErr_SetObject(failureType, py::make_tuple(static_cast<int>(status), message.text).ptr());
  throw py::error_already_set();
}

py::object Doubles(const double *values, int64_t count) {
  if (values == nullptr) return py::none();
  py::array_t<double> array(count);
  for (int64_t i = 0; i < count; ++i) array.mutable_data()[i] = values[i];
  return std::move(array);
}

py::dict Attributes(const MincAttributeSet &set) {
  py::dict attributes;
  for (int32_t a = 0; a < set.count; ++a) {
    const MincAttribute &attribute = set.attributes[a];
    if (attribute.text != nullptr)
      attributes[attribute.name] = py::str(attribute.text);
    else
      attributes[attribute.name] = Doubles(attribute.numbers, attribute.length);
  }
  return attributes;
}

// The header as plain Python values, dimensions fastest first as mincio
// gives them.
py::dict HeaderDict(const MincHeader &header) {
  py::list dimensions;
  for (int32_t d = 0; d < header.dimensionCount; ++d) {
    const MincDimension &dimension = header.dimensions[d];
    py::dict item;
    item["name"] = dimension.name;
    item["size"] = dimension.size;
    item["start"] = dimension.start;
    item["step"] = dimension.step;
    item["cosines"] = dimension.hasCosines ? Doubles(dimension.cosines, 3) : py::none();
    dimensions.append(item);
  }
  const int64_t frames = header.timeIndex >= 0 ? header.dimensions[header.timeIndex].size : 0;
  py::dict result;
  result["format"] = header.format;
  result["dimensions"] = dimensions;
  result["time_index"] = header.timeIndex;
  result["frame_starts"] = Doubles(header.frameStarts, frames);
  result["frame_lengths"] = Doubles(header.frameLengths, frames);
  result["stored_type"] = header.storedType;
  result["stored_signed"] = header.storedSigned;
  result["valid_range"] = py::make_tuple(header.validRange[0], header.validRange[1]);
  result["slice_scaled"] = header.sliceScaled;
  result["history"] = header.history != nullptr ? header.history : "";
  py::dict variables;
  for (int32_t v = 1; v < header.variableCount; ++v)
    variables[header.variables[v].name] = Attributes(header.variables[v]);
  result["global_attributes"] =
      header.variableCount > 0 ? Attributes(header.variables[0]) : py::dict();
  result["attributes"] = variables;
  return result;
}

py::dict ReadHeader(const std::string &path) {
  MincHeader header = {};
  MincMessage message = {};
  MincStatus status = MincReadHeader(path.c_str(), &header, &message);
  if (status != MincOk) Fail(status, message);
  py::dict result = HeaderDict(header);
  MincFreeHeader(&header);
  return result;
}

// An open file to read blocks of; closed by close() or when collected.
class Reader {
 public:
  explicit Reader(const std::string &path) {
    MincMessage message = {};
    MincStatus status = MincOpenReader(path.c_str(), &reader_, &message);
    if (status != MincOk) {
      MincCloseReader(reader_);
      reader_ = nullptr;
      Fail(status, message);
    }
  }
  ~Reader() { Close(); }
  Reader(const Reader &) = delete;
  Reader &operator=(const Reader &) = delete;

  py::dict Header() const { return HeaderDict(*MincReaderHeader(Open())); }

  // The block start/count (fastest first) into out, C-contiguous float64 of
  // their product's size (the block's shape slowest first).
  void ReadBlock(const std::vector<int64_t> &start, const std::vector<int64_t> &count,
                 py::array_t<double, py::array::c_style> out) {
    MincMessage message = {};
    MincStatus status =
        MincReadBlock(Open(), start.data(), count.data(), out.mutable_data(), &message);
    if (status != MincOk) Fail(status, message);
  }

  void Close() {
    MincCloseReader(reader_);
    reader_ = nullptr;
  }

 private:
  MincReader *Open() const {
    if (reader_ == nullptr) throw py::value_error("the MINC file is closed");
    return reader_;
  }
  MincReader *reader_ = nullptr;
};

std::vector<double> OptionalDoubles(const py::object &values) {
  if (values.is_none()) return {};
  return values.cast<std::vector<double>>();
}

// Writes values (C-contiguous, the dimensions' sizes slowest first) as a
// new file described by layout: dimensions fastest first (dicts as the
// header gives them), frame starts and lengths (or None), history,
// format, stored type and clobber.
void Write(const std::string &path, const py::dict &layout,
           py::array_t<double, py::array::c_style | py::array::forcecast> values) {
  py::list dimensionList = layout["dimensions"];
  std::vector<MincDimension> dimensions(dimensionList.size());
  for (size_t d = 0; d < dimensions.size(); ++d) {
    py::dict item = dimensionList[d];
    MincDimension &dimension = dimensions[d];
    dimension = MincDimension{};
    std::string name = item["name"].cast<std::string>();
    if (name.size() + 1 > sizeof dimension.name) throw py::value_error("dimension name too long");
    name.copy(dimension.name, name.size());
    dimension.size = item["size"].cast<int64_t>();
    dimension.start = item["start"].cast<double>();
    dimension.step = item["step"].cast<double>();
    std::vector<double> cosines = OptionalDoubles(item["cosines"]);
    dimension.hasCosines = cosines.size() == 3;
    for (size_t k = 0; k < cosines.size() && k < 3; ++k) dimension.cosines[k] = cosines[k];
  }
  const std::vector<double> starts = OptionalDoubles(layout["frame_starts"]);
  const std::vector<double> lengths = OptionalDoubles(layout["frame_lengths"]);
  const std::string history = layout["history"].cast<std::string>();
  MincWriteLayout write = {};
  write.format = layout["format"].cast<int32_t>();
  write.storedType = layout["stored_type"].cast<int32_t>();
  write.clobber = layout["clobber"].cast<bool>();
  write.dimensionCount = static_cast<int32_t>(dimensions.size());
  write.dimensions = dimensions.data();
  write.frameStarts = layout["frame_starts"].is_none() ? nullptr : starts.data();
  write.frameLengths = layout["frame_lengths"].is_none() ? nullptr : lengths.data();
  write.history = history.c_str();
  MincMessage message = {};
  MincWriter *writer = nullptr;
  MincStatus status = MincCreateWriter(path.c_str(), &write, &writer, &message);
  if (status != MincOk) Fail(status, message);
  std::vector<int64_t> start(dimensions.size(), 0), count(dimensions.size());
  for (size_t d = 0; d < dimensions.size(); ++d) count[d] = dimensions[d].size;
  status = MincWriteBlock(writer, start.data(), count.data(), values.data(), &message);
  if (status != MincOk) {
    MincAbandonWriter(writer);
    Fail(status, message);
  }
  status = MincFinishWriter(writer, &message);
  if (status != MincOk) Fail(status, message);
}

// history with the line for call after it, as MINC tools write it.
std::string AppendHistory(const std::string &history, const std::string &call) {
  char line[8192];
  MincHistoryLine(call.c_str(), line, sizeof line);
  char *text = MincAppendHistory(history.c_str(), line);
  if (text == nullptr) throw std::bad_alloc();
  std::string result(text);
  std::free(text);
  return result;
}

}  // namespace

void BindMinc(py::module_ &m) {
  static py::exception<Reader> failure(m, "MincFailure", PyExc_Exception);
  failureType = failure.ptr();
  // The statuses a front-end tells apart (host/minc_file_errors.h's
  // choice); every other one is a failure of the library or the file.
  m.attr("minc_statuses") = py::dict(
      py::arg("missing") = static_cast<int>(MincMissing),
      py::arg("not_minc") = static_cast<int>(MincNotMinc),
      py::arg("bad_request") = static_cast<int>(MincBadRequest),
      py::arg("exists") = static_cast<int>(MincExists),
      py::arg("no_memory") = static_cast<int>(MincNoMemory),
      py::arg("failed") = static_cast<int>(MincFailed));
  m.def("minc_status_text",
        [](int status) { return std::string(MincStatusText(static_cast<MincStatus>(status))); });
  m.attr("minc_store_types") =
      py::dict(py::arg("double") = static_cast<int>(MincStoreDouble),
               py::arg("float") = static_cast<int>(MincStoreFloat),
               py::arg("short") = static_cast<int>(MincStoreShort));
  m.attr("minc_max_dimensions") = MincMaxDimensions;
  m.def("minc_header", &ReadHeader);
  py::class_<Reader>(m, "MincReader")
      .def(py::init<const std::string &>())
      .def("header", &Reader::Header)
      .def("read_block", &Reader::ReadBlock)
      .def("close", &Reader::Close);
  m.def("minc_write", &Write);
  m.def("minc_append_history", &AppendHistory);
}
