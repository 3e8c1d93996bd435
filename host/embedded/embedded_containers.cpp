// Structs and cells of the embedded host, and what a call may do with the
// arrays it owns: hand them to a struct or cell, copy them, release them
// early.  A held value belongs to its holder and goes with it; the rules
// below are the real hosts' rules, enforced: a module that breaks one would
// leak, crash or change its caller's data under them.
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "host/embedded/embedded_host.h"
#include "host/embedded/embedded_state.h"

namespace {

const size_t kMaxNameLength = 63;

// Names a struct may have in both hosts: a letter, then letters, digits, _.
bool IsFieldName(const char *name) {
  if (name == nullptr || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  size_t length = std::strlen(name);
  if (length > kMaxNameLength) return false;
  for (size_t i = 1; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c) && c != '_') return false;
  }
  return true;
}

const mxArray *RootOf(const mxArray *array) {
  while (array->parent != nullptr) array = array->parent;
  return array;
}

// Made in the innermost call (or handed to it by mexCallMATLAB), or held by
// such an array.  Inputs and caller-owned arrays are not.
bool OwnedByCall(const mxArray *array) {
  ehost::CallScope *scope = ehost::CurrentScope();
  return scope != nullptr && scope->arrays.count(const_cast<mxArray *>(RootOf(array))) != 0;
}

void CheckLive(const mxArray *array, const std::string &operation) {
  if (array == nullptr || !ehost::IsLive(array))
    ehost::Fault(operation + " of an array that is not live (released already?)");
}

// *slot of `holder` takes `value` over: it leaves the call's arrays.
void Hold(mxArray *holder, mxArray **slot, mxArray *value, const std::string &operation) {
  if (!OwnedByCall(holder))
    ehost::Fault(operation + " on an array the call does not own (an input?)");
  if (*slot != nullptr)
    ehost::Fault(operation + " over a value still held: it would leak; mxDestroyArray it first");
  if (value == nullptr) return;
  CheckLive(value, operation);
  ehost::CallScope *scope = ehost::CurrentScope();
  if (value->parent != nullptr || scope->arrays.count(value) == 0)
    ehost::Fault(operation + " with an array the call does not own or that is held already"
                             " (pass a copy: mxDuplicateArray)");
  if (RootOf(holder) == value) ehost::Fault(operation + " of an array into itself");
  scope->arrays.erase(value);
  value->parent = holder;
  *slot = value;
}

mxArray *NewStruct(size_t rows, size_t columns, const std::vector<std::string> &names) {
  mxArray *array = ehost::NewArray("struct", rows, columns, 8);
  array->fieldNames = names;
  array->children.assign(ehost::ElementCount(array) * names.size(), nullptr);
  return array;
}

mxArray **FieldSlot(mxArray *array, mwIndex index, int fieldNumber, const std::string &operation) {
  if (!mxIsStruct(array)) ehost::Fault(operation + " on an array that is not a struct");
  if (index >= ehost::ElementCount(array)) ehost::Fault(operation + ": index beyond the struct");
  if (fieldNumber < 0 || static_cast<size_t>(fieldNumber) >= array->fieldNames.size())
    ehost::Fault(operation + ": no such field (mxAddField adds one)");
  return &array->children[index * array->fieldNames.size() + fieldNumber];
}

mxArray *Copy(const mxArray *array, mxArray *parent) {
  mxArray *copy = ehost::NewShapedArray(array->className, ehost::Dims(array),
                                        ehost::ElementSize(array->className));
  size_t bytes = ehost::ElementCount(array) * ehost::ElementSize(array->className);
  if (bytes != 0) std::memcpy(copy->own, array->pr, bytes);
  if (array->imaginary != nullptr) {
    copy->imaginary = std::calloc(bytes != 0 ? bytes : 1, 1);
    if (bytes != 0) std::memcpy(copy->imaginary, array->imaginary, bytes);
  }
  copy->complex = array->complex;
  copy->sparse = array->sparse;
  copy->handleName = array->handleName;
  copy->fieldNames = array->fieldNames;
  copy->parent = parent;
  for (const mxArray *child : array->children)
    copy->children.push_back(child != nullptr ? Copy(child, copy) : nullptr);
  return copy;
}

}  // namespace

namespace ehost {

Array Struct(std::initializer_list<Field> fields) {
  std::vector<std::string> names;
  for (const Field &field : fields) names.push_back(field.name);
  Array array(NewStruct(1, 1, names));
  size_t f = 0;
  for (const Field &field : fields) {
    mxArray *value = field.value.release();
    if (value != nullptr) value->parent = array.get();
    array->children[f++] = value;
  }
  return array;
}

Array TextCell(const std::vector<std::string> &texts) {
  Array array(NewArray("cell", 1, texts.size(), 8));
  for (const std::string &text : texts) {
    mxArray *item = Text(text).release();
    item->parent = array.get();
    array->children.push_back(item);
  }
  return array;
}

std::vector<std::string> FieldNames(const mxArray *array) {
  if (!mxIsStruct(array)) throw std::runtime_error("not a struct");
  return array->fieldNames;
}

const mxArray *FieldValue(const mxArray *array, const std::string &name, size_t index) {
  if (!mxIsStruct(array) || index >= ElementCount(array))
    throw std::runtime_error("not a struct of " + std::to_string(index + 1) + " elements");
  int number = mxGetFieldNumber(array, name.c_str());
  if (number < 0) throw std::runtime_error("no field " + name);
  return mxGetFieldByNumber(array, index, number);
}

std::vector<std::string> CellTexts(const mxArray *array) {
  if (!mxIsCell(array)) throw std::runtime_error("not a cell");
  std::vector<std::string> texts;
  for (const mxArray *item : array->children) texts.push_back(TextOf(item));
  return texts;
}

}  // namespace ehost

extern "C" {

// An invalid or repeated name ends the call, as a host error.
mxArray *mxCreateStructMatrix(mwSize rows, mwSize columns, int fieldCount,
                              const char **fieldNames) {
  std::vector<std::string> names;
  for (int f = 0; f < fieldCount; ++f) {
    if (!IsFieldName(fieldNames[f]))
      mexErrMsgTxt("mxCreateStructMatrix: a field name is not a valid identifier");
    for (const std::string &name : names)
      if (name == fieldNames[f]) mexErrMsgTxt("mxCreateStructMatrix: a field name is repeated");
    names.push_back(fieldNames[f]);
  }
  return ehost::Track(NewStruct(rows, columns, names));
}

int mxGetNumberOfFields(const mxArray *array) {
  return mxIsStruct(array) ? static_cast<int>(array->fieldNames.size()) : 0;
}

const char *mxGetFieldNameByNumber(const mxArray *array, int fieldNumber) {
  if (!mxIsStruct(array) || fieldNumber < 0 ||
      static_cast<size_t>(fieldNumber) >= array->fieldNames.size())
    return nullptr;
  return array->fieldNames[fieldNumber].c_str();
}

int mxGetFieldNumber(const mxArray *array, const char *fieldName) {
  if (!mxIsStruct(array) || fieldName == nullptr) return -1;
  for (size_t f = 0; f < array->fieldNames.size(); ++f)
    if (array->fieldNames[f] == fieldName) return static_cast<int>(f);
  return -1;
}

// Null for a missing field, an index beyond the struct and an unset field.
mxArray *mxGetFieldByNumber(const mxArray *array, mwIndex index, int fieldNumber) {
  if (mxGetFieldNameByNumber(array, fieldNumber) == nullptr || index >= ehost::ElementCount(array))
    return nullptr;
  return array->children[index * array->fieldNames.size() + fieldNumber];
}

mxArray *mxGetField(const mxArray *array, mwIndex index, const char *fieldName) {
  return mxGetFieldByNumber(array, index, mxGetFieldNumber(array, fieldName));
}

void mxSetFieldByNumber(mxArray *array, mwIndex index, int fieldNumber, mxArray *value) {
  Hold(array, FieldSlot(array, index, fieldNumber, "mxSetField"), value, "mxSetField");
}

void mxSetField(mxArray *array, mwIndex index, const char *fieldName, mxArray *value) {
  mxSetFieldByNumber(array, index, mxGetFieldNumber(array, fieldName), value);
}

// -1 for an invalid or existing name, or an array that is not a struct.
int mxAddField(mxArray *array, const char *fieldName) {
  if (!mxIsStruct(array) || !IsFieldName(fieldName) || mxGetFieldNumber(array, fieldName) >= 0)
    return -1;
  size_t fields = array->fieldNames.size();
  std::vector<mxArray *> children;
  for (size_t i = 0; i < ehost::ElementCount(array); ++i) {
    children.insert(children.end(), array->children.begin() + i * fields,
                    array->children.begin() + (i + 1) * fields);
    children.push_back(nullptr);
  }
  array->children = children;
  array->fieldNames.push_back(fieldName);
  return static_cast<int>(fields);
}

mxArray *mxCreateCellMatrix(mwSize rows, mwSize columns) {
  mxArray *array = ehost::NewArray("cell", rows, columns, 8);
  array->children.assign(ehost::ElementCount(array), nullptr);
  return ehost::Track(array);
}

mxArray *mxGetCell(const mxArray *array, mwIndex index) {
  if (!mxIsCell(array) || index >= array->children.size()) return nullptr;
  return array->children[index];
}

void mxSetCell(mxArray *array, mwIndex index, mxArray *value) {
  if (!mxIsCell(array)) ehost::Fault("mxSetCell on an array that is not a cell");
  if (index >= array->children.size()) ehost::Fault("mxSetCell: index beyond the cell");
  Hold(array, &array->children[index], value, "mxSetCell");
}

// The copy belongs to the call, like every array the call makes.
mxArray *mxDuplicateArray(const mxArray *array) {
  CheckLive(array, "mxDuplicateArray");
  return ehost::Track(Copy(array, nullptr));
}

// Releases at once an array of the call, whatever it holds, and a call
// block it uses as data; a held value leaves its holder (unset).
void mxDestroyArray(mxArray *array) {
  if (array == nullptr) return;
  CheckLive(array, "mxDestroyArray");
  if (!OwnedByCall(array))
    ehost::Fault("mxDestroyArray of an array the call does not own (an input?)");
  ehost::CallScope *scope = ehost::CurrentScope();
  if (mxArray *holder = array->parent) {
    for (mxArray *&child : holder->children)
      if (child == array) child = nullptr;
  } else {
    scope->arrays.erase(array);
  }
  ehost::AdoptBlocks(scope, array);
  ehost::DestroyArray(array);
}

}  // extern "C"
